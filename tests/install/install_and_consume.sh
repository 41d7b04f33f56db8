#!/usr/bin/env bash
# Installs the build into a scratch prefix (the HOME of this script's own
# user, so that the README's "$HOME/.local" is that prefix), checks what the
# install holds, then builds and runs host programs against it: a small
# strict-C99 consumer, and examples/hello_text.c with exactly the commands
# and the CMakeLists.txt that the README shows, through pkg-config and
# through find_package.
set -euo pipefail
build_dir=$1 work=$2 cmake=$3
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
rm -rf "$work"
mkdir -p "$work"
export HOME=$work
prefix=$HOME/.local
"$cmake" --install "$build_dir" --prefix "$prefix" >/dev/null

libdir=$prefix/lib
test -L "$libdir/libglint.so" && test -L "$libdir/libglint.so.0" && test -f "$libdir/libglint.so.0.1.0"
test -f "$prefix/include/glint/glint.h" && test -f "$prefix/include/glint/glint_version.h"
test -f "$prefix/share/doc/glint/README.md" && test -f "$prefix/share/doc/glint/LICENSES/efont-unicode.txt"

# The indented block that follows the README's marker "run by ...: $1".
readme_block() {
    awk -v marker="<!-- run by tests/install/install_and_consume.sh: $1 -->" '
        $0 == marker { found = 1; next }
        found && /^    / { print substr($0, 5); started = 1; next }
        found && started { exit }
    ' "$source_dir/README.md"
}

# Runs a README block line by line in the current directory; hello_text
# itself stops after two frames instead of waiting for its window to close.
run_readme_block() {
    local commands
    commands=$(readme_block "$1")
    [ -n "$commands" ] || { echo "README has no block '$1'"; exit 1; }
    bash -euo pipefail -c "$(sed -E 's#^(\./(build/)?(hello_text|textures))$#\1 --frames 2#' <<<"$commands")"
}

export PKG_CONFIG_PATH=$libdir/pkgconfig
[ "$(pkg-config --modversion glint)" = "0.1.0" ]
cc -std=c99 -Wall -Werror -o "$work/consumer_pc" "$here/consumer/consumer.c" $(pkg-config --cflags --libs glint) -lm
LD_LIBRARY_PATH=$libdir "$work/consumer_pc"
unset PKG_CONFIG_PATH

"$cmake" -S "$here/consumer" -B "$work/consumer_build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
"$cmake" --build "$work/consumer_build" >/dev/null
LD_LIBRARY_PATH=$libdir "$work/consumer_build/consumer"

mkdir -p "$work/pkg_config_host/examples"
cp "$source_dir/examples/hello_text.c" "$work/pkg_config_host/examples/"
(cd "$work/pkg_config_host" && run_readme_block pkg-config)

mkdir -p "$work/cmake_host"
cp "$source_dir/examples/hello_text.c" "$work/cmake_host/"
readme_block CMakeLists.txt >"$work/cmake_host/CMakeLists.txt"
(cd "$work/cmake_host" && run_readme_block cmake >/dev/null && ./build/hello_text --frames 2)

# The viewer is installed, and runs from the prefix as it is: it finds the
# library beside its own folder, without LD_LIBRARY_PATH.
examples=$prefix/share/doc/glint/examples
if [ -e "$build_dir/viewer/glint_view" ]; then
    test -x "$prefix/bin/glint_view"
    (unset LD_LIBRARY_PATH && "$prefix/bin/glint_view" "$examples/assets/house.obj" --screenshot "$work/view.png" \
        >/dev/null)
    test -s "$work/view.png"
fi
# The examples are installed as sources with their assets, which build from
# there as they stand (where this build has them); one is built and run from
# its installed folder with the README's commands.
if [ -e "$build_dir/examples/textures" ]; then
    test -f "$examples/assets/atlas.tga"
    export PKG_CONFIG_PATH=$libdir/pkgconfig
    for example in "$examples"/*.c; do
        [ "$example" != "$examples/example_host.c" ] || continue
        cc -std=c99 -Wall -Werror -o "$work/$(basename "$example" .c)" "$example" "$examples/example_host.c" \
            $(pkg-config --cflags --libs glint) -lm
    done
    unset PKG_CONFIG_PATH
    (unset LD_LIBRARY_PATH && run_readme_block installed-examples >/dev/null)
fi
