"""Finds libpalvix and declares the C functions the package calls.

The library is looked for, in order: the file that PALVIX_LIBRARY names; the
copy shipped inside this package (palvix/_lib/); the system's own
(libpalvix.so.1 on Linux, Palvix.dll on Windows).
"""
from __future__ import annotations

import ctypes
import ctypes.util
import os
import sys
from pathlib import Path

_HERE = Path(__file__).resolve().parent


def _candidates() -> list[str]:
    named = os.environ.get("PALVIX_LIBRARY")
    if named:
        return [named]
    if sys.platform == "win32":
        width = "x64" if sys.maxsize > 2**32 else "x86"
        return [str(_HERE / "_lib" / width / "Palvix.dll"), str(_HERE / "_lib" / "Palvix.dll"), "Palvix.dll"]
    shipped = sorted(str(path) for path in (_HERE / "_lib").glob("libpalvix.so*"))
    system = ctypes.util.find_library("palvix")
    return shipped + ["libpalvix.so.1"] + ([system] if system else [])


def _load() -> ctypes.CDLL:
    # The 32-bit DLL's exports are stdcall; everywhere else there is one
    # calling convention.
    loader = ctypes.WinDLL if sys.platform == "win32" else ctypes.CDLL  # type: ignore[attr-defined]
    failures = []
    for candidate in _candidates():
        try:
            return loader(candidate)
        except OSError as error:
            failures.append(f"{candidate}: {error}")
    raise ImportError("palvix: cannot load libpalvix (" + "; ".join(failures) + ")")


lib = _load()


class _Symbol(ctypes.Structure):
    """Opaque: only pointers to it cross the boundary."""


SymbolPointer = ctypes.POINTER(_Symbol)


def _declare(name: str, result, *arguments) -> None:
    function = getattr(lib, name)
    function.restype = result
    function.argtypes = list(arguments)


_declare("palvix_encode", ctypes.c_int, ctypes.c_void_p, ctypes.c_size_t, ctypes.c_char,
         ctypes.POINTER(SymbolPointer))
_declare("palvix_symbol_side", ctypes.c_int32, SymbolPointer)
_declare("palvix_symbol_module", ctypes.c_int32, SymbolPointer, ctypes.c_int32, ctypes.c_int32)
_declare("palvix_symbol_version", ctypes.c_int32, SymbolPointer)
_declare("palvix_symbol_mask", ctypes.c_int32, SymbolPointer)
_declare("palvix_symbol_free", None, SymbolPointer)
_declare("palvix_symbol_bmp", ctypes.c_int, SymbolPointer, ctypes.c_int32, ctypes.c_int32,
         ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(ctypes.c_size_t))
_declare("palvix_free", None, ctypes.c_void_p)


class Options(ctypes.Structure):
    """palvix.h's PalvixOptions, field for field (its first size, 64 bytes)."""

    _fields_ = [("size", ctypes.c_uint32), ("kind", ctypes.c_int32), ("level", ctypes.c_char),
                ("segmentation", ctypes.c_int32), ("eci", ctypes.c_int32), ("eci_designator", ctypes.c_int32),
                ("kanji", ctypes.c_int32), ("min_version", ctypes.c_int32), ("max_version", ctypes.c_int32),
                ("mask", ctypes.c_int32), ("boost", ctypes.c_int32), ("fnc1", ctypes.c_int32),
                ("application_indicator", ctypes.c_int32), ("structured_append", ctypes.c_int32),
                ("rmqr_height", ctypes.c_int32), ("rmqr_width", ctypes.c_int32)]


OptionsPointer = ctypes.POINTER(Options)
IntOut = ctypes.POINTER(ctypes.c_int32)

_declare("palvix_options_init", ctypes.c_int, OptionsPointer, ctypes.c_uint32)
_declare("palvix_encode_with_options", ctypes.c_int, ctypes.c_void_p, ctypes.c_size_t, OptionsPointer,
         ctypes.POINTER(SymbolPointer))
_declare("palvix_encode_symbols", ctypes.c_int, ctypes.c_void_p, ctypes.c_size_t, OptionsPointer,
         ctypes.POINTER(ctypes.c_void_p))
_declare("palvix_symbols_count", ctypes.c_int32, ctypes.c_void_p)
_declare("palvix_symbols_at", SymbolPointer, ctypes.c_void_p, ctypes.c_int32)
_declare("palvix_symbols_free", None, ctypes.c_void_p)
_declare("palvix_symbol_kind", ctypes.c_int32, SymbolPointer)
_declare("palvix_symbol_version_name", ctypes.c_char_p, SymbolPointer)
_declare("palvix_symbol_width", ctypes.c_int32, SymbolPointer)
_declare("palvix_symbol_height", ctypes.c_int32, SymbolPointer)
_declare("palvix_symbol_level", ctypes.c_char, SymbolPointer)
_declare("palvix_symbol_segment_count", ctypes.c_int32, SymbolPointer)
_declare("palvix_symbol_segment", ctypes.c_int32, SymbolPointer, ctypes.c_int32, IntOut, IntOut)
_declare("palvix_symbol_sequence", ctypes.c_int32, SymbolPointer, IntOut, IntOut, IntOut)
