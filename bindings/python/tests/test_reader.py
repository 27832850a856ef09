"""The reader over a real serial line: a socat pair of pseudo-terminals, with
the palvix tool playing the scanner on one end."""
import os
import shutil
import signal
import subprocess
import time
from pathlib import Path

import pytest

import palvix

TOOL = os.environ.get("PALVIX_TOOL", "palvix")
HANG_BOUND = 20  # seconds: a generous bound that only catches a hang


class Line:
    """A socat pair: ``scanner`` and ``host`` are links to its two ends, made
    again under the same names by ``restart`` as a replugged device is."""

    def __init__(self, folder: Path) -> None:
        self.scanner, self.host = folder / "scanner", folder / "host"
        self.process = None
        self.start()

    def start(self) -> None:
        socat = shutil.which("socat")
        assert socat, "socat is needed for the serial line"
        self.process = subprocess.Popen([socat, f"pty,raw,echo=0,link={self.scanner}",
                                         f"pty,raw,echo=0,link={self.host}"], stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + HANG_BOUND
        while not (self.scanner.exists() and self.host.exists()):
            assert time.monotonic() < deadline, "socat made no pair"
            time.sleep(0.02)

    def stop(self) -> None:
        self.process.send_signal(signal.SIGTERM)
        self.process.wait(HANG_BOUND)
        for link in (self.scanner, self.host):
            if link.is_symlink():
                link.unlink()

    def send(self, *arguments: str) -> None:
        subprocess.run([TOOL, "send", "--port", str(self.scanner), *arguments], check=True,
                       capture_output=True, timeout=HANG_BOUND)


@pytest.fixture
def line(tmp_path):
    made = Line(tmp_path)
    yield made
    made.stop()


def kinds_until(reader, wanted: str):
    seen = []
    for event in reader.events(timeout=HANG_BOUND):
        seen.append(event)
        if event.kind == wanted:
            return seen
    raise AssertionError(f"no {wanted} event; saw {[event.kind for event in seen]}")


def test_a_scan_sent_with_the_tool_arrives_without_its_suffix(line):
    with palvix.Reader(str(line.host), terminator="CR") as reader:
        assert kinds_until(reader, "opened")[-1].kind == "opened"
        line.send("--cr", "text", "a scan")
        scan = reader.read(timeout=HANG_BOUND)
        assert scan is not None and scan.data == b"a scan" and scan.number == 1 and not scan.payload
    assert [event.kind for event in reader.events(timeout=HANG_BOUND)][-1:] == ["closed"]


def test_a_payload_is_split_into_its_parts_and_files(line, tmp_path):
    (tmp_path / "t.txt").write_bytes(b"label text")
    (tmp_path / "o.bin").write_bytes(bytes(range(256)))
    folder = tmp_path / "parts"
    folder.mkdir()
    with palvix.Reader(str(line.host), folder=str(folder) + "/", suffix="CR") as reader:
        kinds_until(reader, "opened")
        line.send("--cr", "pack", "--text", str(tmp_path / "t.txt"), "--other", str(tmp_path / "o.bin"))
        scan = reader.read(timeout=HANG_BOUND)
    assert scan.payload
    assert [part.data for part in scan.parts] == [b"label text", b"", bytes(range(256))]
    assert [part.file for part in scan.parts] == ["written"] * 3
    assert (folder / "temp.oth").read_bytes() == bytes(range(256))


def test_a_line_cut_and_brought_back_is_reported_and_read_again(line):
    with palvix.Reader(str(line.host), terminator="CR", reconnect=True, reconnect_ms=50) as reader:
        kinds_until(reader, "opened")
        line.stop()
        kinds_until(reader, "lost")
        line.start()
        kinds_until(reader, "back")
        line.send("--cr", "text", "after the cut")
        assert reader.read(timeout=HANG_BOUND).data == b"after the cut"


def test_a_port_that_is_not_there_says_why(tmp_path):
    with pytest.raises(palvix.ReaderError) as refused:
        palvix.Reader(str(tmp_path / "no-such-port"))
    assert refused.value.status == 1 and "no such" in str(refused.value)
