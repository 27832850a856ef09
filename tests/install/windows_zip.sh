#!/usr/bin/env bash
# The Windows zip as a user gets it: unpacked, it holds README.txt and
# LICENSE at its top, the DLL and the tool (both stripped), the header, the
# .def file, both import libraries, the sample settings and the docs; a host program built against it (once with each import library)
# runs from the unpacked folder under Wine, writes its bitmap there and
# shows a scan sent over a serial line, once by the check and once by the
# zip's palvix.exe send; the
# DLL's version resource and palvix.exe --version give the project's version.
#   windows_zip.sh BUILD_DIR WORK_DIR VERSION EXAMPLE_SOURCE [WIN64_TREE]
# Alone, a tree's zip is one flat folder. With WIN64_TREE (the 32-bit tree
# configured with PALVIX_WIN64_TREE), the zip holds the binaries of each
# width in x86/ and x64/ and what they share above them; each folder's host
# programs are built and run with the tools and Wine of their own width.
source "$(dirname "$0")/common.sh"
build=$1 work=$2 version=$3 example=$4 win64_tree=${5:-}
check_dll=$(dirname "$0")/../wine/check-dll.sh

windows_path() { echo "Z:$1" | tr / '\\'; }

# check_binaries TREE FOLDER COMMON_FOLDER: FOLDER holds TREE's binaries, of
# TREE's width, and host programs built against them with the header from
# COMMON_FOLDER run from FOLDER.
check_binaries() {
  local tree=$1 folder=$2 common=$3
  local tree_cc tree_objdump tree_width
  source "$tree/windows-tree.env"
  local wine_run=$tree/wine-run.sh cc=$tree_cc
  expect_files "$folder" Palvix.dll palvix.exe Palvix.def Palvix.lib libPalvix.dll.a
  local binary
  for binary in Palvix.dll palvix.exe; do
    ! "$tree_objdump" -t "$folder/$binary" | grep -q '^\[' || fail "$folder/$binary is not stripped"
  done

  # Its width, the six exports, and nothing imported that is not part of Windows.
  sh "$check_dll" "$tree_objdump" "$folder/Palvix.dll" "$tree_width" >/dev/null ||
    fail "$folder/Palvix.dll is not the $tree_width-bit DLL it should be"

  # One host linked with the mingw import library, one with the MSVC-style one.
  "$cc" -Wall -Wextra -Werror -o "$folder/host_mingw.exe" "$example" -I"$common" \
    "$folder/libPalvix.dll.a" -lgdi32 -loleaut32 || fail "compile against $folder/libPalvix.dll.a"
  "$cc" -Wall -Wextra -Werror -o "$folder/host_msvc_lib.exe" "$example" -I"$common" \
    "$folder/Palvix.lib" -lgdi32 -loleaut32 || fail "compile against $folder/Palvix.lib"
  local host printed
  for host in host_mingw host_msvc_lib; do
    rm -f "$folder/TempQr.bmp"
    printed=$("$wine_run" "$(windows_path "$folder/$host.exe")" "ZIP $host" 0 | tr -d '\r') ||
      fail "$folder/$host.exe failed"
    [ "$printed" = "$(windows_path "$folder/TempQr.bmp")" ] || fail "$folder/$host.exe printed '$printed'"
    expect_bitmap "$folder/TempQr.bmp"
    [ "$(decode_bitmap "$folder/TempQr.bmp")" = "ZIP $host" ] || fail "$folder/$host's bitmap does not read back"
  done
  rm -f "$folder/TempQr.bmp"
  check_memory_api "$wine_run" "$cc" "$folder" "$common"
  check_scan "$wine_run" "$folder"

  # The version, in the file's properties and from the tool.
  local check=$work/version_check_$tree_width.exe shown tool
  "$cc" -o "$check" "$(dirname "$0")/version_check.c" -lversion || fail "compile version_check"
  shown=$("$wine_run" "$(windows_path "$check")" "$(windows_path "$folder/Palvix.dll")" | tr -d '\r')
  [ "$shown" = "FILEVERSION $version.0 $version $version" ] || fail "version resource of $folder: '$shown'"
  tool=$("$wine_run" "$(windows_path "$folder/palvix.exe")" --version | tr -d '\r')
  [ "$tool" = "palvix $version" ] || fail "$folder/palvix.exe --version: '$tool'"
}

# check_memory_api WINE_RUN CC FOLDER COMMON_FOLDER: the zip's in-memory
# example, built against the DLL in FOLDER, encodes from eight threads under
# Wine, and every symbol has the modules of the bitmap EnQrText writes.
check_memory_api() {
  local wine_run=$1 cc=$2 folder=$3 common=$4 level printed
  "$cc" -Wall -Wextra -Werror -o "$folder/encode_threads.exe" "$common/docs/examples/c/encode_threads.c" \
    -I"$common" "$folder/libPalvix.dll.a" -loleaut32 || fail "compile encode_threads.c against $folder"
  for level in L M Q H; do
    printed=$("$wine_run" "$(windows_path "$folder/encode_threads.exe")" "$(windows_path "$folder/")" \
      "IN MEMORY UNDER WINE, level $level" "$level" | tr -d '\r') ||
      fail "$folder/encode_threads.exe, level $level: $printed"
    [[ $printed == "8 threads: version "*", equal to EnQrText" ]] ||
      fail "$folder/encode_threads.exe, level $level printed '$printed'"
  done
  rm -f "$folder/encode_threads.exe" "$folder/encode_threads.ini" "$folder/encode_threads.bmp"
}

# check_scan WINE_RUN FOLDER: the host in FOLDER reacts to a scan. The
# Tessival.ini put beside it names a COM port that the prefix links to one
# end of a serial line; the check writes the other end as the scanner.
check_scan() {
  local wine_run=$1 folder=$2 prefix
  host=
  prefix=$(sed -n "s/^export WINEPREFIX='\(.*\)'\$/\1/p" "$wine_run")
  hold_com_port "$prefix"
  start_scanner_line "$folder/port" "$folder/scanner"
  ln -sfn "$(readlink -f "$folder/port")" "$prefix/dosdevices/com$com"
  printf '[SCAN]\r\nPort=COM%s\r\nBaudrate=9600\r\n' "$com" >"$folder/Tessival.ini"
  "$wine_run" "$(windows_path "$folder/host_mingw.exe")" "ZIP SCAN" 1 >"$folder/scan.txt" 2>&1 {com_lock}>&- &
  host=$!
  trap "[ -z \"\$host\" ] || kill \"\$host\" 2>/dev/null; stop_scanner_line '$folder/port'; rm -f '$prefix/dosdevices/com$com'" EXIT
  wait_for_open "$host" "$folder/port"
  printf 'SCANNED UNDER WINE\r' >"$folder/scanner"
  local status=0
  wait "$host" || status=$?
  host=
  [ "$status" = 0 ] || { cat "$folder/scan.txt"; fail "$folder/host_mingw.exe ended with $status after a scan"; }
  tr -d '\r' <"$folder/scan.txt" | grep -qx "scan: SCANNED UNDER WINE" ||
    { cat "$folder/scan.txt"; fail "$folder/host_mingw.exe did not show the scan"; }
  stop_scanner_line "$folder/port"

  # Once more with the zip's own palvix.exe as the scanner, on a second COM
  # port linked to the line's scanner end: the DLL hears palvix send.
  local host_com=$com host_lock=$com_lock
  hold_com_port "$prefix"
  local send_com=$com send_lock=$com_lock
  start_scanner_line "$folder/port" "$folder/scanner"
  ln -sfn "$(readlink -f "$folder/port")" "$prefix/dosdevices/com$host_com"
  ln -sfn "$(readlink -f "$folder/scanner")" "$prefix/dosdevices/com$send_com"
  trap "[ -z \"\$host\" ] || kill \"\$host\" 2>/dev/null; stop_scanner_line '$folder/port'; rm -f '$prefix/dosdevices/com$host_com' '$prefix/dosdevices/com$send_com'" EXIT
  "$wine_run" "$(windows_path "$folder/host_mingw.exe")" "ZIP SEND" 1 >"$folder/scan.txt" 2>&1 \
    {host_lock}>&- {send_lock}>&- &
  host=$!
  wait_for_open "$host" "$folder/port"
  "$wine_run" "$(windows_path "$folder/palvix.exe")" send --port "COM$send_com" --cr text "SENT BY PALVIX" \
    >/dev/null {host_lock}>&- {send_lock}>&- || fail "$folder/palvix.exe send"
  status=0
  wait "$host" || status=$?
  host=
  [ "$status" = 0 ] || { cat "$folder/scan.txt"; fail "$folder/host_mingw.exe ended with $status after palvix send"; }
  tr -d '\r' <"$folder/scan.txt" | grep -qx "scan: SENT BY PALVIX" ||
    { cat "$folder/scan.txt"; fail "$folder/host_mingw.exe did not show the scan of palvix send"; }
  stop_scanner_line "$folder/port"
  rm -f "$prefix/dosdevices/com$host_com" "$prefix/dosdevices/com$send_com" "$folder/port" "$folder/scanner" \
    "$folder/scan.txt" "$folder/Tessival.ini" "$folder"/temp.*
  trap - EXIT
  exec {host_lock}>&- {send_lock}>&-
}

source "$build/windows-tree.env"
if [ -n "$win64_tree" ]; then
  name=Palvix-$version-windows
elif [ "$tree_width" = 64 ]; then
  name=Palvix-$version-win64
else
  name=Palvix-$version-win32
fi

fresh_dir "$work"
cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
zip=$work/$name.zip
[ -f "$zip" ] || fail "no $zip"
unzip -q "$zip" -d "$work/unpacked"
top=$work/unpacked/$name
expect_files "$top" palvix.h palvix.hpp Tessival.ini README.txt LICENSE docs/CHANGELOG.md docs/README.md \
  docs/payload.md docs/examples/c/example_host.c
grep -q "Copyright (c) 2026 the Palvix developers" "$top/LICENSE" || fail "LICENSE names no copyright"
grep -q "EnQrText" "$top/README.txt" || fail "README.txt shows no first lines of a host program"
# What a user opens in Notepad or the VB6 and VBA editors (the guides and
# the examples) has Windows line ends on every line.
docs=$(cd "$top" && find docs -type f | sort)
[ -n "$docs" ] || fail "no docs in the zip"
for file in README.txt LICENSE Tessival.ini $docs; do
  lf_only=$(grep -c -v $'\r$' "$top/$file" || true)
  [ "$lf_only" = 0 ] || fail "$file has $lf_only line(s) without CRLF"
done
# README.txt's "What is where" names everything the zip holds.
for entry in "$top"/* ${win64_tree:+"$top"/x86/* "$top"/x64/*}; do
  entry=$(basename "$entry")
  [ -d "$top/$entry" ] && entry="$entry\\"
  grep -qF -- "$entry" "$top/README.txt" || fail "README.txt does not name $entry"
done

if [ -n "$win64_tree" ]; then
  # Nothing of a width lies above the two folders, nothing shared inside them.
  for file in Palvix.dll palvix.exe Palvix.def Palvix.lib libPalvix.dll.a; do
    [ ! -e "$top/$file" ] || fail "$file lies above x86/ and x64/"
  done
  for file in palvix.h palvix.hpp Tessival.ini docs; do
    [ ! -e "$top/x86/$file" ] && [ ! -e "$top/x64/$file" ] || fail "$file lies inside a width's folder"
  done
  check_binaries "$build" "$top/x86" "$top"
  check_binaries "$win64_tree" "$top/x64" "$top"
  grep -q "=" "$top/x86/Palvix.def" || fail "x86/Palvix.def lacks the stdcall aliases"
  ! grep -q "@" "$top/x64/Palvix.def" || fail "x64/Palvix.def carries 32-bit stdcall names"
else
  check_binaries "$build" "$top" "$top"
fi
echo "$zip"
