#!/usr/bin/env bash
# Generates the seed corpora of the fuzz targets:
#   fuzz/make-seeds.sh GENERATOR OUTPUT_FOLDER
# GENERATOR is the zq_fuzz_seeds program of a replay build (fuzz/make_seeds.cpp).
# OUTPUT_FOLDER gets draw2d/, render/ and tile/, made afresh. The tile seeds
# are the generated tiles, the sample tiles from the git-ignored cache
# (scripts/fetch-sample-data.sh; ZQ_SAMPLE_CACHE overrides the cache), and
# gzip and zlib copies of some of them, as tiles travel compressed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ne 2 ]; then
  echo "usage: $0 GENERATOR OUTPUT_FOLDER" >&2
  exit 2
fi
generator=$1
out=$2
samples=${ZQ_SAMPLE_CACHE:-$root/.cache}/sample/bangkok

rm -rf "$out"
mkdir -p "$out"
"$generator" "$out" >/dev/null

tiles=$out/tile
found=0
if [ -d "$samples" ]; then
  for f in "$samples"/*.mvt; do
    [ -e "$f" ] || continue
    cp "$f" "$tiles/sample-$(basename "$f")"
    found=$((found + 1))
  done
fi
if [ "$found" -eq 0 ]; then
  echo "make-seeds: no sample tiles in $samples (run scripts/fetch-sample-data.sh); generated tiles only" >&2
fi

# Compressed copies: the generated town and the smallest sample tile.
compress_from=("$tiles/seed-town-v2.mvt")
smallest=$(ls -S "$tiles"/sample-*.mvt 2>/dev/null | tail -n 1 || true)
[ -n "$smallest" ] && compress_from+=("$smallest")
for f in "${compress_from[@]}"; do
  gzip -n -c "$f" >"$f.gz"
done
if command -v python3 >/dev/null 2>&1; then
  python3 -c 'import sys, zlib; sys.stdout.buffer.write(zlib.compress(open(sys.argv[1], "rb").read()))' \
    "$tiles/seed-town-v2.mvt" >"$tiles/seed-town-v2.zlib"
fi

echo "make-seeds: $(find "$out" -type f | wc -l) seeds in $out ($found sample tiles)"
