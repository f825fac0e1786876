#!/usr/bin/env bash
# The test suite as a clone without the fetched data runs it: built into
# build-nodata/ with ZQ_SAMPLE_CACHE pointing at an empty folder, so neither
# the sample, nor the third-party styles, nor the PMTiles reader are there.
# Every test that needs them must be skipped with the fetch script named,
# not fail; everything else must pass as usual. The reader's one test is the
# exception the README names: it needs the sample first, so here it skips too.
#
#   scripts/test-without-data.sh     into build-nodata/
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-nodata
jobs=$(nproc 2>/dev/null || echo 2)
mkdir -p "$build/empty-cache"
"$root/scripts/build.sh" "$build" -DZQ_SAMPLE_CACHE="$build/empty-cache"
log=$build/ctest.log
ZQMAP_TILES= ZQ_SAMPLE_CACHE= ctest --test-dir "$build" --output-on-failure -j"$jobs" | tee "$log" | tail -n 20
# Something must have been skipped, or the empty folder was not used.
grep -q "(Skipped)" "$log" || { echo "test-without-data.sh: nothing skipped: the fetched data was found"; exit 1; }
echo "test-without-data.sh: without the fetched data the tests that need it are skipped"
