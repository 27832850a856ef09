#!/usr/bin/env bash
# Builds the native tree and runs the benchmark: every encoder on every input,
# medians of repeated runs, then the table. Extra arguments go to Google
# Benchmark (e.g. --benchmark_filter=matrix).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target encoder_bench
exec ./build/encoder_bench --benchmark_repetitions=15 --benchmark_min_time=0.2 \
  --benchmark_report_aggregates_only=true "$@"
