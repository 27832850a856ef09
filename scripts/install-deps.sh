#!/usr/bin/env bash
# Installs what the builds and tests need on a Debian machine (as root, or
# with sudo). Does nothing when everything is there already.
#   scripts/install-deps.sh          everything: both builds and all tests
#   scripts/install-deps.sh native   only what the Linux library and tool need
set -euo pipefail

native_packages=(cmake ninja-build g++ libpng-dev zbar-tools imagemagick)
packages=(
  cmake ninja-build g++ pkg-config libpng-dev
  g++-mingw-w64-i686 g++-mingw-w64-x86-64
  wine wine32:i386 wine64 xvfb xauth socat
  libgtest-dev libgmock-dev libbenchmark-dev
  libqrencode-dev libqrcodegencpp-dev libzxing-dev zbar-tools
  clang-14 libfuzzer-14-dev libclang-rt-14-dev
  imagemagick librsvg2-bin valgrind lintian
  fp-compiler mono-mcs mono-runtime unzip dpkg-dev
)

[ "${1:-}" = native ] && packages=("${native_packages[@]}")

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if [ "${1:-}" != native ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
