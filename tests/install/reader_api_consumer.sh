#!/usr/bin/env bash
# The reader example (docs/examples/c/scan_reader.c, which includes only
# palvix.h) built against the staged installation with pkg-config and run
# over a socat line: scans ending in CR LF, one with a symbology identifier,
# the line cut and brought back under the same name, the next scan heard.
#   reader_api_consumer.sh STAGE_DIR WORK_DIR EXAMPLE_SOURCE C_COMPILER LIBDIR
source "$(dirname "$0")/common.sh"
stage=$1 work=$2 example=$3 cc=$4 libdir=$5
prefix=$stage/usr/local

fresh_dir "$work"
cd "$work"
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig PKG_CONFIG_SYSROOT_DIR=$stage PKG_CONFIG_LIBDIR=
# shellcheck disable=SC2046
"$cc" -Wall -Wextra -Werror -std=c11 -D_DEFAULT_SOURCE -o scan_reader "$example" \
  $(pkg-config --cflags --libs palvix) || fail "compile with pkg-config"

host_pid=
cleanup() {
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null
  stop_scanner_line "$work/port"
  wait 2>/dev/null
}
trap cleanup EXIT
start_scanner_line "$work/port" "$work/scanner"

# waits_for FILE TEXT: until FILE holds a line with TEXT, at most 10 s.
waits_for() {
  for _ in $(seq 200); do grep -qF -- "$2" "$1" 2>/dev/null && return 0; sleep 0.05; done
  return 1
}

LD_LIBRARY_PATH=$prefix/$libdir ./scan_reader "$work/port" 3 >events.txt 2>errors.txt &
host_pid=$!
waits_for events.txt "opened $work/port" || fail "the example did not open the port: $(cat errors.txt)"
printf 'first\r\n]Q1second\r\n' >scanner
waits_for events.txt "scan 2:" || fail "no scans: $(cat events.txt)"
stop_scanner_line "$work/port"
waits_for events.txt "lost $work/port" || fail "the cut was not reported: $(cat events.txt)"
rm -f port scanner
start_scanner_line "$work/port" "$work/scanner"
waits_for events.txt "back $work/port" || fail "the line was not reported back: $(cat events.txt)"
printf 'third\r\n' >scanner
wait "$host_pid" || fail "the example ended with status $?: $(cat errors.txt)"
host_pid=
expected="opened $work/port
scan 1: first
scan 2: second ]Q1
lost $work/port
back $work/port
scan 3: third
closed"
[ "$(cat events.txt)" = "$expected" ] || fail "the example printed: $(cat events.txt)"

# A port that is not there: the reason, and status 1.
status=0
LD_LIBRARY_PATH=$prefix/$libdir ./scan_reader /dev/no-such-scanner 1 2>errors.txt || status=$?
[ "$status" = 1 ] && [ "$(cat errors.txt)" = "cannot open /dev/no-such-scanner: no such device" ] ||
  fail "a missing port: status $status, said: $(cat errors.txt)"
echo "reader API consumer passed"
