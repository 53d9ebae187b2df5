#!/usr/bin/env bash
# figura's one entry point: installs what is missing, builds, then plays or tests.
#   ./run.sh play [figura flags...]   build and start the game (headless when there is no display)
#   ./run.sh promo [figura flags...]  the same against the local promotion server (promoted games' videos)
#   ./run.sh test                     check the layout, build and run every test, then again under ASan + UBSan,
#                                     then every fuzz target for a few seconds
#   ./run.sh package                  build the Debian package build/package/figura_<version>_amd64.deb
#   ./run.sh format [--fix]           check (or apply) the source layout of .clang-format
#   ./run.sh fuzz TARGET|all [SECONDS] build the fuzz targets with clang and run one (600 s) or all (20 s each)
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(build-essential cmake ninja-build pkg-config ccache
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libbox2d-dev
    nlohmann-json3-dev libfmt-dev libcli11-dev libcurl4-openssl-dev libcpp-httplib-dev
    libcairo2-dev libpolyclipping-dev libtweeny-dev libdeflate-dev
    libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
    libgtest-dev libgmock-dev libbenchmark-dev clang-format clang libclang-rt-14-dev lld
    fonts-dejavu-core xvfb xauth desktop-file-utils appstream)

install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

JOBS=${FIGURA_JOBS:-$(nproc 2>/dev/null || echo 2)}

# each stage's CPU time (this shell's finished children: compilers, tests) and wall time, printed at the end
STAGE_TIMES=()
STAGE_TICK=$(mktemp)
stage() { # stage <name> <command...>
    local name=$1 cpu0 wall0=$SECONDS
    shift
    times >"$STAGE_TICK"
    cpu0=$(child_cpu)
    "$@"
    times >"$STAGE_TICK"
    STAGE_TIMES+=("$(awk -v n="$name" -v a="$cpu0" -v b="$(child_cpu)" -v w=$((SECONDS - wall0)) \
        'BEGIN { printf "%-12s %6.1f CPU-minutes %6.1f minutes wall", n, (b - a) / 60, w / 60 }')")
}
child_cpu() { # seconds of user + system time of finished children, from the last `times`
    awk 'NR == 2 { t = 0; for (i = 1; i <= 2; ++i) { split($i, p, "m"); t += p[1] * 60 + p[2] } print t }' "$STAGE_TICK"
}
print_stage_times() {
    rm -f "$STAGE_TICK"
    [ ${#STAGE_TIMES[@]} -eq 0 ] && return 0
    echo "stage times (${JOBS} jobs):"
    printf '  %s\n' "${STAGE_TIMES[@]}"
}

build() { # build <dir> [cmake args...]
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$JOBS"
}

# Our sources (third-party and generated files are not in these folders).
format_sources() {
    find app engine game sdk tools tests bench fuzz -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) \
        2>/dev/null | sort || true
}

format_check() { # fails, naming the files, when a source differs from .clang-format
    local out bad rc=0
    # fifty files a run: one process per file cost ten times the formatting
    out=$(format_sources | xargs -r -P "$JOBS" -n 50 clang-format --dry-run -Werror 2>&1) || rc=$?
    bad=$(sed -nE 's/^(.*):[0-9]+:[0-9]+: error: code should be clang-formatted.*/\1/p' <<<"$out" | sort -u)
    if [ -z "$bad" ] && [ $rc -ne 0 ]; then
        echo "$out" | head -20
        echo "clang-format failed"
        return 1
    fi
    if [ -n "$bad" ]; then
        echo "$(echo "$bad" | wc -l) files differ from .clang-format (./run.sh format --fix):"
        echo "$bad"
        return 1
    fi
}

# clang builds; a folder configured with another compiler starts afresh
build_clang() { # build_clang <dir> [cmake args...]
    if [ -f "$1/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$1/CMakeCache.txt"; then
        rm -rf "$1"
    fi
    CC=clang CXX=clang++ build "$@"
}

# fuzz_one <build dir> <target> <seconds>: the target's corpus is its seeds from the baked content,
# fuzz/seeds/<target> and the kept crash inputs in fuzz/regressions/<target>; new finds land in
# <build dir>/corpus/<target>.
fuzz_one() {
    local dir=$1 t=$2 seconds=$3 dict globs rc=0
    local corpus=$dir/corpus/$t seeds=$dir/seeds/$t
    read -r _ dict globs < <(grep -E "^$t[[:space:]]" fuzz/seeds.txt) || { echo "no fuzz target \"$t\"" >&2; return 2; }
    local dictArg=()
    [ "$dict" = - ] || dictArg=(-dict="fuzz/dict/$dict.dict")
    mkdir -p "$corpus" "$seeds" "fuzz/regressions/$t"
    for f in $(for g in $globs; do compgen -G "build/data/$g" || true; done); do
        rel=${f#build/data/}
        cp -f "$f" "$seeds/${rel//\//_}" # names repeat across folders
    done
    [ -d "fuzz/seeds/$t" ] && cp -f fuzz/seeds/"$t"/* "$seeds/"
    # crashes are written into the corpus folder, so a failed CI run shows what to keep in fuzz/regressions
    "$dir/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=262144 \
        -print_final_stats=1 "${dictArg[@]}" -artifact_prefix="$corpus/" \
        "$corpus" "$seeds" "fuzz/regressions/$t" >"$dir/$t.log" 2>&1 || rc=$?
    echo "fuzz $t: $(grep -aoE '#[0-9]+[[:space:]]+DONE +cov: [0-9]+ ft: [0-9]+' "$dir/$t.log" | tail -1)," \
        "$(grep -aoE 'stat::average_exec_per_sec: +[0-9]+' "$dir/$t.log" | grep -oE '[0-9]+$') exec/s" \
        "$([ $rc -eq 0 ] && echo ok || echo "FAILED ($dir/$t.log)")"
    return $rc
}

# fuzz_all <build dir> <seconds>: every target for a bounded time, as many at once as there are jobs
fuzz_all() {
    local dir=$1 seconds=$2 failed=0 pids=() t p
    export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
    for t in $(grep -vE '^(#|$)' fuzz/seeds.txt | awk '{print $1}'); do
        fuzz_one "$dir" "$t" "$seconds" &
        pids+=($!)
        if [ ${#pids[@]} -ge "$JOBS" ]; then
            wait "${pids[0]}" || failed=1
            pids=("${pids[@]:1}")
        fi
    done
    for p in "${pids[@]}"; do wait "$p" || failed=1; done
    return $failed
}

# fuzz_run <target|all> [seconds]: builds the fuzz targets alone with clang, then fuzzes one target (600 s) or
# every target for a bounded time (20 s each)
fuzz_run() {
    local target=$1 seconds=$2
    install_missing
    export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
    # the seeds and the driver's game come from the baked content of the normal build
    if [ ! -f build/data/.bake-stamp ]; then
        cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" >/dev/null
        cmake --build build -j "$JOBS" --target figura_data
    fi
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1" \
        -DFIGURA_FUZZ=ON >/dev/null
    cmake --build build-fuzz -j "$JOBS" --target figura_fuzzers
    if [ "$target" = all ]; then
        fuzz_all build-fuzz "${seconds:-20}"
    else
        fuzz_one build-fuzz "$target" "${seconds:-600}"
    fi
}

case "${1:-play}" in
play)
    shift || true
    install_missing
    build build -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DFIGURA_TESTS=OFF -DFIGURA_BENCH=OFF
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        if [ $# -gt 0 ]; then
            echo "no display found: running headless"
            exec ./build/app/figura --headless "$@"
        fi
        demo=build/demo
        rm -rf "$demo"
        mkdir -p "$demo"
        echo "no display found: playing a short demo headless (the first levels of chapter 1)"
        echo "screenshots of each level go to $demo/, the log to $demo/figura.log"
        ./build/app/figura --headless --autoplay 1-5 --autoplay-shots "$demo" 2> "$demo/figura.log"
        echo "demo over; pictures in $demo/"
        exit 0
    fi
    exec ./build/app/figura "$@"
    ;;
promo)
    # the game against the local promotion server: promoted games' videos downloaded and shown in the panel
    shift || true
    install_missing
    build build -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DFIGURA_TESTS=OFF -DFIGURA_BENCH=OFF
    ./build/tools/figura_promo --port 8719 &
    promo_pid=$!
    trap 'kill "$promo_pid" 2>/dev/null || true' EXIT
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "no display found: running headless"
        ./build/app/figura --headless --settings tools/promo/demo-settings.json "$@"
    else
        ./build/app/figura --settings tools/promo/demo-settings.json "$@"
    fi
    ;;
test)
    install_missing
    export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
    trap print_stage_times EXIT
    stage format format_check
    # One batch per target in every build: the fewest header parses, and a file-local name used twice in a
    # target fails here whatever batch boundaries a developer's build has (the -O2 build covers every target).
    # FIGURA_TSAN: one small extra test (the ad service's cross-thread hand-over) under ThreadSanitizer
    stage build build build -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DFIGURA_TESTS=ON -DFIGURA_BENCH=ON \
        -DFIGURA_TSAN=ON -DFIGURA_UNITY_BATCH=0
    stage test ctest --test-dir build --output-on-failure -j "$JOBS" --timeout 600
    # One clang build serves both the ASan + UBSan tests and the fuzz targets, so the libraries are compiled
    # once for both (cmake/FuzzAndTests.cmake). No debug info: reports still name each function of a stack, and
    # a local build with -g1 adds the lines. Each test executable runs as one test, all its cases in one
    # process: a sanitized process's start and leak check cost more than most cases (the -O2 stage runs each
    # case alone).
    stage build-asan build_clang build-asan -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g0" \
        -DFIGURA_SANITIZE=ON -DFIGURA_FUZZ=ON -DFIGURA_TESTS=ON -DFIGURA_BENCH=OFF -DFIGURA_UNITY_BATCH=0 \
        -DFIGURA_TESTS_WHOLE=ON
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    stage test-asan ctest --test-dir build-asan --output-on-failure -j "$JOBS" --timeout 900
    # every fuzz target for a short while, on its seeds and the kept crash inputs
    stage fuzz fuzz_all build-asan 10
    ;;
package)
    install_missing
    build build -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DFIGURA_TESTS=OFF -DFIGURA_BENCH=OFF
    cmake --build build --target figura_screenshots -j "$JOBS" # the pictures the metadata lists, to publish
    (cd build && cpack -G DEB)
    ls build/package/*.deb
    ;;
format)
    install_missing
    if [ "${2:-}" = "--fix" ]; then
        format_sources | xargs -r clang-format -i
    else
        format_check
    fi
    ;;
fuzz)
    fuzz_run "${2:?usage: ./run.sh fuzz TARGET|all [SECONDS]}" "${3:-}"
    ;;
*)
    echo "usage: ./run.sh play [flags] | ./run.sh promo [flags] | ./run.sh test | ./run.sh package | ./run.sh format [--fix] | ./run.sh fuzz TARGET|all [SECONDS]" >&2
    exit 2
    ;;
esac
