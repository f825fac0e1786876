#!/usr/bin/env bash
# Every target (libraries, tests, zqmap, benchmarks, fuzz targets) built with
# warnings as errors (-DZQ_WERROR=ON): with gcc, and with clang when it is
# installed (the fuzzing stage installs clang-14). Builds only; the other
# stages run the programs.
#
#   scripts/werror.sh            into build-werror/ (and build-werror-clang/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)

build() {  # folder cmake-args...
  local dir=$1
  shift
  echo "== $(basename "$dir")"
  mkdir -p "$dir"
  local log=$dir/werror-build.log
  { cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_WERROR=ON -DZQ_BUILD_TESTS=ON \
      -DZQ_BUILD_EXAMPLES=ON -DZQ_BUILD_BENCHMARKS=ON -DZQ_BUILD_FUZZERS=ON -DZQ_FUZZ_ENGINE=REPLAY "$@" &&
    cmake --build "$dir" -j"$jobs"; } >"$log" 2>&1 ||
    { grep -E -A6 "error:|warning:" "$log" | head -n 80 || tail -n 40 "$log"; echo "werror.sh: $(basename "$dir") failed (log: $log)"; exit 1; }
}

build "$root/build-werror"
clangxx=$(command -v clang++-14 || command -v clang++ || true)
clangc=$(command -v clang-14 || command -v clang || true)
if [ -n "$clangxx" ] && [ -n "$clangc" ]; then
  build "$root/build-werror-clang" -DCMAKE_C_COMPILER="$clangc" -DCMAKE_CXX_COMPILER="$clangxx"
else
  echo "werror.sh: no clang installed; built with gcc only"
fi
echo "werror.sh: no warnings"
