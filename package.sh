#!/usr/bin/env bash
# Installs what is missing and builds the Debian package of the program into
# build/package/ with Debian's own tools (debhelper), from a copy of this tree,
# then checks it with lintian (which fails on any error). The package's version
# is the project's (CMakeLists.txt), the one --version prints; the build checks
# that the two agree.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-packages.sh build package
version=$(sed -n 's/^project(prenosgk VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[[ -n "$version" ]] || { echo "No version in CMakeLists.txt" >&2; exit 1; }

out=build/package
source=$out/prenosgk-$version
rm -rf "$source"
mkdir -p "$source"
tar --exclude=./build --exclude=./.git -cf - . | tar -xf - -C "$source"
cp -r dist/debian "$source/debian"

# The changelog's entry is the maintainer's, as debian/control names them.
maintainer=$(sed -n 's/^Maintainer: //p' dist/debian/control)

# The changelog carries the version; its date is the last commit's, so that
# building the same tree twice gives the same package.
when=$(git log -1 --format=%cD 2>/dev/null || date -R)
cat >"$source/debian/changelog" <<CHANGES
prenosgk ($version) unstable; urgency=medium

  * prenosgk $version.

 -- $maintainer  $when
CHANGES

(cd "$source" && dpkg-buildpackage -b -us -uc)
rm -rf "$source"
lintian --info "$out/prenosgk_${version}_"*.deb
echo "Package: $(ls "$out/prenosgk_${version}_"*.deb)"
