#!/usr/bin/env bash
# Runs the style renderers' render-test suite through the map engine:
#   scripts/render-suite.sh SUITE_DIR OUT_DIR [FILTER] [--jobs N] [--timeout SECONDS]
# builds zqmap-render-suite into build/ (or $ZQ_BUILD) when needed, renders every
# test of SUITE_DIR/render-tests whose group/name contains FILTER and writes
# OUT_DIR/<group>/<test>/{expected,actual,diff}.png, OUT_DIR/results.json and
# OUT_DIR/index.html; prints "N passed, M failed, K skipped" per family and in all.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 2 ]; then
    echo "usage: scripts/render-suite.sh SUITE_DIR OUT_DIR [FILTER] [--jobs N] [--timeout SECONDS]" >&2
    exit 2
fi
build=${ZQ_BUILD:-$root/build}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)" --target zqmap-render-suite >/dev/null
exec "$build/examples/render-suite/zqmap-render-suite" "$@"
