#!/usr/bin/env bash
# The main job from a fresh machine: builds the Linux library and tool in
# build-demo/, encodes a text to a QR bitmap, prints its path and shows the
# symbol.
#   scripts/demo.sh ["TEXT"]
set -euo pipefail
cd "$(dirname "$0")/.."
text=${1:-"Hello from Palvix! https://example.com/palvix"}

scripts/install-deps.sh native >&2
# A tree of its own, without tests or benchmarks: the test trees keep theirs.
cmake -S . -B build-demo -G Ninja -DCMAKE_BUILD_TYPE=Release -DPALVIX_BUILD_TESTS=OFF \
  -DPALVIX_BUILD_BENCH=OFF -DPALVIX_FUZZ=OFF -DPALVIX_SANITIZE= >/dev/null
cmake --build build-demo --target palvix_cli >/dev/null
mkdir -p out
build-demo/palvix text "$text" --scale 8 -o out/demo.bmp --show
# The bitmap has no quiet zone; a decoder wants one, so add it for the check.
# The symbol holds the text's bytes as given, without a character set
# (--eci utf8 declares one): zbar prints them as they are (binary), rather
# than guess a character set for them.
if command -v zbarimg >/dev/null && command -v convert >/dev/null; then
  convert out/demo.bmp -bordercolor white -border 32 out/demo-check.png
  printf 'zbarimg reads: '
  zbarimg --quiet --raw -Sdisable -Sqrcode.enable -Sqrcode.binary out/demo-check.png 2>/dev/null || echo "(nothing)"
fi
