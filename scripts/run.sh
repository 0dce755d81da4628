#!/usr/bin/env bash
# Builds the Release program in build/release and starts it. Arguments are passed to the
# program. Without a display it runs under a virtual X server (xvfb-run).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build_dir="$repo_root/build/release"
prepare_build "$build_dir" -DCMAKE_BUILD_TYPE=Release -DPELMORA_TESTS=OFF -DPELMORA_BENCH=OFF \
    -DPELMORA_SANITIZE=OFF

program="$build_dir/bin/Pelmora"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "run: no display; starting under xvfb-run"
    exec xvfb-run -a "$program" "$@"
fi
exec "$program" "$@"
