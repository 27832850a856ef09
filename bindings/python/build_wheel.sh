#!/usr/bin/env bash
# Builds the wheel offline, with the library inside it:
#   build_wheel.sh PYTHON LIBRARY VERSION OUTDIR
# The package's sources are staged in a folder of their own with _version.py
# and the library (as its soname) in palvix/_lib/, so the source tree stays
# as it is; the wheel is left in OUTDIR.
set -euo pipefail
python=$1 library=$2 version=$3 outdir=$4
here=$(cd "$(dirname "$0")" && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp -r "$here/pyproject.toml" "$here/setup.py" "$here/README.md" "$here/src" "$stage/"
rm -rf "$stage/src/palvix/__pycache__" "$stage/src/palvix/_lib"
echo "__version__ = \"$version\"" >"$stage/src/palvix/_version.py"
mkdir -p "$stage/src/palvix/_lib"
cp "$library" "$stage/src/palvix/_lib/libpalvix.so.1"
mkdir -p "$outdir"
rm -f "$outdir"/palvix-*.whl
"$python" -m build --wheel --no-isolation --outdir "$outdir" "$stage" >"$stage/build.log" 2>&1 ||
  { cat "$stage/build.log"; exit 1; }
ls "$outdir"/palvix-"$version"-*.whl
