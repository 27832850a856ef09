#!/usr/bin/env python3
"""The Python binding beside python-qrcode, the same work for each: a short
text to its module grid at level M, N times in one process.

    PYTHONPATH=... python3 bench/python_binding.py [N]

palvix runs N encodes (100,000 by default); python-qrcode runs N/100 and its
time is scaled up, since it is slower by far more than that (say so when
you quote the figure). Prints each one's time per encode and the ratio."""
import sys
import time

import palvix

try:
    import qrcode
except ImportError:
    qrcode = None

TEXT = "https://example.com/item/0012345"


def palvix_grid(text):
    return palvix.encode(text, "M").modules


def qrcode_grid(text):
    code = qrcode.QRCode(error_correction=qrcode.constants.ERROR_CORRECT_M, border=0)
    code.add_data(text)
    code.make(fit=True)
    return code.get_matrix()


def seconds_for(function, count):
    start = time.perf_counter()
    for number in range(count):
        function(f"{TEXT}{number % 10}")
    return time.perf_counter() - start


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 100_000
    ours = seconds_for(palvix_grid, count)
    print(f"palvix       {count:>7} encodes  {ours:8.2f} s  {ours / count * 1e6:8.1f} us each")
    if qrcode is None:
        print("python-qrcode is not installed (Debian: python3-qrcode)")
        return
    theirs_count = max(1, count // 100)
    theirs = seconds_for(qrcode_grid, theirs_count) * count / theirs_count
    print(f"python-qrcode {theirs_count:>6} encodes, scaled to {count}: {theirs:8.2f} s  "
          f"{theirs / count * 1e6:8.1f} us each")
    print(f"palvix takes {100 * ours / theirs:.2f} % of python-qrcode's time")


if __name__ == "__main__":
    main()
