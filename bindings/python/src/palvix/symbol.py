"""A finished symbol and the encode that makes it."""
from __future__ import annotations

import ctypes
import struct
from typing import Iterator, Tuple, Union

from . import _native, render
from .errors import BadArgument, check

_LEVELS = ("L", "M", "Q", "H")

# A bitmap byte as its eight modules (1 dark), most significant bit first.
_BITS_DARK_WHEN_1 = [bytes((byte >> (7 - bit)) & 1 for bit in range(8)) for byte in range(256)]
_BITS_DARK_WHEN_0 = [bytes(1 - module for module in bits) for bits in _BITS_DARK_WHEN_1]


class Symbol:
    """A QR Code symbol: ``width`` x ``height`` modules, read-only.

    ``symbol[x, y]`` is True for a dark module (column x, row y from the top
    left corner); iterating gives the rows, each a tuple of bools. The grid
    is also a buffer of ``height`` x ``width`` bytes (1 dark), so
    ``numpy.asarray(symbol.modules)`` takes it without a copy.
    """

    __slots__ = ("_handle", "_rows", "level", "__weakref__")

    def __init__(self, handle: _native.SymbolPointer, level: str) -> None:
        self._handle = handle
        self._rows: Tuple[bytes, ...] | None = None
        self.level = level

    def __del__(self) -> None:
        handle = getattr(self, "_handle", None)
        if handle:
            _native.lib.palvix_symbol_free(handle)
            self._handle = None

    # What the library chose.
    @property
    def version(self) -> int:
        """1 to 40."""
        return _native.lib.palvix_symbol_version(self._handle)

    @property
    def mask(self) -> int:
        """The data mask, 0 to 7."""
        return _native.lib.palvix_symbol_mask(self._handle)

    @property
    def width(self) -> int:
        return _native.lib.palvix_symbol_side(self._handle)

    @property
    def height(self) -> int:
        return self.width

    # The modules.
    def _module_rows(self) -> Tuple[bytes, ...]:
        # One call for the whole grid: the library's bitmap at one pixel a
        # module, unpacked here a byte at a time, rather than a call per module.
        if self._rows is None:
            bmp = self.to_bmp()
            width = self.width
            offset, = struct.unpack_from("<I", bmp, 10)
            pixels_high, = struct.unpack_from("<i", bmp, 22)
            # Palette entry 0 dark or light: the table turns bits into modules.
            table = _BITS_DARK_WHEN_0 if sum(bmp[54:57]) < sum(bmp[58:61]) else _BITS_DARK_WHEN_1
            stride = (width + 31) // 32 * 4
            rows = [b"".join([table[byte] for byte in bmp[start:start + stride]])[:width]
                    for start in range(offset, offset + abs(pixels_high) * stride, stride)]
            if pixels_high > 0:  # bottom-up, as BMP rows are by default
                rows.reverse()
            self._rows = tuple(rows)
        return self._rows

    @property
    def modules(self) -> memoryview:
        """The grid as a read-only buffer of height x width bytes, 1 dark."""
        return memoryview(b"".join(self._module_rows())).cast("B", [self.height, self.width])

    def __array__(self, dtype=None, copy=None):
        import numpy  # only when NumPy asks

        grid = numpy.asarray(self.modules)
        return grid if dtype is None else grid.astype(dtype)

    def __getitem__(self, position: Tuple[int, int]) -> bool:
        x, y = position
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError(f"module ({x}, {y}) lies outside a {self.width}x{self.height} symbol")
        return bool(self._module_rows()[y][x])

    def __iter__(self) -> Iterator[Tuple[bool, ...]]:
        for row in self._module_rows():
            yield tuple(bool(module) for module in row)

    def __len__(self) -> int:
        return self.height

    def __repr__(self) -> str:
        return (f"<palvix.Symbol version {self.version} level {self.level} mask {self.mask}, "
                f"{self.width}x{self.height} modules>")

    # Drawings.
    def to_bmp(self, scale: int = 1, margin: int = 0) -> bytes:
        """The 1-bit BMP file the library writes: scale 1 and margin 0 give
        exactly the bitmap of the old encoding functions at Scale=1."""
        data = ctypes.c_void_p()
        length = ctypes.c_size_t()
        status = _native.lib.palvix_symbol_bmp(self._handle, scale, margin, ctypes.byref(data),
                                               ctypes.byref(length))
        check(status, "bitmap")
        try:
            return ctypes.string_at(data, length.value)
        finally:
            _native.lib.palvix_free(data)

    def to_png(self, scale: int = 4, margin: int = 4) -> bytes:
        """A 1-bit PNG, each module scale x scale pixels, with a quiet zone."""
        return render.png(self._module_rows(), scale, margin)

    def to_svg(self, scale: int = 4, margin: int = 4, dark: str = "#000000", light: str = "#ffffff") -> str:
        """An SVG of one path, scale pixels a module."""
        return render.svg(self._module_rows(), scale, margin, dark, light)

    def to_text(self, margin: int = 2, invert: bool = False) -> str:
        """Half blocks for a terminal (light modules drawn, as qrencode's UTF8)."""
        return render.text(self._module_rows(), margin, invert)

    def to_pil(self, scale: int = 1, margin: int = 4):
        """A Pillow image (mode "1"), when Pillow is installed."""
        from PIL import Image  # only when asked for

        import io

        return Image.open(io.BytesIO(self.to_png(scale, margin)))

    def save(self, path: str, scale: int = 4, margin: int = 4) -> None:
        """Writes the symbol in the format its name ends with: .png, .svg, .bmp
        or .txt (BMP without a margin is the library's own bitmap)."""
        lowered = str(path).lower()
        if lowered.endswith(".png"):
            data: Union[bytes, str] = self.to_png(scale, margin)
        elif lowered.endswith(".svg"):
            data = self.to_svg(scale, margin)
        elif lowered.endswith(".bmp"):
            data = self.to_bmp(scale, margin)
        elif lowered.endswith(".txt"):
            data = self.to_text(margin)
        else:
            raise ValueError(f"{path}: give a name ending in .png, .svg, .bmp or .txt")
        mode = "w" if isinstance(data, str) else "wb"
        with open(path, mode, **({"encoding": "utf-8"} if mode == "w" else {})) as out:
            out.write(data)


def _as_bytes(data: Union[bytes, bytearray, memoryview, str]) -> bytes:
    if isinstance(data, str):
        return data.encode("utf-8")
    if isinstance(data, (bytes, bytearray, memoryview)):
        return bytes(data)
    raise TypeError(f"encode takes bytes or str, not {type(data).__name__}")


def encode(data: Union[bytes, bytearray, memoryview, str], level: str = "M") -> Symbol:
    """Encodes data (a str as UTF-8) in the smallest QR Code version that
    holds it at the level ("L", "M", "Q" or "H"), with the segments and the
    mask the library chooses: the same symbol as palvix_encode in C and the
    bitmap of the old encoding functions.

    Raises EmptyInput, TooLong or BadArgument (all ValueErrors) when it
    cannot."""
    level = str(level).upper()
    if level not in _LEVELS:
        raise BadArgument(f"level {level!r}: give one of L, M, Q, H")
    payload = _as_bytes(data)
    handle = _native.SymbolPointer()
    status = _native.lib.palvix_encode(payload, len(payload), level.encode("ascii"), ctypes.byref(handle))
    check(status, "encode")
    return Symbol(handle, level)
