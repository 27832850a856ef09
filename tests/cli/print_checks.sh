#!/usr/bin/env bash
# Printing with the palvix tool: the exact size at a printer's resolution
# (--dpi, --size) and the resolution written into BMP and PNG; the document
# types (EPS and PDF through ghostscript and poppler, XPM, EMF through a
# small record reader), colours, the text types; the printer languages,
# their rasters read back by small readers and their own QR commands
# against the command references' examples.
#   print_checks.sh PALVIX WORK_DIR
source "$(dirname "$0")/../install/common.sh"
palvix=$1 work=$2
readers=$(cd "$(dirname "$0")" && pwd)/print_readers.py
fresh_dir "$work"
cd "$work"

zbar() { zbarimg --quiet --raw -Sdisable -Sqrcode.enable "$@" 2>/dev/null; }
width() { identify -format '%w' "$1"; }
# The horizontal resolution of a PNG's pHYs chunk in pixels per metre, and
# its unit (1 metre), or "none".
png_resolution() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
at = 8
while at < len(data):
    length, kind = struct.unpack('>I4s', data[at:at + 8])
    if kind == b'pHYs':
        x, y, unit = struct.unpack('>IIB', data[at + 8:at + 17])
        print(x, y, unit)
        break
    at += 12 + length
else:
    print('none')
PY
}

# The size rule at the usual label printer resolutions: "HELLO" is version 1,
# 21 modules and 4 of quiet zone on each side, 29 in all.
#   dpi | length | dots per module (floor(floor(length * dpi / 25.4) / 29))
while IFS='|' read -r dpi length dots; do
  info=$("$palvix" text HELLO -t PNG --dpi "$dpi" --size "$length" --info -o rule.png) ||
    fail "--dpi $dpi --size $length failed"
  module=$(sed -n 's/^module: *//p' <<<"$info")
  [[ $module == "$dots dot"* ]] || fail "--dpi $dpi --size $length: module $module, expected $dots dots"
  [ "$(width rule.png)" = $((29 * dots)) ] || fail "--dpi $dpi --size $length: $(width rule.png) pixels wide"
done <<'TABLE'
203|20mm|5
203|1in|7
203|2 cm|5
203|50.8mm|14
203|3.63mm|1
300|10mm|4
300|1in|10
300|0.5in|5
600|20mm|16
600|2.5cm|20
600|4.9mm|3
600|5mm|4
TABLE
info=$("$palvix" text HELLO -t PNG --dpi 203 --size 20mm --info -o rule.png)
grep -qx 'module: *5 dots, 0.63 mm at 203 dpi' <<<"$info" || fail "--info module line: $info"
grep -qx 'module: *3 pixels' <<<"$("$palvix" text HELLO -t PNG --info -o rule.png)" ||
  fail "--info without --dpi names no pixels"

# Too short for one dot a module: the shortest length that works, in the
# unit given; and the options that only go together.
expect_failures "$palvix" <<'TABLE'
text HELLO --dpi 203 --size 3.6mm|1|at 203 dpi that needs at least 3.63 mm, not 3.6mm
text HELLO --dpi 300 --size 0.05in|1|29 modules wide (21 and 4 on each side): at 300 dpi that needs at least 0.10 in, not 0.05in
text HELLO --dpi 600 --size 0.1cm -m 2|1|at 600 dpi that needs at least 0.11 cm, not 0.1cm
text HELLO --size 20mm|2|option '--size' with a length needs the printer's --dpi
text HELLO --size 20mm --dpi 203 -s 3|2|give either --size with a length or -s, not both
text HELLO --size 0|2|option '--scale' takes 1 to 100 pixels per module, not '0'
text HELLO --size 20ft --dpi 203|2|option '--size' takes a length in mm, cm or in (e.g. 20mm), not '20ft'
text HELLO --dpi 0|2|option '--dpi' takes 1 to 9600 dots per inch, not '0'
text HELLO -d 9601|2|option '--dpi' takes 1 to 9600 dots per inch, not '9601'
TABLE

# qrencode's --size N is the scale.
"$palvix" text HELLO -t PNG --size 4 -o size4.png >/dev/null && "$palvix" text HELLO -t PNG -s 4 -o s4.png >/dev/null
cmp -s size4.png s4.png || fail "--size 4 is not -s 4"

# The resolution read back: BMP pixels per metre, PNG pHYs (in metres); a
# file without --dpi says none, and the BMP stays the library's own.
bmp_resolution() { od -An -tu4 -j38 -N8 "$1" | tr -s ' ' | sed 's/^ //'; }
#   dpi | pixels per metre (dpi / 0.0254, rounded)
while IFS='|' read -r dpi metre; do
  "$palvix" text HELLO --dpi "$dpi" -o dpi.bmp >/dev/null || fail "BMP --dpi $dpi"
  [ "$(bmp_resolution dpi.bmp)" = "$metre $metre" ] || fail "BMP at $dpi dpi says $(bmp_resolution dpi.bmp)"
  "$palvix" text HELLO -t PNG --dpi "$dpi" -o dpi.png >/dev/null || fail "PNG --dpi $dpi"
  [ "$(png_resolution dpi.png)" = "$metre $metre 1" ] || fail "PNG at $dpi dpi says $(png_resolution dpi.png)"
  [ "$(identify -units PixelsPerInch -format '%x' dpi.png | cut -d. -f1)" = "$dpi" ] ||
    [ "$(identify -units PixelsPerInch -format '%x' dpi.png | awk '{ printf "%.0f", $1 }')" = "$dpi" ] ||
    fail "ImageMagick reads the PNG at $(identify -units PixelsPerInch -format '%x' dpi.png) dpi, not $dpi"
done <<'TABLE'
72|2835
203|7992
300|11811
600|23622
TABLE
"$palvix" text HELLO -o plain.bmp >/dev/null && "$palvix" text HELLO -t PNG -o plain.png >/dev/null
[ "$(bmp_resolution plain.bmp)" = "0 0" ] || fail "a BMP without --dpi says $(bmp_resolution plain.bmp)"
[ "$(png_resolution plain.png)" = none ] || fail "a PNG without --dpi has pHYs"
"$palvix" text HELLO --dpi 203 -m 0 -o dpi0.bmp >/dev/null
cmp -s plain.bmp dpi0.bmp && fail "--dpi wrote no resolution"
[ "$(cmp -l plain.bmp dpi0.bmp | awk '{ print $1 }' | tr '\n' ' ')" = "39 40 43 44 " ] ||
  fail "--dpi changed more than the resolution: $(cmp -l plain.bmp dpi0.bmp | head)"

# Done when: 20 mm at 203 dpi is a whole number of dots per module, the file
# says 203 dpi, and a decoder reads it, as BMP (with its quiet zone) and PNG.
for type in BMP PNG; do
  info=$("$palvix" text "20 mm at 203 dpi" -t $type --dpi 203 --size 20mm --info -o label.$type) || fail "$type label"
  [[ $info =~ version:\ +[0-9]+\ \(([0-9]+)\ x.*module:\ +([0-9]+)\ dots ]] || fail "label info: $info"
  side=${BASH_REMATCH[1]} dots=${BASH_REMATCH[2]}
  [ "$(width label.$type)" = $(( (side + 8) * dots )) ] || fail "$type label is $(width label.$type) wide"
  [ "$(identify -units PixelsPerInch -format '%x' label.$type | awk '{ printf "%.0f", $1 }')" = 203 ] ||
    fail "$type label is not 203 dpi"
  [ "$(width label.$type)" -le 159 ] && [ "$(width label.$type)" -gt $((159 - side - 8)) ] ||
    fail "$type label of $(width label.$type) dots is not the most that fits 159"
  convert label.$type label-$type.png
  [ "$(zbar label-$type.png)" = "20 mm at 203 dpi" ] || fail "$type label does not read back"
done

# Every document type reads back after it is turned into an image the way
# its users' programs would.
#   type | command that makes IMAGE.png (or .pbm) of FILE
while IFS='|' read -r type render; do
  file=doc.${type,,} image=doc-${type,,}.png
  "$palvix" text "document $type" -t "$type" -o "$file" >/dev/null || fail "-t $type"
  eval "$render" || fail "$type could not be turned into an image"
  [ -e "$image" ] || image=${image%.png}-1.png
  [ "$(zbar "$image")" = "document $type" ] || fail "$type does not read back"
done <<'TABLE'
EPS|gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=pnggray -r216 -sOutputFile="$image" "$file"
PDF|pdftoppm -r 216 -gray -png "$file" "${image%.png}"
XPM|convert "$file" "$image"
EMF|"$readers" emf "$file" doc-emf.pbm && convert doc-emf.pbm "$image"
SVG|rsvg-convert "$file" -o "$image"
PNG32|convert "$file" -background white -flatten "$image"
TABLE

# EPS and PDF are exactly the symbol and its quiet zone: scale points a
# module, or scale dots at --dpi.
#   options | side in points (29 modules of "HELLO")
while IFS='|' read -r options points; do
  # shellcheck disable=SC2086
  "$palvix" text HELLO -t PDF $options -o size.pdf >/dev/null && "$palvix" text HELLO -t EPS $options -o size.eps >/dev/null ||
    fail "PDF or EPS with $options"
  [ "$(pdfinfo size.pdf | sed -n 's/^Page size: *//p')" = "$points x $points pts" ] ||
    fail "PDF $options: $(pdfinfo size.pdf | grep 'Page size')"
  grep -qx "%%HiResBoundingBox: 0 0 $points $points" size.eps || fail "EPS $options: $(grep BoundingBox size.eps)"
  [ "$(grep -c ' fill$\|^fill$' size.eps)" = 1 ] && [ "$(grep -c '^f$' size.pdf)" = 1 ] || fail "not one filled path"
done <<'TABLE'
|87
-s 1|29
--dpi 300 -s 10|69.6
--dpi 203 --size 20mm|51.4286
TABLE

# PNG: 1-bit grey in black and white, RGB with colours, RGBA with
# transparency or as PNG32; the colours where they belong.
png_format() { od -An -tu1 -j24 -N2 "$1" | tr -s ' ' | sed 's/^ //'; }  # bit depth, colour type
pixel() { convert "$1" -format "%[pixel:p{$2,$2}]" info:; }
#   options | bit depth and colour type | dark pixel (the finder at 12,12) | light pixel (0,0)
while IFS='|' read -r options format dark light; do
  # shellcheck disable=SC2086
  "$palvix" text COLOURS $options -o colours.png >/dev/null || fail "PNG $options"
  [ "$(png_format colours.png)" = "$format" ] || fail "PNG $options is $(png_format colours.png), not $format"
  [ "$(pixel colours.png 12)" = "$dark" ] && [ "$(pixel colours.png 0)" = "$light" ] ||
    fail "PNG $options: dark $(pixel colours.png 12), light $(pixel colours.png 0)"
  convert colours.png -background white -flatten -colorspace gray -normalize colours-read.png
  [ "$(zbar colours-read.png)" = COLOURS ] || fail "PNG $options does not read back"
done <<'TABLE'
-t PNG|1 0|gray(0)|gray(255)
-t PNG --foreground 000080|8 2|srgb(0,0,128)|srgb(255,255,255)
-t PNG --foreground 800000 --background FFFF00|8 2|srgb(128,0,0)|srgb(255,255,0)
-t PNG --background FFFFFF40|8 6|srgba(0,0,0,1)|srgba(255,255,255,0.25098)
-t PNG32|8 6|srgba(0,0,0,1)|srgba(255,255,255,1)
TABLE
# The default scale is qrencode's 3 (BMP stays the library's 1).
"$palvix" text HELLO -t PNG -o default.png >/dev/null && "$palvix" text HELLO -t XPM -o default.xpm >/dev/null
[ "$(width default.png)" = 87 ] && [ "$(width default.xpm)" = 87 ] || fail "default scale: $(width default.png) pixels"
# BMP takes colours into its palette (no transparency); SVG as fill colours.
"$palvix" text HELLO --foreground 0000FF --background FFFF00 -m 4 -o colour.bmp >/dev/null
[ "$(od -An -tx1 -j54 -N8 colour.bmp | tr -d ' ')" = 00ffff00ff000000 ] || fail "BMP palette: $(od -An -tx1 -j54 -N8 colour.bmp)"
"$palvix" text HELLO -t SVG --foreground 11223380 -o colour.svg >/dev/null
grep -q 'fill="#112233" fill-opacity="0.502"' colour.svg || fail "SVG colour: $(grep path colour.svg | cut -c1-80)"
"$palvix" text HELLO -t XPM --background 00000000 -o colour.xpm >/dev/null
grep -qx '"  c None",' colour.xpm || fail "XPM transparent background"

# The other text types against UTF8 and ASCII.
[ "$("$palvix" text TEXT -t UTF8i)" = "$("$palvix" text TEXT -t UTF8 --invert)" ] || fail "UTF8i is not UTF8 inverted"
[ "$("$palvix" text TEXT -t ASCIIi)" = "$("$palvix" text TEXT -t ASCII --invert)" ] || fail "ASCIIi"
[ "$("$palvix" text TEXT -t ANSIUTF8 | sed -e 's/\x1b\[97;40m//g' -e 's/\x1b\[0m//g')" = "$("$palvix" text TEXT -t UTF8)" ] &&
  [ "$("$palvix" text TEXT -t ANSIUTF8 | grep -c $'^\x1b\\[97;40m.*\x1b\\[0m$')" = 15 ] || fail "ANSIUTF8 is not UTF8 in colour"
[ "$("$palvix" text TEXT -t ANSIUTF8i | sed -e 's/\x1b\[30;107m//g' -e 's/\x1b\[0m//g')" = "$("$palvix" text TEXT -t UTF8i)" ] ||
  fail "ANSIUTF8i is not UTF8i in colour"

two_lines=$(printf 'a\nb')
expect_failures "$palvix" <<'TABLE'
text HELLO --foreground 12345|2|option '--foreground' takes a colour RRGGBB or RRGGBBAA, not '12345'
text HELLO --background GG0000|2|option '--background' takes a colour RRGGBB or RRGGBBAA, not 'GG0000'
text HELLO -t UTF8 --foreground 000080|2|options '--foreground' and '--background' are for the image types
text HELLO -t ZPL --background FFFF00|2|options '--foreground' and '--background' are for the image types
text HELLO --background FFFFFF00|2|a BMP has no transparency: give the colours as RRGGBB, or use -t PNG
text HELLO -t ESCPOS-NATIVE -s 17|1|GS ( k (ESC/POS QR Code) takes 1 to 16 dots per module, not 17
text HELLO -t ZPL-NATIVE -s 11|1|^BQ (ZPL QR Code) takes 1 to 10 dots per module, not 11
text HELLO -t TSPL-NATIVE -s 11|1|QRCODE (TSPL) takes 1 to 10 dots per module, not 11
text "$two_lines" -t TSPL-NATIVE|1|QRCODE (TSPL) cannot carry control bytes
text HELLO -t ZPL -s 60|1|a ^GFA graphic field holds at most 99999 bytes; this one needs 379320
TABLE

# The printer rasters: exactly this symbol at the dots per module that
# --dpi and --size give, read back from the printer's commands.
for type in ESCPOS ZPL TSPL; do
  for dpi in 203 300; do
    info=$("$palvix" text "raster $type" -t $type --dpi $dpi --size 25mm --info -o raster.$type) || fail "-t $type at $dpi dpi"
    [[ $info =~ version:\ +[0-9]+\ \(([0-9]+)\ x.*module:\ +([0-9]+)\ dots ]] || fail "$type info: $info"
    dots=$(( (${BASH_REMATCH[1]} + 8) * BASH_REMATCH[2] ))
    "$readers" ${type,,} raster.$type raster.pbm || fail "$type raster does not parse"
    [ "$(identify -format '%h' raster.pbm)" = $dots ] || fail "$type at $dpi dpi: $(identify -format '%h' raster.pbm) rows, not $dots"
    [ "$(zbar raster.pbm)" = "raster $type" ] || fail "$type raster at $dpi dpi does not read back"
  done
done
# The same symbol as the BMP: the raster's dots are the bitmap's pixels.
"$palvix" text "SAME" -t ESCPOS -s 2 -o same.escpos >/dev/null && "$readers" escpos same.escpos same.pbm
"$palvix" text "SAME" -s 2 -m 4 -o same.bmp >/dev/null
convert same.pbm -crop "$(width same.bmp)x$(width same.bmp)+0+0" +repage same-cropped.png
[ "$(compare -metric AE same.bmp same-cropped.png null: 2>&1)" = 0 ] ||
  fail "the ESC/POS raster is not the bitmap's picture"

# The printers' own QR commands against the references' worked examples.
# ZPL II Programming Guide, ^BQ example 1: ^XA ^FO100,100 ^BQN,2,10
# ^FDMM,AAC-42^FS ^XZ (here at the origin, without a quiet zone).
[ "$("$palvix" text AC-42 -t ZPL-NATIVE -s 10 -m 0 -l M)" = "$(printf '^XA\n^FO0,0\n^BQN,2,10\n^FDMM,AAC-42^FS\n^XZ')" ] ||
  fail "ZPL-NATIVE is not the guide's example: $("$palvix" text AC-42 -t ZPL-NATIVE -s 10 -m 0 -l M)"
[ "$("$palvix" text 0123 -t ZPL-NATIVE -s 4 -l H | sed -n 2,4p)" = "$(printf '^FO16,16\n^BQN,2,4\n^FDHM,N0123^FS')" ] ||
  fail "ZPL-NATIVE numeric"
[ "$("$palvix" text 'a^b' -t ZPL-NATIVE -s 4 -l L | sed -n 4p)" = '^FH^FDLM,B0003a_5Eb^FS' ] || fail "ZPL-NATIVE bytes"
# ESC/POS GS ( k: function 165 (1D 28 6B 04 00 31 41 32 00, model 2), 167
# (1D 28 6B 03 00 31 43 n), 169 (1D 28 6B 03 00 31 45 n, 48 + L M Q H),
# 180 (1D 28 6B pL pH 31 50 30 d1...dk, pL + pH * 256 = k + 3) and 181
# (1D 28 6B 03 00 31 51 30).
expected="1d286b040031413200 1d286b0300314306 1d286b0300314532 1d286b08003150304143 2d3432 1d286b0300315130"
[ "$("$palvix" text AC-42 -t ESCPOS-NATIVE -s 6 -l Q | od -An -tx1 | tr -d ' \n')" = "$(tr -d ' ' <<<"$expected")" ] ||
  fail "ESCPOS-NATIVE: $("$palvix" text AC-42 -t ESCPOS-NATIVE -s 6 -l Q | od -An -tx1)"
# TSPL: QRCODE x,y,ECC Level,cell width,mode,rotation,[model,mask,]"content".
[ "$("$palvix" text 'say "hi"' -t TSPL-NATIVE -s 5 -l H | tr -d '\r')" = "$(printf 'CLS\nQRCODE 20,20,H,5,A,0,M2,S7,"say \\["]hi\\["]"\nPRINT 1')" ] ||
  fail "TSPL-NATIVE: $("$palvix" text 'say "hi"' -t TSPL-NATIVE -s 5 -l H)"
# TSPL's BITMAP data: a 0 bit is a printed dot and a 1 bit none, the most
# significant bit leftmost (the reverse of ESC/POS and ZPL, which print the 1
# bits). A version 1 symbol at one dot per module behind its 4-module quiet
# zone is 29 dots, 4 bytes a row: row 0 is quiet zone, all 1 bits; in row 4
# dots 0-3 are quiet zone and dots 4-7 the finder pattern's dark top edge.
"$palvix" text RULE -t TSPL -s 1 -m 4 -o rule.tspl >/dev/null || fail "-t TSPL"
head=$(printf 'CLS\r\nBITMAP 0,0,4,29,0,' | tee rule.head | wc -c)
cmp -s -n "$head" rule.head rule.tspl || fail "TSPL BITMAP header: $(head -c 40 rule.tspl)"
tspl_row() { od -An -tx1 -j $((head + 4 * $1)) -N 4 rule.tspl | tr -d ' \n'; }
[ "$(tspl_row 0)" = ffffffff ] || fail "TSPL quiet zone row is $(tspl_row 0), not blank (1 bits)"
[ "$(tspl_row 4 | cut -c1-2)" = f0 ] || fail "TSPL finder row starts $(tspl_row 4), not 1111 0000 (printed = 0)"
# The native commands carry the data as it is: the printer makes a symbol a
# decoder reads as the same bytes (here: the 8-bit count and data of ESC/POS).
printf 'caf\xc3\xa9 \x01' >bytes.bin
"$palvix" file bytes.bin -t ESCPOS-NATIVE -o bytes.escpos >/dev/null
cmp -s <(tail -c +"$((9 + 8 + 8 + 9))" bytes.escpos | head -c 7) bytes.bin || fail "ESCPOS-NATIVE does not carry the bytes"

# palvix batch: a few thousand lines, bad ones among them, every good one
# made under its number, sampled through a decoder; the bad ones reported by
# line, in input order, and the status says not all were made.
long_line=$(head -c 3000 /dev/zero | tr '\0' x) huge_line=$(head -c 9000 /dev/zero | tr '\0' y)
seq 1 3000 | sed 's/^/label /' >records.txt
sed -i -e '17s/.*//' -e "2500s/.*/$long_line/" -e "2999s/.*/$huge_line/" records.txt
mkdir -p labels
status=0
"$palvix" batch records.txt -o 'labels/{n}.png' -j 4 >summary.txt 2>failures.txt || status=$?
[ "$status" = 1 ] || fail "batch with bad lines: status $status"
grep -qE '^batch: 2997 of 3000 made in [0-9.]+ s \([0-9]+ a second\), 3 failed$' summary.txt ||
  fail "batch summary: $(cat summary.txt)"
[ "$(cat failures.txt)" = "$(printf '%s\n' "palvix: line 17: nothing to encode: the data is empty" \
  "palvix: line 2500: the data is too long for level M: 3000 bytes, the most is 2331" \
  "palvix: line 2999: the data is longer than 8192 bytes, more than any symbol holds")" ] || fail "batch failures: $(cat failures.txt)"
[ "$(find labels -name '*.png' | wc -l)" = 2997 ] && [ ! -e labels/17.png ] && [ ! -e labels/2500.png ] && [ ! -e labels/2999.png ] ||
  fail "batch made $(find labels -name '*.png' | wc -l) files"
for n in 1 2 99 1000 1777 2499 2501 3000; do
  [ "$(zbar labels/$n.png)" = "label $n" ] || fail "batch record $n does not read back"
done
[ "$(width labels/1.png)" = 87 ] || fail "batch PNG is not at the default scale 3"
"$palvix" batch records.txt -o 'labels/{n}.png' -j 1 >/dev/null 2>&1 || true
cmp -s labels/1234.png <("$palvix" text "label 1234" -t PNG -o -) || fail "batch PNG is not the single command's"

# CSV: quoted fields (commas, line ends, quotes), named and numbered columns,
# a level per record, a file name column, any type and option; a field that
# would choose a folder is a bad name, and lines count as the file has them.
printf '%s\r\n' 'id,data,level' '7,plain,H' '8,"with, comma and ""quotes""",L' '9,"two' 'lines",' \
  '10,bad level,Z' '../up,escape,M' '12,,Q' >records.csv
mkdir -p csv
status=0
"$palvix" batch records.csv --csv --level-column level -o 'csv/{id}.eps' --dpi 300 --size 1in >/dev/null 2>failures.txt || status=$?
[ "$status" = 1 ] || fail "CSV batch: status $status"
[ "$(cat failures.txt)" = "$(printf '%s\n' "palvix: line 6: the level 'Z' is not L, M, Q or H (or 7, 15, 25 or 30)" \
  "palvix: line 7: a bad name: column 'id' holds a folder separator" "palvix: line 8: nothing to encode: the data is empty")" ] ||
  fail "CSV failures: $(cat failures.txt)"
[ "$(cd csv && ls)" = "$(printf '%s\n' 7.eps 8.eps 9.eps)" ] || fail "CSV names: $(ls csv)"
gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=pnggray -r300 -sOutputFile=csv8.png csv/8.eps
[ "$(zbar csv8.png)" = 'with, comma and "quotes"' ] || fail "CSV quoted field: $(zbar csv8.png)"
gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=pnggray -r300 -sOutputFile=csv9.png csv/9.eps
[ "$(zbar csv9.png)" = "$(printf 'two\r\nlines')" ] || fail "CSV field over two lines: $(zbar csv9.png | od -c)"
# The level column and the options are those of the single command.
"$palvix" text plain -t EPS -l H --dpi 300 --size 1in -o single.eps >/dev/null
cmp -s csv/7.eps single.eps || fail "the CSV record at level H is not the single command's"
# An empty field in a name is a bad name; columns by number.
"$palvix" batch records.csv --csv --data-column 2 -l Q -o 'csv/{n}-{3}.svg' >/dev/null 2>failures.txt || true
grep -qx "palvix: line 4: a bad name: column 'level' is empty" failures.txt || fail "empty name field: $(cat failures.txt)"
[ -e csv/1-H.svg ] && [ -e csv/2-L.svg ] && [ ! -e csv/3-.svg ] || fail "CSV names by column number: $(ls csv)"

# Standard input, a progress bar on a terminal, and mistakes in the command.
seq 1 50 | "$palvix" batch - -o 'labels/stdin-{n}-{1}.bmp' >/dev/null || fail "batch from standard input"
[ "$(decode_bitmap labels/stdin-42-42.bmp)" = 42 ] || fail "batch from standard input does not read back"
on_terminal=$(script -qec "$palvix batch records.txt -j 2 -o 'labels/{n}.svg'" /dev/null) || true
[[ $on_terminal == *"/3000"*"% ["*"/s"*"left"* ]] || fail "no progress bar on a terminal: $on_terminal"
expect_failures "$palvix" <<'TABLE'
batch records.txt|2|'batch' needs -o TEMPLATE, a file name for each record such as 'labels/{n}.png'
batch records.txt -o 'out/{n}'|2|give -t: the template 'out/{n}' ends in no extension of an image type
batch records.txt -o 'out/{name}.png'|2|the name template's {name} is neither n, a column number nor a header (give --csv for named columns)
batch records.csv --csv -o 'out/{nope}.png'|2|the name template's {nope} is neither n, a column number nor a column of the header
batch records.csv --csv --data-column nope -o 'out/{n}.png'|2|option '--data-column': no column 'nope'
batch records.txt -o 'out/{n.png'|2|the name template 'out/{n.png' has a { without its }
batch missing.txt -o 'out/{n}.png'|1|cannot read the file missing.txt: no such file or folder
batch|2|'batch' needs its FILE of records (- for standard input)
batch records.txt -o 'out/{n}.png' -j 0|2|option '--jobs' takes 1 to 1024 threads, not '0'
TABLE

# Memory stays flat however many records: the peak resident size of a run
# of 100,000 records (each written to /dev/null), read as it goes, grows by
# less than 4 MB from its first reading to its last. Not under a sanitizer,
# whose allocator keeps what is freed in quarantine, so that the peak grows
# with the work whatever the program does.
if [ -n "${PALVIX_SANITIZED:-}" ]; then
  echo "batch memory: not measured under the sanitizers ($PALVIX_SANITIZED)"
else
  seq 1 100000 | sed 's/^/memory record /' >many.txt
  "$palvix" batch many.txt -j 4 -t SVG -o /dev/null >/dev/null &
  batch=$!
  first="" last=""
  while kill -0 "$batch" 2>/dev/null; do
    peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$batch/status" 2>/dev/null || true)
    [ -n "$peak" ] && { first=${first:-$peak}; last=$peak; }
    sleep 0.05
  done
  wait "$batch" || fail "batch of 100000 records failed"
  [ -n "$first" ] && [ $((last - first)) -lt 4096 ] || fail "batch memory grows: from ${first:-?} kB to ${last:-?} kB"
fi
echo "all print checks passed"
