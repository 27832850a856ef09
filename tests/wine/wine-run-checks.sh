#!/usr/bin/env bash
# What wine-run.sh makes of a program's end, with a stand-in for Wine that
# ends as told: which runs pass, which fail, and which are run once more
# (only the two faults of Wine's own, never a fault of the program's), and
# that a caller reading the output through a pipe gets the counted run's
# output once.
#   wine-run-checks.sh WINE_RUN_TEMPLATE WORK_DIR
set -u
template=$1 work=$2
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

rm -rf "$work"
mkdir -p "$work/bin"
cat >"$work/bin/fake-wine" <<'EOF'
#!/usr/bin/env bash
# Ends as FAKE_END says; counts its runs in FAKE_RUNS.
[ "$1" = wineboot ] && exit 0
echo run >>"$FAKE_RUNS"
runs=$(wc -l <"$FAKE_RUNS")
teardown="Inconsistency detected by ld.so: dl-fini.c: 87: _dl_fini: Assertion \`i < nloaded' failed!"
reset="wine client error:0: recvmsg: Connection reset by peer"
case $FAKE_END in
  passed) echo "[  PASSED  ] 1 test."; exit 0 ;;
  passed-then-teardown) echo "[  PASSED  ] 1 test."; echo "$teardown" >&2; exit 127 ;;
  failed-then-teardown) echo "[  PASSED  ] 0 tests."; echo "[  FAILED  ] 1 test, listed below:"; echo "$teardown" >&2; exit 127 ;;
  teardown-without-success) echo "$teardown" >&2; exit 127 ;;
  reset-once) [ "$runs" -gt 1 ] || { echo "$reset" >&2; exit 1; }; echo "the second run"; exit 0 ;;
  reset-always) echo "first words"; echo "$reset" >&2; exit 1 ;;
  page-fault-and-reset) echo "wine: Unhandled page fault on execute access to 0005A556 at address 0005A556" >&2
                        echo "$reset" >&2; exit 5 ;;
  failed-test-and-reset) echo "[  FAILED  ] Suite.Case (1 ms)"; echo "$reset" >&2; exit 1 ;;
  assertion-and-teardown) echo "Assertion failed: ready, file reader.cpp, line 10" >&2; echo "$teardown" >&2; exit 127 ;;
  plain-failure) echo "it went wrong" >&2; exit 3 ;;
esac
EOF
printf '#!/bin/sh\nexit 0\n' >"$work/bin/wineserver"
chmod +x "$work/bin/fake-wine" "$work/bin/wineserver"
sed -e "s|@PALVIX_WINEPREFIX@|$work/prefix|" -e "s|@PALVIX_WINEARCH@|win64|" \
  -e "s|@PALVIX_WINE@|$work/bin/fake-wine|" -e "s|@CMAKE_BINARY_DIR@|$work|" "$template" >"$work/wine-run.sh"
chmod +x "$work/wine-run.sh"
export PATH=$work/bin:$PATH

# end | status | runs | what its standard error says (a fixed string, or -)
while IFS='|' read -r end status runs said; do
  rm -f "$work/runs" "$work/wine-retries.log"
  actual=0
  FAKE_END=$end FAKE_RUNS=$work/runs "$work/wine-run.sh" program.exe --gtest_filter=Suite.Case \
    >"$work/out" 2>"$work/err" </dev/null || actual=$?
  actual_runs=$(wc -l <"$work/runs")
  [ "$actual" = "$status" ] || fail "$end: status $actual, not $status"
  [ "$actual_runs" = "$runs" ] || fail "$end: $actual_runs runs, not $runs"
  [ "$said" = - ] || grep -qF -- "$said" "$work/err" || fail "$end: did not say '$said': $(cat "$work/err")"
  if [ "$runs" = 2 ] || [ "$said" != - ]; then
    grep -qF "program.exe" "$work/wine-retries.log" 2>/dev/null || fail "$end: not noted in wine-retries.log"
  else
    [ ! -s "$work/wine-retries.log" ] || fail "$end: noted in wine-retries.log: $(cat "$work/wine-retries.log")"
  fi
done <<'TABLE'
passed|0|1|-
passed-then-teardown|0|1|the tests passed; then Wine's loader failed in its own teardown
failed-then-teardown|127|1|-
teardown-without-success|127|2|failed once more, with status 127: the failure stands
reset-once|0|2|the program lost its Wine server
reset-always|1|2|failed once more, with status 1: the failure stands
page-fault-and-reset|5|1|-
failed-test-and-reset|1|1|-
assertion-and-teardown|127|1|-
plain-failure|3|1|-
TABLE

# Into a pipe, only the counted run's output arrives.
rm -f "$work/runs"
printed=$(FAKE_END=reset-once FAKE_RUNS=$work/runs "$work/wine-run.sh" program.exe 2>/dev/null)
[ "$printed" = "the second run" ] || fail "through a pipe, a run once more printed: $printed"
rm -f "$work/runs"
printed=$(FAKE_END=reset-always FAKE_RUNS=$work/runs "$work/wine-run.sh" program.exe 2>/dev/null)
[ "$printed" = "first words" ] || fail "through a pipe, a run that failed twice printed: $printed"

[ "$failures" -eq 0 ] || exit 1
echo "wine-run.sh verdicts hold"
