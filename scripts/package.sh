#!/usr/bin/env bash
# Builds a release build in build/package and makes the Debian package from it:
# build/package/twinfind_VERSION_ARCH.deb. scripts/check-package.sh checks it.
#   scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-missing.sh cmake g++ make pkg-config python3 gzip qt6-base-dev libglib2.0-dev libxcb1-dev libxxhash-dev dpkg-dev file

# Debian's hardening flags, as a package build of Debian's own would use them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CFLAGS CXXFLAGS LDFLAGS

build=build/package
# A fresh configuration each time, so the flags above are the ones used.
rm -f "$build/CMakeCache.txt"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTWINFIND_SANITIZE=OFF -DTWINFIND_TESTS=OFF \
  -DTWINFIND_CLI_STATIC=OFF -DCMAKE_INSTALL_PREFIX=/usr
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/twinfind_*.deb
(cd "$build" && cpack -G DEB)
ls "$build"/twinfind_*.deb
