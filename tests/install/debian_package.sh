#!/usr/bin/env bash
# cpack -G DEB: three packages as Debian builds them. libpalvix1 holds the
# shared library in the multiarch folder with its shlibs file and an ldconfig
# trigger (no maintainer script), a symbols file that matches its exports,
# and Multi-Arch: same (as libpalvix-dev); libpalvix-dev the header, the .so link, the
# CMake package, the pkg-config file and the guides; palvix the tool and its
# man page. Each carries the machine-readable copyright file and a changelog,
# its binaries are stripped, its dependencies come from the binaries (the
# tool's on libpalvix1 through the symbols file), lintian
# finds no error and no warning beyond those named in
# packaging/debian/lintian.md. A consumer builds against the unpacked
# packages, and they install, run and purge cleanly in a private dpkg root
# (never the machine's own). A program packaged against this version keeps
# working, by its dependencies as dpkg-shlibdeps writes them, with a library
# package of a later one.
#   debian_package.sh BUILD_DIR WORK_DIR VERSION EXAMPLE_SOURCE C_COMPILER LIBDIR
source "$(dirname "$0")/common.sh"
build=$1 work=$2 version=$3 example=$4 cc=$5 libdir=$6
here=$(dirname "$0")
arch=$(dpkg --print-architecture)
runtime=libpalvix${version%%.*}

fresh_dir "$work"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb() { echo "$work/$1_${version}_$arch.deb"; }
python_deb="$work/python3-palvix_${version}_all.deb"
for package in "$runtime" libpalvix-dev palvix; do
  [ -f "$(deb "$package")" ] || fail "no $(basename "$(deb "$package")") in $work: $(ls "$work")"
done
[ -f "$python_deb" ] || fail "no $(basename "$python_deb") in $work: $(ls "$work")"
[ "$(dpkg-deb -f "$python_deb" Depends)" = "python3:any, $runtime (>= $version)" ] || fail "python3-palvix Depends"

# Control fields and files.
[ "$(dpkg-deb -f "$(deb "$runtime")" Section)" = libs ] || fail "$runtime section"
[ "$(dpkg-deb -f "$(deb libpalvix-dev)" Section)" = libdevel ] || fail "libpalvix-dev section"
[ "$(dpkg-deb -f "$(deb libpalvix-dev)" Depends)" = "$runtime (= $version)" ] || fail "libpalvix-dev Depends"
for package in "$runtime" libpalvix-dev; do
  [ "$(dpkg-deb -f "$(deb "$package")" Multi-Arch)" = same ] || fail "$package is not Multi-Arch: same"
done
# (The tool's /usr/bin/palvix is one per machine; dpkg-deb says "no" for no field.)
[ "$(dpkg-deb -f "$(deb palvix)" Multi-Arch)" = no ] || fail "palvix is Multi-Arch"
for package in "$runtime" palvix; do
  depends=$(dpkg-deb -f "$(deb "$package")" Depends)
  for library in libc6 libstdc++6; do
    [[ $depends == *"$library"* ]] || fail "$package: Depends lacks $library: $depends"
  done
done
[[ $(dpkg-deb -f "$(deb palvix)" Depends) == *libpng* ]] || fail "palvix does not depend on libpng"
# The tool links the shared library, and depends on its package as
# dpkg-shlibdeps reads the symbols file: the version of the newest function
# it calls, or later.
tool_depends=$(dpkg-deb -f "$(deb palvix)" Depends | tr ',' '\n' | sed 's/^ *//' | grep "^$runtime " || true)
[ "$tool_depends" = "$runtime (>= $version)" ] || fail "palvix's dependency on the library: '$tool_depends'"
control=$(dpkg-deb --ctrl-tarfile "$(deb "$runtime")" | tar -tf - | sort | tr '\n' ' ')
[ "$control" = "./control ./md5sums ./shlibs ./symbols ./triggers " ] || fail "$runtime control files: $control"
dpkg-deb --ctrl-tarfile "$(deb "$runtime")" | tar -xOf - ./triggers | grep -qx "activate-noawait ldconfig" ||
  fail "no ldconfig trigger"
dpkg-deb --ctrl-tarfile "$(deb "$runtime")" | tar -xOf - ./shlibs |
  grep -qx "libpalvix ${version%%.*} $runtime (>= $version)" || fail "shlibs"

# Contents: the expected files, in the multiarch folder, all under /usr.
#   package | paths
while IFS='|' read -r package paths; do
  dpkg-deb -c "$(deb "$package")" | awk '{ print $6 }' >"$work/$package.contents"
  for path in $paths ./usr/share/doc/$package/copyright ./usr/share/doc/$package/changelog.gz; do
    grep -qx -- "$path" "$work/$package.contents" || fail "$package lacks $path"
  done
  stray=$(grep -v -e '^\./$' -e '^\./usr/' "$work/$package.contents" || true)
  [ -z "$stray" ] || fail "$package: files outside /usr: $stray"
done <<TABLE
$runtime|./usr/$libdir/libpalvix.so.$version ./usr/$libdir/libpalvix.so.1
libpalvix-dev|./usr/$libdir/libpalvix.so ./usr/include/palvix.h ./usr/include/palvix.hpp ./usr/$libdir/pkgconfig/palvix.pc ./usr/$libdir/cmake/Palvix/PalvixConfig.cmake ./usr/$libdir/cmake/Palvix/PalvixTargets.cmake ./usr/share/doc/libpalvix-dev/README.md ./usr/share/doc/libpalvix-dev/payload.md ./usr/share/doc/libpalvix-dev/examples/Tessival.ini
palvix|./usr/bin/palvix ./usr/share/man/man1/palvix.1.gz
TABLE
dpkg-deb -c "$python_deb" | awk '{ print $6 }' >"$work/python3-palvix.contents"
for module in __init__ _native symbol render errors _version; do
  grep -qx "./usr/lib/python3/dist-packages/palvix/$module.py" "$work/python3-palvix.contents" ||
    fail "python3-palvix lacks $module.py"
done
! grep -q 'libpalvix\.so' "$work/python3-palvix.contents" || fail "python3-palvix holds a copy of the library"
[[ $libdir == lib/*-linux-gnu* ]] || fail "the library folder is $libdir, not the multiarch one"
! grep -q 'libpalvix\.so' "$work/palvix.contents" || fail "the tool package holds library files"
[ "$(grep -c 'libpalvix\.so' "$work/libpalvix-dev.contents")" = 1 ] || fail "libpalvix-dev holds more than the .so link"

# Unpacked: stripped binaries, a licence in the copyright file, a changelog
# of this version, a man page; a tree to build against whose pkg-config file
# says /usr.
for package in "$runtime" libpalvix-dev palvix; do dpkg-deb -x "$(deb "$package")" "$work/unpacked"; done
u=$work/unpacked
for binary in "$u/usr/bin/palvix" "$u/usr/$libdir/libpalvix.so.$version"; do
  ! readelf -S "$binary" | grep -q '\.symtab' || fail "$binary is not stripped"
done
grep -qx "License: Expat" "$u/usr/share/doc/palvix/copyright" || fail "copyright names no licence"
grep -q "Copyright: 2026 the Palvix developers" "$u/usr/share/doc/$runtime/copyright" || fail "copyright holder"
zcat "$u/usr/share/doc/palvix/changelog.gz" | head -1 | grep -q "^palvix ($version)" || fail "changelog version"
man -l "$u/usr/share/man/man1/palvix.1.gz" 2>/dev/null | grep -q "palvix send --port" || fail "the man page lacks send"
grep -qx "prefix=/usr" "$u/usr/$libdir/pkgconfig/palvix.pc" || fail "palvix.pc prefix"
"$here/pkg_config_consumer.sh" "$u" /usr "$work/consumer" "$example" "$cc" "$libdir"

# The symbols file against the library's exports, as a Debian build checks
# it (-c4: a function missing from either side fails), and the dependency
# dpkg-shlibdeps gives a program linked with it: the library package of
# the oldest version with every function it calls, or later.
src=$work/source
mkdir -p "$src/debian/$runtime"
printf 'Source: palvix\n\nPackage: %s\nArchitecture: any\n\nPackage: consumer\nArchitecture: any\n' "$runtime" \
  >"$src/debian/control"
dpkg-deb -R "$(deb "$runtime")" "$src/debian/$runtime"
(cd "$src" && dpkg-gensymbols -c4 -p"$runtime" -P"debian/$runtime" -v"$version" \
  -I"debian/$runtime/DEBIAN/symbols" -O"$work/symbols.generated") >"$work/gensymbols.log" 2>&1 ||
  { cat "$work/gensymbols.log"; fail "the symbols file does not match the library's exports"; }
substvars=$(cd "$src" && dpkg-shlibdeps -O "$work/consumer/example_host" 2>"$work/shlibdeps.log") ||
  { cat "$work/shlibdeps.log"; fail "dpkg-shlibdeps on a consumer"; }
consumer_depends=$(tr ',' '\n' <<<"${substvars#shlibs:Depends=}" | sed 's/^ *//' | grep "^$runtime " || true)
[ "$consumer_depends" = "$runtime (>= $version)" ] ||
  fail "a consumer's dependency on the library: '$consumer_depends' (from '$substvars')"

# lintian: no error and no warning on any of the four.
command -v lintian >/dev/null || fail "no lintian (scripts/install-deps.sh installs it)"
lintian --fail-on error,warning "$(deb "$runtime")" "$(deb libpalvix-dev)" "$(deb palvix)" "$python_deb" \
  >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; fail "lintian"; }

# Install, use and purge in a private root: dpkg accepts the packages, the
# installed tool runs, and purging leaves no file behind.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg_private() {
  dpkg --root="$root" --admindir="$root/var/lib/dpkg" --force-not-root --force-depends \
    --force-script-chrootless --no-triggers --log=/dev/null "$@" >>"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log"; fail "dpkg $*"; }
}
dpkg_private -i "$(deb "$runtime")" "$(deb libpalvix-dev)" "$(deb palvix)" "$python_deb"
[ -x "$root/usr/bin/palvix" ] || fail "dpkg -i installed no palvix"
# The installed tool on the installed library (the private root has no
# loader cache of its own: its library folder is named to the loader).
loaded=$(LD_LIBRARY_PATH=$root/usr/$libdir ldd "$root/usr/bin/palvix" | awk '$1 == "libpalvix.so.1" { print $3 }')
[ "$loaded" = "$root/usr/$libdir/libpalvix.so.1" ] || fail "the installed palvix loads '$loaded'"
(cd "$work" && LD_LIBRARY_PATH=$root/usr/$libdir "$root/usr/bin/palvix" text "FROM THE PACKAGE" -t PNG -s 4 \
  -o package.png >/dev/null) || fail "the installed palvix failed"
[ "$(zbarimg --quiet --raw -Sdisable -Sqrcode.enable "$work/package.png")" = "FROM THE PACKAGE" ] ||
  fail "the installed palvix's PNG does not read back"
path=$(LD_LIBRARY_PATH=$root/usr/$libdir "$work/consumer/example_host" "INSTALLED" 0) ||
  fail "example_host against the installed library failed"
# The Python module from the package, on the package's library.
(cd "$work" && PYTHONPATH=$root/usr/lib/python3/dist-packages PALVIX_LIBRARY=$root/usr/$libdir/libpalvix.so.1 \
  python3 -c "import palvix; open('python.png', 'wb').write(palvix.encode('FROM PYTHON').to_png(4))") ||
  fail "the installed python3-palvix failed"
[ "$(zbarimg --quiet --raw -Sdisable -Sqrcode.enable "$work/python.png")" = "FROM PYTHON" ] ||
  fail "the installed python3-palvix's PNG does not read back"
dpkg_private --purge python3-palvix palvix libpalvix-dev "$runtime"
left=$(find "$root/usr" -type f 2>/dev/null || true)
[ -z "$left" ] || fail "purge left files behind: $left"

# A reverse dependency packaged against this version, with the dependency
# dpkg-shlibdeps gave it, installs beside a library package of the next
# patch version: dpkg itself judges it (no --force-depends for it).
IFS=. read -r major minor patch <<<"$version"
next=$major.$minor.$((patch + 1))
dpkg-deb -R "$(deb "$runtime")" "$work/next"
sed -i "s/^Version: .*/Version: $next/" "$work/next/DEBIAN/control"
dpkg-deb --root-owner-group -b "$work/next" "$work/${runtime}_${next}_$arch.deb" >/dev/null ||
  fail "repacking $runtime as $next"
mkdir -p "$work/rdep/DEBIAN" "$work/rdep/usr/bin"
cp "$work/consumer/example_host" "$work/rdep/usr/bin/palvix-example-host"
printf 'Package: palvix-example-host\nVersion: 1\nArchitecture: %s\nMaintainer: Palvix developers <palvix@example.org>\nDepends: %s\nDescription: a program built against libpalvix %s\n' \
  "$arch" "$consumer_depends" "$version" >"$work/rdep/DEBIAN/control"
dpkg-deb --root-owner-group -b "$work/rdep" "$work/palvix-example-host.deb" >/dev/null || fail "packing the consumer"
dpkg_private -i "$work/${runtime}_${next}_$arch.deb"
dpkg --root="$root" --admindir="$root/var/lib/dpkg" --force-not-root --force-script-chrootless \
  --no-triggers --log=/dev/null -i "$work/palvix-example-host.deb" >"$work/rdep.log" 2>&1 ||
  { cat "$work/rdep.log"; fail "a consumer of $version does not install with $runtime $next"; }
path=$(cd "$work" && LD_LIBRARY_PATH=$root/usr/$libdir "$root/usr/bin/palvix-example-host" "NEXT VERSION" 0) ||
  fail "the consumer does not run on $runtime $next"
dpkg_private --purge palvix-example-host "$runtime"
ls "$work"/*.deb
