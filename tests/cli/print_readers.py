#!/usr/bin/env python3
"""Small readers of the printer and metafile outputs, for the print checks:
each turns a file back into the picture a printer or an Office host would
make of it, as a PBM image (1 a dark dot) that a decoder can read.

  print_readers.py escpos|zpl|tspl|emf INPUT OUTPUT.pbm

escpos: GS v 0 raster bands, one after another (nothing else allowed).
zpl:    one ^GFA graphic field inside ^XA ... ^XZ.
tspl:   CLS, one BITMAP (mode 0, a 0 bit printed), PRINT 1.
emf:    EMR_HEADER's bounds, solid brushes and EMR_POLYPOLYGON16 of
        axis-aligned rectangles, filled without their right and bottom edge
        as GDI fills polygons.
Any record or command these readers do not know is an error."""
import re
import struct
import sys


def fail(message):
    sys.exit("print_readers: " + message)


def write_pbm(path, width, rows):
    """rows: lists of 0/1 dots, 1 dark."""
    with open(path, "wb") as out:
        out.write(b"P4\n%d %d\n" % (width, len(rows)))
        for row in rows:
            packed = bytearray((width + 7) // 8)
            for x, dot in enumerate(row):
                if dot:
                    packed[x // 8] |= 0x80 >> (x % 8)
            out.write(bytes(packed))


def unpack_rows(bits, bytes_per_row, height, printed_bit=1):
    rows = []
    for y in range(height):
        row = []
        for k in range(bytes_per_row):
            byte = bits[y * bytes_per_row + k]
            for b in range(8):
                row.append(1 if ((byte >> (7 - b)) & 1) == printed_bit else 0)
        rows.append(row)
    return bytes_per_row * 8, rows


def read_escpos(data):
    at, rows, width = 0, [], None
    while at < len(data):
        if data[at:at + 4] != b"\x1dv0\x00":
            fail("escpos: not a GS v 0 (normal) command at byte %d" % at)
        x = data[at + 4] | data[at + 5] << 8
        y = data[at + 6] | data[at + 7] << 8
        band = data[at + 8:at + 8 + x * y]
        if len(band) != x * y:
            fail("escpos: the raster ends early")
        band_width, band_rows = unpack_rows(band, x, y)
        if width not in (None, band_width):
            fail("escpos: bands of different widths")
        width = band_width
        rows += band_rows
        at += 8 + x * y
    return width, rows


def read_zpl(data):
    text = data.decode("ascii")
    match = re.fullmatch(r"\^XA\n\^FO(\d+),(\d+)\^GFA,(\d+),(\d+),(\d+),([0-9A-F\n]*)\^FS\n\^XZ\n", text)
    if not match:
        fail("zpl: not one ^GFA field inside ^XA ... ^XZ")
    total, count, per_row = int(match[3]), int(match[4]), int(match[5])
    digits = match[6].replace("\n", "")
    if total != count or len(digits) != 2 * total or total % per_row:
        fail("zpl: ^GFA counts %d,%d,%d do not match %d hexadecimal digits" % (total, count, per_row, len(digits)))
    return unpack_rows(bytes.fromhex(digits), per_row, total // per_row)


def read_tspl(data):
    if not data.startswith(b"CLS\r\nBITMAP ") or not data.endswith(b"\r\nPRINT 1\r\n"):
        fail("tspl: not CLS, BITMAP, PRINT 1")
    head_end = len(b"CLS\r\nBITMAP ")
    fields = data[head_end:].split(b",", 5)
    x, y, per_row, height, mode = (int(f) for f in fields[:5])
    bits = fields[5][:-len(b"\r\nPRINT 1\r\n")]
    if mode != 0 or len(bits) != per_row * height:
        fail("tspl: BITMAP mode %d with %d bytes for %d x %d" % (mode, len(bits), per_row, height))
    return unpack_rows(bits, per_row, height, printed_bit=0)


def read_emf(data):
    at, brushes, brush, canvas, width = 0, {}, None, None, 0
    while at < len(data):
        kind, size = struct.unpack_from("<II", data, at)
        if size < 8 or size % 4 or at + size > len(data):
            fail("emf: record %d at %d has size %d" % (kind, at, size))
        body = data[at + 8:at + size]
        if kind == 1:  # EMR_HEADER
            left, top, right, bottom = struct.unpack_from("<iiii", body, 0)
            signature, = struct.unpack_from("<I", body, 32)
            file_size, = struct.unpack_from("<I", body, 40)
            if at != 0 or signature != 0x464D4520 or file_size != len(data):
                fail("emf: bad header")
            width = right - left + 1
            canvas = [[None] * width for _ in range(bottom - top + 1)]
        elif kind == 39:  # EMR_CREATEBRUSHINDIRECT
            handle, style, colour = struct.unpack_from("<III", body, 0)
            if style != 0:
                fail("emf: a brush that is not solid")
            brushes[handle] = colour & 0xFFFFFF
        elif kind == 37:  # EMR_SELECTOBJECT
            handle, = struct.unpack_from("<I", body, 0)
            if handle in brushes:
                brush = brushes[handle]
            elif handle != 0x80000008:  # NULL_PEN
                fail("emf: selects unknown object %x" % handle)
        elif kind == 91:  # EMR_POLYPOLYGON16
            polygons, points = struct.unpack_from("<II", body, 16)
            counts = struct.unpack_from("<%dI" % polygons, body, 24)
            xy = struct.unpack_from("<%dh" % (2 * points), body, 24 + 4 * polygons)
            first = 0
            for count in counts:
                corners = [(xy[2 * i], xy[2 * i + 1]) for i in range(first, first + count)]
                first += count
                xs, ys = sorted({c[0] for c in corners}), sorted({c[1] for c in corners})
                if count != 4 or len(xs) != 2 or len(ys) != 2:
                    fail("emf: a polygon that is not an upright rectangle")
                for row in range(ys[0], ys[1]):
                    for column in range(xs[0], xs[1]):
                        canvas[row][column] = brush
        elif kind == 14:  # EMR_EOF
            if at + size != len(data):
                fail("emf: records after EMR_EOF")
        elif kind in (17, 40):  # EMR_SETMAPMODE, EMR_DELETEOBJECT
            pass
        else:
            fail("emf: unknown record type %d" % kind)
        at += size
    if canvas is None:
        fail("emf: no header")
    # Dark: a colour darker than half grey; unpainted is the page's white.
    def dark(colour):
        return colour is not None and sum((colour >> s) & 0xFF for s in (0, 8, 16)) < 3 * 128
    return width, [[1 if dark(c) else 0 for c in row] for row in canvas]


def main():
    if len(sys.argv) != 4:
        fail(__doc__)
    kind, source, target = sys.argv[1:]
    data = open(source, "rb").read()
    readers = {"escpos": read_escpos, "zpl": read_zpl, "tspl": read_tspl, "emf": read_emf}
    if kind not in readers:
        fail("unknown kind " + kind)
    width, rows = readers[kind](data)
    write_pbm(target, width, rows)


main()
