#!/usr/bin/env bash
# palvix listen from the outside: a socat line whose far end plays the
# scanner, one payload frame sent, the line printed for it, the part files it
# left, and exit status 0 on SIGINT and on SIGTERM.
#   listen_checks.sh PALVIX WORK_DIR
source "$(dirname "$0")/../install/common.sh"
palvix=$1 work=$2
rm -rf "$work"
mkdir -p "$work/out"
cd "$work"

listen_pid=
cleanup() {
  [ -n "$listen_pid" ] && kill "$listen_pid" 2>/dev/null
  stop_scanner_line "$work/port"
  wait 2>/dev/null
}
trap cleanup EXIT

start_scanner_line "$work/port" "$work/scanner"
device=$(readlink -f port)

# waits_for FILE TEXT: until FILE holds a line with TEXT, at most 10 s.
waits_for() {
  for _ in $(seq 200); do grep -qF -- "$2" "$1" 2>/dev/null && return 0; sleep 0.05; done
  return 1
}

for signal in INT TERM; do
  : >stdout.txt
  "$palvix" listen --port "$device" --baud 19200 --out out >stdout.txt 2>stderr.txt &
  listen_pid=$!
  waits_for stderr.txt "listening on $device" || fail "listen did not start: $(cat stderr.txt)"
  # The payload of MakeQrCode for text "hello", no image, other "xyz", as
  # the scanner sends it: the parts, O I T, 'N', 0xFF, and a carriage return.
  printf 'helloxyz\x03\x00\x00\x00\x05\x00N\xff\r' >scanner
  waits_for stdout.txt "scan 1:" || fail "no line for the scan (SIG$signal round)"
  [ "$(cat stdout.txt)" = "scan 1: 8 bytes (text 5, image 0, other 3)" ] ||
    fail "printed: $(cat stdout.txt)"
  [ "$(cat out/temp.txt)" = hello ] && [ "$(cat out/temp.oth)" = xyz ] && [ ! -s out/temp.img ] ||
    fail "part files: $(od -c out/temp.txt out/temp.img out/temp.oth)"
  kill -"$signal" "$listen_pid"
  status=0
  wait "$listen_pid" || status=$?
  listen_pid=
  [ "$status" = 0 ] || fail "SIG$signal: exit status $status"
done

# Mistakes: the status and the message.
expect_failures "$palvix" <<TABLE
listen --port /dev/nosuchtty|1|can't open /dev/nosuchtty 
listen --port $device --baud 12345|1|can't open $device 
listen --port $device --baud fast|2|option '--baud' needs a line speed in bits per second, not 'fast'
listen|2|listen needs --port DEVICE
listen --port /dev/serial/by-id/usb-scanner|1|can't open /dev/serial/by-id/usb-scanner 
listen --port /dev/$(printf 'p%.0s' {1..255})|2|the port name is too long: 260 characters, the most is 259
listen --port $device --out|2|option '--out' needs a value
TABLE
echo "listen checks passed"
