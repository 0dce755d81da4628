#!/usr/bin/env bash
# Takes the README's screenshots: the main window after logging in, once per skin, at its
# designed size of 898 × 632, on a private Xvfb display with private settings and a private copy
# of the program (the user's own data and settings are never touched).
# Usage: tools/screenshots.sh [program] — the program defaults to build/release/bin/Pelmora.
# Needs xvfb-run, xdotool and ImageMagick's import (packages xvfb, xdotool, imagemagick).
#
# tools/screenshots.sh --windows [folder] instead takes the windows of the layout tests
# (tests/shell/common_sizes_test.cpp) on screens of 1024 × 768 and 1280 × 800 with the openbox
# window manager, frames included, into the folder (default /tmp/pelmora-screenshots), from the
# test build (scripts/test.sh builds it). Needs xvfb-run and openbox (packages xvfb, openbox).
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if [[ "${1:-}" == "--windows" ]]; then
    folder="${2:-/tmp/pelmora-screenshots}"
    mkdir -p "$folder"
    for size in 1024x768 1280x800; do
        xvfb-run -a -s "-screen 0 ${size}x24 -nolisten tcp" bash -c '
            openbox >/dev/null 2>&1 &
            sleep 1
            QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 PELMORA_SCREENSHOT_DIR="$1" \
                "$2" --gtest_filter="*CommonSizes*/$3"
        ' _ "$folder" "$repo/build/test/tests/shell_tests" "$size"
    done
    echo "wrote $folder"
    exit 0
fi
program="${1:-$repo/build/release/bin/Pelmora}"
out="$repo/docs/screenshots"

if [[ -z "${PELMORA_SCREENSHOT_DISPLAY:-}" ]]; then
    exec env PELMORA_SCREENSHOT_DISPLAY=1 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
        "$0" "$program"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

shoot() {  # skin index, file name
    local skin="$1" file="$2" home="$work/home-$1"
    mkdir -p "$home/program" "$home/config/Zelk"
    cp "$program" "$home/program/"
    cp -r "$(dirname "$program")/help" "$home/program/" 2>/dev/null || true
    printf '[General]\nSkinIndex=%s\nMainFormMax=0\nTrayOn=0\n' "$skin" > "$home/config/Zelk/Finance.conf"
    HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
        ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=xcb \
        "$home/program/$(basename "$program")" >"$home/log" 2>&1 &
    local pid=$!
    local login
    login="$(xdotool search --sync --onlyvisible --name '用户登录' | head -1)"
    xdotool windowfocus --sync "$login" key Return
    local main=""
    for _ in $(seq 100); do
        main="$(xdotool search --onlyvisible --name '^Pelmora个人理财系统$' | head -1 || true)"
        [[ -n "$main" ]] && ! xdotool search --onlyvisible --name '用户登录' >/dev/null 2>&1 && break
        sleep 0.2
    done
    sleep 2  # the start timer and the first paint
    import -window "$main" "$out/$file"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "wrote $out/$file"
}

shoot -1 skin-off.png
for skin in 0 1 2 3 4 5; do shoot "$skin" "skin-$skin.png"; done
