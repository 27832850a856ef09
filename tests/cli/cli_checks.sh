#!/usr/bin/env bash
# The palvix tool from the outside: exit statuses and messages, the options in
# qrencode's spelling, every output type read back (BMP, PNG and SVG by a
# decoder, the text types against the symbol's modules), standard input and
# output, the margin, --info, --show, unpack and --version.
#   cli_checks.sh PALVIX WORK_DIR VERSION LIBRARY_BITMAP
source "$(dirname "$0")/../install/common.sh"
palvix=$1 work=$2 version=$3 library_bitmap=$4
fresh_dir "$work"
cd "$work"

long_h=$(head -c 1400 /dev/zero | tr '\0' a)
digits_8000=$(head -c 8000 /dev/zero | tr '\0' 7)
mkdir folder
printf '[QR]\r\nECCLevel=30\r\nScale=0\r\n' >scale0.ini

# Exit status and the message on standard error, for inputs that fail.
#   arguments | status | message (a fixed string)
expect_failures "$palvix" <<TABLE
text "\$long_h" -l H|1|the text is too long for level H: 1400 bytes, the most is 1273
text "\$long_h" --level=L -o long.bmp|0|
text "\$digits_8000" -l 15 -o d.bmp|1|the text is too long for level M: 8000 bytes, the most is 5596
text ""|1|nothing to encode: the text is empty
file missing.txt|1|cannot read the file missing.txt: no such file or folder
file folder|1|cannot read the file folder: it is a folder
pack --text missing.txt|1|cannot read the file missing.txt: no such file or folder
text x -o no/such/folder/x.bmp|1|cannot write no/such/folder/x.bmp: no such file or folder
text x -o folder|1|cannot write folder: it is a folder
text x -o /dev/full|1|cannot write /dev/full: the disk is full
text x -t PNG -o /dev/full|1|cannot write /dev/full: the disk is full
text x -o $(printf 'p%.0s' {1..260})|1|: the name is too long
text x --config missing.ini|1|the settings file: cannot read the file missing.ini: no such file or folder
text x --config folder|1|the settings file: cannot read the file folder: it is a folder
text x --config scale0.ini|1|the settings file's Scale reads as 0, not 1 to 100 pixels per module; give -s
text x --config scale0.ini -s 2 -o s2.bmp|0|
text x --margin -1|2|option '--margin' takes 0 to 100 modules, not '-1'
text x -m101|2|option '--margin' takes 0 to 100 modules, not '101'
text x --scale 0|2|option '--scale' takes 1 to 100 pixels per module, not '0'
text x --scale -3|2|option '--scale' takes 1 to 100 pixels per module, not '-3'
text x -s big|2|option '--scale' takes 1 to 100 pixels per module, not 'big'
text x --ecc 99|2|option '--level' takes L, M, Q or H (or 7, 15, 25 or 30), not '99'
text x -l X|2|option '--level' takes L, M, Q or H (or 7, 15, 25 or 30), not 'X'
text x -t GIF|2|option '--type' takes BMP, PNG, PNG32, SVG, EPS, PDF, XPM, EMF, UTF8, ANSI, ASCII, UTF8i, ANSIUTF8, ANSIUTF8i, ASCIIi, ESCPOS, ESCPOS-NATIVE, ZPL, ZPL-NATIVE, TSPL or TSPL-NATIVE, not 'GIF'
text x -o|2|option '-o' needs a value
text x --output=|2|option '--output' needs a file name, or - for standard output
text x --show=yes|2|option '--show' takes no value
text x y|2|unexpected argument 'y'
file|2|'file' needs its PATH
text x --strict-version|2|'--strict-version' needs the version: give -v N
text x -S|2|'-S' needs the largest version of its symbols: give -v N
text x -8 -k|2|'-8' (bytes only) and '-k' (Kanji) contradict each other
text x -8 --smallest|2|'-8' (bytes only) and '--smallest' contradict each other
text x -M --rmqr|2|'-M' (Micro QR) and '--rmqr' name two kinds of symbol
text x -S -v 5 -o -|2|'-S' writes several files and cannot write to standard output: give -o NAME
text x -S -v 5 -t UTF8 -o x.txt|2|'-S' writes image files: give -t BMP, PNG or SVG
pack --text x -v 3|2|the symbol options (-v, -8, -k, -M, -S, --mask, --eci, --gs1, --boost, --smallest, --rmqr) are for 'text' and 'file'
text x -v 41|2|option '--symversion' takes 1 to 40 (the version), not '41'
text x --mask 8|2|option '--mask' takes 0 to 7 (the mask), not '8'
text x --eci latin|2|option '--eci' takes utf8, none or a designator 0 to 999999, not 'latin'
text x --rmqr=big|2|option '--rmqr' takes HxW (e.g. 13x43), not 'big'
text x -M -l H|1|no symbol: level not allowed for this kind of symbol
text x --rmqr=13x43 -l L|1|no symbol: level not allowed for this kind of symbol
text x --rmqr 13x43 -l Q|1|no symbol: level not allowed for this kind of symbol
text x --rmqr y|2|unexpected argument 'y'
text "\$long_h" -v 2 --strict-version|1|no symbol: too long for the versions allowed
text x --bogus|2|unknown option '--bogus'
text x -q|2|unknown option '-q'
frobnicate|2|unknown command 'frobnicate'
unpack|2|unpack needs the FILE
unpack missing.bin|1|cannot read the file missing.bin: no such file or folder
TABLE

# A usage error is its line and the pointer to the help, not the whole help.
stderr=$("$palvix" text x --scale 0 2>&1 >/dev/null) && fail "--scale 0 succeeded"
[ "$stderr" = "$(printf "palvix: option '--scale' takes 1 to 100 pixels per module, not '0'\nTry 'palvix --help'.")" ] ||
  fail "usage error said: $stderr"

# No permission: an ordinary user cannot write into a folder of root's.
mkdir -p closed && chmod 755 closed
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"; }
if [ "$(id -u)" = 0 ]; then
  stderr=$(as_nobody "$palvix" text x -o "$work/closed/x.bmp" 2>&1 >/dev/null) && fail "wrote into a closed folder"
  [[ $stderr == *"cannot write $work/closed/x.bmp: no permission"* ]] || fail "no permission said: $stderr"
fi

# More than any symbol holds: a text is refused, as qrencode refuses it,
# not cut to what the library takes; a file is cut, with a warning.
status=0
stderr=$("$palvix" text "$digits_8000" -l L -o cut.bmp 2>&1 >/dev/null) || status=$?
[ "$status" = 1 ] && [[ $stderr == *"the text is too long: 8000 bytes, the most any symbol holds is 7089"* ]] ||
  fail "8000 digits at level L: status $status, said: $stderr"
[ ! -e cut.bmp ] || fail "a text too long for any symbol wrote a bitmap"
printf '%s' "$digits_8000" >digits.txt
stderr=$("$palvix" file digits.txt -l L -o cut.bmp 2>&1 >/dev/null) || fail "a file of 8000 digits at level L"
[[ $stderr == *"the file digits.txt has 8000 bytes; only the first 7089 are encoded"* ]] || fail "no cut warning: $stderr"

# Standard input, read whole; text - refuses a zero byte, file - takes it.
printf 'from\nstdin' | "$palvix" text - -o stdin.bmp >/dev/null || fail "text -"
[ "$(decode_bitmap stdin.bmp)" = "$(printf 'from\nstdin')" ] || fail "text - does not read back"
status=0
stderr=$(printf 'a\0b' | "$palvix" text - -o zero.bmp 2>&1 >/dev/null) || status=$?
[ "$status" = 1 ] && [[ $stderr == *"zero byte (at offset 1)"*"'palvix file -'"* ]] ||
  fail "text - with a zero byte: status $status, said: $stderr"
[ ! -e zero.bmp ] || fail "text - with a zero byte wrote a bitmap"
printf 'a\0b' >zero.bin
printf 'a\0b' | "$palvix" file - -o - >stdin-file.bmp || fail "file -"
"$palvix" file zero.bin -o - >named-file.bmp || fail "file zero.bin -o -"
cmp -s stdin-file.bmp named-file.bmp || fail "file - is not the same symbol as the file"
"$palvix" text a -o - >a.bmp
! cmp -s a.bmp named-file.bmp || fail "file - stopped at the zero byte"

# With no TEXT, text reads standard input, as qrencode does.
printf 'piped in' | "$palvix" text -o piped.bmp >/dev/null || fail "text without TEXT"
[ "$(decode_bitmap piped.bmp)" = "piped in" ] || fail "text without TEXT does not read standard input"

# The symbol options: each symbol reads back, --info says what was chosen.
#   options | text | a line --info must print
while IFS='|' read -r options text info; do
  # shellcheck disable=SC2086
  out=$("$palvix" text "$text" $options -m 4 -s 4 -o opt.bmp --info) || fail "palvix text $options"
  [[ $out == *"$info"* ]] || fail "--info of $options said: $out"
  [ "$(decode_bitmap opt.bmp)" = "$text" ] || fail "'$text' with $options does not read back"
done <<'TABLE'
-v 5|HELLO|version:   5 (37 x 37 modules)
-v 3 --strict-version -l Q|HELLO|version:   3 (29 x 29 modules)
-v 3 --strict-version -l Q|HELLO|level:     Q
--mask 6|HELLO|mask:      6
-8|12345|segments:  byte 5
--smallest|a1234567b|segments:  byte 1, numeric 7, byte 1
--boost -l L|HI|level:     H
--eci utf8|Grüße|segments:  byte 7
--gs1|0103453120000011|segments:  numeric 16
--smallest|HELLO|kind:      QR
TABLE

# -S splits over symbols named as qrencode names them, which read back in order,
# and --info gives each one's place.
out=$("$palvix" text "$(head -c 100 /dev/zero | tr '\0' q)" -S -v 1 -o seq.bmp --info) || fail "-S --info"
[[ $out == *"sequence:  1 of "*", parity 0x"* ]] || fail "-S --info said: $out"
head -c 600 /dev/zero | tr '\0' q >long.txt
"$palvix" file long.txt -S -v 5 -m 4 -s 4 -o part.bmp >parts.list || fail "-S"
[ "$(cat parts.list)" = "$(printf 'part-%02d.bmp\n' $(seq 1 8))" ] || fail "-S wrote: $(cat parts.list)"
# zbar leaves structured append out; zxing-cpp 3 reads each part with its place.
# shellcheck disable=SC2046
node "$(dirname "$0")/../oracle/zxing/decode.mjs" --tsv $(cat parts.list) >parts.tsv || fail "zxing-wasm on the parts"
[ "$(cut -f7,8 parts.tsv | tr '\t\n' ', ')" = "8,0 8,1 8,2 8,3 8,4 8,5 8,6 8,7 " ] ||
  fail "the parts' places read: $(cut -f7,8 parts.tsv | tr '\n' ' ')"
[ "$(cut -f5 parts.tsv | tr -d '\n')" = "$(od -An -tx1 -v long.txt | tr -d ' \n')" ] ||
  fail "the parts of -S do not read back as the file"

# The default BMP is the library's own bitmap, byte for byte, with the level
# and scale from the settings file or from the options.
#   text | ECCLevel | Scale | options
while IFS='|' read -r text level scale options; do
  printf '[QR]\r\nECCLevel=%s\r\nScale=%s\r\n' "$level" "$scale" >qr.ini
  "$library_bitmap" qr.ini "$text" library.bmp || fail "the library made no bitmap of '$text'"
  "$palvix" text "$text" --config qr.ini -o from-ini.bmp >/dev/null || fail "palvix with qr.ini"
  cmp -s library.bmp from-ini.bmp || fail "'$text' at $level/$scale: the tool's BMP is not the library's"
  # shellcheck disable=SC2086
  "$palvix" text "$text" $options -o from-options.bmp >/dev/null || fail "palvix $options"
  cmp -s library.bmp from-options.bmp || fail "'$text' with $options: the tool's BMP is not the library's"
done <<'TABLE'
HELLO WORLD|15|1|
Palvix 0123456789|7|3|-l L -s 3
https://example.com/a?b=c|25|2|--level=Q --scale=2
12345678901234567890|30|5|-lH -s5
x|99|1|-l M
TABLE

# The output named in each of qrencode's spellings, and standard output.
"$palvix" text SPELL -o spell1.bmp >/dev/null
"$palvix" text SPELL --output=spell2.bmp >/dev/null
"$palvix" text SPELL -ospell3.bmp >/dev/null
"$palvix" text SPELL --output spell4.bmp >/dev/null
"$palvix" text SPELL -o - >spell5.bmp
for n in 2 3 4 5; do cmp -s spell1.bmp spell$n.bmp || fail "output spelling $n differs"; done
[ "$("$palvix" text SPELL -o - | head -c 2)" = BM ] || fail "-o - wrote no BMP to standard output"
[ ! -e ./- ] || fail "-o - wrote a file named -"

# -m: the quiet zone of the written output itself: the side grows by twice
# the margin, and the file reads back with no border added by the reader.
width() { identify -format '%w' "$1"; }
"$palvix" text "PLAIN" -o plain.bmp -s 3 >/dev/null || fail "plain"
printed=$("$palvix" text "PLAIN" -o framed.bmp -s 3 -m 4) || fail "-m 4"
[ "$printed" = framed.bmp ] || fail "-m printed: $printed"
[ "$(width framed.bmp)" = $(( $(width plain.bmp) + 2 * 4 * 3 )) ] || fail "-m 4 width"
convert framed.bmp -scale 300% framed.png
[ "$(zbarimg --quiet --raw -Sdisable -Sqrcode.enable framed.png)" = PLAIN ] || fail "-m 4 does not read back"

# PNG and SVG: read back by a decoder as they are, with the quiet zone of
# four modules by default.
side=$(width plain.bmp)
side=$((side / 3))
"$palvix" text "PNG TYPE" -t PNG -s 4 -o type.png >/dev/null || fail "-t PNG"
[ "$(head -c 8 type.png | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "type.png is not a PNG file"
[ "$(zbarimg --quiet --raw -Sdisable -Sqrcode.enable type.png)" = "PNG TYPE" ] || fail "PNG does not read back"
"$palvix" text "PLAIN" -t png -s 3 -o plain.png >/dev/null
[ "$(width plain.png)" = $(( (side + 8) * 3 )) ] || fail "PNG width $(width plain.png), side $side"
"$palvix" text "PLAIN" -t PNG -s 3 -m 0 -o plain0.png >/dev/null
[ "$(compare -metric AE plain.bmp plain0.png null: 2>&1)" = 0 ] || fail "PNG -m 0 is not the BMP's picture"
"$palvix" text "SVG TYPE" -t SVG -s 4 -o type.svg >/dev/null || fail "-t SVG"
grep -q '<svg ' type.svg || fail "type.svg is no SVG"
rsvg-convert type.svg -o svg.png || fail "rsvg-convert type.svg"
[ "$(zbarimg --quiet --raw -Sdisable -Sqrcode.enable svg.png)" = "SVG TYPE" ] || fail "SVG does not read back"
"$palvix" text "PLAIN" -t SVG -s 3 -m 0 -o plain.svg >/dev/null
rsvg-convert plain.svg -o plain-svg.png
[ "$(compare -metric AE plain.bmp plain-svg.png null: 2>&1)" = 0 ] || fail "SVG -m 0 is not the BMP's picture"

# Without -t, the type is the one -o's extension names (a PNG named .png, as
# batch's templates do), else BMP; -t wins over the extension.
#   options | the file's first two bytes, in hex
while IFS='|' read -r options magic; do
  # shellcheck disable=SC2086
  "$palvix" text "BY NAME" $options >/dev/null || fail "text $options"
  name=${options##* }
  [ "$(head -c 2 "$name" | od -An -tx1 | tr -d ' ')" = "$magic" ] || fail "$options wrote no $magic file"
done <<'EOF'
-o named.png|8950
-o NAMED.PNG|8950
-o named.svg|3c3f
-o named.pdf|2550
-o named.eps|2521
-o named.bmp|424d
-o named.dat|424d
-t SVG -o typed.png|3c3f
EOF
[ "$(zbarimg --quiet --raw -Sdisable -Sqrcode.enable named.png)" = "BY NAME" ] || fail "named.png does not read back"

# The text types against the symbol's modules, taken from the BMP at one pixel
# per module: rows of 0 (light) and 1 (dark) inside a quiet zone of four.
"$palvix" text "TEXT TYPES" -o modules.bmp >/dev/null
convert modules.bmp -compress none pbm:- | tail -n +3 | tr -d ' \n' |
  fold -w "$(width modules.bmp)" >modules.txt
echo >>modules.txt  # fold leaves the last row without its line end
sed 's/.*/0000&0000/' modules.txt >rows.txt
blank=$(head -1 rows.txt | tr 1 0)
{ for _ in 1 2 3 4; do echo "$blank"; done; cat rows.txt; for _ in 1 2 3 4; do echo "$blank"; done; } >framed.txt
expected_ascii=$(sed -e 's/1/##/g' -e 's/0/  /g' framed.txt)
[ "$("$palvix" text "TEXT TYPES" -t ASCII)" = "$expected_ascii" ] || fail "ASCII is not the modules"
inverted_ascii=$(sed -e 's/0/##/g' -e 's/1/  /g' framed.txt)
[ "$("$palvix" text "TEXT TYPES" -t ASCII --invert)" = "$inverted_ascii" ] || fail "ASCII --invert"
# BMP --invert flips the pixels and keeps the palette, so a printer's driver
# that ignores the palette still prints the inverted picture.
"$palvix" text "TEXT TYPES" -s 3 --invert -o inverted.bmp >/dev/null
python3 - modules.bmp inverted.bmp <<'PY' || fail "BMP --invert does not flip the pixels under the same palette"
import struct, sys
plain, inverted = (open(name, "rb").read() for name in sys.argv[1:])
def rows(bmp):
    offset, = struct.unpack_from("<I", bmp, 10)
    width, height = struct.unpack_from("<ii", bmp, 18)
    stride = (width + 31) // 32 * 4
    return [bmp[offset + y * stride:offset + (y + 1) * stride] for y in range(height)], width
(plain_rows, width), (inverted_rows, inverted_width) = rows(plain), rows(inverted)
assert plain[54:62] == inverted[54:62], "palette changed"
assert inverted_width == 3 * width, "not at scale 3"
bit = lambda row, x: row[x // 8] >> (7 - x % 8) & 1
for y, row in enumerate(inverted_rows):
    for x in range(inverted_width):
        assert bit(row, x) != bit(plain_rows[y // 3], x // 3), (x, y)
    for x in range(inverted_width, len(row) * 8):
        assert bit(row, x) == 0, ("padding", x, y)
PY
# UTF8: two rows to a line, light modules drawn (full, upper, lower half block).
expected_utf8=$(awk 'NR % 2 == 1 { top = $0; next } { print top; print $0 } END { if (NR % 2) { print top; gsub(/./, "0", top); print top } }' framed.txt |
  paste - - | awk -F'\t' '{ line = ""; for (i = 1; i <= length($1); i++) {
      t = substr($1, i, 1) == "0"; b = substr($2, i, 1) == "0";
      line = line (t && b ? "\342\226\210" : t ? "\342\226\200" : b ? "\342\226\204" : " ") }
    print line }')
[ "$("$palvix" text "TEXT TYPES" -t UTF8)" = "$expected_utf8" ] || fail "UTF8 is not the modules"
# ANSI: the same modules as background colours, two blanks each, always in colour.
plain_ansi=$("$palvix" text "TEXT TYPES" -t ANSI | sed -e 's/\x1b\[40m/\x01/g' -e 's/\x1b\[107m/\x02/g' -e 's/\x1b\[0m$//' |
  awk '{ out = ""; colour = ""; for (i = 1; i <= length($0); i++) { c = substr($0, i, 1);
         if (c == "\001") colour = "1"; else if (c == "\002") colour = "0"; else if (c == " ") { out = out colour; i++ } }
       print out }')
[ "$plain_ansi" = "$(cat framed.txt)" ] || fail "ANSI is not the modules"

# Colour codes only where asked for: never in UTF8, ASCII or --show through a
# pipe; in UTF8 and --show when standard output is a terminal.
for arguments in "-t UTF8" "-t ASCII" "--show -o show.bmp"; do
  # shellcheck disable=SC2086
  ! "$palvix" text COLOUR $arguments | grep -q $'\x1b' || fail "$arguments wrote escape codes into a pipe"
done
"$palvix" text COLOUR -t ANSI | grep -q $'\x1b\\[' || fail "ANSI has no escape codes"
on_terminal=$(script -qec "$palvix text COLOUR -t UTF8" /dev/null)
[[ $on_terminal == *$'\x1b[97;40m'* ]] || fail "UTF8 on a terminal sets no colours"

# --show: the bitmap as usual, then the symbol drawn as UTF8 with a quiet
# zone of four, two module rows per line; --invert swaps light and dark.
shown=$("$palvix" text "SHOW" --show -o show.bmp | tail -n +2)
[ "$(wc -l <<<"$shown")" = $(( (21 + 8 + 1) / 2 )) ] || fail "--show draws $(wc -l <<<"$shown") lines"
[ "$shown" = "$("$palvix" text SHOW -t UTF8)" ] || fail "--show is not the UTF8 drawing"
"$palvix" text "SHOW" -o show.bmp | cmp -s - <(echo show.bmp) || fail "without --show only the path is printed"

# --info: the facts of the symbol, matching the bitmap's size.
info=$("$palvix" text "HELLO WORLD 1234567890" -l Q --info -o info.bmp) || fail "--info"
version_line=$(grep '^version:' <<<"$info")
[[ $version_line =~ ^version:\ +([0-9]+)\ \( ]] || fail "no version in: $info"
[ "$(width info.bmp)" = $(( 4 * BASH_REMATCH[1] + 17 )) ] || fail "--info version does not match the bitmap"
grep -qx 'kind: *QR' <<<"$info" || fail "--info kind: $info"
grep -qx 'level: *Q' <<<"$info" || fail "--info level: $info"
grep -qE '^mask: +[0-7]$' <<<"$info" || fail "--info mask: $info"
grep -qx 'segments: *alphanumeric 12, numeric 10' <<<"$info" || fail "--info segments: $info"
grep -qE '^data bits: +[0-9]+ of [0-9]+$' <<<"$info" || fail "--info data bits: $info"

# unpack: a scan split by the reader's rule.
#   scan bytes (printf) | text | image | other
mkdir -p parts
while IFS='|' read -r bytes text image other; do
  printf "$bytes" >scan.bin
  "$palvix" unpack scan.bin --out parts >/dev/null || fail "unpack $bytes"
  [ "$(od -An -c parts/temp.txt | tr -s ' ')" = "$(printf "$text" | od -An -c | tr -s ' ')" ] &&
  [ "$(cat parts/temp.img)" = "$(printf "$image")" ] && [ "$(cat parts/temp.oth)" = "$(printf "$other")" ] ||
    fail "unpack $bytes: $(od -c parts/temp.txt parts/temp.img parts/temp.oth)"
done <<'TABLE'
helloxyz\x03\x00\x00\x00\x05\x00N\xff\r|hello||xyz
hiPICxyz\x03\x00\x03\x00\x02\x00N\xff|hi|PIC|xyz
plain text\r|plain text||
abcd\xff|abcd\xff||
helloxyz\x04\x00\x00\x00\x05\x00N\xff|helloxyz\x04\x00\x00\x00\x05\x00N\xff||
TABLE
printf 'AB\x00\x00\x00\x00\x02\x00N\xff' | "$palvix" unpack - --out=parts >/dev/null || fail "unpack -"
[ "$(cat parts/temp.txt)" = AB ] || fail "unpack - from standard input"
head -c 8193 /dev/zero >huge.bin
expect_failures "$palvix" <<TABLE
unpack huge.bin --out parts|1|a scan holds at most 8192 bytes; huge.bin has 8193
unpack scan.bin --out no/such|1|cannot use the folder no/such: no such file or folder
TABLE

# Endless and oversized inputs: read no further than a symbol (7089 bytes),
# a payload's part or a scan (8192 bytes) can hold, plus the one byte that
# tells, then refused; a settings file must be a regular file, and a FIFO
# that no one writes is refused without waiting for a writer. The bound
# turns a hang into a failure.
#   standard input (a command) | arguments | status | message
mkfifo no-writer.fifo
head -c 7089 /dev/zero | tr '\0' 7 >seven.txt
while IFS='|' read -r feed arguments status message; do
  eval "set -- $arguments"
  actual_status=0
  stderr=$(timeout 30 "$palvix" "$@" 2>&1 >/dev/null < <(eval "$feed")) || actual_status=$?
  [ "$actual_status" = "$status" ] || fail "$feed | palvix $arguments: status $actual_status, expected $status"
  [[ $stderr == *"$message"* ]] || fail "$feed | palvix $arguments said: $stderr"
done <<'TABLE'
yes|text -|1|cannot read standard input: it holds more than 7089 bytes, and a symbol holds at most 7089
yes|file -|1|cannot read standard input: it holds more than 7089 bytes, and a symbol holds at most 7089
cat seven.txt|text - -l L -o limit.bmp|0|
cat seven.txt|file - -l L -o limit.bmp|0|
true|file /dev/zero|1|cannot read the file /dev/zero: it holds more than 7089 bytes, and a symbol holds at most 7089
true|text x --config /dev/zero|1|the settings file: cannot read the file /dev/zero: it is not a regular file
true|text x --config no-writer.fifo|1|the settings file: cannot read the file no-writer.fifo: it is not a regular file
true|text x --config -|1|the settings file: cannot read standard input: the settings must be a regular file
true|pack --text /dev/zero|1|cannot read the file /dev/zero: it holds more than 7081 bytes, and the text part holds at most 7081
true|pack --image /dev/zero|1|cannot read the file /dev/zero: it holds more than 7080 bytes, and a later part holds at most 7080
true|unpack /dev/zero --out parts|1|cannot read the file /dev/zero: it holds more than 8192 bytes, and a scan holds at most 8192
yes|unpack - --out parts|1|cannot read standard input: it holds more than 8192 bytes, and a scan holds at most 8192
true|send --port /dev/null file /dev/zero|1|cannot read the file /dev/zero: it holds more than 8192 bytes, and a scan holds at most 8192
true|send --port /dev/null file huge.bin|1|cannot read the file huge.bin: it holds 8193 bytes, and a scan holds at most 8192
TABLE

# unpack replaces its part files whole and never writes through a link at
# their names: a link to another file is replaced, its target untouched.
mkdir -p linked
printf 'not for the scan' >linked/secret
ln -s "$PWD/linked/secret" linked/temp.txt
ln -s "$PWD/linked/nowhere" linked/temp.img
printf 'TEXT' >scan.bin
"$palvix" unpack scan.bin --out linked >/dev/null || fail "unpack into links"
[ "$(cat linked/secret)" = "not for the scan" ] || fail "unpack wrote through the link: $(cat linked/secret)"
[ ! -L linked/temp.txt ] && [ "$(cat linked/temp.txt)" = TEXT ] || fail "unpack left the link at temp.txt"
[ ! -e linked/nowhere ] && [ ! -L linked/temp.img ] && [ ! -s linked/temp.img ] ||
  fail "unpack followed the dangling link at temp.img"
[ "$(ls -A linked | sort | tr '\n' ' ')" = "secret temp.img temp.oth temp.txt " ] ||
  fail "unpack left other files: $(ls -A linked)"

[ "$("$palvix" --version)" = "palvix $version" ] || fail "--version"
[ "$("$palvix" -V)" = "palvix $version" ] || fail "-V"
echo "all CLI checks passed"
