"""Scanner readers: a serial port read on the library's own thread, its
scans handed to Python as values.

    with palvix.Reader("/dev/ttyUSB0", terminator="CRLF", reconnect=True) as reader:
        for scan in reader:
            print(scan.number, scan.data, scan.symbology)
"""
from __future__ import annotations

import ctypes
import queue
import sys
from dataclasses import dataclass, field
from typing import Iterator, List, Optional, Tuple, Union

from . import _native
from .errors import PalvixError

# palvix.h's PalvixReaderStatus, as exceptions.


class ReaderError(PalvixError, OSError):
    """A reader could not be opened or written to; ``status`` says why."""


_SUFFIXES = {"CR": b"\r", "LF": b"\n", "CRLF": b"\r\n", "ETX": b"\x03"}
_PARITY = {"none": 0, "odd": 1, "even": 2, "mark": 3, "space": 4}
_FLOW = {"none": 0, "rtscts": 1, "xonxoff": 2}
_EVENT_OPENED, _EVENT_SCAN, _EVENT_LOST, _EVENT_BACK, _EVENT_CLOSED = 1, 2, 3, 4, 5


class _Options(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("baud_rate", ctypes.c_int32), ("data_bits", ctypes.c_int32),
                ("parity", ctypes.c_int32), ("stop_bits", ctypes.c_int32), ("flow_control", ctypes.c_int32),
                ("dtr", ctypes.c_int32), ("rts", ctypes.c_int32), ("framing", ctypes.c_int32),
                ("silence_ms", ctypes.c_uint32), ("suffix", ctypes.c_uint8 * 2),
                ("suffix_length", ctypes.c_uint32), ("symbology_ids", ctypes.c_int32),
                ("part_folder", ctypes.c_char_p), ("reconnect", ctypes.c_int32),
                ("reconnect_ms", ctypes.c_uint32)]


class _Part(ctypes.Structure):
    _fields_ = [("bytes", ctypes.POINTER(ctypes.c_uint8)), ("length", ctypes.c_size_t),
                ("file", ctypes.c_int32), ("file_error", ctypes.c_int32)]


class _Event(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("kind", ctypes.c_int32), ("reader", ctypes.c_void_p),
                ("port", ctypes.c_char_p), ("scan_number", ctypes.c_uint64),
                ("data", ctypes.POINTER(ctypes.c_uint8)), ("data_length", ctypes.c_size_t),
                ("symbology", ctypes.c_char * 4), ("payload", ctypes.c_int32), ("parts", _Part * 3),
                ("system_error", ctypes.c_int32)]


class _PortInfo(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("name", ctypes.c_char_p), ("description", ctypes.c_char_p),
                ("manufacturer", ctypes.c_char_p), ("serial_number", ctypes.c_char_p),
                ("by_id", ctypes.c_char_p), ("usb", ctypes.c_int32), ("vendor_id", ctypes.c_uint16),
                ("product_id", ctypes.c_uint16)]


_FUNCTION_TYPE = ctypes.WINFUNCTYPE if sys.platform == "win32" else ctypes.CFUNCTYPE  # type: ignore[attr-defined]
_Callback = _FUNCTION_TYPE(None, ctypes.POINTER(_Event), ctypes.c_void_p)

_lib = _native.lib
_lib.palvix_reader_options_init.restype = None
_lib.palvix_reader_options_init.argtypes = [ctypes.POINTER(_Options)]
_lib.palvix_reader_open.restype = ctypes.c_int
_lib.palvix_reader_open.argtypes = [ctypes.c_char_p, ctypes.POINTER(_Options), _Callback, ctypes.c_void_p,
                                    ctypes.POINTER(ctypes.c_void_p)]
_lib.palvix_reader_close.restype = None
_lib.palvix_reader_close.argtypes = [ctypes.c_void_p]
_lib.palvix_reader_write.restype = ctypes.c_int
_lib.palvix_reader_write.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t]
_lib.palvix_reader_describe.restype = ctypes.c_char_p
_lib.palvix_reader_describe.argtypes = [ctypes.c_int]
_lib.palvix_ports_list.restype = ctypes.c_int
_lib.palvix_ports_list.argtypes = [ctypes.POINTER(ctypes.c_void_p)]
_lib.palvix_ports_count.restype = ctypes.c_size_t
_lib.palvix_ports_count.argtypes = [ctypes.c_void_p]
_lib.palvix_ports_at.restype = ctypes.POINTER(_PortInfo)
_lib.palvix_ports_at.argtypes = [ctypes.c_void_p, ctypes.c_size_t]
_lib.palvix_ports_free.restype = None
_lib.palvix_ports_free.argtypes = [ctypes.c_void_p]


def _check(status: int, what: str) -> None:
    if status != 0:
        error = ReaderError(f"{what}: {_lib.palvix_reader_describe(status).decode()}")
        error.status = status
        raise error


@dataclass(frozen=True)
class Part:
    """One part of a scan, and what became of its file when a folder was asked for."""

    data: bytes
    file: str  # "none", "written" or "failed"
    file_error: int = 0


@dataclass(frozen=True)
class Scan:
    """One scan: its bytes without symbology identifier and suffix."""

    number: int
    data: bytes
    symbology: str = ""
    payload: bool = False
    parts: Tuple[Part, Part, Part] = field(default_factory=tuple)  # type: ignore[assignment]

    @property
    def text(self) -> bytes:
        return self.parts[0].data if self.parts else self.data


@dataclass(frozen=True)
class Event:
    """What a reader reports: "opened", "scan" (with ``scan``), "lost" (with
    the system's ``error``), "back" or "closed"."""

    kind: str
    scan: Optional[Scan] = None
    error: int = 0


_KINDS = {_EVENT_OPENED: "opened", _EVENT_SCAN: "scan", _EVENT_LOST: "lost", _EVENT_BACK: "back",
          _EVENT_CLOSED: "closed"}
_FILES = {0: "none", 1: "written", 2: "failed"}


def _copy_event(event: _Event) -> Event:
    kind = _KINDS.get(event.kind, "unknown")
    if event.kind != _EVENT_SCAN:
        return Event(kind, error=event.system_error if event.kind == _EVENT_LOST else 0)
    parts = tuple(Part(ctypes.string_at(part.bytes, part.length) if part.length else b"",
                       _FILES.get(part.file, "none"), part.file_error) for part in event.parts)
    scan = Scan(number=event.scan_number, data=ctypes.string_at(event.data, event.data_length),
                symbology=event.symbology.decode("ascii", "replace"), payload=bool(event.payload),
                parts=parts)  # type: ignore[arg-type]
    return Event(kind, scan=scan)


class Reader:
    """A serial scanner read on a thread of the library's own.

    ``terminator`` ends each scan at the scanner's suffix ("CR", "LF",
    "CRLF", "ETX" or bytes) instead of after ``silence_ms`` of silence;
    ``suffix`` names a suffix to take off while framing by silence (for
    payloads whose bytes may hold it). With ``reconnect`` the port is opened
    again by name when its device goes away. With ``folder`` each scan's
    parts are also written as temp.txt, temp.img and temp.oth there.

    Iterating gives the scans; ``events()`` gives everything (opened, scan,
    lost, back, closed). ``close()`` (or leaving the ``with`` block) stops
    it."""

    def __init__(self, port: str, *, baud: int = 9600, data_bits: int = 8, parity: str = "none",
                 stop_bits: int = 1, flow: str = "none", dtr: bool = True, rts: bool = True,
                 terminator: Union[str, bytes, None] = None, suffix: Union[str, bytes, None] = None,
                 silence_ms: int = 200, symbology_ids: bool = False, folder: Optional[str] = None,
                 reconnect: bool = False, reconnect_ms: int = 1000) -> None:
        options = _Options()
        _lib.palvix_reader_options_init(ctypes.byref(options))
        options.baud_rate, options.data_bits, options.stop_bits = baud, data_bits, stop_bits
        options.parity = _PARITY[parity.lower()]
        options.flow_control = _FLOW[flow.lower().replace("/", "").replace("-", "")]
        options.dtr, options.rts = int(dtr), int(rts)
        options.silence_ms = silence_ms
        ending = terminator if terminator is not None else suffix
        if ending is not None:
            ending_bytes = _SUFFIXES[ending.upper()] if isinstance(ending, str) else bytes(ending)
            if not 1 <= len(ending_bytes) <= 2:
                raise ValueError("a terminator is one or two bytes")
            options.suffix_length = len(ending_bytes)
            for index, byte in enumerate(ending_bytes):
                options.suffix[index] = byte
        else:
            options.suffix_length = 0
        options.framing = 1 if terminator is not None else 0
        options.symbology_ids = int(symbology_ids)
        self._folder = folder.encode() if folder is not None else None
        options.part_folder = self._folder
        options.reconnect, options.reconnect_ms = int(reconnect), reconnect_ms

        self.port = port
        self._events: "queue.Queue[Event]" = queue.Queue()
        self._callback = _Callback(self._on_event)  # kept alive as long as the reader
        self._handle = ctypes.c_void_p()
        self._closed = False
        _check(_lib.palvix_reader_open(port.encode(), ctypes.byref(options), self._callback, None,
                                       ctypes.byref(self._handle)), port)

    def _on_event(self, event, _user) -> None:
        self._events.put(_copy_event(event.contents))

    def events(self, timeout: Optional[float] = None) -> Iterator[Event]:
        """Every event in order, until "closed"; with a timeout, stops when
        none came for that many seconds."""
        while True:
            try:
                event = self._events.get(timeout=timeout)
            except queue.Empty:
                return
            yield event
            if event.kind == "closed":
                return

    def read(self, timeout: Optional[float] = None) -> Optional[Scan]:
        """The next scan, or None when the reader closed or timeout passed."""
        for event in self.events(timeout):
            if event.kind == "scan":
                return event.scan
        return None

    def __iter__(self) -> Iterator[Scan]:
        for event in self.events():
            if event.scan is not None:
                yield event.scan

    def write(self, data: bytes) -> None:
        """Sends bytes to the scanner (a command, or a test playing one)."""
        _check(_lib.palvix_reader_write(self._handle, data, len(data)), self.port)

    def close(self) -> None:
        """Stops the reader; the frame in hand still arrives, then "closed"."""
        if not self._closed:
            self._closed = True
            _lib.palvix_reader_close(self._handle)

    def __enter__(self) -> "Reader":
        return self

    def __exit__(self, *_exception) -> None:
        self.close()

    def __del__(self) -> None:
        if getattr(self, "_handle", None) and not getattr(self, "_closed", True):
            self.close()


@dataclass(frozen=True)
class PortInfo:
    """A serial port as the system knows it."""

    name: str
    description: str = ""
    manufacturer: str = ""
    serial_number: str = ""
    by_id: str = ""
    vendor_id: Optional[int] = None
    product_id: Optional[int] = None


def ports() -> List[PortInfo]:
    """The serial ports of this machine (sysfs on Linux, the device registry on Windows)."""
    handle = ctypes.c_void_p()
    _check(_lib.palvix_ports_list(ctypes.byref(handle)), "ports")
    try:
        found = []
        for index in range(_lib.palvix_ports_count(handle)):
            info = _lib.palvix_ports_at(handle, index).contents
            text = lambda value: value.decode("utf-8", "replace") if value else ""  # noqa: E731
            found.append(PortInfo(text(info.name), text(info.description), text(info.manufacturer),
                                  text(info.serial_number), text(info.by_id),
                                  info.vendor_id if info.usb else None, info.product_id if info.usb else None))
        return found
    finally:
        _lib.palvix_ports_free(handle)
