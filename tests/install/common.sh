# Helpers for the install and package checks: sourced by each check script.
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# expect_files ROOT PATH...: every PATH exists under ROOT.
expect_files() {
  local root=$1
  shift
  local path
  for path in "$@"; do
    [ -e "$root/$path" ] || fail "missing $path under $root"
  done
}

# expect_bitmap FILE: a BMP file of 1 bit per pixel with the 62-byte header.
expect_bitmap() {
  local file=$1
  [ -f "$file" ] || fail "no bitmap at $file"
  [ "$(head -c 2 "$file")" = "BM" ] || fail "$file is not a BMP file"
  local offset bits
  offset=$(od -An -tu4 -j10 -N4 "$file" | tr -d ' ')
  bits=$(od -An -tu2 -j28 -N2 "$file" | tr -d ' ')
  [ "$offset" = 62 ] && [ "$bits" = 1 ] || fail "$file: pixel offset $offset, $bits bits per pixel"
}

# decode_bitmap FILE: the text of the QR symbol in FILE, read by zbar after a
# quiet zone of four modules is added and the symbol scaled up.
decode_bitmap() {
  local file=$1 scratch
  scratch=$(mktemp -d)
  convert "$file" -bordercolor white -border 4 -scale 800% "$scratch/scan.png"
  zbarimg --quiet --raw -Sdisable -Sqrcode.enable "$scratch/scan.png"
  rm -rf "$scratch"
}

# expect_failures PROGRAM: for each line "arguments|status|message" on
# standard input, PROGRAM run with those arguments (evaluated, so the table
# may name the caller's variables) ends with that status and says the message
# (a fixed string) on standard error.
expect_failures() {
  local program=$1 arguments status message actual_status stderr
  while IFS='|' read -r arguments status message; do
    [ -z "$arguments" ] && continue
    eval "set -- $arguments"
    actual_status=0
    stderr=$("$program" "$@" 2>&1 >/dev/null) || actual_status=$?
    [ "$actual_status" = "$status" ] || fail "$program $arguments: status $actual_status, expected $status"
    [[ $stderr == *"$message"* ]] || fail "$program $arguments said: $stderr"
  done
}

# fresh_dir DIR: DIR, emptied.
fresh_dir() {
  rm -rf "$1"
  mkdir -p "$1"
}

# start_scanner_line PORT_LINK SCANNER_LINK: a pseudo-terminal pair whose one
# end (PORT_LINK) a host opens as its scanner's port while the check writes
# the other (SCANNER_LINK) as the scanner would.
start_scanner_line() {
  socat pty,raw,echo=0,link="$1" pty,raw,echo=0,link="$2" 2>/dev/null &
  local _
  for _ in $(seq 100); do
    [ -e "$1" ] && [ -e "$2" ] && return 0
    sleep 0.05
  done
  fail "socat made no line"
}

# stop_scanner_line PORT_LINK: ends the pair started with PORT_LINK. It is
# found by that link, never by a saved process number: socat ends by itself
# when the host closes the port, and numbers come round again quickly.
stop_scanner_line() {
  pkill -KILL -f -- "link=$1 " 2>/dev/null || true
}

# wait_for_open PID DEVICE_LINK: until some process holds DEVICE_LINK's
# terminal open (socat holds only the other side of the pair, so that is the
# host's reader), for 30 seconds at the most, while process PID lives.
wait_for_open() {
  local device _
  device=$(readlink -f "$2")
  for _ in $(seq 300); do
    # (ls fails on the processes that end while it reads: pipefail must not see it.)
    grep -q -- "-> $device\$" <<<"$(ls -l /proc/[0-9]*/fd 2>/dev/null || true)" && return 0
    kill -0 "$1" 2>/dev/null || fail "the host ended before it opened its port"
    sleep 0.1
  done
  fail "the host did not open $device"
}

# hold_com_port WINEPREFIX: a COM number from 2 to 9 that no other test holds,
# kept until this script ends (the reader tests take theirs the same way).
# Sets com.
hold_com_port() {
  local n _
  mkdir -p "$1/dosdevices"
  for _ in $(seq 600); do
    for n in 2 3 4 5 6 7 8 9; do
      exec {com_lock}>"$1/com$n.lock"
      if flock -n "$com_lock"; then com=$n; return 0; fi
      exec {com_lock}>&-
    done
    sleep 0.1
  done
  fail "no COM port came free"
}
