#!/usr/bin/env bash
# Printing with the palvix tool: the exact size at a printer's resolution
# (--dpi, --size) and the resolution written into BMP and PNG.
#   print_checks.sh PALVIX WORK_DIR
source "$(dirname "$0")/../install/common.sh"
palvix=$1 work=$2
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
echo "all print checks passed"
