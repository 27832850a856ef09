#!/usr/bin/env bash
# Builds the trees (Linux in build/, 32-bit Windows in build-win32/, 64-bit
# Windows in build-win64/, Linux with sanitizers in build-asan/) and runs every
# test through CTest: native, and the Windows ones under Wine.
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh || exit 1

jobs=$(nproc)
status=0
passed=0
failed=0

run_tree() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >"$dir/configure.log" 2>&1 ||
    { cat "$dir/configure.log"; return 1; }
  cmake --build "$dir" -j "$jobs" || return 1
  local log="$dir/ctest.log"
  # Message boxes need an X server under Wine; xvfb-run gives a private one.
  xvfb-run -a ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600 ${CTEST_SELECT:-} 2>&1 | tee "$log"
  local result=${PIPESTATUS[0]}
  local summary
  summary=$(grep -E "tests passed, [0-9]+ tests failed out of [0-9]+" "$log" | tail -1)
  if [[ $summary =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
    failed=$((failed + BASH_REMATCH[1]))
    passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1]))
  fi
  return "$result"
}

mkdir -p build build-win32 build-win64 build-asan build-tsan
run_tree build || status=1
run_tree build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake || status=1
# The 32-bit tree after the 64-bit one: it packs both into the release zip
# (x86/, x64/) and checks that the two DLLs write the same files.
run_tree build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DPALVIX_WIN64_TREE="$PWD/build-win64" || status=1
# The native tests once more with AddressSanitizer and UndefinedBehaviorSanitizer.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_tree build-asan -DPALVIX_SANITIZE=address,undefined -DPALVIX_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo || status=1
# The reader's tests once more with ThreadSanitizer: its two threads share
# fields without a lock, so any report fails the run. The concurrent encodes
# of the in-memory symbol functions (also labelled "threads") run there too.
TSAN_OPTIONS=halt_on_error=1 CTEST_SELECT="-R reader|ConcurrentEncodes" \
  run_tree build-tsan -DPALVIX_SANITIZE=thread -DPALVIX_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo || status=1
# Each fuzz target for a bounded time (FUZZ_SECONDS, default 60) on top.
tests/fuzz/run.sh || status=1

echo
echo "all trees: $passed passed, $failed failed"
exit $status
