"""Drawings of a module grid: PNG, SVG and text, written with the standard
library alone. Each takes the grid as rows of 0/1 bytes (1 dark) and draws a
light quiet zone of ``margin`` modules around it."""
from __future__ import annotations

import struct
import zlib
from typing import Sequence

Rows = Sequence[bytes]

# The library takes scale and margin as 32-bit ints (ctypes would wrap a
# larger one silently), and its BMP stops at the header's 2 GB; the drawings
# here stop there too, so that a mistyped scale fails at once instead of
# filling the memory.
_MOST_INT32 = 2**31 - 1
_MOST_IMAGE_BYTES = 2**31 - 1


def check_scale_and_margin(scale: int, margin: int) -> None:
    """ValueError unless 1 <= scale and 0 <= margin, both 32-bit ints."""
    if not (1 <= scale <= _MOST_INT32 and 0 <= margin <= _MOST_INT32):
        raise ValueError("scale must be 1 or more and margin 0 or more (both below 2**31)")


def _check_image_bytes(image_bytes: int, what: str) -> None:
    if image_bytes > _MOST_IMAGE_BYTES:
        raise ValueError(f"{what} would take {image_bytes} bytes, more than 2 GB")


def _with_margin(rows: Rows, margin: int) -> list[bytes]:
    width = len(rows[0]) + 2 * margin if rows else 2 * margin
    blank = bytes(width)
    side = bytes(margin)
    return [blank] * margin + [side + bytes(row) + side for row in rows] + [blank] * margin


def _png_chunk(kind: bytes, data: bytes) -> bytes:
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(rows: Rows, scale: int, margin: int) -> bytes:
    """A 1-bit greyscale PNG (bit 1 light), each module scale x scale pixels."""
    check_scale_and_margin(scale, margin)
    pixels_wide = (len(rows[0]) + 2 * margin) * scale
    pixels_high = (len(rows) + 2 * margin) * scale
    _check_image_bytes(pixels_high * (1 + (pixels_wide + 7) // 8), "the PNG")
    framed = _with_margin(rows, margin)
    lines = []
    for row in framed:
        bits = 0
        for dark in row:
            for _ in range(scale):
                bits = (bits << 1) | (0 if dark else 1)
        padding = (-pixels_wide) % 8
        packed = (bits << padding).to_bytes((pixels_wide + padding) // 8, "big")
        lines.extend([b"\x00" + packed] * scale)  # filter type 0 (none) on each line
    header = struct.pack(">IIBBBBB", pixels_wide, len(framed) * scale, 1, 0, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _png_chunk(b"IHDR", header)
            + _png_chunk(b"IDAT", zlib.compress(b"".join(lines), 9)) + _png_chunk(b"IEND", b""))


def svg(rows: Rows, scale: int, margin: int, dark: str = "#000000", light: str = "#ffffff") -> str:
    """An SVG of one path: each horizontal run of dark modules a rectangle."""
    check_scale_and_margin(scale, margin)
    height = len(rows)
    width = len(rows[0]) if rows else 0
    runs = []
    for y, row in enumerate(rows):
        x = 0
        while x < width:
            if not row[x]:
                x += 1
                continue
            start = x
            while x < width and row[x]:
                x += 1
            runs.append(f"M{start + margin},{y + margin}h{x - start}v1h-{x - start}z")
    wide, high = width + 2 * margin, height + 2 * margin
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{wide * scale}" height="{high * scale}" '
            f'viewBox="0 0 {wide} {high}" shape-rendering="crispEdges">\n'
            f'<rect width="{wide}" height="{high}" fill="{light}"/>\n'
            f'<path fill="{dark}" d="{"".join(runs)}"/>\n</svg>\n')


_FULL, _UPPER, _LOWER = "\u2588", "\u2580", "\u2584"


def text(rows: Rows, margin: int, invert: bool = False) -> str:
    """Two module rows per line in half blocks. As qrencode's UTF8 type, the
    light modules are drawn, for light text on a dark terminal; with invert
    the dark ones are, for dark text on a light page."""
    check_scale_and_margin(1, margin)
    wide, high = len(rows[0]) + 2 * margin, len(rows) + 2 * margin
    _check_image_bytes((wide + 1) * (high + 1) // 2, "the text")
    framed = _with_margin(rows, margin)
    if len(framed) % 2:
        framed.append(bytes(len(framed[0])))
    lines = []
    for top_row, bottom_row in zip(framed[0::2], framed[1::2]):
        line = []
        for top, bottom in zip(top_row, bottom_row):
            top_drawn, bottom_drawn = bool(top) == invert, bool(bottom) == invert
            line.append(_FULL if top_drawn and bottom_drawn else
                        _UPPER if top_drawn else _LOWER if bottom_drawn else " ")
        lines.append("".join(line))
    return "\n".join(lines) + "\n"
