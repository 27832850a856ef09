#!/usr/bin/env bash
# The 32-bit and the 64-bit Palvix.dll write the same bitmaps and part files
# for the same inputs: each tree's written_files_tests gathers them into a
# folder of its own, and the two folders must match byte for byte.
#   compare_widths.sh TREE32 TREE64 WORK_DIR
set -uo pipefail
tree32=$1 tree64=$2 work=$3

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work"
for tree in "$tree32" "$tree64"; do
  tree_width=
  source "$tree/windows-tree.env"
  out=$work/win$tree_width
  mkdir -p "$out"
  PALVIX_WRITTEN_FILES=$out "$tree/serial-wine-run.sh" "$tree/written_files_tests.exe" \
    >"$out.log" 2>&1 || { cat "$out.log"; fail "the $tree_width-bit run failed"; }
done
[ -d "$work/win32" ] && [ -d "$work/win64" ] || fail "the trees are not one 32-bit and one 64-bit"
for kind in bitmaps parts; do
  [ -n "$(ls -A "$work/win32/$kind" 2>/dev/null)" ] || fail "the 32-bit run wrote no $kind"
done
diff -r --brief "$work/win32" "$work/win64" || fail "the two builds wrote different files"
echo "same files from both widths: $(find "$work/win32" -type f | wc -l)"
