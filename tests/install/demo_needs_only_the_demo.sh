#!/usr/bin/env bash
# `./run.sh demo` on a machine that has nothing yet installs only what
# building and running the demo needs, and configures a build of the library
# and the demo alone. The package manager and CMake are stand-ins on PATH that
# record what they are asked (every package reads as missing), as do sudo
# and xvfb-run; nothing is installed, built or run.
set -euo pipefail
work=$1
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work/bin"
for tool in apt-get cmake xvfb-run; do
    printf '#!/bin/sh\necho "$*" >>"%s/%s.calls"\n' "$work" "$tool" >"$work/bin/$tool"
done
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo" # keeps PATH, so the stand-in apt-get answers
chmod +x "$work/bin"/*
# The demo itself cannot start without its build: only the calls count.
(unset DISPLAY && PATH="$work/bin:$PATH" "$here/../../run.sh" demo >/dev/null 2>&1) || true

installed=$(grep '^install ' "$work/apt-get.calls" | tr ' ' '\n')
for needed in cmake libsdl2-dev libglew-dev xvfb; do
    grep -qx "$needed" <<<"$installed" || { echo "not installed: $needed"; exit 1; }
done
for test_only in clang valgrind libgtest-dev libgmock-dev libbenchmark-dev libtinyobjloader-dev \
    libmeshoptimizer-dev xfonts-efont-unicode python3; do
    if grep -qx "$test_only" <<<"$installed"; then echo "installed for the demo: $test_only"; exit 1; fi
done
configure=$(grep -- '^-S ' "$work/cmake.calls")
for option in TESTS BENCH EXAMPLES VIEWER; do
    grep -q -- "-DGLINT_BUILD_$option=OFF" <<<"$configure" || { echo "the demo build has $option: $configure"; exit 1; }
done
echo "the demo installs $(grep -cv -e "^-" -e "^install$" <<<"$installed") packages and builds the library and the demo only"
