#!/usr/bin/env bash
# Installs what the builds and tests need on a Debian machine (as root, or
# with sudo), from a bare system on. Does nothing when everything is there.
#   scripts/install-deps.sh               everything: every tree and all tests
#   scripts/install-deps.sh native-tests  the Linux tree and its tests
#   scripts/install-deps.sh native        only what the Linux library and tool need
set -euo pipefail

# The Linux library and the palvix tool (libpng for its PNG type), and the
# demo's check of its bitmap.
native_packages=(cmake ninja-build g++ pkg-config libpng-dev zbar-tools imagemagick)
# The Python binding's wheel, built offline with Debian's Python tools.
native_packages+=(python3 python3-venv python3-build python3-setuptools python3-wheel)
# The native tests: oracles and decoders, serial lines, the benchmark, the
# memory checks, the install and package checks (CPack's DEB generator needs
# `file` and dpkg-shlibdeps; lintian judges the packages), SVG read back
# (rsvg-convert), the host programs in Pascal and C#; EPS and PDF read back
# (ghostscript, poppler), the print checks' readers (python3), and qrencode
# for the batch benchmark.
native_test_packages=(
  "${native_packages[@]}"
  libgtest-dev libgmock-dev libbenchmark-dev
  libqrencode-dev libqrcodegencpp-dev libzxing-dev
  socat valgrind file dpkg-dev lintian librsvg2-bin
  fp-compiler mono-mcs mono-runtime libmono-system-io-compression4.0-cil
  python3-pytest python3-numpy python3-pil python3-qrcode
  fp-compiler mono-mcs mono-runtime
  ghostscript poppler-utils python3 qrencode
)
# Node.js runs zxing-cpp 3 as WebAssembly (tests/oracle/zxing); a machine
# that has a Node.js of its own keeps it.
command -v node >/dev/null && command -v npm >/dev/null || native_test_packages+=(nodejs npm)
# On top: the Windows trees (cross compilers, Wine with a display, the
# import-library tool of the release zip), the sanitizer and fuzz trees, and
# the 64-bit ARM tree (cross compiler, qemu-user).
packages=(
  "${native_test_packages[@]}"
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 llvm-14
  wine wine32:i386 wine64 xvfb xauth unzip
  clang-14 libfuzzer-14-dev libclang-rt-14-dev
  g++-aarch64-linux-gnu qemu-user-static
)

case "${1:-all}" in
  all) ;;
  native) packages=("${native_packages[@]}") ;;
  native-tests) packages=("${native_test_packages[@]}") ;;
  *) echo "usage: scripts/install-deps.sh [native | native-tests]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if [ "${1:-all}" = all ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The tests' npm packages, at the versions their lock file names.
if [ "${1:-all}" != native ]; then
  oracle="$(dirname "$0")/../tests/oracle/zxing"
  wanted=$(grep -o '"zxing-wasm": "[^"]*"' "$oracle/package.json" | cut -d'"' -f4)
  if ! grep -qs "\"version\": \"$wanted\"" "$oracle/node_modules/zxing-wasm/package.json"; then
    echo "Installing the npm packages of tests/oracle/zxing: zxing-wasm $wanted"
    npm ci --prefix "$oracle" --no-audit --no-fund --loglevel=error
  fi
fi
