#!/usr/bin/env bash
# Generates the seed corpora of the fuzz targets:
#   fuzz/make-seeds.sh GENERATOR OUTPUT_FOLDER
# GENERATOR is the zq_fuzz_seeds program of a replay build (fuzz/make_seeds.cpp).
# OUTPUT_FOLDER gets draw2d/, render/, tile/ and pmtiles/, made afresh. The tile seeds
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

# PMTiles directories as the pmtiles target wraps them (root, leaves and data
# at once): one tile, a leaf that points back at itself, two entries with a
# run; and a small archive that zqmap convert writes from the generated town.
pm=$out/pmtiles
mkdir -p "$pm"
printf '\x01\x05\x01\x10\x01\x04' >"$pm/seed-one-tile.dir"
printf '\x01\x00\x00\x05\x01\x03' >"$pm/seed-leaf-loop.dir"
printf '\x02\x05\x03\x01\x01\x10\x08\x01\x00\x02' >"$pm/seed-run.dir"
zqmap=$(dirname "$generator")/../examples/zqmap/zqmap
if [ -x "$zqmap" ]; then
  town=$(mktemp -d "${TMPDIR:-/tmp}/zq-seed-town.XXXXXX")
  cp "$tiles/seed-town-v2.mvt" "$town/12-3190-1889.mvt"
  "$zqmap" convert "$town" "$pm/seed-town.pmtiles" --replicate 300 >/dev/null
  rm -rf "$town"
fi

echo "make-seeds: $(find "$out" -type f | wc -l) seeds in $out ($found sample tiles)"
