#!/usr/bin/env bash
# Instructions per encode (input bytes to finished matrix), counted by
# callgrind, for every encoder on the four cases of the benchmark's table:
#   bench/callgrind.sh [INPUT NAME...]
# Each count is the difference between 11 encodes and 1, over 10, so that
# start-up, the first encode's page faults and one-time set-up drop out.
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

per_encode() {  # encoder input
  local one eleven
  one=$(instructions "$1" "$2" 1)
  eleven=$(instructions "$1" "$2" 11)
  echo $(((eleven - one) / 10))
}

if [ $# -eq 0 ]; then
  set -- "HELLO WORLD M" "500 mixed M" "2953 bytes L" "1273 lower H"
fi
printf '| %-14s | %10s | %11s | %11s | %11s | %15s | %20s |\n' input palvix libqrencode \
  qrcodegen zxing-cpp "palvix internal" "libqrencode / palvix"
for input in "$@"; do
  counts=()
  for encoder in palvix libqrencode qrcodegen zxing-cpp "palvix internal"; do
    counts+=("$(per_encode "$encoder" "$input")")
  done
  ratio=$(awk -v a="${counts[1]}" -v b="${counts[0]}" 'BEGIN {printf "%.1fx", a / b}')
  printf '| %-14s | %10d | %11d | %11d | %11d | %15d | %20s |\n' "$input" "${counts[@]}" "$ratio"
done
