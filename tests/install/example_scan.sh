#!/usr/bin/env bash
# The C example host reacts to a scan as its guide says: with Tessival.ini
# beside it naming one end of a serial line as its port, it prints the text of
# the frame a scanner sends on the other end, and ends after the one scan it
# was asked to wait for.
#   example_scan.sh EXAMPLE_HOST LIBRARY_DIR WORK_DIR
source "$(dirname "$0")/common.sh"
example=$1 libraries=$2 work=$3

fresh_dir "$work"
cp "$example" "$work/example_host"
# The port's name must fit the 11 characters the library reads of it.
port=/tmp/pv$((1000 + RANDOM % 9000))
while [ -e "$port" ]; do port=/tmp/pv$((1000 + RANDOM % 9000)); done
start_scanner_line "$port" "$work/scanner"
printf '[SCAN]\nPort=%s\nBaudrate=9600\n' "$port" >"$work/Tessival.ini"

LD_LIBRARY_PATH=$libraries "$work/example_host" "EXAMPLE SCAN" 1 >"$work/out.txt" 2>&1 &
host=$!
trap '[ -z "$host" ] || kill "$host" 2>/dev/null; stop_scanner_line "$port"; rm -f "$port"' EXIT
wait_for_open "$host" "$port"
printf 'SCANNED AT THE COUNTER\r' >"$work/scanner"
status=0
wait "$host" || status=$?
host=
[ "$status" = 0 ] || { cat "$work/out.txt"; fail "example_host ended with $status"; }

[ "$(sed -n 1p "$work/out.txt")" = "$work/TempQr.bmp" ] || { cat "$work/out.txt"; fail "no bitmap path"; }
[ "$(sed -n 2p "$work/out.txt")" = "scan: SCANNED AT THE COUNTER" ] ||
  { cat "$work/out.txt"; fail "the scan was not shown"; }
cmp -s <(printf 'SCANNED AT THE COUNTER') "$work/temp.txt" || fail "temp.txt does not hold the scan"
