"""The options of encode and encode_sequence, settled by zxing-cpp 3 (the
zxing-wasm decoder the repository's oracle tests use)."""
import json
import os
import random
import shutil
import subprocess

import pytest

import palvix

DECODER = os.environ.get("PALVIX_ZXING_DECODE", "")

GS1 = b"01034531200000111719112510ABCD1234"
SHIFT_JIS = "点茗".encode("shift_jis")


def zxing_read(tmp_path, symbols):
    """What zxing reads from each symbol's PNG: one list of results per symbol."""
    node = shutil.which("node")
    assert node and os.path.isfile(DECODER), "Node.js and tests/oracle/zxing/decode.mjs are needed"
    files = []
    for number, symbol in enumerate(symbols):
        path = tmp_path / f"{number}.png"
        path.write_bytes(symbol.to_png(scale=4, margin=4))
        files.append(str(path))
    done = subprocess.run([node, DECODER, *files], capture_output=True, check=True, text=True)
    return [json.loads(line)["symbols"] for line in done.stdout.splitlines()]


# name, data, level, options, what zxing must say (beyond the bytes), what the symbol says
CASES = [
    ("text-declares-utf8", "Grüße", "M", {}, {"hasECI": True}, {"segments": [("byte", 7)]}),
    ("bytes-stay-plain", "Grüße".encode(), "M", {}, {"hasECI": False}, {}),
    ("ascii-text-plain", "HELLO", "Q", {}, {"hasECI": False, "version": "1"}, {}),
    ("fixed-version", b"fixed version", "M", {"version": 7}, {"version": "7"}, {"version": 7}),
    ("version-range", b"x" * 100, "M", {"version": (8, 12)}, {"version": "8"}, {"version": 8}),
    ("boost", b"HI", "L", {"boost": True}, {"ecLevel": "H"}, {"level": "H"}),
    ("mask", b"masked", "M", {"mask": 3}, {}, {"mask": 3}),
    ("smallest", b"ABC123456789012345678901234567890abc", "L", {"segmentation": "smallest"}, {},
     {"segments": [("alphanumeric", 3), ("numeric", 30), ("byte", 3)]}),
    ("eight-bit", b"12345", "M", {"segmentation": "bytes"}, {}, {"segments": [("byte", 5)]}),
    ("kanji", SHIFT_JIS, "M", {"kanji": "all"}, {}, {"segments": [("kanji", 2)]}),
    ("eci-designator", b"\xe9t\xe9", "M", {"eci": 3}, {"hasECI": True}, {}),
    ("gs1", GS1, "M", {"gs1": True}, {"symbologyIdentifier": "]Q3"}, {}),
    ("micro", b"12345", "L", {"kind": "micro"}, {"format": "MicroQRCode"}, {"kind": "micro"}),
    ("micro-m4", b"Micro QR", "Q", {"kind": "micro"}, {"format": "MicroQRCode", "version": "M4"},
     {"version": 4}),
    ("rmqr-size", b"HELLO", "M", {"kind": "rmqr", "rmqr_size": (13, 43)}, {"format": "RMQRCode"},
     {"version_name": "R13x43", "width": 43, "height": 13}),
]


def test_each_option_reads_back_as_asked(tmp_path):
    symbols = [palvix.encode(data, level, **options) for _, data, level, options, _, _ in CASES]
    read = zxing_read(tmp_path, symbols)
    for (name, data, _, _, decoded, reported), symbol, found in zip(CASES, symbols, read):
        assert len(found) == 1, name
        expected_bytes = data.encode() if isinstance(data, str) else data
        assert bytes.fromhex(found[0]["bytes"]) == expected_bytes, name
        for field, value in decoded.items():
            assert found[0][field] == value, (name, field)
        for field, value in reported.items():
            assert getattr(symbol, field) == value, (name, field)
        assert found[0]["version"] == symbol.version_name and found[0]["ecLevel"] == symbol.level, name


def test_a_sequence_reads_back_in_order_with_its_parity(tmp_path):
    message = bytes(random.Random(5).randrange(256) for _ in range(300))
    symbols = palvix.encode_sequence(message, "M", max_version=4)
    assert len(symbols) > 1 and all(symbol.version <= 4 for symbol in symbols)
    parity = 0
    for byte in message:
        parity ^= byte
    assert [symbol.sequence for symbol in symbols] == [(i, len(symbols), parity) for i in range(len(symbols))]
    read = zxing_read(tmp_path, symbols)
    assert [found[0]["sequenceIndex"] for found in read] == list(range(len(symbols)))
    assert all(found[0]["sequenceSize"] == len(symbols) for found in read)
    assert b"".join(bytes.fromhex(found[0]["bytes"]) for found in read) == message


def test_smallest_segmentation_is_never_larger():
    chooser = random.Random(11)
    pieces = [b"0123456789", b"ABCDEFGH $%*+-./:", b"abcdefgh", bytes(range(0x80, 0xA0))]
    for _ in range(200):
        data = b"".join(chooser.choice(pieces)[: chooser.randrange(1, 12)] for _ in range(chooser.randrange(1, 12)))
        plain = palvix.encode(data, "M")
        smallest = palvix.encode(data, "M", segmentation="smallest")
        assert smallest.version <= plain.version, data


@pytest.mark.parametrize("data, options, error", [
    (b"x" * 200, {"version": 1}, palvix.VersionTooSmall),
    (b"abc", {"kanji": "all"}, palvix.NotShiftJis),
    (b"abc", {"mask": 8}, palvix.BadOption),
    (b"abc", {"version": (5, 2)}, palvix.BadOption),
    (b"abc", {"kind": "hexagonal"}, palvix.BadArgument),
    (b"abc", {"eci": "latin"}, palvix.BadArgument),
    # Past 32 bits, which ctypes would wrap into a number the library takes.
    (b"abc", {"mask": 2**32 - 1}, palvix.BadOption),
    (b"abc", {"version": 2**32 + 1}, palvix.BadOption),
    (b"abc", {"version": (1, 2**32 + 2)}, palvix.BadOption),
    (b"abc", {"eci": 2**32 + 26}, palvix.BadOption),
])
def test_options_that_cannot_be_met_name_the_reason(data, options, error):
    with pytest.raises(error):
        palvix.encode(data, "M", **options)
