# Shared by scripts/run, scripts/test and the other build scripts.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/zidurez-ccache}"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# Paths are hashed relative to the checkout, so another clone of the same commit hits the cache.
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=1
JOBS="${JOBS:-$(nproc)}"

# The one compiler of every build: the program people run and the tests CI runs come from the same
# one, so a fault of one compiler cannot hide behind another in the build that was tested. Clang
# (with the sanitizers it takes a third less CPU than GCC); CI_CXX names another for every build,
# e.g. CI_CXX=g++.
project_cxx() {
  command -v "${CI_CXX:-clang++}" || echo "${CI_CXX:-clang++}"
}

# configure <build dir> <cmake args...>: with the project's compiler. A build folder made with
# another compiler is configured anew.
configure() {
  local dir="$1"; shift
  local cxx
  cxx="$(project_cxx)"
  if [ -f "$dir/CMakeCache.txt" ] &&
    [ "$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$dir/CMakeCache.txt")" != "$cxx" ]; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
    -DCMAKE_CXX_COMPILER="$cxx" "$@" >/dev/null
}

# configure_ci <build dir> <cmake args...>: the configuration CI builds and tests. -O0: a cold
# build takes half the CPU of -O1's, far more than the tests then take longer to run; asserts stay on.
configure_ci() {
  local dir="$1"; shift
  BUILD_TYPE=Debug configure "$dir" -DZIDUREZ_SANITIZE=ON \
    -DZIDUREZ_TESTS=ON -DZIDUREZ_BENCH=ON -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" "$@"
}
