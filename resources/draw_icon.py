#!/usr/bin/env python3
"""Draws icon 101 of the plug-in, a 32 x 32 icon in 16 colours: a page with
its corner folded, and the letters COB on a blue band. Writes the icon file
named on the command line (resources/cobfilter.ico is its committed output):

    python3 resources/draw_icon.py resources/cobfilter.ico
"""
import struct
import sys

SIZE = 32
# The 16 colours of the standard Windows palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, SILVER, GREY, WHITE = 0, 4, 7, 8, 15

# 5 x 7 letters, one text per row.
LETTERS = {
    "C": [" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "],
    "O": [" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "B": ["#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "],
}

LEFT, RIGHT, TOP, BOTTOM, FOLD = 4, 27, 1, 30, 6


def on_page(x, y):
    """Inside the page's outline (the folded corner cut off)."""
    if not (LEFT <= x <= RIGHT and TOP <= y <= BOTTOM):
        return False
    return x - (RIGHT - FOLD) <= y - TOP


def draw():
    """Rows top to bottom of colour indices, None where transparent."""
    pixels = [[None] * SIZE for _ in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            if not on_page(x, y):
                continue
            edge = not (on_page(x - 1, y) and on_page(x + 1, y) and
                        on_page(x, y - 1) and on_page(x, y + 1))
            pixels[y][x] = BLACK if edge else WHITE
    # The folded corner: a grey triangle under the diagonal cut.
    for i in range(FOLD + 1):
        for x in range(RIGHT - FOLD, RIGHT - FOLD + i + 1):
            pixels[TOP + i][x] = BLACK if x in (RIGHT - FOLD, RIGHT - FOLD + i) or i == FOLD \
                else SILVER
    for y in range(10, 21):
        for x in range(LEFT + 1, RIGHT):
            pixels[y][x] = NAVY
    for n, letter in enumerate("COB"):
        for row, text in enumerate(LETTERS[letter]):
            for column, mark in enumerate(text):
                if mark == "#":
                    pixels[12 + row][7 + 6 * n + column] = WHITE
    for y in (23, 25, 27):
        for x in range(LEFT + 3, RIGHT - 2 - (y == 27) * 6):
            pixels[y][x] = GREY
    return pixels


def icon_file(pixels):
    """The .ico bytes: one 4-bit image with its mask, rows bottom up."""
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    xor = bytearray()
    mask = bytearray()
    for row in reversed(pixels):
        for x in range(0, SIZE, 2):
            high, low = (p if p is not None else 0 for p in row[x:x + 2])
            xor.append(high << 4 | low)
        bits = 0
        for x, p in enumerate(row):
            if p is None:
                bits |= 1 << (SIZE - 1 - x)
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 4, 0,
                         len(xor) + len(mask), 0, 0, 16, 0)
    image = header + colours + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: draw_icon.py OUTPUT.ico")
    with open(sys.argv[1], "wb") as out:
        out.write(icon_file(draw()))


if __name__ == "__main__":
    main()
