#!/usr/bin/env bash
# Builds the fuzz tree (build-fuzz, clang-14) and runs every fuzz target for
# FUZZ_SECONDS seconds each (default 60), starting from the seeds in
# tests/fuzz/corpus/<target>. Fails on the first crash, sanitizer report or
# broken property; the input that caused it is left in build-fuzz/findings/.
#
# A longer run of one target, e.g. an hour of the encoder:
#   FUZZ_SECONDS=3600 FUZZ_TARGETS=encoder tests/fuzz/run.sh
set -uo pipefail
cd "$(dirname "$0")/../.."

seconds=${FUZZ_SECONDS:-60}
targets=${FUZZ_TARGETS:-"encoder api options payload frame settings"}
tree=build-fuzz

cmake -S . -B "$tree" -G Ninja -DPALVIX_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >"$tree.configure.log" 2>&1 ||
  { cat "$tree.configure.log"; exit 1; }
cmake --build "$tree" || exit 1

# Inputs longer than any the library takes in one piece only waste time.
declare -A max_len=([encoder]=7094 [api]=7100 [options]=7120 [payload]=64 [frame]=8192 [settings]=4096)

status=0
mkdir -p "$tree/findings"
for target in $targets; do
  # The seeds stay as they are; what the run learns goes to a working corpus.
  corpus="$tree/corpus/$target"
  mkdir -p "$corpus"
  log="$tree/$target.fuzz.log"
  "$tree/${target}_fuzz" -max_total_time="$seconds" -max_len="${max_len[$target]}" \
    -print_final_stats=1 -artifact_prefix="$tree/findings/$target-" \
    "$corpus" "tests/fuzz/corpus/$target" >"$log" 2>&1
  result=$?
  runs=$(grep -oE 'stat::number_of_executed_units: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+$')
  if [[ $result -ne 0 ]]; then
    echo "fuzz $target: FAILED after ${runs:-?} executions (exit $result)"
    grep -E 'ERROR|property broken|SUMMARY|Test unit written' "$log" | head -20
    status=1
  else
    echo "fuzz $target: ${runs:-?} executions in ${seconds}s, nothing found"
  fi
done
exit $status
