#!/usr/bin/env bash
# Builds the Debug build with sanitizers in build/test and runs every test; exits non-zero
# when a test fails. Extra arguments go to ctest (e.g. -R Gbk). The benchmarks are built too,
# not run, so that a change that breaks them fails here.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build_dir="$repo_root/build/test"
prepare_build "$build_dir" -DCMAKE_BUILD_TYPE=Debug -DPELMORA_SANITIZE=ON -DPELMORA_TESTS=ON \
    -DPELMORA_BENCH=ON

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
# A test that hangs fails after ten minutes instead of holding up the whole run.
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error --timeout 600 -j8 "$@"
