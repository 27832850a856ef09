#!/usr/bin/env bash
# The C example host built with the flags of pkg-config against an installed
# tree, then run: it writes TempQr.bmp beside itself.
#   pkg_config_consumer.sh ROOT PREFIX WORK_DIR EXAMPLE_SOURCE C_COMPILER LIBDIR
# ROOT is the folder the tree was installed or unpacked into ("" for /),
# PREFIX the prefix inside it, LIBDIR the library folder below the prefix
# (lib/x86_64-linux-gnu on Debian).
source "$(dirname "$0")/common.sh"
root=$1 prefix=$2 work=$3 example=$4 cc=$5 libdir=$6

fresh_dir "$work"
export PKG_CONFIG_PATH=$root$prefix/$libdir/pkgconfig PKG_CONFIG_SYSROOT_DIR=$root PKG_CONFIG_LIBDIR=
[ "$(pkg-config --modversion palvix)" != "" ] || fail "pkg-config finds no palvix"
# shellcheck disable=SC2046
"$cc" -Wall -Wextra -Werror -std=c99 -D_DEFAULT_SOURCE -o "$work/example_host" "$example" \
  $(pkg-config --cflags --libs palvix) -lpthread || fail "compile"
path=$(LD_LIBRARY_PATH=$root$prefix/$libdir "$work/example_host" "PKG CONFIG" 0) || fail "example_host failed"
[ "$path" = "$work/TempQr.bmp" ] || fail "example_host printed '$path'"
expect_bitmap "$work/TempQr.bmp"
[ "$(decode_bitmap "$work/TempQr.bmp")" = "PKG CONFIG" ] || fail "the bitmap does not read back"
