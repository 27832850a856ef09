"""A finished symbol and the encode that makes it."""
from __future__ import annotations

import ctypes
import struct
from typing import Iterator, List, Optional, Sequence, Tuple, Union

from . import _native, render
from .errors import BadArgument, BadOption, check

_LEVELS = ("L", "M", "Q", "H")
_KIND_NAMES = {0: "qr", 1: "micro", 2: "rmqr"}
_KINDS = {name: number for number, name in _KIND_NAMES.items()}
_MODE_NAMES = {1: "numeric", 2: "alphanumeric", 4: "byte", 8: "kanji"}
_SEGMENTATIONS = {"compatible": 0, "smallest": 1, "bytes": 2}
_KANJI = {False: 0, None: 0, "none": 0, True: 1, "shorter": 1, "all": 2}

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

    __slots__ = ("_handle", "_rows", "_owner", "__weakref__")

    def __init__(self, handle: _native.SymbolPointer, owner: object = None) -> None:
        # A symbol of a sequence belongs to its list, which owner keeps alive.
        self._handle = handle
        self._owner = owner
        self._rows: Tuple[bytes, ...] | None = None

    def __del__(self) -> None:
        handle = getattr(self, "_handle", None)
        if handle and getattr(self, "_owner", None) is None:
            _native.lib.palvix_symbol_free(handle)
        self._handle = None

    @property
    def kind(self) -> str:
        """"qr", "micro" (Micro QR) or "rmqr" (rectangular Micro QR)."""
        return _KIND_NAMES.get(_native.lib.palvix_symbol_kind(self._handle), "unknown")

    @property
    def level(self) -> str:
        """The level the symbol carries, after any boost: "L", "M", "Q" or "H"."""
        return _native.lib.palvix_symbol_level(self._handle).decode("ascii")

    @property
    def segments(self) -> List[Tuple[str, int]]:
        """The data segments as (mode, characters): "numeric", "alphanumeric",
        "byte" or "kanji", and the count each one's count field holds."""
        mode, characters = ctypes.c_int32(), ctypes.c_int32()
        found = []
        for index in range(_native.lib.palvix_symbol_segment_count(self._handle)):
            _native.lib.palvix_symbol_segment(self._handle, index, ctypes.byref(mode), ctypes.byref(characters))
            found.append((_MODE_NAMES.get(mode.value, str(mode.value)), characters.value))
        return found

    @property
    def sequence(self) -> Optional[Tuple[int, int, int]]:
        """For a symbol of a structured append sequence: (position from 0,
        number of symbols, parity byte); None for a symbol on its own."""
        position, total, parity = ctypes.c_int32(), ctypes.c_int32(), ctypes.c_int32()
        if not _native.lib.palvix_symbol_sequence(self._handle, ctypes.byref(position), ctypes.byref(total),
                                                  ctypes.byref(parity)):
            return None
        return position.value, total.value, parity.value

    # What the library chose.
    @property
    def version(self) -> int:
        """1 to 40 for QR Code, 1 to 4 for Micro QR (M1-M4), 1 to 32 for rMQR
        (R7x43 to R17x139, by height, then width)."""
        return _native.lib.palvix_symbol_version(self._handle)

    @property
    def version_name(self) -> str:
        """The version as decoders name it: "10", "M2", "R13x43"."""
        return _native.lib.palvix_symbol_version_name(self._handle).decode("ascii")

    @property
    def mask(self) -> int:
        """The data mask, 0 to 7."""
        return _native.lib.palvix_symbol_mask(self._handle)

    @property
    def width(self) -> int:
        return _native.lib.palvix_symbol_width(self._handle)

    @property
    def height(self) -> int:
        return _native.lib.palvix_symbol_height(self._handle)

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
        return (f"<palvix.Symbol version {self.version_name} level {self.level} mask {self.mask}, "
                f"{self.width}x{self.height} modules>")

    # Drawings.
    def to_bmp(self, scale: int = 1, margin: int = 0) -> bytes:
        """The 1-bit BMP file the library writes: scale 1 and margin 0 give
        exactly the bitmap of the old encoding functions at Scale=1."""
        render.check_scale_and_margin(scale, margin)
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


def _refuse_past_int32(**numbers) -> None:
    """The options' fields are 32-bit ints, and ctypes wraps a larger number
    silently into one the library takes (mask 2**32 - 1 became -1, its own
    choice): such a number is refused here instead."""
    for name, number in numbers.items():
        values = number if isinstance(number, (tuple, list)) else (number,)
        for value in values:
            if isinstance(value, int) and not -2**31 <= value < 2**31:
                raise BadOption(f"{name} {number!r}: out of range")


def _options(data, level: str, kind: str, segmentation: Optional[str], eci, kanji, version, mask, boost: bool,
             gs1: bool, application_indicator, rmqr_size) -> Optional[_native.Options]:
    """The options structure for the arguments, or None when they are all
    the defaults and the library's plain encode gives the same symbol."""
    if eci is None:
        # Text that is not ASCII says it is UTF-8, or scanners read it as
        # Latin-1; bytes are taken as they are.
        eci = "auto" if isinstance(data, str) and not data.isascii() else "none"
    asked = (kind != "qr" or segmentation not in (None, "compatible") or eci != "none" or kanji
             or version is not None or mask is not None or boost or gs1 or application_indicator is not None
             or rmqr_size is not None)
    if not asked:
        return None
    _refuse_past_int32(eci=eci, version=version, mask=mask, application_indicator=application_indicator,
                       rmqr_size=rmqr_size)
    options = _native.Options()
    check(_native.lib.palvix_options_init(ctypes.byref(options), ctypes.sizeof(options)), "options")
    options.level = level.encode("ascii")
    try:
        options.kind = _KINDS[kind]
        options.kanji = _KANJI[kanji]
        segmentation = segmentation or ("smallest" if options.kanji == 1 else "compatible")
        options.segmentation = _SEGMENTATIONS[segmentation]
    except KeyError as unknown:
        raise BadArgument(f"unknown choice {unknown}") from None
    if isinstance(eci, int) and not isinstance(eci, bool):
        options.eci, options.eci_designator = 3, eci
    else:
        options.eci = {"none": 0, "auto": 1, "utf8": 2}.get(str(eci).lower(), -1)
        if options.eci < 0:
            raise BadArgument(f"eci {eci!r}: give None, 'none', 'auto', 'utf8' or a designator 0-999999")
    if version is not None:
        low, high = (version, version) if isinstance(version, int) else version
        options.min_version, options.max_version = low, high
    if mask is not None:
        options.mask = mask
    options.boost = int(bool(boost))
    if gs1:
        options.fnc1 = 1
    if application_indicator is not None:
        options.fnc1 = 2
        options.application_indicator = (ord(application_indicator) + 100 if isinstance(application_indicator, str)
                                         else application_indicator)
    if rmqr_size is not None:
        options.rmqr_height, options.rmqr_width = (rmqr_size, 0) if isinstance(rmqr_size, int) else rmqr_size
    return options


def encode(data: Union[bytes, bytearray, memoryview, str], level: str = "M", *, kind: str = "qr",
           segmentation: Optional[str] = None, eci: Union[None, str, int] = None,
           kanji: Union[bool, str, None] = None, version: Union[None, int, Tuple[int, int]] = None,
           mask: Optional[int] = None, boost: bool = False, gs1: bool = False,
           application_indicator: Union[None, int, str] = None,
           rmqr_size: Union[None, int, Tuple[int, int]] = None) -> Symbol:
    """Encodes data (a str as UTF-8) as one symbol at the level ("L", "M",
    "Q" or "H").

    With no option it is the library's own choice of segments, version and
    mask, the symbol of palvix_encode in C and the bitmap of the old
    encoding functions. The options:

    kind:           "qr" (QR Code model 2), "micro" (Micro QR) or "rmqr"
    segmentation:   "compatible" (the default), "smallest" (the fewest bits
                    over numeric, alphanumeric, byte and Kanji segments) or
                    "bytes" (one byte segment)
    eci:            None (UTF-8 declared for a str that is not ASCII, nothing
                    for bytes), "none", "auto" (declared when the bytes are
                    UTF-8 with a non-ASCII character), "utf8", or a designator
    kanji:          "shorter" (Shift-JIS pairs as Kanji where that saves
                    bits) or "all" (the whole input is Shift-JIS pairs)
    version:        a version, or (lowest, highest)
    mask:           0-7 (Micro QR 0-3) instead of the chosen one
    boost:          the highest level the chosen version still holds
    gs1:            FNC1 in first position (a GS1 element string)
    application_indicator: FNC1 in second position with this indicator
                    (0-99, or a letter)
    rmqr_size:      rMQR: a height, or (height, width); the smallest area
                    by default

    Raises TooLong, VersionTooSmall, LevelNotAllowed, NotShiftJis,
    BadOption, BadArgument or EmptyInput (all ValueErrors) when it cannot."""
    level = str(level).upper()
    if level not in _LEVELS:
        raise BadArgument(f"level {level!r}: give one of L, M, Q, H")
    payload = _as_bytes(data)
    options = _options(data, level, kind, segmentation, eci, kanji, version, mask, boost, gs1,
                       application_indicator, rmqr_size)
    handle = _native.SymbolPointer()
    if options is None:
        status = _native.lib.palvix_encode(payload, len(payload), level.encode("ascii"), ctypes.byref(handle))
    else:
        status = _native.lib.palvix_encode_with_options(payload, len(payload), ctypes.byref(options),
                                                        ctypes.byref(handle))
    check(status, "encode")
    return Symbol(handle)


class _SymbolList:
    """A list of symbols the library made; its symbols live as long as it."""

    def __init__(self, handle: ctypes.c_void_p) -> None:
        self.handle = handle

    def __del__(self) -> None:
        if self.handle:
            _native.lib.palvix_symbols_free(self.handle)
            self.handle = None


def encode_sequence(data: Union[bytes, bytearray, memoryview, str], level: str = "M", *, max_version: int,
                    **options) -> List[Symbol]:
    """Encodes data over a structured append sequence: as many QR Code
    symbols (at most 16) of at most max_version as it needs, each with its
    position, the number of symbols and the parity byte (``symbol.sequence``).
    Data that one symbol holds comes back as one plain symbol. Takes the
    options of encode."""
    level = str(level).upper()
    if level not in _LEVELS:
        raise BadArgument(f"level {level!r}: give one of L, M, Q, H")
    payload = _as_bytes(data)
    version = options.pop("version", None)
    low = version if isinstance(version, int) else (version[0] if version else 1)
    structure = _options(data, level, options.pop("kind", "qr"), options.pop("segmentation", None),
                         options.pop("eci", None), options.pop("kanji", None), (low, max_version),
                         options.pop("mask", None), options.pop("boost", False), options.pop("gs1", False),
                         options.pop("application_indicator", None), options.pop("rmqr_size", None))
    if options:
        raise TypeError(f"encode_sequence() got unexpected options {sorted(options)}")
    structure.structured_append = 1
    handle = ctypes.c_void_p()
    check(_native.lib.palvix_encode_symbols(payload, len(payload), ctypes.byref(structure), ctypes.byref(handle)),
          "encode")
    owner = _SymbolList(handle)
    return [Symbol(_native.lib.palvix_symbols_at(handle, index), owner)
            for index in range(_native.lib.palvix_symbols_count(handle))]
