#!/usr/bin/env bash
# Fetches the third-party styles zqmap is checked against: bright-v9 and
# basic-v9 of the npm package @mapbox/mapbox-gl-styles 2.2.0 (style code BSD,
# design CC BY 3.0, icons CC0; see .cache/styles/LICENSE.md), version 8
# documents for the Mapbox Streets v7 schema of the Bangkok tiles. The
# package ships its sprites as SVG icons only: each sprite is laid out on one
# sheet (make-sprite.js) and rasterised at 1x and 2x with rsvg-convert, as
# the PNG sheet and JSON index a style's `sprite` names. Everything goes to
# .cache/styles/NAME/ (style.json, sprite.png, sprite.json, sprite@2x.*),
# which git ignores; nothing is done when it is there. Called by
# fetch-sample-data.sh. ZQ_SAMPLE_CACHE overrides the cache folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${ZQ_SAMPLE_CACHE:-$root/.cache}
dest=$cache/styles
package=@mapbox/mapbox-gl-styles@2.2.0
styles=(bright-v9 basic-v9)

complete() {
  for s in "${styles[@]}"; do
    for f in style.json sprite.png sprite.json sprite@2x.png sprite@2x.json; do
      [ -s "$dest/$s/$f" ] || return 1
    done
  done
}

if complete; then
  exit 0
fi
for tool in npm node rsvg-convert; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "fetch-styles: $tool is missing; run scripts/setup.sh first" >&2
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zq-styles.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "fetch-styles: fetching $package" >&2
(cd "$work" && npm pack "$package" --silent >/dev/null)
tarball=$(find "$work" -maxdepth 1 -name '*.tgz' | head -n 1)
if [ -z "$tarball" ]; then
  echo "fetch-styles: npm pack $package produced no archive" >&2
  exit 1
fi
mkdir -p "$work/x"
tar -xzf "$tarball" -C "$work/x"
mkdir -p "$work/out"
for s in "${styles[@]}"; do
  src=$work/x/package
  if [ ! -f "$src/styles/$s.json" ] || [ ! -d "$src/sprites/$s/_svg" ]; then
    echo "fetch-styles: $package has no style or sprite $s" >&2
    exit 1
  fi
  out=$work/out/$s
  mkdir -p "$out"
  cp "$src/styles/$s.json" "$out/style.json"
  node "$root/scripts/make-sprite.js" "$src/sprites/$s/_svg" "$out/sprite"
  rsvg-convert -z 1 "$out/sprite.svg" -o "$out/sprite.png"
  rsvg-convert -z 2 "$out/sprite.svg" -o "$out/sprite@2x.png"
  rm "$out/sprite.svg"
done
cp "$work/x/package/LICENSE.md" "$work/out/LICENSE.md"
rm -rf "$dest"
mkdir -p "$(dirname "$dest")"
mv "$work/out" "$dest"
echo "fetch-styles: ${styles[*]} in $dest" >&2
