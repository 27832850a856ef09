#!/usr/bin/env bash
# cpack -G DEB: the package holds the library, header, tool, CMake package,
# pkg-config file and docs under /usr and nothing else; its dependencies come
# from the binaries; a consumer builds against its unpacked contents; and it
# installs and purges cleanly in a private dpkg root (never the machine's own).
#   debian_package.sh BUILD_DIR WORK_DIR VERSION EXAMPLE_SOURCE C_COMPILER
source "$(dirname "$0")/common.sh"
build=$1 work=$2 version=$3 example=$4 cc=$5
here=$(dirname "$0")

fresh_dir "$work"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/palvix_"$version"*_amd64.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no .deb in $work"

# Control fields.
[ "$(dpkg-deb -f "$deb" Package)" = palvix ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
dpkg-deb --ctrl-tarfile "$deb" | tar -tf - | grep -qx './shlibs' || fail "no shlibs file"

# Contents: the expected files, all under /usr.
dpkg-deb -c "$deb" | awk '{ print $6 }' >"$work/contents"
for path in ./usr/lib/libpalvix.so."$version" ./usr/lib/libpalvix.so.1 ./usr/lib/libpalvix.so \
            ./usr/include/palvix.h ./usr/include/palvix.hpp ./usr/bin/palvix ./usr/lib/pkgconfig/palvix.pc \
            ./usr/lib/cmake/Palvix/PalvixConfig.cmake ./usr/lib/cmake/Palvix/PalvixTargets.cmake \
            ./usr/share/doc/palvix/README.md ./usr/share/doc/palvix/examples/Tessival.ini; do
  grep -qx -- "$path" "$work/contents" || fail "the package lacks $path"
done
stray=$(grep -v -e '^\./$' -e '^\./usr/' "$work/contents" || true)
[ -z "$stray" ] || fail "files outside /usr: $stray"

# Unpacked, it is a tree to build against; its pkg-config file says /usr.
dpkg-deb -x "$deb" "$work/unpacked"
grep -qx "prefix=/usr" "$work/unpacked/usr/lib/pkgconfig/palvix.pc" || fail "palvix.pc prefix"
"$here/pkg_config_consumer.sh" "$work/unpacked" /usr "$work/consumer" "$example" "$cc"

# Install and purge in a private root: dpkg accepts the package, and purging
# leaves no file of it behind.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg_private() {
  dpkg --root="$root" --admindir="$root/var/lib/dpkg" --force-not-root --force-depends \
    --force-script-chrootless --log=/dev/null "$@" >>"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log"; fail "dpkg $*"; }
}
dpkg_private -i "$deb"
[ -x "$root/usr/bin/palvix" ] || fail "dpkg -i installed no palvix"
dpkg_private --purge palvix
left=$(find "$root/usr" -type f 2>/dev/null || true)
[ -z "$left" ] || fail "purge left files behind: $left"
echo "$deb"
