#!/usr/bin/env bash
# Runs a test program as the ordinary user nobody. The build tree may lie in
# a folder that only its owner can enter (a clone in a home folder of mode
# 700, or under mktemp -d), so the program and the files it needs are copied
# into a staging folder of their own that nobody can reach, under a temporary
# folder open to everyone; the program runs there and the folder is removed
# after it. Each --stage NAME=FILE copies FILE too and hands the program its
# copy's path in the variable NAME. TMPDIR is a folder of nobody's inside the
# staging folder.
#
# When the program cannot be run as nobody (not root, no setpriv, no user
# nobody, no temporary folder that nobody can enter) it says why and exits
# with 77, which CTest counts as skipped (SKIP_RETURN_CODE).
#
#   as-nobody.sh [--stage NAME=FILE]... -- PROGRAM [ARGUMENT...]
set -u

skip() {
  echo "as-nobody.sh: skipped, cannot run as nobody: $*" >&2
  exit 77
}

staged=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  case $1 in
    --stage) staged+=("$2"); shift 2 ;;
    *) echo "usage: as-nobody.sh [--stage NAME=FILE]... -- PROGRAM [ARGUMENT...]" >&2; exit 2 ;;
  esac
done
shift
program=$1
shift

[ "$(id -u)" = 0 ] || skip "only root may become another user, and this is $(id -un)"
command -v setpriv >/dev/null || skip "no setpriv (Debian's util-linux)"
getent passwd nobody >/dev/null && getent group nogroup >/dev/null || skip "no user nobody or no group nogroup"
as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)

# The first temporary folder in which a folder of root's, mode 755, can be
# entered by nobody.
stage=
for base in "${TMPDIR:-}" /tmp /var/tmp /dev/shm; do
  [ -n "$base" ] && [ -d "$base" ] || continue
  candidate=$(mktemp -d "$base/palvix-as-nobody-XXXXXX" 2>/dev/null) || continue
  chmod 755 "$candidate"
  if "${as_nobody[@]}" test -x "$candidate"; then stage=$candidate; break; fi
  rmdir "$candidate"
done
[ -n "$stage" ] || skip "no temporary folder that nobody can enter (tried \$TMPDIR, /tmp, /var/tmp, /dev/shm)"
trap 'rm -rf "$stage"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

stage_copy() {
  local copy
  copy=$stage/$(basename "$1")
  cp "$1" "$copy" && chmod a+rX "$copy" || { echo "as-nobody.sh: cannot stage $1" >&2; exit 1; }
  echo "$copy"
}
environment=()
for entry in ${staged[@]+"${staged[@]}"}; do
  copy=$(stage_copy "${entry#*=}") || exit 1
  environment+=("${entry%%=*}=$copy")
done
staged_program=$(stage_copy "$program") || exit 1
mkdir "$stage/tmp" && chown nobody:nogroup "$stage/tmp" && chmod 700 "$stage/tmp" || exit 1
"${as_nobody[@]}" test -x "$staged_program" || skip "nobody cannot run $staged_program"

echo "as-nobody.sh: running $(basename "$program") as nobody from $stage"
cd "$stage/tmp" || exit 1
env TMPDIR="$stage/tmp" "${environment[@]}" "${as_nobody[@]}" "$staged_program" "$@"
