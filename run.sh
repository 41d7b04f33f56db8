#!/usr/bin/env bash
# glint's one entry point.
#   ./run.sh test    install what is missing, build, run the suite headless,
#                    then again under AddressSanitizer + UndefinedBehaviorSanitizer
#   ./run.sh demo    build and run the demo (without a display: under Xvfb with
#                    --screenshot, writing a PNG whose path it prints)
#   ./run.sh bench   build and run the benchmarks (Release)
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)

packages=(
    build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev python3
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libglew-dev libglu1-mesa-dev
    libgl1-mesa-dri libgl-dev mesa-utils xvfb xauth
    libgtest-dev libgmock-dev libbenchmark-dev libtinyobjloader-dev
    xfonts-efont-unicode
)

install_missing_packages() {
    local missing=()
    for package in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return
    echo "installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure_and_build() { # build-dir, then extra CMake arguments
    local dir=$1
    shift
    cmake -S "$root" -B "$dir" -G "$("$root/cmake/generator_of.sh" "$dir")" "$@"
    cmake --build "$dir" -j "$jobs"
}

# One X server for the whole run: a server per test collides on display numbers.
headless() {
    if [ -n "${DISPLAY:-}" ]; then
        "$@"
    else
        xvfb-run -a -s "-screen 0 1024x768x24" "$@"
    fi
}

run_suite() { # build-dir
    SDL_VIDEODRIVER=x11 headless ctest --test-dir "$1" -j "$jobs" --output-on-failure --timeout 600
}

case "${1:-}" in
test)
    install_missing_packages
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLINT_WERROR=ON
    run_suite build
    configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DGLINT_WERROR=ON -DGLINT_SANITIZE=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DGLINT_BUILD_DEMO=OFF
    run_suite build-asan
    ;;
demo)
    install_missing_packages
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    demo_args=("${@:2}")
    # Without a display there is nothing to watch: render the scene into a PNG.
    [ -n "${DISPLAY:-}" ] || [ ${#demo_args[@]} -gt 0 ] || demo_args=(--screenshot glint_demo.png)
    (cd build && SDL_VIDEODRIVER=x11 headless ./demo/glint_demo "${demo_args[@]}")
    ;;
bench)
    install_missing_packages
    configure_and_build build-bench -DCMAKE_BUILD_TYPE=Release -DGLINT_BUILD_BENCH=ON -DGLINT_BUILD_TESTS=OFF
    for benchmark in build-bench/bench/bench_*; do
        [ -x "$benchmark" ] && SDL_VIDEODRIVER=x11 headless "$benchmark" "${@:2}"
    done
    ;;
*)
    echo "usage: $0 test|demo|bench" >&2
    exit 2
    ;;
esac
