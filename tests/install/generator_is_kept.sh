#!/usr/bin/env bash
# ./run.sh configures its build folders with the generator they already have
# (a folder that the README's plain cmake line made uses Makefiles), and with
# Ninja when they are new.
set -euo pipefail
work=$1 cmake=$2
here=$(cd "$(dirname "$0")" && pwd)
generator_of=$here/../../cmake/generator_of.sh
rm -rf "$work"
mkdir -p "$work/project"
echo 'project(empty NONE)' >"$work/project/CMakeLists.txt"
[ "$("$generator_of" "$work/new")" = Ninja ]
"$cmake" -S "$work/project" -B "$work/made" -G "Unix Makefiles" >/dev/null
[ "$("$generator_of" "$work/made")" = "Unix Makefiles" ]
"$cmake" -S "$work/project" -B "$work/made" -G "$("$generator_of" "$work/made")" >/dev/null
