#!/usr/bin/env bash
# figura's one entry point: installs what is missing, builds, then plays or tests.
#   ./run.sh play [figura flags...]   build and start the game (headless when there is no display)
#   ./run.sh test                     build and run every test, then again under ASan + UBSan
#   ./run.sh fuzz TARGET|all [SECONDS] build the fuzz targets with clang and run one (600 s) or all (20 s each)
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(build-essential cmake ninja-build pkg-config ccache
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libbox2d-dev
    nlohmann-json3-dev libfmt-dev libcli11-dev libcurl4-openssl-dev libcpp-httplib-dev
    libcairo2-dev libpolyclipping-dev libtweeny-dev libdeflate-dev
    libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
    libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
    fonts-dejavu-core xvfb xauth)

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

build() { # build <dir> [cmake args...]
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$JOBS"
}

# fuzz_one <target> <seconds>: the target's corpus is its seeds from the baked content, fuzz/seeds/<target>
# and the kept crash inputs in fuzz/regressions/<target>; new finds land in build-fuzz/corpus/<target>.
fuzz_one() {
    local t=$1 seconds=$2 dict globs corpus=build-fuzz/corpus/$1 seeds=build-fuzz/seeds/$1 rc=0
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
    "build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=262144 \
        -print_final_stats=1 "${dictArg[@]}" -artifact_prefix="$corpus/" \
        "$corpus" "$seeds" "fuzz/regressions/$t" >"build-fuzz/$t.log" 2>&1 || rc=$?
    echo "fuzz $t: $(grep -aoE '#[0-9]+[[:space:]]+DONE +cov: [0-9]+ ft: [0-9]+' "build-fuzz/$t.log" | tail -1)," \
        "$(grep -aoE 'stat::average_exec_per_sec: +[0-9]+' "build-fuzz/$t.log" | grep -oE '[0-9]+$') exec/s" \
        "$([ $rc -eq 0 ] && echo ok || echo "FAILED (build-fuzz/$t.log)")"
    return $rc
}

case "${1:-play}" in
play)
    shift || true
    install_missing
    build build -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DFIGURA_TESTS=OFF -DFIGURA_BENCH=OFF
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "no display found: running headless"
        exec ./build/app/figura --headless "$@"
    fi
    exec ./build/app/figura "$@"
    ;;
test)
    install_missing
    export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
    # Release without debug info and line tables only under the sanitizers: the build is most of a CI run
    build build -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DFIGURA_TESTS=ON -DFIGURA_BENCH=ON
    ctest --test-dir build --output-on-failure -j "$JOBS" --timeout 600
    build build-asan -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g1" -DFIGURA_SANITIZE=ON -DFIGURA_TESTS=ON -DFIGURA_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir build-asan --output-on-failure -j "$JOBS" --timeout 900
    ;;
fuzz)
    target=${2:?usage: ./run.sh fuzz TARGET|all [SECONDS]}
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
    if [ "$target" != all ]; then
        fuzz_one "$target" "${3:-600}"
        exit
    fi
    # every target for a bounded time, as many at once as there are cores
    failed=0
    pids=()
    for t in $(grep -vE '^(#|$)' fuzz/seeds.txt | awk '{print $1}'); do
        fuzz_one "$t" "${3:-20}" &
        pids+=($!)
        if [ ${#pids[@]} -ge "$JOBS" ]; then
            wait "${pids[0]}" || failed=1
            pids=("${pids[@]:1}")
        fi
    done
    for p in "${pids[@]}"; do wait "$p" || failed=1; done
    exit $failed
    ;;
*)
    echo "usage: ./run.sh play [flags] | ./run.sh test | ./run.sh fuzz TARGET|all [SECONDS]" >&2
    exit 2
    ;;
esac
