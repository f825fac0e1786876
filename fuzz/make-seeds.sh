#!/usr/bin/env bash
# Generates the seed corpora of the fuzz targets:
#   fuzz/make-seeds.sh GENERATOR OUTPUT_FOLDER
# GENERATOR is the zq_fuzz_seeds program of a replay build (fuzz/make_seeds.cpp).
# OUTPUT_FOLDER gets draw2d/, render/, tile/, pmtiles/, style/ and input/, made afresh. The tile seeds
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

# Style documents, each with a tile after a NUL byte, as the style target
# reads them: the repository's styles and the fetched third-party ones with
# the generated town, and a few small documents of every layer type.
st=$out/style
mkdir -p "$st"
for doc in "$root"/styles/*.json "${ZQ_SAMPLE_CACHE:-$root/.cache}"/styles/*/style.json; do
  [ -f "$doc" ] || continue
  name=$(basename "$doc" .json)
  [ "$name" = style ] && name=$(basename "$(dirname "$doc")")
  { cat "$doc"; printf '\0'; cat "$tiles/seed-town-v2.mvt"; } >"$st/seed-$name"
done
small='{"version":8,"sprite":"s","layers":[{"id":"b","type":"background","paint":{"background-color":["interpolate",["linear"],["zoom"],10,"#fff",16,"hsl(30,20%,40%)"]}},{"id":"f","type":"fill","source-layer":"landuse","filter":["in","class","park","wood"],"paint":{"fill-color":"#8c8","fill-opacity":0.5,"fill-outline-color":"red"}},{"id":"l","type":"line","source-layer":"road","minzoom":10,"paint":{"line-width":{"base":1.4,"stops":[[10,1],[16,8]]},"line-gap-width":2,"line-dasharray":[2,1]}},{"id":"c","type":"circle","source-layer":"poi_label","paint":{"circle-radius":["get","scalerank"]}},{"id":"s","type":"symbol","source-layer":"road_label","layout":{"symbol-placement":"line","text-field":["upcase",["get","name"]],"text-size":["step",["zoom"],10,14,12]}},{"id":"p","type":"symbol","source-layer":"poi_label","layout":{"icon-image":"{maki}-11","text-field":"{name}","text-anchor":"top","text-offset":[0,1],"text-optional":true}}]}'
{ printf '%s' "$small"; printf '\0'; cat "$tiles/seed-town-v2.mvt"; } >"$st/seed-small"
printf '{"version":8,"layers":[{"id":"x","type":"line","source-layer":"road","filter":["==",["get","class"],["literal",[1,"a",{"b":2}]]]}]}' >"$st/seed-bad-literal"

# Routes and input recordings: the committed corpus (fuzz/corpus/input/) is the only seed.
mkdir -p "$out/input"

echo "make-seeds: $(find "$out" -type f | wc -l) seeds in $out ($found sample tiles)"
