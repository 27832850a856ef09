#!/usr/bin/env bash
# palvix listen and send from the outside: a socat line whose far end plays
# the scanner, one payload frame sent, the line printed for it, the part files
# it left, and exit status 0 on SIGINT and on SIGTERM; then palvix send as the
# scanner, with a packed payload and with repeated scans; the mistakes of both.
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

# palvix send as the scanner: three parts packed as pack packs them, with a
# carriage return, land in their part files; a text sent twice is two scans.
printf 'the text part' >part.txt
head -c 300 /dev/urandom >part.img
printf 'other\r\n' >part.oth
: >stdout.txt
"$palvix" listen --port "$device" --out=out >stdout.txt 2>stderr.txt &
listen_pid=$!
waits_for stderr.txt "listening on $device" || fail "listen did not start: $(cat stderr.txt)"
scanner=$(readlink -f scanner)
sent=$("$palvix" send --port "$scanner" --cr pack --text part.txt --image part.img --other part.oth) ||
  fail "send pack"
[ "$sent" = "sent $((13 + 300 + 7 + 8 + 1)) bytes to $scanner" ] || fail "send printed: $sent"
waits_for stdout.txt "scan 1:" || fail "no line for the packed scan"
[ "$(cat stdout.txt)" = "scan 1: 320 bytes (text 13, image 300, other 7)" ] || fail "printed: $(cat stdout.txt)"
cmp -s out/temp.txt part.txt && cmp -s out/temp.img part.img && cmp -s out/temp.oth part.oth ||
  fail "the packed parts did not arrive whole"
"$palvix" send --port "$scanner" --baud 9600 text "AGAIN" --repeat 2 --pause 400 >/dev/null || fail "send --repeat"
waits_for stdout.txt "scan 3:" || fail "the repeated text did not make two scans: $(cat stdout.txt)"
[ "$(tail -1 stdout.txt)" = "scan 3: 5 bytes (text 5, image 0, other 0)" ] && [ "$(cat out/temp.txt)" = AGAIN ] ||
  fail "repeated scans: $(cat stdout.txt)"
"$palvix" send --port "$scanner" file part.img >/dev/null || fail "send file"
waits_for stdout.txt "scan 4:" || fail "no line for the file"
cmp -s out/temp.txt part.img || fail "the file sent did not arrive whole"
kill -TERM "$listen_pid"
wait "$listen_pid" || fail "listen after send: exit status $?"
listen_pid=

# listen refuses, before it starts, a folder that would lose the scans.
touch not-a-folder
mkdir -p closed && chmod 755 closed
if [ "$(id -u)" = 0 ]; then
  status=0
  stderr=$(setpriv --reuid=nobody --regid=nogroup --clear-groups -- \
    "$palvix" listen --port "$device" --out "$work/closed" 2>&1 >/dev/null) || status=$?
  [ "$status" = 1 ] && [[ $stderr == *"cannot use the folder $work/closed: no permission"* ]] ||
    fail "listen into a closed folder: status $status, said: $stderr"
fi

# listen --reconnect --terminator CRLF on the line's link, as on a
# /dev/serial/by-id name: a scan ending in CR LF, the line cut (its pair
# killed) and said lost, a new pair under the same name said back, and the
# next scan heard.
: >stdout.txt
"$palvix" listen --port "$work/port" --reconnect --terminator CRLF --out out >stdout.txt 2>stderr.txt &
listen_pid=$!
waits_for stderr.txt "listening on $work/port" || fail "listen --reconnect did not start: $(cat stderr.txt)"
printf 'before\r\n' >scanner
waits_for stdout.txt "scan 1:" || fail "no line for the scan before the cut"
[ "$(cat stdout.txt)" = "scan 1: 6 bytes (text 6, image 0, other 0)" ] && [ "$(cat out/temp.txt)" = before ] ||
  fail "the CR LF was not taken off: $(cat stdout.txt)"
stop_scanner_line "$work/port"
waits_for stderr.txt "palvix: lost $work/port" || fail "the cut line was not said lost: $(cat stderr.txt)"
rm -f port scanner
start_scanner_line "$work/port" "$work/scanner"
waits_for stderr.txt "palvix: $work/port is back" || fail "the line was not said back: $(cat stderr.txt)"
printf 'after\r\n' >scanner
waits_for stdout.txt "scan 2:" || fail "no scan after the line came back: $(cat stdout.txt)"
[ "$(tail -1 stdout.txt)" = "scan 2: 5 bytes (text 5, image 0, other 0)" ] || fail "printed: $(cat stdout.txt)"
# The checks below use the new pair's terminals.
device=$(readlink -f port) scanner=$(readlink -f scanner)

# SIGTERM in the middle of a scan: the frame in hand is still written,
# printed, and the status is 0.
printf 'unfinished' >scanner
sleep 0.5
kill -TERM "$listen_pid"
status=0
wait "$listen_pid" || status=$?
listen_pid=
[ "$status" = 0 ] || fail "SIGTERM with a scan in hand: exit status $status"
[ "$(tail -1 stdout.txt)" = "scan 3: 10 bytes (text 10, image 0, other 0)" ] && [ "$(cat out/temp.txt)" = unfinished ] ||
  fail "the scan in hand was lost at SIGTERM: $(cat stdout.txt)"

# A part file that cannot be written is said, with the reason, and the exit
# status tells; the other parts are still written.
mkdir -p blocked/temp.img
: >stdout.txt
"$palvix" listen --port "$device" --out blocked >stdout.txt 2>stderr.txt &
listen_pid=$!
waits_for stderr.txt "listening on $device" || fail "listen into blocked did not start: $(cat stderr.txt)"
printf 'helloxyz\x03\x00\x00\x00\x05\x00N\xff\r' >scanner
waits_for stderr.txt "cannot write blocked/temp.img for scan 1: it is a folder" ||
  fail "the unwritable part file was not said: $(cat stderr.txt)"
[ "$(cat blocked/temp.txt)" = hello ] || fail "the text part was not written beside the failed one"
kill -INT "$listen_pid"
status=0
wait "$listen_pid" || status=$?
listen_pid=
[ "$status" = 1 ] || fail "a failed part file left exit status $status"

# A terminal that another user holds is said as no permission.
if [ "$(id -u)" = 0 ]; then
  chmod 600 "$device"
  status=0
  stderr=$(setpriv --reuid=nobody --regid=nogroup --clear-groups -- \
    "$palvix" listen --port "$device" --out /tmp 2>&1 >/dev/null) || status=$?
  [ "$status" = 1 ] && [[ $stderr == *"cannot open the port $device at 9600 bits per second: no permission"* ]] ||
    fail "listen on a closed terminal: status $status, said: $stderr"
  # A port another listen holds is said busy (root ignores the exclusive
  # flag, so both run as an ordinary user).
  chmod 666 "$device"
  setpriv --reuid=nobody --regid=nogroup --clear-groups -- \
    "$palvix" listen --port "$device" --out /tmp >/dev/null 2>holder-err.txt &
  listen_pid=$!
  waits_for holder-err.txt "listening on $device" || fail "the holding listen did not start: $(cat holder-err.txt)"
  status=0
  stderr=$(setpriv --reuid=nobody --regid=nogroup --clear-groups -- \
    "$palvix" listen --port "$device" --out /tmp 2>&1 >/dev/null) || status=$?
  [ "$status" = 1 ] && [[ $stderr == *"cannot open the port $device at 9600 bits per second: busy: another program holds it"* ]] ||
    fail "listen on a held port: status $status, said: $stderr"
  kill -TERM "$listen_pid"
  wait "$listen_pid" || fail "the holding listen: exit status $?"
  listen_pid=
fi

# palvix ports lists this machine's ports, one line each, tab-separated.
"$palvix" ports >ports.txt 2>ports-err.txt || fail "ports: $(cat ports-err.txt)"
awk -F'\t' 'NF != 6 { exit 1 }' ports.txt || fail "ports printed: $(cat ports.txt)"

# send as an ordinary user, twice on one line: the port's exclusive mode
# must not outlive a send, or nobody but root could send again.
if [ "$(id -u)" = 0 ]; then
  scanner_device=$(readlink -f scanner)
  chmod 666 "$scanner_device"
  for round in 1 2; do
    setpriv --reuid=nobody --regid=nogroup --clear-groups -- \
      "$palvix" send --port "$scanner_device" text "round $round" >/dev/null 2>send-err.txt ||
      fail "send as nobody, round $round: $(cat send-err.txt)"
  done
fi

# Mistakes: the status and the message.
expect_failures "$palvix" <<TABLE
listen --port $device --out no/such/folder|1|cannot use the folder no/such/folder: no such file or folder
listen --port $device --out not-a-folder|1|cannot use the folder not-a-folder: it is not a folder
send --port /dev/nosuchtty text x|1|cannot open the port /dev/nosuchtty at 9600 bits per second: no such device
send --port $scanner --baud 12345 text x|1|cannot open the port $scanner at 12345 bits per second: it refuses that speed or its settings
send --port $scanner pack --text missing.txt|1|cannot read the file missing.txt: no such file or folder
send --port $scanner pack|1|nothing to send: no part could be read
send --port $scanner text ""|1|nothing to send: the text is empty
send --port $scanner file missing.bin|1|cannot read the file missing.bin: no such file or folder
send text x|2|send needs --port DEVICE
send --port $scanner|2|send needs text TEXT, file PATH or pack
send --port $scanner text|2|'send text' needs its TEXT
send --port $scanner image x|2|send takes text TEXT, file PATH or pack, not 'image'
send --port $scanner text x --repeat 0|2|option '--repeat' takes 1 to 1000000 times, not '0'
send --port $scanner text x --text y|2|unknown option '--text'
send --port $scanner text x y|2|unexpected argument 'y'
listen --port $device --bogus|2|Try 'palvix --help'.
listen --port /dev/nosuchtty|1|cannot open the port /dev/nosuchtty at 9600 bits per second: no such device
listen --port $device --baud 12345|1|cannot open the port $device at 12345 bits per second: it refuses that speed or its settings
listen --port $device --baud fast|2|option '--baud' needs a line speed in bits per second, not 'fast'
listen|2|listen needs --port DEVICE
listen --port /dev/serial/by-id/usb-scanner|1|cannot open the port /dev/serial/by-id/usb-scanner at 9600 bits per second: no such device
listen --port $work/not-a-folder|1|cannot open the port $work/not-a-folder at 9600 bits per second: it is no serial port
listen --port $device --terminator TAB|2|option '--terminator' takes CR, LF, CRLF, ETX or a byte as 0xNN, not 'TAB'
listen --port $device --terminator CRLF --silence 100|2|--silence and --terminator exclude each other
listen --port $device --silence 0|2|option '--silence' takes 1 to 60000 milliseconds, not '0'
ports extra|2|unexpected argument 'extra'
listen --port /dev/$(printf 'p%.0s' {1..255})|2|the port name is too long: 260 characters, the most is 259
listen --port $device --out|2|option '--out' needs a value
TABLE
# Without --reconnect no scan can come once the device is gone: listen says
# so and ends with status 1, the part of a scan in hand still printed. A new
# line, holding nothing that the checks above left unread.
stop_scanner_line "$work/port"
start_scanner_line "$work/port" "$work/scanner"
device=$(readlink -f port)
: >stdout.txt
"$palvix" listen --port "$device" --terminator CR --out out >stdout.txt 2>stderr.txt &
listen_pid=$!
waits_for stderr.txt "listening on $device" || fail "listen did not start: $(cat stderr.txt)"
printf 'half' >scanner
stop_scanner_line "$work/port"
waits_for stderr.txt "lost $device" || fail "the line's end was not said: $(cat stderr.txt)"
for _ in $(seq 200); do kill -0 "$listen_pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$listen_pid" 2>/dev/null && fail "listen went on without its device"
status=0
wait "$listen_pid" || status=$?
listen_pid=
[ "$status" = 1 ] || fail "device gone: exit status $status"
[ "$(cat stdout.txt)" = "scan 1: 4 bytes (text 4, image 0, other 0)" ] || fail "printed: $(cat stdout.txt)"

echo "listen checks passed"
