#!/usr/bin/env bash
# The Windows zip as a user gets it: unpacked, it holds the DLL, the tool,
# the header, the .def file, both import libraries, the sample settings and
# the docs; a host program built against it (once with each import library)
# runs from the unpacked folder under Wine and writes its bitmap there; the
# DLL's version resource and palvix.exe --version give the project's version.
#   windows_zip.sh BUILD_DIR WORK_DIR VERSION EXAMPLE_SOURCE MINGW_C_COMPILER
source "$(dirname "$0")/common.sh"
build=$1 work=$2 version=$3 example=$4 cc=$5
wine_run=$build/wine-run.sh

windows_path() { echo "Z:$1" | tr / '\\'; }

fresh_dir "$work"
cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
zip=$work/Palvix-$version-win32.zip
[ -f "$zip" ] || fail "no $zip"
unzip -q "$zip" -d "$work/unpacked"
folder=$work/unpacked/Palvix-$version-win32
expect_files "$folder" Palvix.dll palvix.exe palvix.h Palvix.def Palvix.lib libPalvix.dll.a \
  Tessival.ini docs/CHANGELOG.md docs/README.md docs/examples/c/example_host.c

# The DLL needs nothing that is not part of Windows.
imports=$(i686-w64-mingw32-objdump -p "$folder/Palvix.dll" | awk '/DLL Name:/ { print tolower($3) }' | sort | tr '\n' ' ')
for dll in $imports; do
  case $dll in
    kernel32.dll | user32.dll | oleaut32.dll | msvcrt.dll | advapi32.dll | api-ms-win-*) ;;
    *) fail "Palvix.dll imports $dll" ;;
  esac
done

# One host linked with the mingw import library, one with the MSVC-style one.
"$cc" -Wall -Wextra -Werror -o "$folder/host_mingw.exe" "$example" -I"$folder" \
  "$folder/libPalvix.dll.a" -lgdi32 -loleaut32 || fail "compile against libPalvix.dll.a"
"$cc" -Wall -Wextra -Werror -o "$folder/host_msvc_lib.exe" "$example" -I"$folder" \
  "$folder/Palvix.lib" -lgdi32 -loleaut32 || fail "compile against Palvix.lib"
for host in host_mingw host_msvc_lib; do
  rm -f "$folder/TempQr.bmp"
  printed=$("$wine_run" "$(windows_path "$folder/$host.exe")" "ZIP $host" 0 | tr -d '\r') ||
    fail "$host.exe failed"
  [ "$printed" = "$(windows_path "$folder/TempQr.bmp")" ] || fail "$host.exe printed '$printed'"
  expect_bitmap "$folder/TempQr.bmp"
  [ "$(decode_bitmap "$folder/TempQr.bmp")" = "ZIP $host" ] || fail "$host's bitmap does not read back"
done

# The version, in the file's properties and from the tool.
"$cc" -o "$work/version_check.exe" "$(dirname "$0")/version_check.c" -lversion || fail "compile version_check"
shown=$("$wine_run" "$(windows_path "$work/version_check.exe")" "$(windows_path "$folder/Palvix.dll")" | tr -d '\r')
[ "$shown" = "FILEVERSION $version.0 $version $version" ] || fail "version resource: '$shown'"
tool=$("$wine_run" "$(windows_path "$folder/palvix.exe")" --version | tr -d '\r')
[ "$tool" = "palvix $version" ] || fail "palvix.exe --version: '$tool'"
echo "$zip"
