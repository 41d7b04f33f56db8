#!/usr/bin/env bash
# Installs the build into a scratch prefix, then builds and runs a small host
# program against it twice: once through pkg-config, once through find_package.
set -euo pipefail
build_dir=$1 work=$2 cmake=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
prefix=$work/prefix
"$cmake" --install "$build_dir" --prefix "$prefix" >/dev/null

libdir=$(dirname "$(find "$prefix" -name 'libglint.so.0' | head -n 1)")
test -L "$libdir/libglint.so" && test -L "$libdir/libglint.so.0" && test -f "$libdir/libglint.so.0.1.0"
test -f "$prefix/include/glint/glint.h"

export PKG_CONFIG_PATH=$libdir/pkgconfig
[ "$(pkg-config --modversion glint)" = "0.1.0" ]
cc -std=c99 -Wall -Werror -o "$work/consumer_pc" "$here/consumer/consumer.c" $(pkg-config --cflags --libs glint) -lm
LD_LIBRARY_PATH=$libdir "$work/consumer_pc"

"$cmake" -S "$here/consumer" -B "$work/consumer_build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
"$cmake" --build "$work/consumer_build" >/dev/null
LD_LIBRARY_PATH=$libdir "$work/consumer_build/consumer"
