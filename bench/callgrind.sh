#!/usr/bin/env bash
# Instructions per encode (input bytes to finished matrix) of the version-40
# inputs, counted by callgrind, for every encoder. Each count is the
# difference between 11 encodes and 1, over 10, so that start-up and the
# first encode's page faults and table set-up drop out.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target encode_once >/dev/null

instructions() {  # encoder input count
  local out
  out=$(mktemp)
  valgrind --tool=callgrind --callgrind-out-file="$out" ./build/encode_once "$1" "$2" "$3" \
    >/dev/null 2>&1
  awk '/^summary:/ {print $2}' "$out"
  rm -f "$out"
}

printf '| %-14s | %-15s | %14s |\n' input encoder instructions
for input in "2953 bytes L" "1273 lower H" "7089 digits L"; do
  for encoder in palvix libqrencode qrcodegen zxing-cpp "palvix internal"; do
    one=$(instructions "$encoder" "$input" 1)
    eleven=$(instructions "$encoder" "$input" 11)
    printf '| %-14s | %-15s | %14d |\n' "$input" "$encoder" $(((eleven - one) / 10))
  done
done
