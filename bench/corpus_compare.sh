#!/usr/bin/env bash
# Compares the version, the mask and the bitmap of every symbol of a generated
# corpus (bench/corpus_digest.cpp) between this working tree and an earlier
# revision, each library built in Release in build-corpus/:
#   bench/corpus_compare.sh [REVISION] [COUNT] [SEED]
# REVISION defaults to where this branch left main (git merge-base HEAD main),
# COUNT to 20000 and SEED to 18004.
# Prints the first differences and exits 1 when there are any.
set -euo pipefail
cd "$(dirname "$0")/.."
revision=${1:-$(git merge-base HEAD main)}
count=${2:-20000}
seed=${3:-18004}
work=$PWD/build-corpus

# build_library SOURCE BUILD: libpalvix.so of the tree in SOURCE.
build_library() {
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPALVIX_BUILD_TESTS=OFF \
    -DPALVIX_BUILD_BENCH=OFF -DPALVIX_SANITIZE= -DPALVIX_FUZZ=OFF >"$2.configure.log" 2>&1 ||
    { cat "$2.configure.log"; exit 1; }
  # the library's file: Ninja takes the target name palvix for the tool's file
  cmake --build "$2" -j4 --target libpalvix.so >/dev/null
}

# digest SOURCE BUILD OUT: the same digest program against each library.
digest() {
  g++ -O2 -std=c++20 -I "$1/include" bench/corpus_digest.cpp -L "$2" -lpalvix \
    -Wl,-rpath,"$2" -o "$2/corpus_digest"
  "$2/corpus_digest" "$count" "$seed" >"$3"
}

mkdir -p "$work"
rm -rf "$work/base-source"
mkdir -p "$work/base-source"
git archive "$revision" | tar -x -C "$work/base-source"
build_library "$work/base-source" "$work/base"
build_library "$PWD" "$work/this"
digest "$work/base-source" "$work/base" "$work/base.txt"
digest "$PWD" "$work/this" "$work/this.txt"

symbols=$(grep -c ' mask ' "$work/this.txt" || true)
if cmp -s "$work/base.txt" "$work/this.txt"; then
  echo "$count inputs ($symbols symbols): version, mask and bitmap the same as $revision"
  exit 0
fi
echo "differences from $revision ($work/base.txt against $work/this.txt):"
diff "$work/base.txt" "$work/this.txt" | head -20
exit 1
