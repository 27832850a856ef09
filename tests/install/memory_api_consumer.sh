#!/usr/bin/env bash
# The in-memory example (docs/examples/c/encode_threads.c, which includes only
# palvix.h) built against the staged installation twice, through
# find_package(Palvix) and through pkg-config, and run: eight threads encode
# with palvix_encode and every symbol must have the modules of the bitmap
# EnQrText writes for the same text and level.
#   memory_api_consumer.sh STAGE_DIR WORK_DIR EXAMPLE_SOURCE C_COMPILER LIBDIR
source "$(dirname "$0")/common.sh"
stage=$1 work=$2 example=$3 cc=$4 libdir=$5
prefix=$stage/usr/local

fresh_dir "$work"
cmake -S "$(dirname "$0")/threads_consumer" -B "$work/find-package" -G Ninja \
  -DCMAKE_PREFIX_PATH="$prefix" -DEXAMPLE_SOURCE="$example" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; fail "configure"; }
cmake --build "$work/find-package" >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "build"; }
grep -q "$prefix/$libdir/libpalvix.so" "$work/find-package/build.ninja" ||
  fail "the consumer does not link the staged library"

export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig PKG_CONFIG_SYSROOT_DIR=$stage PKG_CONFIG_LIBDIR=
mkdir -p "$work/pkg-config"
# shellcheck disable=SC2046
"$cc" -Wall -Wextra -Werror -std=c99 -D_DEFAULT_SOURCE -o "$work/pkg-config/encode_threads" "$example" \
  $(pkg-config --cflags --libs palvix) -lpthread || fail "compile with pkg-config"

for build in find-package pkg-config; do
  for level in L M Q H; do
    out=$(LD_LIBRARY_PATH=$prefix/$libdir "$work/$build/encode_threads" "$work/$build/" \
      "IN MEMORY FROM EIGHT THREADS, level $level" "$level") || fail "$build, level $level: $out"
    [[ $out == "8 threads: version "*", equal to EnQrText" ]] || fail "$build, level $level printed '$out'"
  done
done
