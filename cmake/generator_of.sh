#!/usr/bin/env bash
# Prints the CMake generator of build folder $1: the one it was configured
# with, or Ninja for a folder not configured yet. CMake refuses to switch the
# generator of a configured folder, so ./run.sh keeps whichever it finds.
set -euo pipefail
cache=$1/CMakeCache.txt
generator=
[ -f "$cache" ] && generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$cache")
echo "${generator:-Ninja}"
