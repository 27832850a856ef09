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

# fresh_dir DIR: DIR, emptied.
fresh_dir() {
  rm -rf "$1"
  mkdir -p "$1"
}
