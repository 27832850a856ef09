#!/usr/bin/env bash
# A consumer project finds the staged installation with find_package(Palvix),
# links the C example host and runs it: it writes TempQr.bmp beside itself.
#   find_package_consumer.sh STAGE_DIR WORK_DIR EXAMPLE_SOURCE LIBDIR
source "$(dirname "$0")/common.sh"
stage=$1 work=$2 example=$3 libdir=$4
prefix=$stage/usr/local

fresh_dir "$work"
cmake -S "$(dirname "$0")/consumer" -B "$work" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DEXAMPLE_SOURCE="$example" >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "configure"; }
cmake --build "$work" >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "build"; }

# The imported target points at the staged copy, not at the build tree.
grep -q "$prefix/$libdir/libpalvix.so" "$work/build.ninja" || fail "the consumer does not link the staged library"
path=$(LD_LIBRARY_PATH=$prefix/$libdir "$work/example_host" "FIND PACKAGE" 0) || fail "example_host failed"
[ "$path" = "$work/TempQr.bmp" ] || fail "example_host printed '$path'"
expect_bitmap "$work/TempQr.bmp"
[ "$(decode_bitmap "$work/TempQr.bmp")" = "FIND PACKAGE" ] || fail "the bitmap does not read back"
