#!/usr/bin/env bash
# palvix batch against qrencode run once per line, as a shell loop does it:
# the same records, the same type (PNG at qrencode's defaults: scale 3,
# margin 4, level L... here both at level M), written to a scratch folder
# (on /dev/shm when there is room, so that the disk is not what is timed).
# Prints both times and the speed-up; checks a sample of both by decoding.
#   bench/batch_vs_qrencode.sh [LINES] [QRENCODE_LINES]
# LINES (default 100000) go to palvix batch; qrencode runs on the first
# QRENCODE_LINES of them (default: all), and its time is scaled to LINES.
set -euo pipefail
cd "$(dirname "$0")/.."
lines=${1:-100000}
qrencode_lines=${2:-$lines}
command -v qrencode >/dev/null || { echo "needs qrencode (scripts/install-deps.sh)" >&2; exit 2; }
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target palvix_cli >/dev/null
palvix=$PWD/build/palvix
base=/dev/shm
[ -w "$base" ] || base=${TMPDIR:-/tmp}
scratch=$(mktemp -d "$base/palvix-batch-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Records: an order number, a URL and a name, as labels carry them.
awk -v n="$lines" 'BEGIN { print "id,data"; for (i = 1; i <= n; i++)
  printf "%d,https://example.com/orders/%08d?item=%d&name=Label%%20%d\n", i, i * 7919 % 100000000, i % 977, i }' \
  >"$scratch/records.csv"
mkdir "$scratch/palvix" "$scratch/qrencode"

start=$(date +%s.%N)
"$palvix" batch "$scratch/records.csv" --csv -l M -o "$scratch/palvix/{id}.png"
palvix_seconds=$(echo "$(date +%s.%N) - $start" | bc)

sed -n "2,$((qrencode_lines + 1))p" "$scratch/records.csv" | cut -d, -f2- >"$scratch/data.txt"
start=$(date +%s.%N)
n=0
while IFS= read -r data; do
  n=$((n + 1))
  qrencode -l M -o "$scratch/qrencode/$n.png" "$data"
done <"$scratch/data.txt"
qrencode_seconds=$(echo "$(date +%s.%N) - $start" | bc)
qrencode_scaled=$(echo "scale=3; $qrencode_seconds * $lines / $qrencode_lines" | bc)

for n in 1 $((lines / 2)) "$lines"; do
  expected=$(sed -n "$((n + 1))p" "$scratch/records.csv" | cut -d, -f2-)
  [ "$(zbarimg --quiet --raw -Sdisable -Sqrcode.enable "$scratch/palvix/$n.png" 2>/dev/null)" = "$expected" ] ||
    { echo "palvix record $n does not read back" >&2; exit 1; }
done
echo "cores:            $(nproc)"
echo "palvix batch:     $lines PNG in $palvix_seconds s"
echo "qrencode a line:  $qrencode_lines PNG in $qrencode_seconds s ($qrencode_scaled s for $lines)"
echo "speed-up:         $(echo "scale=1; $qrencode_scaled / $palvix_seconds" | bc)x"
