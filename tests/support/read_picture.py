"""Prints a picture file as Pillow reads it, for the C++ tests to compare.

    read_picture.py FORMAT FILE     FORMAT: BMP or PNG, the format FILE must have

Output, one item a line: "width height mode"; the RGB bytes of every pixel in
hexadecimal, top row first, each row from the left; the palette's RGB bytes
and the palette index of every pixel in hexadecimal, each "-" for a picture
without a palette; for PNG, "bit_depth colour_type" from the file's IHDR.
"""

import sys

from PIL import Image


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("BMP", "PNG"):
        sys.stderr.write("usage: read_picture.py BMP|PNG FILE\n")
        return 2
    wanted, path = sys.argv[1:]
    with Image.open(path) as image:
        if image.format != wanted:
            sys.stderr.write("not a %s file: %s\n" % (wanted, image.format))
            return 1
        image.load()
        width, height = image.size
        sys.stdout.write("%d %d %s\n" % (width, height, image.mode))
        sys.stdout.write(image.convert("RGB").tobytes().hex() + "\n")
        if image.mode == "P":
            sys.stdout.write(bytes(image.getpalette()).hex() + "\n")
            sys.stdout.write(image.tobytes().hex() + "\n")
        else:
            sys.stdout.write("-\n-\n")
    if wanted == "PNG":
        with open(path, "rb") as f:
            ihdr = f.read(26)
        sys.stdout.write("%d %d\n" % (ihdr[24], ihdr[25]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
