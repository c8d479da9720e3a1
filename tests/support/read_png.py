"""Prints a PNG file as Pillow reads it, for the C++ tests to compare.

Output, one item a line: "width height mode bit_depth colour_type" (the last
two from the file's IHDR); the RGB bytes of every pixel in hexadecimal, top
row first, each row from the left; the palette's RGB bytes in hexadecimal;
the palette index of every pixel in hexadecimal. The last two are "-" for a
picture without a palette.
"""

import sys

from PIL import Image


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: read_png.py FILE\n")
        return 2
    with open(sys.argv[1], "rb") as f:
        ihdr = f.read(26)
    with Image.open(sys.argv[1]) as image:
        if image.format != "PNG":
            sys.stderr.write("not a PNG file: %s\n" % image.format)
            return 1
        image.load()
        width, height = image.size
        sys.stdout.write("%d %d %s %d %d\n" % (width, height, image.mode, ihdr[24], ihdr[25]))
        sys.stdout.write(image.convert("RGB").tobytes().hex() + "\n")
        if image.mode == "P":
            sys.stdout.write(bytes(image.getpalette()).hex() + "\n")
            sys.stdout.write(image.tobytes().hex() + "\n")
        else:
            sys.stdout.write("-\n-\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
