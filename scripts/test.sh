#!/usr/bin/env bash
# Set-up, build and the whole test suite: the README's test command.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/fetch-sample-data.sh"
"$root/scripts/fetch-pmtiles-reader.sh"
"$root/scripts/build.sh" "$root/build"
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir "$root/build" --output-on-failure -j"$jobs"
