#!/usr/bin/env bash
# Cross-builds the libraries, the tests and the frame digest tool for armel
# (ARMv5TE soft-float) into build-armel/ and runs the test suite under qemu.
# The package tests are left out: they build a consumer with the host's
# compiler, which cannot link armel libraries. So are the fault-injection
# walks (label faults): they draw the same small frame hundreds of times to
# fail each allocation in turn, which under soft-float emulation would cost
# minutes of CI for behaviour that does not depend on the processor; the
# native suite and the sanitizer run cover them.
# Extra arguments go to ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZQ_ARMEL_BUILD:-$root/build-armel}
sysroot=$("$root/scripts/armel-setup.sh" | tail -n 1)
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S "$root" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-armel.cmake" \
  -DZQ_ARMEL_SYSROOT="$sysroot" \
  -DCMAKE_BUILD_TYPE=Release \
  -DZQ_BUILD_ENGINE=OFF -DZQ_BUILD_EXAMPLES=OFF -DZQ_BUILD_BENCHMARKS=OFF -DZQ_BUILD_FUZZERS=OFF >/dev/null
cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" --output-on-failure -j"$jobs" -LE 'package|faults' "$@"
