#!/usr/bin/env python3
"""Writes the icon's 16 x 16 and 24 x 24 PNGs from the pixel drawings below. At these sizes the
scaled SVG (tools/render_icons.sh) is a grey blur, so they are drawn by hand, pixel by pixel: the
same chain of dark modules with a coloured wave of lit LEDs and the cable beneath, with fewer
modules and LEDs. Run by hand after changing a drawing; the PNGs are checked in."""
import pathlib
import struct
import zlib

# One letter per pixel. Module body and unlit LEDs as in the SVG; lit LEDs in the pen colours.
PALETTE = {
    '.': (0, 0, 0, 0),
    'k': (0x16, 0x18, 0x1d, 0xff),  # module body
    'o': (0x3a, 0x3f, 0x4a, 0xff),  # unlit LED
    'c': (0x3a, 0x3f, 0x48, 0xff),  # cable
    'R': (0xff, 0x20, 0x20, 0xff),
    'G': (0x20, 0xff, 0x20, 0xff),
    'Y': (0xff, 0xff, 0x20, 0xff),
    'B': (0x40, 0x60, 0xff, 0xff),
    'M': (0xff, 0x20, 0xff, 0xff),
    'C': (0x20, 0xff, 0xff, 0xff),
}

# Two modules of 3 x 3 LEDs; the wave runs from red to cyan, one lit LED per column.
ICON_16 = """
................
................
................
................
.kkkkk....kkkkk.
kokokok..kokMkCk
kkkkkkk..kkkkkkk
kRkokok..kBkokok
kkkkkkk..kkkkkkk
kokGkYk..kokokok
.kkkkk....kkkkk.
................
......cccccc....
.ccccc......ccc.
................
................
"""

# Three modules of 3 x 3 LEDs; the wave runs from red to cyan, as on the large icon.
ICON_24 = """
........................
........................
........................
........................
........................
........................
........................
........................
.kkkkk...kkkkk...kkkkk..
kokokok.kokokBk.kMkMkok.
kkkkkkk.kkkkkkk.kkkkkkk.
kRkokok.kokYkok.kokokCk.
kkkkkkk.kkkkkkk.kkkkkkk.
kokRkGk.kYkokok.kokokok.
.kkkkk...kkkkk...kkkkk..
........................
........................
........................
.ccc........cccccc......
....cccccccc......ccc...
.....................cc.
........................
........................
........................
"""


def rows_of(drawing, size):
    rows = [line for line in drawing.strip('\n').split('\n')]
    assert len(rows) == size and all(len(r) == size for r in rows), f'{size}: {[len(r) for r in rows]}'
    return rows


def png(rows):
    """An RGBA PNG with no time stamp or text, so the same drawing gives the same bytes."""
    size = len(rows)
    raw = b''.join(b'\x00' + b''.join(bytes(PALETTE[ch]) for ch in row) for row in rows)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main():
    icons = pathlib.Path(__file__).resolve().parent.parent / 'packaging/icons'
    for size, drawing in ((16, ICON_16), (24, ICON_24)):
        (icons / f'org.qobrista.QOBrista-{size}.png').write_bytes(png(rows_of(drawing, size)))


if __name__ == '__main__':
    main()
