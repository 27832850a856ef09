"""Palvix: QR Code symbols, from libpalvix.

    >>> import palvix
    >>> symbol = palvix.encode("HELLO WORLD", level="Q")
    >>> symbol.version, symbol.width
    (1, 21)
    >>> open("hello.png", "wb").write(symbol.to_png(scale=8))  # doctest: +SKIP

Any number of threads may encode at once: the library keeps no state
between calls. A scanner on a serial port:

    >>> with palvix.Reader("/dev/ttyUSB0", terminator="CRLF") as reader:  # doctest: +SKIP
    ...     for scan in reader:
    ...         print(scan.number, scan.data)
"""
from .errors import (BadArgument, BadOption, EmptyInput, LevelNotAllowed, NoMemory, NotShiftJis, PalvixError,
                     TooLong, UnsupportedKind, VersionTooSmall)
from .reader import Event, Part, PortInfo, Reader, ReaderError, Scan, ports
from .symbol import Symbol, encode, encode_sequence

try:
    from ._version import __version__
except ImportError:  # running from the source tree
    __version__ = "0+unknown"

__all__ = ["encode", "encode_sequence", "Symbol", "PalvixError", "EmptyInput", "TooLong", "BadArgument",
           "NoMemory", "BadOption", "VersionTooSmall", "NotShiftJis", "LevelNotAllowed", "UnsupportedKind",
           "Reader", "ReaderError", "Scan", "Part", "Event", "PortInfo", "ports", "__version__"]
