#!/usr/bin/env bash
# Builds the frame digest tool natively (in build/, the folder of
# scripts/build.sh and scripts/test.sh) and for armel (build-armel/, as
# scripts/armel-test.sh), runs both (the armel one under qemu) and compares
# their digest lines. On a difference it shows the first lines where the two
# streams part. The two builds differ in optimisation too (RelWithDebInfo
# and Release): the results must not depend on it either.
# Run scripts/armel-setup.sh first (scripts/armel-test.sh does).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
native=${ZQ_DIGEST_BUILD:-$root/build}
armel=${ZQ_ARMEL_BUILD:-$root/build-armel}
sysroot=${ZQ_ARMEL_SYSROOT:-$root/.cache/armel-sysroot}
jobs=$(nproc 2>/dev/null || echo 2)

if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$native" -j"$jobs" --target zq_frame_digest >/dev/null
cmake -S "$root" -B "$armel" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-armel.cmake" \
  -DZQ_ARMEL_SYSROOT="$sysroot" -DCMAKE_BUILD_TYPE=Release \
  -DZQ_BUILD_ENGINE=OFF -DZQ_BUILD_EXAMPLES=OFF -DZQ_BUILD_BENCHMARKS=OFF -DZQ_BUILD_FUZZERS=OFF >/dev/null
cmake --build "$armel" -j"$jobs" --target zq_frame_digest >/dev/null

tool=tests/digest/zq_frame_digest
qemu=$(command -v qemu-arm || command -v qemu-arm-static)
run_armel() { "$qemu" -L "$sysroot" "$armel/$tool" "$@"; }

native_line=$("$native/$tool")
armel_line=$(run_armel)
echo "native: $native_line"
echo "armel:  $armel_line"
if [ "$native_line" = "$armel_line" ]; then
  echo "digests equal"
  exit 0
fi

echo "digests differ; first differing lines (native <, armel >):" >&2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$native/$tool" --dump >"$tmp/native.txt"
run_armel --dump >"$tmp/armel.txt"
diff "$tmp/native.txt" "$tmp/armel.txt" | head -n 40 >&2 || true
exit 1
