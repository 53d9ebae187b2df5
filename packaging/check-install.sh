#!/bin/sh
# Checks of the installed game, run by ctest on a build that is already made:
#   check-install.sh install <build> <scratch>             install into a scratch prefix and run from elsewhere
#   check-install.sh validate <desktop file> <metainfo>    the standard validators (skipped when missing)
#   check-install.sh deb <build> <scratch> <version>       make the .deb, unpack it, check it, run it
# Exit 77 is a skip.
set -eu

# run_installed <executable> <scratch>: 60 headless frames from a working folder of its own, no content flag
run_installed() {
    exe=$1
    scratch=$2
    mkdir -p "$scratch/elsewhere" "$scratch/save"
    cd "$scratch/elsewhere"
    HOME="$scratch/home" "$exe" --headless --frames 60 --save-dir "$scratch/save" --screenshot "$scratch/frame.png" \
        --screenshot-frame 60 > "$scratch/run.log" 2>&1 || { cat "$scratch/run.log"; echo "the installed game failed"; exit 1; }
    prefix=$(dirname "$(dirname "$exe")")
    grep -q "content $prefix/share/figura" "$scratch/run.log" || { cat "$scratch/run.log"; echo "content not found beside the game"; exit 1; }
    if grep -q "not found" "$scratch/run.log"; then cat "$scratch/run.log"; echo "something was missing"; exit 1; fi
    test -s "$scratch/frame.png" || { echo "no frame was drawn"; exit 1; }
    "$exe" --version
}

# play_promotion <executable> <scratch> <build>: the installed game downloads the local promotion server's
# videos and its video module (opened on first use) reads them
play_promotion() {
    exe=$1
    scratch=$2
    server=$3/tools/figura_promo
    test -x "$server" || { echo "no promotion server in the build; video check skipped"; return 0; }
    port=$((20000 + $$ % 20000))
    server_pid=
    for attempt in 1 2 3; do # another port when that one is taken
        "$server" --port "$port" > "$scratch/promo.log" 2>&1 &
        server_pid=$!
        for tick in $(seq 50); do
            grep -q "promotion server on" "$scratch/promo.log" && break
            kill -0 "$server_pid" 2> /dev/null || break
            sleep 0.1
        done
        grep -q "promotion server on" "$scratch/promo.log" && break
        kill "$server_pid" 2> /dev/null || true
        server_pid=
        port=$((port + 1))
    done
    test -n "$server_pid" || { cat "$scratch/promo.log"; echo "the promotion server did not start"; exit 1; }
    printf '{"version": 1, "remoteConfig": {"url": "http://127.0.0.1:%s/config"}, "crossPromotion": {"allowLoopbackHttp": true}}\n' \
        "$port" > "$scratch/promo-settings.json"
    rm -rf "$scratch/promo-save"
    status=0
    HOME="$scratch/home" "$exe" --headless --frames 300 --save-dir "$scratch/promo-save" \
        --settings "$scratch/promo-settings.json" > "$scratch/promo-run.log" 2>&1 || status=$?
    kill "$server_pid" 2> /dev/null || true
    wait "$server_pid" 2> /dev/null || true
    test "$status" -eq 0 || { cat "$scratch/promo-run.log"; echo "the installed game failed with promotions"; exit 1; }
    grep -q "Completed Download!" "$scratch/promo-run.log" && ! grep -q "does not play" "$scratch/promo-run.log" ||
        { cat "$scratch/promo-run.log"; echo "the installed game does not play promotion videos"; exit 1; }
}

check_tree() { # check_tree <prefix>
    for f in bin/figura lib/figura/figura-video.so share/figura/Scenes/Main.json share/applications/org.figura.Figura.desktop \
        share/metainfo/org.figura.Figura.metainfo.xml share/icons/hicolor/48x48/apps/figura.png \
        share/icons/hicolor/256x256/apps/figura.png; do
        test -s "$1/$f" || { echo "missing from the install: $f"; exit 1; }
    done
}

case "$1" in
install)
    build=$2
    scratch=$3
    rm -rf "$scratch"
    cmake --install "$build" --prefix "$scratch/prefix" > "$scratch.install.log" 2>&1 || { cat "$scratch.install.log"; exit 1; }
    check_tree "$scratch/prefix"
    run_installed "$scratch/prefix/bin/figura" "$scratch"
    play_promotion "$scratch/prefix/bin/figura" "$scratch" "$build"
    ;;
validate)
    status=0
    if command -v desktop-file-validate > /dev/null; then
        desktop-file-validate "$2" || status=1
    else
        echo "desktop-file-validate is not installed (package desktop-file-utils); skipped"
        status=77
    fi
    if command -v appstreamcli > /dev/null; then
        appstreamcli validate --no-net "$3" || status=1
    else
        echo "appstreamcli is not installed (package appstream); skipped"
        [ $status -eq 0 ] && status=77
    fi
    exit $status
    ;;
deb)
    build=$2
    scratch=$3
    version=$4
    command -v dpkg-deb > /dev/null || { echo "dpkg-deb is not installed; skipped"; exit 77; }
    rm -rf "$scratch"
    mkdir -p "$scratch"
    (cd "$build" && cpack -G DEB > "$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
    deb="$build/package/figura_${version}_amd64.deb"
    test -s "$deb" || { echo "no package at $deb"; exit 1; }
    dpkg-deb --field "$deb" Depends | tee "$scratch/depends"
    grep -q libsdl2 "$scratch/depends" || { echo "the package does not declare SDL"; exit 1; }
    grep -q libavcodec "$scratch/depends" || { echo "the package does not declare FFmpeg (the video module's)"; exit 1; }
    dpkg -x "$deb" "$scratch/root"
    check_tree "$scratch/root/usr"
    run_installed "$scratch/root/usr/bin/figura" "$scratch"
    play_promotion "$scratch/root/usr/bin/figura" "$scratch" "$build"
    ;;
*)
    echo "usage: check-install.sh install|validate|deb ..." >&2
    exit 2
    ;;
esac
