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

check_tree() { # check_tree <prefix>
    for f in bin/figura share/figura/Scenes/Main.json share/applications/org.figura.Figura.desktop \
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
    dpkg -x "$deb" "$scratch/root"
    check_tree "$scratch/root/usr"
    run_installed "$scratch/root/usr/bin/figura" "$scratch"
    ;;
*)
    echo "usage: check-install.sh install|validate|deb ..." >&2
    exit 2
    ;;
esac
