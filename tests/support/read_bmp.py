"""Prints a picture file as Pillow reads it, for the C++ tests to compare.

Output: one line "width height mode", then one line with the RGB bytes of
every pixel in hexadecimal, top row first, each row from the left.
"""

import sys

from PIL import Image


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: read_bmp.py FILE\n")
        return 2
    with Image.open(sys.argv[1]) as image:
        if image.format != "BMP":
            sys.stderr.write("not a BMP file: %s\n" % image.format)
            return 1
        image.load()
        width, height = image.size
        sys.stdout.write("%d %d %s\n" % (width, height, image.mode))
        sys.stdout.write(image.convert("RGB").tobytes().hex() + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
