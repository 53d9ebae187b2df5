#!/usr/bin/env bash
# figura's one entry point: installs what is missing, builds, then plays or tests.
#   ./run.sh play [figura flags...]   build and start the game (headless when there is no display)
#   ./run.sh test                     build and run every test, then again under ASan + UBSan
#   ./run.sh format [--fix]           check (or apply) the source layout of .clang-format
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(build-essential cmake ninja-build pkg-config ccache
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libbox2d-dev
    nlohmann-json3-dev libfmt-dev libcli11-dev libcurl4-openssl-dev libcpp-httplib-dev
    libcairo2-dev libpolyclipping-dev libtweeny-dev libdeflate-dev
    libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
    libgtest-dev libgmock-dev libbenchmark-dev clang-format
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

# Every target's sources as one batch, compiled for errors only: a file-local name used twice in a target
# fails here, whatever batch boundaries the real build happens to have.
batch_check() {
    cmake -S . -B build-check -G Ninja -DFIGURA_UNITY_CHECK=ON -DFIGURA_TESTS=ON -DFIGURA_BENCH=ON >/dev/null
    local objs=() o
    for o in $(ninja -C build-check -t targets all | grep -o '^[^:]*/Unity/unity_[^:]*\.o'); do
        # a target of one source cannot clash with itself
        [ "$(grep -c '^#include' "build-check/${o%.o}")" -gt 1 ] && objs+=("$o")
    done
    ninja -C build-check -j "$JOBS" "${objs[@]}"
}

# Our sources (third-party and generated files are not in these folders).
format_sources() {
    find app engine game sdk tools tests bench fuzz -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) \
        2>/dev/null | sort || true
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
    batch_check
    # Release without debug info and line tables only under the sanitizers: the build is most of a CI run
    build build -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DFIGURA_TESTS=ON -DFIGURA_BENCH=ON
    ctest --test-dir build --output-on-failure -j "$JOBS" --timeout 600
    build build-asan -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g1" -DFIGURA_SANITIZE=ON -DFIGURA_TESTS=ON -DFIGURA_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir build-asan --output-on-failure -j "$JOBS" --timeout 900
    ;;
format)
    install_missing
    if [ "${2:-}" = "--fix" ]; then
        format_sources | xargs -r clang-format -i
    else
        bad=$(format_sources | xargs -r -P "$JOBS" -I{} sh -c 'clang-format "$1" | cmp -s - "$1" || echo "$1"' _ {} | sort)
        if [ -n "$bad" ]; then
            echo "$(echo "$bad" | wc -l) files differ from .clang-format (./run.sh format --fix):"
            echo "$bad"
            exit 1
        fi
    fi
    ;;
*)
    echo "usage: ./run.sh play [flags] | ./run.sh test | ./run.sh format [--fix]" >&2
    exit 2
    ;;
esac
