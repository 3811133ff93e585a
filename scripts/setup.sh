#!/usr/bin/env bash
# Installs what the build needs (only what is missing), then configures and builds.
#   scripts/setup.sh test     debug build with sanitizers, in build/test
#   scripts/setup.sh release  optimised build, in build/release
set -euo pipefail
cd "$(dirname "$0")/.."

kind="${1:-test}"

packages=(
  cmake g++ make pkg-config python3
  libgtest-dev
  qt6-base-dev qt6-qpa-plugins libglib2.0-dev
  # libxcb: whether an X server answers, asked before Qt starts.
  libxcb1-dev
  # XXH3, inlined from its header, digests the blocks a search reads.
  libxxhash-dev
  xvfb xauth fonts-dejavu-core
  desktop-file-utils appstream man-db groff-base
  # rsvg-convert draws the scalable icon for the check of its grid.
  librsvg2-bin
  # Views of a searched folder for the Delete's tests: bindfs, and sshfs served by a local
  # sftp-server (fuse3 stands in for fuse, which bindfs asks for). jdupes checks the groups
  # twinfind-cli finds on two sshfs mounts.
  bindfs sshfs openssh-sftp-server jdupes
  # mkfs.vfat makes a file system that ignores case, for the tests of trash names.
  dosfstools
  # The tests' own FUSE view (tests/fuse_inode_view.c) builds on libfuse3 and unmounts with fuse3.
  libfuse3-dev fuse3
  # gio, sed and xargs: the pipeline to the trash that README shows, run as shown.
  libglib2.0-bin sed findutils
  # Liberation Sans stands in for the dialogs' face; Symbola draws the symbols that
  # show control characters in file names.
  fonts-liberation fonts-symbola
  # liburing and xxHash: the floor that bench/floor_bench.sh times the search against.
  liburing-dev libxxhash-dev
)
scripts/install-missing.sh "${packages[@]}"

jobs="$(nproc)"
case "$kind" in
  test)
    cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DTWINFIND_SANITIZE=ON -DTWINFIND_TESTS=ON -DTWINFIND_WERROR=ON
    cmake --build build/test -j "$jobs" --target all bench_programs
    ;;
  release)
    cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTWINFIND_SANITIZE=OFF -DTWINFIND_TESTS=OFF
    cmake --build build/release -j "$jobs"
    ;;
  *)
    echo "usage: scripts/setup.sh [test|release]" >&2
    exit 2
    ;;
esac
