#!/usr/bin/env bash
# The palvix tool from the outside: exit statuses and messages, standard
# input, the printing copy with its quiet zone, --info, --show and --version.
#   cli_checks.sh PALVIX WORK_DIR VERSION
source "$(dirname "$0")/../install/common.sh"
palvix=$1 work=$2 version=$3
fresh_dir "$work"
cd "$work"

long_h=$(head -c 1400 /dev/zero | tr '\0' a)
digits_8000=$(head -c 8000 /dev/zero | tr '\0' 7)

# Exit status and the message on standard error, for inputs that fail.
#   arguments | status | message (a fixed string)
expect_failures "$palvix" <<TABLE
text "\$long_h" --ecc 30|1|the text is too long for level H: 1400 bytes, the most is 1273
text "\$long_h" --ecc 7 -o long.bmp|0|
text "\$digits_8000" --ecc 15 -o d.bmp|1|the text is too long for level M: 8000 bytes, the most is 5596
text ""|1|nothing to encode: the text is empty
file missing.txt|1|cannot read the file missing.txt
pack --text missing.txt|1|no part could be read
text x -o no/such/folder/x.bmp|1|cannot write no/such/folder/x.bmp
text x -o $(printf 'p%.0s' {1..260})|1|the output path is too long: 260 characters, the most is 259
text x --margin -1|2|option '--margin' takes 0 to 100 modules, not -1
text x --scale big|2|option '--scale' needs a whole number, not 'big'
text x --bogus|2|unknown option '--bogus'
frobnicate|2|unknown command 'frobnicate'
TABLE

# More than the library takes: encoded all the same, with a warning.
stderr=$("$palvix" text "$digits_8000" --ecc 7 -o cut.bmp 2>&1 >/dev/null) || fail "8000 digits at level L"
[[ $stderr == *"the text has 8000 bytes; only the first 7089 are encoded"* ]] || fail "no cut warning: $stderr"

# Standard input, read whole.
printf 'from\nstdin' | "$palvix" text - -o stdin.bmp >/dev/null || fail "text -"
[ "$(decode_bitmap stdin.bmp)" = "$(printf 'from\nstdin')" ] || fail "text - does not read back"

# --margin: the bitmap stays as without it, and the copy reads back as it is,
# with no border added by the reader. Its side grows by twice the margin.
"$palvix" text "PLAIN" -o plain.bmp --scale 3 >/dev/null || fail "plain"
printed=$("$palvix" text "PLAIN" -o framed.bmp --scale 3 --margin 4) || fail "--margin 4"
[ "$printed" = "$(printf 'framed.bmp\nframed-margin4.bmp')" ] || fail "--margin printed: $printed"
cmp -s plain.bmp framed.bmp || fail "--margin changed the bitmap itself"
width() { od -An -tu4 -j18 -N4 "$1" | tr -d ' '; }
[ "$(width framed-margin4.bmp)" = $(( $(width framed.bmp) + 2 * 4 * 3 )) ] || fail "margin copy width"
convert framed-margin4.bmp -scale 300% framed-margin4.png
[ "$(zbarimg --quiet --raw -Sdisable -Sqrcode.enable framed-margin4.png)" = PLAIN ] ||
  fail "the margin copy does not read back"

# --info: the facts of the symbol, matching the bitmap's size.
info=$("$palvix" text "HELLO WORLD 1234567890" --ecc 25 --info -o info.bmp) || fail "--info"
version_line=$(grep '^version:' <<<"$info")
[[ $version_line =~ ^version:\ +([0-9]+)\ \( ]] || fail "no version in: $info"
[ "$(width info.bmp)" = $(( 4 * BASH_REMATCH[1] + 17 )) ] || fail "--info version does not match the bitmap"
grep -qx 'level: *Q' <<<"$info" || fail "--info level: $info"
grep -qE '^mask: +[0-7]$' <<<"$info" || fail "--info mask: $info"
grep -qx 'segments: *alphanumeric 12, numeric 10' <<<"$info" || fail "--info segments: $info"
grep -qE '^data bits: +[0-9]+ of [0-9]+$' <<<"$info" || fail "--info data bits: $info"

# --show: two module rows per line with a quiet zone of four; --invert swaps
# the colours of every cell.
shown=$("$palvix" text "SHOW" --show -o show.bmp | tail -n +2)
[ "$(wc -l <<<"$shown")" = $(( (21 + 8 + 1) / 2 )) ] || fail "--show draws $(wc -l <<<"$shown") lines"
inverted=$("$palvix" text "SHOW" --show --invert -o show.bmp | tail -n +2)
swapped=$(sed -e 's/\[30;/[X;/g; s/\[97;/[30;/g; s/\[X;/[97;/g' -e 's/;40m/;Ym/g; s/;107m/;40m/g; s/;Ym/;107m/g' <<<"$shown")
[ "$inverted" = "$swapped" ] || fail "--invert is not the colours swapped"

[ "$("$palvix" --version)" = "palvix $version" ] || fail "--version"
echo "all CLI checks passed"
