"""The binding against the library's own reference symbols and real decoders."""
import shutil
import subprocess
import sys
import threading
import zlib
from pathlib import Path

import pytest

import palvix
from conftest import zbar_read

LEVEL_OF_SETTING = {7: "L", 25: "Q", 30: "H"}  # any other ECCLevel setting is M


def reference_cases(vectors: Path):
    for line in (vectors / "MANIFEST.tsv").read_text().splitlines():
        if line.startswith("#"):
            continue
        name, setting, scale, bitmap, version, mask = line.split("\t")
        if bitmap == "fail" or int(scale) < 1:
            continue
        yield name, LEVEL_OF_SETTING.get(int(setting), "M"), int(scale), bitmap, int(version), int(mask)


def test_every_reference_symbol_is_the_same_bitmap(vectors):
    cases = list(reference_cases(vectors))
    assert cases, "no reference symbols found"
    for name, level, scale, bitmap, version, mask in cases:
        data = (vectors / f"{name}.in").read_bytes()
        symbol = palvix.encode(data, level)
        assert (symbol.version, symbol.mask) == (version, mask), name
        assert symbol.to_bmp(scale) == (vectors / bitmap).read_bytes(), name


@pytest.mark.parametrize("data", [
    "Grüße".encode("utf-8"),
    b"0123456789" * 30,
    bytes(range(256)),
    b"\x00\xff" + b"HELLO WORLD " * 200,
], ids=["utf8", "digits", "all-bytes", "version-40-ish"])
def test_png_and_svg_read_back_as_the_bytes(tmp_path, data):
    symbol = palvix.encode(data, "L")
    png = tmp_path / "symbol.png"
    png.write_bytes(symbol.to_png(scale=3))
    assert zbar_read(png) == data

    svg = tmp_path / "symbol.svg"
    svg.write_text(symbol.to_svg(scale=3))
    rasterized = tmp_path / "from-svg.png"
    subprocess.run(["rsvg-convert", "-o", str(rasterized), str(svg)], check=True)
    assert zbar_read(rasterized) == data


def test_png_is_one_bit_with_the_quiet_zone():
    symbol = palvix.encode("HELLO", "M")
    png = symbol.to_png(scale=2, margin=3)
    assert png[:8] == b"\x89PNG\r\n\x1a\n"
    width = int.from_bytes(png[16:20], "big")
    height = int.from_bytes(png[20:24], "big")
    assert (width, height) == ((21 + 6) * 2,) * 2
    assert png[24:26] == b"\x01\x00"  # bit depth 1, greyscale
    idat_length = int.from_bytes(png[33:37], "big")
    lines = zlib.decompress(png[41:41 + idat_length])
    stride = 1 + (width + 7) // 8
    # Row 6 of the picture is module row 0: the finder's top edge, dark from
    # the margin's end for seven modules (14 pixels), light (bit 1) before.
    row = int.from_bytes(lines[6 * stride + 1:7 * stride], "big")
    bits = format(row, f"0{(stride - 1) * 8}b")
    assert bits[:6] == "111111" and bits[6:20] == "0" * 14 and bits[20] == "1"


def test_modules_by_position_rows_and_buffer_agree():
    symbol = palvix.encode("12345678A", "M")
    rows = list(symbol)
    assert len(rows) == symbol.height == 21 and all(len(row) == symbol.width for row in rows)
    grid = symbol.modules
    assert grid.shape == (21, 21) and grid.readonly
    for y in range(symbol.height):
        for x in range(symbol.width):
            assert rows[y][x] == symbol[x, y] == bool(grid[y, x])
    # The finder pattern's corner modules.
    assert symbol[0, 0] and symbol[6, 6] and not symbol[7, 7]
    with pytest.raises(IndexError):
        symbol[21, 0]


@pytest.mark.parametrize("data, level, error", [
    (b"", "M", palvix.EmptyInput),
    (b"x" * 3000, "L", palvix.TooLong),
    ("7" * 7090, "L", palvix.TooLong),
    (b"abc", "X", palvix.BadArgument),
])
def test_failures_are_exceptions_with_the_reason(data, level, error):
    with pytest.raises(error):
        palvix.encode(data, level)


# Each drawing refuses at once a scale or margin the library cannot take
# (ctypes would wrap one past 32 bits into a small one) or an image past 2 GB
# (which would otherwise be drawn pixel by pixel until the memory ran out).
@pytest.mark.parametrize("draw", [
    lambda symbol: symbol.to_bmp(scale=2**32 + 1),
    lambda symbol: symbol.to_bmp(scale=-2**32 + 2),
    lambda symbol: symbol.to_bmp(margin=2**32),
    lambda symbol: symbol.to_png(scale=10**12),
    lambda symbol: symbol.to_png(scale=1, margin=2**31),
    lambda symbol: symbol.to_png(scale=200000, margin=0),
    lambda symbol: symbol.to_svg(scale=2**31),
    lambda symbol: symbol.to_text(margin=-1),
    lambda symbol: symbol.to_text(margin=10**6),
])
def test_drawings_refuse_what_they_cannot_draw(draw):
    with pytest.raises(ValueError):
        draw(palvix.encode("HELLO", "M"))


def test_encode_refuses_what_is_not_bytes_or_text():
    with pytest.raises(TypeError):
        palvix.encode(12345)


def test_threads_encode_at_once_and_get_what_one_thread_gets():
    texts = [f"label {n:05d} " * (1 + n % 40) for n in range(64)]
    expected = [palvix.encode(text, "Q").to_bmp() for text in texts]
    got = [None] * len(texts)

    def work(start):
        for index in range(start, len(texts), 8):
            got[index] = palvix.encode(texts[index], "Q").to_bmp()

    workers = [threading.Thread(target=work, args=(start,)) for start in range(8)]
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    assert got == expected


def test_numpy_takes_the_grid_without_a_copy():
    numpy = pytest.importorskip("numpy")
    symbol = palvix.encode("HELLO WORLD", "Q")
    grid = numpy.asarray(symbol.modules)
    assert grid.shape == (21, 21) and not grid.flags.owndata and not grid.flags.writeable
    assert numpy.array_equal(numpy.array(symbol, dtype=bool), grid.astype(bool))
    assert bool(grid[0, 0]) == symbol[0, 0]


def test_text_has_two_module_rows_a_line():
    text = palvix.encode("HELLO", "M").to_text(margin=2)
    lines = text.splitlines()
    assert len(lines) == (21 + 4 + 1) // 2 and all(len(line) == 25 for line in lines)
    assert lines[0] == "\u2588" * 25  # the quiet zone, drawn light as qrencode's UTF8


def test_command_writes_the_file_it_names(tmp_path):
    out = tmp_path / "code.png"
    done = subprocess.run([sys.executable, "-m", "palvix", "-o", str(out), "-s", "3"],
                          input="from standard input".encode(), capture_output=True, check=True)
    assert done.stdout.decode().strip() == str(out)
    assert zbar_read(out) == b"from standard input"
    refused = subprocess.run([sys.executable, "-m", "palvix", "x" * 3000, "-l", "H", "-o", str(out)],
                             capture_output=True)
    assert refused.returncode == 1 and b"too long" in refused.stderr


def test_installed_package_carries_its_type_marker():
    assert (Path(palvix.__file__).parent / "py.typed").is_file()
    assert palvix.__version__[0].isdigit()
