#!/usr/bin/env bash
# Writes scripts/startup-functions.txt again: the program's own functions that run while it starts
# on an empty data file, logs in and opens the ledger window and the statistics (--probe-windows),
# as valgrind's callgrind sees them, first start and second start together. The optimised link
# places them side by side. Run it when what start-up runs has changed much; valgrind is needed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

for tool in valgrind callgrind_annotate; do
    command -v "$tool" >/dev/null || { echo "startup-order: $tool is needed" >&2; exit 1; }
done
build_dir="$repo_root/build/release"
prepare_build "$build_dir" -DCMAKE_BUILD_TYPE=Release -DPELMORA_TESTS=OFF -DPELMORA_BENCH=OFF \
    -DPELMORA_SANITIZE=OFF

program="$build_dir/bin/Pelmora"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
for run in first second; do
    env HOME="$work" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
        XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen \
        valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/$run.out" \
        "$program" --probe-windows >/dev/null 2>&1
    # Every function of the program with a cost, by its linker name; a trailing 'N marks a
    # recursion level, and code without a name shows as its address.
    callgrind_annotate --threshold=100 --inclusive=no "$work/$run.out" |
        sed -nE "s|.*\?\?\?:([^ ]+) \[$program\]\$|\1|p" | sed -E "s/'[0-9]+\$//" |
        grep -v '^0x' >>"$work/names"
done
LC_ALL=C sort -u "$work/names" >"$repo_root/scripts/startup-functions.txt"
echo "startup-order: $(wc -l <"$repo_root/scripts/startup-functions.txt") functions"
