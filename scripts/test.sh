#!/usr/bin/env bash
# Builds the trees and runs every test through CTest:
#   build/        Linux: library, tool, all native tests, benchmarks
#   build-win64/  64-bit Windows DLL and tool, tests under Wine's 64-bit loader
#   build-win32/  32-bit Windows DLL and tool, tests under Wine; also compares
#                 what the two widths write and packs the zip of both
#   build-asan/   the native tests with AddressSanitizer and UBSan
#   build-tsan/   the reader's tests with ThreadSanitizer
#   build-arm64/  64-bit ARM Linux: the library and its unit tests under qemu-user
# then each libFuzzer target for FUZZ_SECONDS (default 60; tests/fuzz/run.sh).
#
#   scripts/test.sh           everything (what CI runs)
#   scripts/test.sh native    the Linux tree only, for a quick check
#
# Every option a tree's tests depend on is set here, so that whatever
# configured a tree before cannot switch tests off; a tree that runs no test
# fails the run. Each tree's totals come from CTest's JUnit report.
# PALVIX_TEST_JOBS sets how many build and test jobs run at once (default:
# the number of processors).
set -uo pipefail
cd "$(dirname "$0")/.."

scope=${1:-all}
case $scope in
  all | native) ;;
  *) echo "usage: scripts/test.sh [native]" >&2; exit 2 ;;
esac

if [ "$scope" = native ]; then
  scripts/install-deps.sh native-tests || exit 1
else
  scripts/install-deps.sh || exit 1
fi

jobs=${PALVIX_TEST_JOBS:-$(nproc)}
status=0
passed=0
failed=0
skipped=0

# The options every tree states, whatever its cache holds.
common_options=(-DPALVIX_BUILD_TESTS=ON -DPALVIX_FUZZ=OFF)

# Counts one state of the test cases in a CTest JUnit report.
count_cases() {
  grep -cE "^[[:space:]]*<testcase .* status=\"$2\">\$" "$1"
}

# run_tree DIR [WRAPPER...] -- [CMAKE OPTIONS...]
run_tree() {
  local dir=$1 wrapper=()
  shift
  while [ "$1" != -- ]; do wrapper+=("$1"); shift; done
  shift
  mkdir -p "$dir"
  cmake -S . -B "$dir" -G Ninja "${common_options[@]}" "$@" >"$dir/configure.log" 2>&1 ||
    { cat "$dir/configure.log"; echo "$dir: configure failed"; return 1; }
  cmake --build "$dir" -j "$jobs" || { echo "$dir: build failed"; return 1; }
  local report="$PWD/$dir/ctest-junit.xml" retries="$PWD/$dir/wine-retries.log"
  rm -f "$report" "$retries"
  "${wrapper[@]}" ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600 \
    --no-tests=error --output-junit "$report" ${CTEST_SELECT:-}
  local result=$?
  if [ ! -f "$report" ]; then
    echo "$dir: CTest wrote no report"
    return 1
  fi
  local tree_passed tree_failed tree_skipped
  tree_passed=$(count_cases "$report" run)
  tree_failed=$(count_cases "$report" fail)
  tree_skipped=$(count_cases "$report" notrun)
  echo "$dir: $tree_passed passed, $tree_failed failed, $tree_skipped skipped"
  # What Wine's own faults cost, each said by the test's output too.
  if [ -s "$retries" ]; then
    echo "$dir: Wine failed on its own $(wc -l <"$retries") time(s) (tests/wine/wine-run.sh.in says which faults count):"
    sed 's/^/  /' "$retries"
  fi
  [ "$tree_failed" -eq 0 ] || echo "$dir: FAILED: the tests marked Failed above; the whole log is $dir/Testing/Temporary/LastTest.log"
  passed=$((passed + tree_passed))
  failed=$((failed + tree_failed))
  skipped=$((skipped + tree_skipped))
  if [ "$tree_passed" -eq 0 ]; then
    echo "$dir: no test passed"
    return 1
  fi
  return "$result"
}

native_options=(-DCMAKE_BUILD_TYPE=Release -DPALVIX_BUILD_BENCH=ON -DPALVIX_SANITIZE=)
# Message boxes need an X server under Wine: without DISPLAY, each tree's
# Wine session starts a private one of its own.
wine_display=(env -u DISPLAY)

run_tree build -- "${native_options[@]}" || status=1

if [ "$scope" = all ]; then
  # Each Wine tree's tests run inside one Wine session of its own prefix.
  run_tree build-win64 "${wine_display[@]}" "$PWD/build-win64/wine-session.sh" -- "${native_options[@]}" \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake -DPALVIX_WIN64_TREE= || status=1
  # The 32-bit tree after the 64-bit one: it packs both into the release zip
  # (x86/, x64/) and checks that the two DLLs write the same files.
  run_tree build-win32 "${wine_display[@]}" "$PWD/build-win32/wine-session.sh" -- "${native_options[@]}" \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DPALVIX_WIN64_TREE="$PWD/build-win64" || status=1
  # The native tests once more with AddressSanitizer and UndefinedBehaviorSanitizer.
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_tree build-asan -- -DPALVIX_SANITIZE=address,undefined -DPALVIX_BUILD_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo || status=1
  # The reader's tests once more with ThreadSanitizer: its two threads share
  # fields without a lock, so any report fails the run. The concurrent
  # encodes of the in-memory symbol functions (label "threads") run there too.
  TSAN_OPTIONS=halt_on_error=1 CTEST_SELECT="-L reader|threads" \
    run_tree build-tsan -- -DPALVIX_SANITIZE=thread -DPALVIX_BUILD_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo || status=1
  # The library and its unit tests cross-built for 64-bit ARM Linux, run
  # under qemu-user: the plain paths where no x86 extension exists.
  run_tree build-arm64 -- -DCMAKE_BUILD_TYPE=Release -DPALVIX_UNIT_TESTS_ONLY=ON \
    -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake || status=1
  # Each fuzz target for a bounded time (FUZZ_SECONDS, default 60) on top.
  tests/fuzz/run.sh || status=1
fi

echo
echo "$passed passed, $failed failed, $skipped skipped"
exit $status
