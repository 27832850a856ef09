#!/bin/sh
# Checks the shipped DLL's headers as a host's loader sees them:
#   check-dll.sh OBJDUMP DLL WIDTH      (WIDTH is 32 or 64)
# The file is PE32 for i386 or PE32+ for x86-64, exports exactly the six
# undecorated names of the old interface, the eight of the in-memory symbol
# functions and the nine of the reader API, and imports only system DLLs (no libgcc, libstdc++ or
# winpthread that a host would have to ship beside it).
set -u
objdump=$1 dll=$2 width=$3

case $width in
  32) format=pei-i386 magic='(PE32)' ;;
  64) format=pei-x86-64 magic='(PE32+)' ;;
  *) echo "width must be 32 or 64, not $width" >&2; exit 2 ;;
esac
expected_exports='CloseRead EnQrText InitRead MakeQrCode Palvix SetQrConFile palvix_dots_per_module palvix_encode palvix_encode_symbols palvix_encode_with_options palvix_free palvix_options_init palvix_ports_at palvix_ports_count palvix_ports_free palvix_ports_list palvix_qr_settings palvix_reader_close palvix_reader_describe palvix_reader_open palvix_reader_options_init palvix_reader_write palvix_symbol_bmp palvix_symbol_free palvix_symbol_height palvix_symbol_kind palvix_symbol_level palvix_symbol_mask palvix_symbol_module palvix_symbol_segment palvix_symbol_segment_count palvix_symbol_sequence palvix_symbol_side palvix_symbol_version palvix_symbol_version_name palvix_symbol_width palvix_symbols_at palvix_symbols_count palvix_symbols_free'
system_dlls='kernel32.dll user32.dll oleaut32.dll msvcrt.dll setupapi.dll advapi32.dll'

headers=$("$objdump" -p "$dll") || { echo "$objdump cannot read $dll" >&2; exit 1; }
status=0
fail() { echo "$dll: $*" >&2; status=1; }

echo "$headers" | grep -q "file format $format\$" ||
  fail "not $format: $(echo "$headers" | grep -m1 'file format')"
echo "$headers" | grep '^Magic' | grep -qF "$magic" ||
  fail "optional header is not $magic: $(echo "$headers" | grep -m1 '^Magic')"

# The names listed after "[Ordinal/Name Pointer] Table", sorted.
exports=$(echo "$headers" | awk '
  /^\[Ordinal\/Name Pointer\] Table/ { names = 1; next }
  names && /^[[:space:]]*\[ *[0-9]+\] / { sub(/^[[:space:]]*\[ *[0-9]+\] /, ""); print; next }
  names { names = 0 }' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
[ "$exports" = "$expected_exports" ] ||
  fail "exports are \"$exports\", not \"$expected_exports\""

imports=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
[ -n "$imports" ] || fail "imports nothing: the import table was not found"
for import in $imports; do
  case " $system_dlls " in
    *" $import "*) ;;
    *) fail "imports $import, which is not a system DLL" ;;
  esac
done

[ $status -eq 0 ] && echo "$dll: $format, exports: $exports; imports: $(echo $imports)"
exit $status
