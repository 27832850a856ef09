#!/usr/bin/env bash
# Each Windows tree configures and makes its import libraries with CMake's
# default generator (Unix Makefiles) as well as with Ninja: nothing may
# count on Ninja making an output's folder first. (The import libraries
# are made from the .def files alone, so no DLL is compiled for this.)
#   default_generator.sh SOURCE_DIR WORK_DIR TOOLCHAIN...
source "$(dirname "$0")/common.sh"
source_dir=$1 work=$2
shift 2
fresh_dir "$work"
for toolchain in "$@"; do
  tree=$work/$(basename "$toolchain" .cmake)
  cmake -S "$source_dir" -B "$tree" -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DPALVIX_BUILD_TESTS=OFF -DPALVIX_BUILD_BENCH=OFF >"$tree.configure.log" 2>&1 ||
    { cat "$tree.configure.log"; fail "configure with $(basename "$toolchain") and Unix Makefiles"; }
  cmake --build "$tree" --target palvix_import_libs >"$tree.build.log" 2>&1 ||
    { cat "$tree.build.log"; fail "the import libraries of $(basename "$toolchain") with Unix Makefiles"; }
  for library in libPalvix.dll.a Palvix.lib; do
    [ -s "$tree/packaging/$library" ] || fail "$(basename "$toolchain"): no $library"
  done
done
echo "import libraries made with Unix Makefiles for: $*"
