#!/usr/bin/env bash
# Installs the wheel the way a user does, into a fresh virtual environment
# with pip and no index, then runs the binding's tests there (not from the
# source tree):
#   run_tests.sh PYTHON WHEELDIR VECTORS TOOL DECODER
# (TOOL: the palvix tool, which plays the scanner for the reader's tests;
# DECODER: the zxing-wasm script that reads the options' symbols back)
# The environment sees the system's packages, for pytest and, where they
# are installed, NumPy and Pillow.
set -euo pipefail
python=$1 wheels=$2 vectors=$3 tool=$4 decoder=$5
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/python" -m pip install --quiet --no-index --find-links "$wheels" palvix
# The first lines a user types.
(cd "$work" && "$work/venv/bin/python" -c "import palvix; open('g.png', 'wb').write(palvix.encode('Grüße').to_png(4))")
cd "$work"
PALVIX_TEST_VECTORS=$vectors PALVIX_TOOL=$tool PALVIX_ZXING_DECODE=$decoder "$work/venv/bin/python" -m pytest -q -p no:cacheprovider "$here/tests"
