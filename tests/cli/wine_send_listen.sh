#!/usr/bin/env bash
# palvix.exe send and listen under Wine: two serial lines (socat pairs), each
# linked to a COM port of the prefix. listen hears a payload that the check
# sends as the scanner and names its parts; send writes a packed payload that
# arrives whole at the line's far end; then palvix.exe send to palvix.exe
# listen over one line. Last the image types of the Windows build: SVG and
# PNG read back.
#   wine_send_listen.sh WINE_RUN PALVIX_EXE WORK_DIR
source "$(dirname "$0")/../install/common.sh"
wine_run=$1 palvix=$2 work=$3
fresh_dir "$work"
mkdir -p "$work/out"
cd "$work"
windows_path() { echo "Z:$1" | tr / '\\'; }
prefix=$(sed -n "s/^export WINEPREFIX='\(.*\)'\$/\1/p" "$wine_run")
"$wine_run" "$(windows_path "$palvix")" --version >/dev/null  # makes the prefix on a first run

listen_pid=
cleanup() {
  [ -z "$listen_pid" ] || kill "$listen_pid" 2>/dev/null || true
  stop_scanner_line "$work/listen-port"
  stop_scanner_line "$work/send-port"
  rm -f "$prefix/dosdevices/com$listen_com" "$prefix/dosdevices/com$send_com"
}
listen_com= send_com=
trap cleanup EXIT
hold_com_port "$prefix"
listen_com=$com first_lock=$com_lock
hold_com_port "$prefix"
send_com=$com
start_scanner_line "$work/listen-port" "$work/listen-scanner"
start_scanner_line "$work/send-port" "$work/send-far-end"
ln -sfn "$(readlink -f listen-port)" "$prefix/dosdevices/com$listen_com"
ln -sfn "$(readlink -f send-port)" "$prefix/dosdevices/com$send_com"

# waits_for FILE TEXT: until FILE holds TEXT, at most 30 s.
waits_for() {
  for _ in $(seq 300); do grep -qF -- "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}

# listen: its reader hears each scan.
"$wine_run" "$(windows_path "$palvix")" listen --port "COM$listen_com" --out "$(windows_path "$work/out")" \
  >listen.txt 2>listen-err.txt {first_lock}>&- {com_lock}>&- &
listen_pid=$!
waits_for listen-err.txt "listening on COM$listen_com" || fail "listen did not start: $(cat listen-err.txt)"
wait_for_open "$listen_pid" listen-port
printf 'helloxyz\x03\x00\x00\x00\x05\x00N\xff\r' >listen-scanner
waits_for listen.txt "scan 1:" || fail "palvix.exe listen printed no scan: $(cat listen.txt listen-err.txt)"
[ "$(tr -d '\r' <listen.txt)" = "scan 1: 8 bytes (text 5, image 0, other 3)" ] || fail "listen printed: $(cat listen.txt)"
[ "$(cat out/temp.txt)" = hello ] && [ "$(cat out/temp.oth)" = xyz ] && [ ! -s out/temp.img ] ||
  fail "part files: $(od -c out/temp.txt out/temp.img out/temp.oth)"
kill "$listen_pid" 2>/dev/null || true
wait "$listen_pid" 2>/dev/null || true
listen_pid=

# listen refuses a folder that does not exist, before it opens the port.
status=0
stderr=$("$wine_run" "$(windows_path "$palvix")" listen --port "COM$listen_com" --out 'Z:\no\such\folder' 2>&1 >/dev/null) ||
  status=$?
[ "$status" = 1 ] && [[ $stderr == *"cannot use the folder"*"no such file or folder"* ]] ||
  fail "listen into a missing folder: status $status, said: $stderr"

# send: a packed payload with its carriage return, whole at the far end.
printf 'the text' >part.txt
printf 'OTHER' >part.oth
cat send-far-end >received.bin &
reader=$!
"$wine_run" "$(windows_path "$palvix")" send --port "COM$send_com" --cr pack \
  --text "$(windows_path "$work/part.txt")" --other "$(windows_path "$work/part.oth")" >sent.txt {first_lock}>&- {com_lock}>&- ||
  fail "palvix.exe send: $(cat sent.txt)"
expected=$(printf 'the textOTHER\x05\x00\x00\x00\x08\x00N\xff\r' | od -An -tx1)
for _ in $(seq 100); do [ "$(od -An -tx1 received.bin)" = "$expected" ] && break; sleep 0.1; done
kill "$reader" 2>/dev/null || true
[ "$(od -An -tx1 received.bin)" = "$expected" ] || fail "the far end received: $(od -An -tx1 received.bin)"
# send to listen, both palvix.exe: the send port is linked to the scanner's
# end of listen's line.
stop_scanner_line "$work/send-port"
ln -sfn "$(readlink -f listen-scanner)" "$prefix/dosdevices/com$send_com"
rm -f out/temp.*
"$wine_run" "$(windows_path "$palvix")" listen --port "COM$listen_com" --out "$(windows_path "$work/out")" \
  >listen2.txt 2>listen2-err.txt {first_lock}>&- {com_lock}>&- &
listen_pid=$!
waits_for listen2-err.txt "listening on COM$listen_com" || fail "listen did not start again: $(cat listen2-err.txt)"
"$wine_run" "$(windows_path "$palvix")" send --port "COM$send_com" --cr --repeat 2 --pause 400 pack \
  --text "$(windows_path "$work/part.txt")" --other "$(windows_path "$work/part.oth")" >/dev/null {first_lock}>&- {com_lock}>&- ||
  fail "palvix.exe send to palvix.exe listen"
waits_for listen2.txt "scan 2:" || fail "palvix.exe listen did not hear both scans: $(cat listen2.txt listen2-err.txt)"
[ "$(tr -d '\r' <listen2.txt)" = "$(printf 'scan 1: 13 bytes (text 8, image 0, other 5)\nscan 2: 13 bytes (text 8, image 0, other 5)')" ] ||
  fail "listen heard: $(cat listen2.txt)"
cmp -s out/temp.txt part.txt && cmp -s out/temp.oth part.oth || fail "the parts sent did not arrive whole"
kill "$listen_pid" 2>/dev/null || true
wait "$listen_pid" 2>/dev/null || true
listen_pid=

# listen --terminator CRLF --reconnect: the CR LF taken off; the line cut
# (its pair killed, its COM link gone) said lost, and a new pair under the
# same COM name said back, with the next scan heard.
"$wine_run" "$(windows_path "$palvix")" listen --port "COM$listen_com" --terminator CRLF --reconnect \
  --out "$(windows_path "$work/out")" >listen3.txt 2>listen3-err.txt {first_lock}>&- {com_lock}>&- &
listen_pid=$!
waits_for listen3-err.txt "listening on COM$listen_com" || fail "listen --terminator did not start: $(cat listen3-err.txt)"
wait_for_open "$listen_pid" listen-port
printf 'crlf scan\r\n' >listen-scanner
waits_for listen3.txt "scan 1:" || fail "no scan with --terminator CRLF: $(cat listen3.txt listen3-err.txt)"
[ "$(tr -d '\r' <listen3.txt)" = "scan 1: 9 bytes (text 9, image 0, other 0)" ] && [ "$(cat out/temp.txt)" = "crlf scan" ] ||
  fail "--terminator CRLF heard: $(cat listen3.txt)"
rm -f "$prefix/dosdevices/com$listen_com"
stop_scanner_line "$work/listen-port"
rm -f listen-port listen-scanner
waits_for listen3-err.txt "palvix: lost COM$listen_com" || fail "the cut line was not said lost: $(cat listen3-err.txt)"
start_scanner_line "$work/listen-port" "$work/listen-scanner"
ln -sfn "$(readlink -f listen-port)" "$prefix/dosdevices/com$listen_com"
waits_for listen3-err.txt "palvix: COM$listen_com is back" || fail "the line was not said back: $(cat listen3-err.txt)"
printf 'after\r\n' >listen-scanner
waits_for listen3.txt "scan 2:" || fail "no scan after the line came back: $(cat listen3.txt listen3-err.txt)"
[ "$(tr -d '\r' <listen3.txt | tail -1)" = "scan 2: 5 bytes (text 5, image 0, other 0)" ] || fail "heard: $(cat listen3.txt)"
kill "$listen_pid" 2>/dev/null || true
wait "$listen_pid" 2>/dev/null || true
listen_pid=
"$wine_run" "$(windows_path "$palvix")" ports >ports.txt 2>ports-err.txt || fail "palvix.exe ports: $(cat ports-err.txt)"

status=0
stderr=$("$wine_run" "$(windows_path "$palvix")" send --port COM99 text x 2>&1 >/dev/null) || status=$?
[ "$status" = 1 ] && [[ $stderr == *"cannot open the port COM99"* ]] || fail "send to COM99: status $status, said: $stderr"
# The image types of the Windows build, read back by a decoder: SVG, and PNG
# made by the system's imaging component, at the size of their margin.
"$wine_run" "$(windows_path "$palvix")" text "WINE SVG" -t SVG -s 4 -o "$(windows_path "$work/wine.svg")" >/dev/null ||
  fail "palvix.exe -t SVG"
rsvg-convert wine.svg -o wine-svg.png
[ "$(zbarimg --quiet --raw -Sdisable -Sqrcode.enable wine-svg.png)" = "WINE SVG" ] || fail "palvix.exe's SVG does not read back"
"$wine_run" "$(windows_path "$palvix")" text "WINE PNG" -t PNG -s 4 -o "$(windows_path "$work/wine.png")" >/dev/null ||
  fail "palvix.exe -t PNG"
[ "$(head -c 8 wine.png | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "wine.png is not a PNG file"
[ "$(zbarimg --quiet --raw -Sdisable -Sqrcode.enable wine.png)" = "WINE PNG" ] || fail "palvix.exe's PNG does not read back"
[ "$(identify -format '%w' wine.png)" = $(( (21 + 8) * 4 )) ] || fail "palvix.exe's PNG is $(identify -format '%w' wine.png) wide"
echo "palvix.exe send and listen passed"
