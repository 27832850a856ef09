#!/usr/bin/env bash
# Keeps half the processors busy while a command runs, as a machine busy with
# other builds is: one spinning shell loop per two processors (at least one),
# started before the command and stopped when it ends, however it ends. The
# exit status is the command's.
#
#   scripts/load.sh [-n LOOPS] [--] COMMAND [ARGUMENT...]
#   scripts/load.sh -- scripts/test.sh native
#
# -n sets the number of busy loops instead (e.g. -n 0 for none).
set -u

loops=$(( $(nproc) / 2 ))
[ "$loops" -ge 1 ] || loops=1
while [ $# -gt 0 ]; do
  case $1 in
    -n) loops=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ] || ! [[ $loops =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/load.sh [-n LOOPS] [--] COMMAND [ARGUMENT...]" >&2
  exit 2
fi

busy=()
stop_loops() {
  [ ${#busy[@]} -eq 0 ] || kill "${busy[@]}" 2>/dev/null
  wait "${busy[@]}" 2>/dev/null
  busy=()
}
trap stop_loops EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

for _ in $(seq "$loops"); do
  # Its own standard streams closed: nothing that waits for the command's
  # output waits for the loops.
  (while :; do :; done) </dev/null >/dev/null 2>&1 &
  busy+=($!)
done
echo "load.sh: $loops busy loops on $(nproc) processors while: $*" >&2

"$@"
