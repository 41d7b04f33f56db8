#!/usr/bin/env bash
# glint's one entry point.
#   ./run.sh test    install what is missing, build, run the suite headless,
#                    then again under AddressSanitizer + UndefinedBehaviorSanitizer
#   ./run.sh demo    build and run the demo (without a display: under Xvfb with
#                    --screenshot, writing a PNG whose path it prints)
#   ./run.sh bench   build and run the benchmarks (Release)
#   ./run.sh valgrind
#                    the tests that need no OpenGL context under valgrind's
#                    memcheck: no error, no definite leak
#   ./run.sh pictures
#                    build the examples and redraw docs/examples/ with their
#                    own screenshots (under Xvfb without a display)
#   ./run.sh format [--check]
#                    apply .clang-format to every C and C++ source (with
#                    --check: list the files it would change and fail)
#   ./run.sh fuzz [SECONDS]
#                    build the libFuzzer targets (one per fuzz/fuzz_*.cpp)
#                    and run them side by side, as many at once as there are
#                    processors, each for SECONDS (default 60) on its corpus
#                    after its kept findings, within 512 MB resident and
#                    256 MB per allocation; prints each target's executions;
#                    fails on any finding
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)

# What building the library and the demo needs, and running it (Xvfb only
# without a display); the test suite, the sanitizer build, the benchmarks and
# valgrind need the rest.
demo_packages=(
    build-essential cmake ninja-build pkg-config
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libglew-dev libglu1-mesa-dev libgl1-mesa-dri libgl-dev
)
headless_packages=(xvfb xauth)
packages=(
    "${demo_packages[@]}" "${headless_packages[@]}" clang libclang-rt-14-dev python3 mesa-utils
    libgtest-dev libgmock-dev libbenchmark-dev libtinyobjloader-dev libmeshoptimizer-dev
    libsimdjson-dev gltfpack libassimp-dev
    xfonts-efont-unicode valgrind locales
)

install_packages() { # the Debian packages to have, installing those missing
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return
    echo "installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

install_missing_packages() { install_packages "${packages[@]}"; }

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

# A locale that writes decimal commas, for the writer's test that numbers
# keep their decimal point whatever the host's locale: made from Debian's
# locale sources into the build tree (no root needed). The test skips, saying
# so, when none can be made.
make_test_locale() {
    local dir="$root/build/test-locales"
    [ -e "$dir/pl_PL.UTF-8/LC_NUMERIC" ] ||
        { mkdir -p "$dir" && localedef -c -i pl_PL -f UTF-8 "$dir/pl_PL.UTF-8" >/dev/null 2>&1; } ||
        echo "note: localedef could not make pl_PL.UTF-8; the decimal-comma test will skip"
    export GLINT_TEST_LOCPATH="$dir"
}

run_suite() { # build-dir
    make_test_locale
    SDL_VIDEODRIVER=x11 headless ctest --test-dir "$1" -j "$jobs" --output-on-failure --timeout 600
}

# Test programs that never make an OpenGL context: those whose tests carry the
# label no_opengl (tests/CMakeLists.txt), one path a line.
tests_without_opengl() { # build-dir
    ctest --test-dir "$1" --show-only=json-v1 -L '^no_opengl$' | python3 -c '
import json, sys
print("\n".join(sorted({test["command"][0] for test in json.load(sys.stdin)["tests"] if "command" in test})))'
}

run_valgrind() { # build-dir
    local dir=$1 programs
    programs=$(tests_without_opengl "$dir")
    [ -n "$programs" ] || { echo "no test program is labelled no_opengl" >&2; return 1; }
    xargs -P "$jobs" -I{} sh -c '
        log="{}.valgrind.log"
        if valgrind --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite \
            --show-leak-kinds=definite --suppressions="$0/tests/valgrind/driver_and_x.supp" \
            --log-file="$log" "{}" --gtest_brief=1 >/dev/null 2>&1; then
            echo "valgrind clean: $(basename {})"
        else
            echo "valgrind FAILED: $(basename {}) (see $log)"; exit 1
        fi' "$root" <<<"$programs"
}

# Largest input per target: enough for every structure of its format while
# keeping executions fast.
fuzz_max_len() {
    case "$1" in
    fuzz_image_texture) echo 16384 ;;
    fuzz_text_utils) echo 1024 ;;
    *) echo 4096 ;;
    esac
}

# The seeds of a target: its own small files and the matching demo assets
# (those of a size the target reads whole).
fuzz_seeds() { # target, working corpus directory
    local target=$1 corpus=$2
    mkdir -p "$corpus"
    if [ -d "$root/fuzz/corpus/$target" ]; then cp "$root/fuzz/corpus/$target"/* "$corpus"/; fi
    local assets=()
    case "$target" in
    fuzz_obj_reader*) assets=("$root"/demo/assets/*.obj) ;;
    fuzz_mtl_reader) assets=("$root"/demo/assets/*.mtl) ;;
    fuzz_tga) assets=("$root"/demo/assets/*.tga) ;;
    fuzz_sprite_states) assets=("$root"/demo/assets/*.states) ;;
    fuzz_level) assets=("$root"/demo/assets/level*.txt) ;;
    fuzz_image_texture) assets=("$root"/demo/assets/*.png) ;;
    fuzz_gltf) assets=("$root"/examples/assets/*.gltf) ;;
    esac
    local largest
    largest=$(fuzz_max_len "$target")
    for asset in "${assets[@]}"; do
        if [ -f "$asset" ] && [ "$(stat -c %s "$asset")" -le "$largest" ]; then cp "$asset" "$corpus"/; fi
    done
}

# The fuzz targets: one per fuzz/fuzz_*.cpp, built into build-fuzz/fuzz/.
fuzz_targets() {
    for source in "$root"/fuzz/fuzz_*.cpp; do basename "$source" .cpp; done
}

# What every run of a target gets: memory limits low enough that an
# allocation no small input needs is a finding (the inputs are at most
# fuzz_max_len bytes), its descriptors quiet, its dictionary if it has one.
fuzz_options() { # target
    local options=(-rss_limit_mb=512 -malloc_limit_mb=256 -close_fd_mask=3)
    [ -f "$root/fuzz/dict/$1.dict" ] && options+=(-dict="$root/fuzz/dict/$1.dict")
    echo "${options[@]}"
}

# One target: its kept findings, then SECONDS of fuzzing on its corpus.
# Writes its log and, in $dir/$target.result, a line "target executions
# status" (status "ok", "finding" or "kept finding").
fuzz_one_target() { # build-dir, target, seconds
    local dir=$1 target=$2 seconds=$3
    local binary="$dir/fuzz/$target" corpus="$dir/corpus/$target" artifacts="$dir/findings/$target/"
    local regressions="$root/fuzz/regressions/$target" options status=0
    read -r -a options <<<"$(fuzz_options "$target")"
    fuzz_seeds "$target" "$corpus"
    mkdir -p "$artifacts"
    if [ -d "$regressions" ] && ! "$binary" "${options[@]}" "$regressions"/* >"$dir/$target.kept.log" 2>&1; then
        echo "$target 0 kept-finding" >"$dir/$target.result"
        return
    fi
    "$binary" "${options[@]}" -max_total_time="$seconds" -timeout=20 -max_len="$(fuzz_max_len "$target")" \
        -artifact_prefix="$artifacts" -print_final_stats=1 "$corpus" >"$dir/$target.log" 2>&1 || status=$?
    local executions
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/$target.log")
    echo "$target ${executions:-0} $([ "$status" -eq 0 ] && echo ok || echo finding)" >"$dir/$target.result"
}

# Every target side by side, as many at once as there are processors, each
# for SECONDS; then a table of executions and findings. Fails on any finding.
run_fuzz() { # seconds per target
    local seconds=$1 dir=build-fuzz failed=()
    configure_and_build "$dir" -DCMAKE_BUILD_TYPE=Debug -DGLINT_SANITIZE=ON -DGLINT_FUZZ=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DGLINT_BUILD_TESTS=OFF -DGLINT_BUILD_DEMO=OFF
    rm -f "$dir"/*.result
    export MESA_SHADER_CACHE_DISABLE=true
    # Freed blocks wait in AddressSanitizer's quarantine (256 MB by default),
    # which would count against the resident limit as if the target held them.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=32"
    local target
    for target in $(fuzz_targets); do
        while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
        echo "== $target: kept findings, then ${seconds} s"
        fuzz_one_target "$dir" "$target" "$seconds" &
    done
    wait
    printf '%-28s %14s  %s\n' target executions result
    local executions result
    for target in $(fuzz_targets); do
        read -r _ executions result <"$dir/$target.result" || { executions=0 result=missing; }
        printf '%-28s %14s  %s\n' "$target" "$executions" "$result"
        if [ "$result" != ok ]; then
            failed+=("$target ($result)")
            grep -h -E '^(==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written)' \
                "$dir/$target.kept.log" "$dir/$target.log" 2>/dev/null | head -n 20 || true
        fi
    done
    if [ ${#failed[@]} -gt 0 ]; then
        echo "fuzz findings: ${failed[*]} (inputs in $dir/findings/, logs in $dir/)" >&2
        return 1
    fi
}

# Every C and C++ source but the generated font table.
formatted_sources() {
    git -C "$root" ls-files --cached --others --exclude-standard '*.c' '*.h' '*.cpp' '*.hpp' | grep -v '^src/text/render_text_cp1250\.cpp$'
}

run_format() { # --check or nothing
    command -v clang-format >/dev/null || install_packages clang-format
    if [ "${1:-}" = --check ]; then
        local changed=()
        while read -r file; do
            clang-format --dry-run "$file" 2>&1 | grep -q . && changed+=("$file")
        done < <(formatted_sources)
        if [ ${#changed[@]} -gt 0 ]; then
            echo "not formatted (./run.sh format): ${changed[*]}" >&2
            return 1
        fi
        echo "format: every source as .clang-format writes it"
    else
        formatted_sources | xargs clang-format -i
    fi
}

case "${1:-}" in
test)
    install_missing_packages
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLINT_WERROR=ON
    run_suite build
    configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DGLINT_WERROR=ON -DGLINT_SANITIZE=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    run_suite build-asan
    ;;
demo)
    demo_needs=("${demo_packages[@]}")
    [ -n "${DISPLAY:-}" ] || demo_needs+=("${headless_packages[@]}")
    install_packages "${demo_needs[@]}"
    # The library and the demo only, in a folder of their own (build/ keeps
    # the suite's settings).
    configure_and_build build-demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLINT_BUILD_TESTS=OFF -DGLINT_BUILD_BENCH=OFF \
        -DGLINT_BUILD_EXAMPLES=OFF -DGLINT_BUILD_VIEWER=OFF
    demo_args=("${@:2}")
    # Without a display there is nothing to watch: render the scene into a PNG.
    [ -n "${DISPLAY:-}" ] || [ ${#demo_args[@]} -gt 0 ] || demo_args=(--screenshot glint_demo.png)
    (cd build-demo && SDL_VIDEODRIVER=x11 headless ./demo/glint_demo "${demo_args[@]}")
    ;;
bench)
    install_missing_packages
    configure_and_build build-bench -DCMAKE_BUILD_TYPE=Release -DGLINT_BUILD_BENCH=ON -DGLINT_BUILD_TESTS=OFF
    for benchmark in build-bench/bench/bench_*; do
        [ -x "$benchmark" ] && SDL_VIDEODRIVER=x11 headless "$benchmark" "${@:2}"
    done
    ;;
valgrind)
    install_missing_packages
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLINT_WERROR=ON
    run_valgrind build
    ;;
pictures)
    install_missing_packages
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    SDL_VIDEODRIVER=x11 headless python3 tools/make_example_pictures.py --examples build/examples
    ;;
format)
    run_format "${@:2}"
    ;;
fuzz)
    install_missing_packages
    # One X server for every target (their contexts share it), started here
    # when there is no display.
    [ -n "${DISPLAY:-}" ] || exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
    run_fuzz "${2:-60}"
    ;;
*)
    echo "usage: $0 test|demo|bench|valgrind|pictures|format [--check]|fuzz [SECONDS]" >&2
    exit 2
    ;;
esac
