"""python -m palvix: a small command that encodes a text into a file.

    python -m palvix "Hello" -o hello.png -l Q -s 8
    echo -n "from a pipe" | python -m palvix -o code.svg
    python -m palvix "Hello"            # drawn in the terminal
"""
from __future__ import annotations

import argparse
import sys

from . import PalvixError, __version__, encode


def main(argv: list[str] | None = None) -> int:
    parser = argparse.ArgumentParser(prog="python -m palvix", description="Encodes a text as a QR Code symbol.")
    parser.add_argument("text", nargs="?", help="the text; read from standard input when left out")
    parser.add_argument("-o", "--output", help="a .png, .svg, .bmp or .txt file; the terminal when left out")
    parser.add_argument("-l", "--level", default="M", choices="LMQH", help="error correction level (M)")
    parser.add_argument("-s", "--scale", type=int, default=4, help="pixels a module (4)")
    parser.add_argument("-m", "--margin", type=int, default=4, help="quiet zone in modules (4)")
    parser.add_argument("-V", "--version", action="version", version=f"palvix {__version__}")
    options = parser.parse_args(argv)

    data = options.text.encode("utf-8") if options.text is not None else sys.stdin.buffer.read()
    try:
        symbol = encode(data, options.level)
        if options.output:
            symbol.save(options.output, options.scale, options.margin)
            print(options.output)
        else:
            sys.stdout.write(symbol.to_text(min(options.margin, 2)))
    except (PalvixError, ValueError, OSError) as error:
        print(f"palvix: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
