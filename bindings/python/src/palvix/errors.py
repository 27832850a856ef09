"""The statuses of libpalvix as exceptions."""
from __future__ import annotations


class PalvixError(Exception):
    """A status other than success from libpalvix; ``status`` is its number."""

    status = -1


class EmptyInput(PalvixError, ValueError):
    """There were no bytes to encode."""

    status = 1


class TooLong(PalvixError, ValueError):
    """No symbol holds the data at the level asked for."""

    status = 2


class BadArgument(PalvixError, ValueError):
    """An argument the library refused (a level, scale or margin out of range)."""

    status = 3


class NoMemory(PalvixError, MemoryError):
    """The library ran out of memory."""

    status = 4


class BadOption(PalvixError, ValueError):
    """An option out of its range, or options that contradict each other."""

    status = 5


class VersionTooSmall(PalvixError, ValueError):
    """Only a version above the allowed range holds the data."""

    status = 6


class NotShiftJis(PalvixError, ValueError):
    """Kanji throughout was asked for, and the bytes are not Shift-JIS pairs."""

    status = 7


class LevelNotAllowed(PalvixError, ValueError):
    """The symbol kind has no such level (Micro QR has no H, rMQR only M and H)."""

    status = 8


class UnsupportedKind(PalvixError, ValueError):
    """A symbol kind this build of the library does not make."""

    status = 9


_BY_STATUS = {error.status: error for error in (EmptyInput, TooLong, BadArgument, NoMemory, BadOption,
                                                 VersionTooSmall, NotShiftJis, LevelNotAllowed,
                                                 UnsupportedKind)}
_MESSAGES = {
    1: "nothing to encode",
    2: "too long for any symbol at this level",
    3: "bad argument",
    4: "out of memory",
    5: "bad option",
    6: "the data needs a version above the range allowed",
    7: "not Shift-JIS Kanji pairs",
    8: "the symbol kind has no such level",
    9: "a symbol kind this library does not make",
}


def check(status: int, what: str) -> None:
    """Raises the exception of a failed status; returns for success (0)."""
    if status == 0:
        return
    error = _BY_STATUS.get(status, PalvixError)
    raise error(f"{what}: {_MESSAGES.get(status, f'status {status}')}")
