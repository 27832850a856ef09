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


_BY_STATUS = {error.status: error for error in (EmptyInput, TooLong, BadArgument, NoMemory)}
_MESSAGES = {
    1: "nothing to encode",
    2: "too long for any symbol at this level",
    3: "bad argument",
    4: "out of memory",
}


def check(status: int, what: str) -> None:
    """Raises the exception of a failed status; returns for success (0)."""
    if status == 0:
        return
    error = _BY_STATUS.get(status, PalvixError)
    raise error(f"{what}: {_MESSAGES.get(status, f'status {status}')}")
