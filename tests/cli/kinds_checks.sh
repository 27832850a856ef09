#!/usr/bin/env bash
# Micro QR (-M) and rMQR (--rmqr) from the palvix tool: every drawing type
# that zxing-cpp 3 can be shown (PNG as written; BMP, SVG, EPS, PDF, XPM and
# the printer rasters turned into a picture first) reads back as the text,
# with the kind and version asked for; the quiet zone is the standards' two
# modules unless -m says otherwise; --info names the version.
#   kinds_checks.sh PALVIX WORK_DIR
source "$(dirname "$0")/../install/common.sh"
palvix=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
decode="$here/../oracle/zxing/decode.mjs"
readers="$here/print_readers.py"
fresh_dir "$work"
cd "$work"

# The picture of a drawn file that zxing takes, as a PNG.
picture_of() {
  local file=$1 type=$2 out=$3
  case $type in
    PNG) cp "$file" "$out" ;;
    SVG) rsvg-convert "$file" -o "$out" ;;
    EPS | PDF) gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pnggray -r288 -sOutputFile="$out" "$file" ;;
    ESCPOS | ZPL | TSPL | EMF)
      local lower
      lower=$(tr '[:upper:]' '[:lower:]' <<<"$type")
      "$readers" "$lower" "$file" "$out.pbm" && convert "$out.pbm" -scale 400% "$out" ;;
    *) convert "$file" -scale 400% "$out" ;;
  esac
}

# options | text | type | format | version | level (as zxing names them)
n=0
: >pictures.list
: >expected.tsv
while IFS='|' read -r options text type format version level; do
  [ -z "$text" ] && continue
  n=$((n + 1))
  # shellcheck disable=SC2086
  "$palvix" text "$text" $options -t "$type" -o "drawn-$n.out" >/dev/null || fail "palvix text $text $options -t $type"
  picture_of "drawn-$n.out" "$type" "picture-$n.png" || fail "no picture of -t $type ($options)"
  echo "picture-$n.png" >>pictures.list
  printf '%s\t%s\t%s\t%s\n' "$format" "$version" "$level" "$(printf '%s' "$text" | od -An -tx1 -v | tr -d ' \n')" >>expected.tsv
done <<'TABLE'
-M|12345|PNG|MicroQRCode|M2|M
-M -l L|12345|PNG|MicroQRCode|M1|L
-M -v 3 --strict-version -l M|HI|PNG|MicroQRCode|M3|M
-M -v 4 --strict-version -l Q|PALVIX|PNG|MicroQRCode|M4|Q
--rmqr 13x43|HELLO|PNG|RMQRCode|R13x43|M
--rmqr=7x139 -l H|4711|PNG|RMQRCode|R7x139|H
--rmqr|HELLO|PNG|RMQRCode|R11x27|M
--rmqr 17x139 -l H|rectangular Micro QR|PNG|RMQRCode|R17x139|H
-M -s 4|12345|BMP|MicroQRCode|M2|M
--rmqr 13x43 -s 4|HELLO|BMP|RMQRCode|R13x43|M
-M -s 4|12345|SVG|MicroQRCode|M2|M
--rmqr 13x43 -s 4|HELLO|SVG|RMQRCode|R13x43|M
--rmqr 9x59|HELLO|EPS|RMQRCode|R9x59|M
--rmqr 9x59|HELLO|PDF|RMQRCode|R9x59|M
--rmqr 11x77|HELLO|XPM|RMQRCode|R11x77|M
--rmqr 15x43|HELLO|EMF|RMQRCode|R15x43|M
-M -s 3|12345|ESCPOS|MicroQRCode|M2|M
--rmqr 13x43 -s 3|HELLO|ESCPOS|RMQRCode|R13x43|M
--rmqr 13x43 -s 3|HELLO|ZPL|RMQRCode|R13x43|M
--rmqr 13x43 -s 3|HELLO|TSPL|RMQRCode|R13x43|M
TABLE
# shellcheck disable=SC2046
node "$decode" --tsv $(cat pictures.list) >read.tsv || fail "zxing-wasm on the pictures"
# One symbol per picture, in order: format, version, level, bytes.
cut -f1 read.tsv | tr '\n' ' ' | grep -qx "$(seq -s ' ' 0 $((n - 1))) " ||
  fail "not one symbol per picture: $(cut -f1 read.tsv | tr '\n' ' ')"
paste <(cut -f2-5 read.tsv) expected.tsv |
  while IFS=$'\t' read -r format version level bytes want_format want_version want_level want_bytes; do
    [ "$format $version $level $bytes" = "$want_format $want_version $want_level $want_bytes" ] ||
      fail "read $format $version $level $bytes, not $want_format $want_version $want_level $want_bytes"
  done

# The quiet zone: 2 modules for both kinds without -m, -m's with it.
width() { identify -format '%w' "$1"; }
height() { identify -format '%h' "$1"; }
"$palvix" text HELLO --rmqr 13x43 -t PNG -s 1 -o r.png >/dev/null
[ "$(width r.png)x$(height r.png)" = 47x17 ] || fail "rMQR R13x43 PNG is $(width r.png)x$(height r.png), not 47x17"
"$palvix" text HELLO --rmqr 13x43 -t PNG -s 1 -m 0 -o r0.png >/dev/null
[ "$(width r0.png)x$(height r0.png)" = 43x13 ] || fail "rMQR with -m 0 is $(width r0.png)x$(height r0.png)"
"$palvix" text 12345 -M -o m.bmp >/dev/null
[ "$(width m.bmp)x$(height m.bmp)" = 17x17 ] || fail "Micro QR M2 BMP is $(width m.bmp)x$(height m.bmp), not 17x17"
"$palvix" text HELLO --rmqr 13x43 -t ASCII -m 0 >r.txt
[ "$(wc -l <r.txt) $(head -1 r.txt | wc -c)" = "13 87" ] || fail "rMQR ASCII is $(wc -l <r.txt) lines of $(head -1 r.txt | wc -c)"
# --size fits the longer side: 43 + 2 * 2 modules in 47 mm at 254 dpi is 10 dots a module.
"$palvix" text HELLO --rmqr 13x43 -t PNG --dpi 254 --size 47mm -o sized.png >/dev/null
[ "$(width sized.png)x$(height sized.png)" = 470x170 ] || fail "rMQR at --size 47mm is $(width sized.png)x$(height sized.png)"

# --info names the version the way the standards write it.
out=$("$palvix" text HELLO --rmqr 13x43 -o info.png -t PNG --info) || fail "--rmqr --info"
[[ $out == *"kind:      rMQR"*"version:   R13x43 (43 x 13 modules)"*"mask:      4"* ]] || fail "--rmqr --info said: $out"
out=$("$palvix" text 12345 -M -o info.png -t PNG --info) || fail "-M --info"
[[ $out == *"kind:      Micro QR"*"version:   M2 (13 x 13 modules)"*"segments:  numeric 5"* ]] || fail "-M --info said: $out"

# What the kinds do not have: one line each; batch, which makes QR Code
# symbols only, refuses them rather than leave them out.
printf 'one\ntwo\n' >records.txt
expect_failures "$palvix" <<TABLE
text x -M -l H|1|no symbol: level not allowed for this kind of symbol
text x --rmqr -l L|1|no symbol: level not allowed for this kind of symbol
text x -M -v 5|2|'-M' takes -v 1 to 4 (M1 to M4)
text x --rmqr -v 33|2|'--rmqr' takes -v 1 to 32 (R7x43 to R17x139)
text x -M -8|2|'-8' is for QR Code: Micro QR and rMQR always take the fewest-bits segments
text x -M -t ZPL-NATIVE|2|the printers' own commands make QR Code only: give -t ESCPOS, ZPL or TSPL for a raster
text x -M --mask 5|1|no symbol: bad option
text x --rmqr 8x43|1|no symbol: bad option
text 123456789012345678901234567890123456 -M|1|no symbol: too long for any symbol at this level
text 123456 -M -v 1 --strict-version -l L|1|no symbol: too long for the versions allowed
batch records.txt -M -o k-{n}.png|2|the symbol options (-v, -8, -k, -M, -S, --mask, --eci, --gs1, --boost, --smallest, --rmqr) are for 'text' and 'file'
TABLE
echo "kinds checks passed"
