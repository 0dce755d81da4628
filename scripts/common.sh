# Shared by run.sh, test.sh and bench.sh; sourced, not run.

repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# PELMORA_JOBS caps the build's parallel jobs (default: every core).
jobs="${PELMORA_JOBS:-$(nproc 2>/dev/null || echo 4)}"

# The compiler cache lives outside the clone so that fresh clones reuse it; paths are hashed
# relative to the clone, so a clone in another folder still hits the cache.
setup_ccache() {
    if [[ -z "${CCACHE_DIR:-}" ]]; then
        export CCACHE_DIR=/var/cache/pelmora-ccache
        if ! mkdir -p "$CCACHE_DIR" 2>/dev/null || [[ ! -w "$CCACHE_DIR" ]]; then
            export CCACHE_DIR="${XDG_CACHE_HOME:-$HOME/.cache}/pelmora-ccache"
        fi
    fi
    mkdir -p "$CCACHE_DIR"
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$repo_root}"
    export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
}

# configure BUILD_DIR CMAKE_ARGS... — Ninja when installed, Makefiles otherwise; a build folder
# keeps the generator it was first configured with.
configure() {
    local dir="$1"
    shift
    local generator=()
    if [[ ! -f "$dir/CMakeCache.txt" ]]; then
        if command -v ninja >/dev/null 2>&1; then
            generator=(-G Ninja)
        else
            generator=(-G "Unix Makefiles")
        fi
    fi
    cmake -S "$repo_root" -B "$dir" "${generator[@]}" "$@"
}

build() {
    cmake --build "$1" -j "$jobs"
}

# prepare_build BUILD_DIR CMAKE_ARGS... — installs what is missing, then configures and builds.
prepare_build() {
    local dir="$1"
    shift
    bash "$repo_root/scripts/install-deps.sh"
    setup_ccache
    configure "$dir" "$@"
    build "$dir"
}
