#!/usr/bin/env bash
# cmake --install into a staging folder (DESTDIR): every file a user expects
# lands under the prefix, and the installed tool runs.
#   staged_install.sh BUILD_DIR STAGE_DIR VERSION LIBDIR
source "$(dirname "$0")/common.sh"
build=$1 stage=$2 version=$3 lib=$4

fresh_dir "$stage"
DESTDIR=$stage cmake --install "$build" --prefix /usr/local >"$stage.log" || { cat "$stage.log"; fail "install"; }

root=$stage/usr/local
expect_files "$root" \
  include/palvix.h \
  include/palvix.hpp \
  bin/palvix share/man/man1/palvix.1.gz \
  "$lib/libpalvix.so" "$lib/libpalvix.so.1" "$lib/libpalvix.so.$version" \
  "$lib/pkgconfig/palvix.pc" \
  "$lib/cmake/Palvix/PalvixConfig.cmake" "$lib/cmake/Palvix/PalvixConfigVersion.cmake" \
  "$lib/cmake/Palvix/PalvixTargets.cmake" \
  share/doc/libpalvix-dev/README.md share/doc/libpalvix-dev/CHANGELOG.md \
  share/doc/libpalvix-dev/payload.md share/doc/libpalvix-dev/examples/Tessival.ini \
  share/doc/libpalvix1/copyright share/doc/libpalvix-dev/copyright share/doc/palvix/copyright

# The shared library is named by its interface version, and exports the six
# functions, the two string helpers, the in-memory symbol functions and the
# reader API only.
soname=$(objdump -p "$root/$lib/libpalvix.so.$version" | awk '$1 == "SONAME" { print $2 }')
[ "$soname" = libpalvix.so.1 ] || fail "soname is '$soname'"
exported=$(nm -D --defined-only "$root/$lib/libpalvix.so.$version" | awk '$2 == "T" { print $3 }' | LC_ALL=C sort | tr '\n' ' ')
[ "$exported" = "CloseRead EnQrText InitRead MakeQrCode Palvix PalvixFreeString PalvixStringLength SetQrConFile palvix_dots_per_module palvix_encode palvix_encode_symbols palvix_encode_with_options palvix_free palvix_options_init palvix_ports_at palvix_ports_count palvix_ports_free palvix_ports_list palvix_qr_settings palvix_reader_close palvix_reader_describe palvix_reader_open palvix_reader_options_init palvix_reader_write palvix_symbol_bmp palvix_symbol_free palvix_symbol_height palvix_symbol_kind palvix_symbol_level palvix_symbol_mask palvix_symbol_module palvix_symbol_segment palvix_symbol_segment_count palvix_symbol_sequence palvix_symbol_side palvix_symbol_version palvix_symbol_version_name palvix_symbol_width palvix_symbols_at palvix_symbols_count palvix_symbols_free " ] ||
  fail "exported functions: $exported"

grep -qx "prefix=/usr/local" "$root/$lib/pkgconfig/palvix.pc" || fail "palvix.pc does not name the prefix"
# The installed tool depends on the installed library and carries no path
# back into the build tree: with the library's folder on the loader's path it
# finds that library, and works with it.
! objdump -p "$root/bin/palvix" | grep -qE 'RPATH|RUNPATH' || fail "the installed palvix keeps a run path"
objdump -p "$root/bin/palvix" | grep -qE 'NEEDED +libpalvix\.so\.1$' || fail "the installed palvix does not need libpalvix.so.1"
loaded=$(LD_LIBRARY_PATH=$root/$lib ldd "$root/bin/palvix" | awk '$1 == "libpalvix.so.1" { print $3 }')
[ "$loaded" = "$root/$lib/libpalvix.so.1" ] || fail "the installed palvix loads '$loaded'"
export LD_LIBRARY_PATH=$root/$lib
[ "$("$root/bin/palvix" --version)" = "palvix $version" ] || fail "installed palvix --version"
"$root/bin/palvix" text "STAGED" -o "$stage/staged.bmp" >/dev/null || fail "installed palvix text"
[ "$(head -c 2 "$stage/staged.bmp")" = BM ] || fail "installed palvix wrote no bitmap"
echo "installed under $root"
