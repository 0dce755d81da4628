#!/usr/bin/env bash
# Takes the README's pictures of the charts and the module windows (tools/screenshots.sh takes the
# main window's skins): builds the screenshot program in the test build (build/test, as
# scripts/test.sh configures it) and runs it offscreen, each picture set up on a private data file.
# Usage: tools/window_screenshots.sh [SET...] — SET is charts, statistics, goods, budgets, calendar
# or documents; every set when none is named. The pictures go to docs/screenshots, or to the
# folder named by PELMORA_SCREENSHOT_DIR.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"

build_dir="$repo_root/build/test"
out="${PELMORA_SCREENSHOT_DIR:-$repo_root/docs/screenshots}"
setup_ccache
configure "$build_dir" -DCMAKE_BUILD_TYPE=Debug -DPELMORA_SANITIZE=ON -DPELMORA_TESTS=ON \
    -DPELMORA_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j "$jobs" --target pelmora_screenshots
ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen \
    "$build_dir/tools/screenshots/pelmora-screenshots" "$out" "$@"
