#!/usr/bin/env bash
# The documented declarations in other host languages, compiled and called
# against the staged Linux library: Delphi's unit with Free Pascal, C#'s with
# mono (the IntPtr form; mono has no AnsiBStr returns). Each demo reads a
# settings file's Scale, encodes a text and prints the bitmap's path.
#   host_languages.sh LANGUAGE STAGE_DIR WORK_DIR DOCS_EXAMPLES LIBDIR
source "$(dirname "$0")/common.sh"
language=$1 stage=$2 work=$3 examples=$4
lib=$stage/usr/local/$5

fresh_dir "$work"
printf '[QR]\r\nScale=2\r\n' >"$work/settings.ini"
case $language in
  pascal)
    fpc -Mdelphi -vw -Sew -FU"$work" -FE"$work" -Fl"$lib" "$examples/delphi/palvix_demo.pas" \
      >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "fpc"; }
    run=("$work/palvix_demo")
    ;;
  csharp)
    mcs -warnaserror -out:"$work/Demo.exe" "$examples/csharp/Demo.cs" "$examples/csharp/Palvix.cs" ||
      fail "mcs"
    run=(mono "$work/Demo.exe")
    ;;
  *) fail "no such language: $language" ;;
esac

output=$(LD_LIBRARY_PATH=$lib "${run[@]}" "HOST $language" "$work/out.bmp" "$work/settings.ini") ||
  fail "the $language demo failed: $output"
expected=$(printf 'scale: 2\n%s\nclosed: 1' "$work/out.bmp")
[ "$output" = "$expected" ] || fail "the $language demo printed: $output"
expect_bitmap "$work/out.bmp"
# Scale 2: shrink back to one pixel per module before reading it.
convert "$work/out.bmp" -scale 50% "$work/one.bmp"
[ "$(decode_bitmap "$work/one.bmp")" = "HOST $language" ] || fail "the $language bitmap does not read back"
