#!/usr/bin/env bash
# Builds the Release build with benchmarks in build/release and runs every benchmark program.
# Extra arguments go to each of them (e.g. --benchmark_filter=Gbk).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build_dir="$repo_root/build/release"
prepare_build "$build_dir" -DCMAKE_BUILD_TYPE=Release -DPELMORA_TESTS=OFF -DPELMORA_BENCH=ON \
    -DPELMORA_SANITIZE=OFF

export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
mapfile -t programs < <(find "$build_dir/bench" -maxdepth 1 -type f -executable -name '*_bench' | sort)
if ((${#programs[@]} == 0)); then
    echo "bench: no benchmark programs"
    exit 0
fi
for program in "${programs[@]}"; do
    echo "== $(basename "$program")"
    "$program" "$@"
done
