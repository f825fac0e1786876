#!/usr/bin/env bash
# Fetches the PMTiles reader the format's authors maintain (the npm package
# pmtiles 3.2.1, BSD-3-Clause, with its dependency fflate) into
# .cache/pmtiles-reader/, which git ignores. The tests run it with node to
# read the archives `zqmap convert` writes: an outside check of our writer.
# Does nothing when it is already there. ZQ_SAMPLE_CACHE overrides the cache folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${ZQ_SAMPLE_CACHE:-$root/.cache}
dest=$cache/pmtiles-reader
package=pmtiles@3.2.1

if [ -f "$dest/node_modules/pmtiles/dist/index.js" ] && [ -d "$dest/node_modules/fflate" ]; then
  exit 0
fi
if ! command -v npm >/dev/null 2>&1; then
  echo "fetch-pmtiles-reader: npm is missing; run scripts/setup.sh first" >&2
  exit 1
fi
echo "fetch-pmtiles-reader: fetching $package" >&2
rm -rf "$dest"
mkdir -p "$dest"
echo '{"name": "zq-pmtiles-reader", "private": true}' > "$dest/package.json"
(cd "$dest" && npm install "$package" --no-save --ignore-scripts --no-audit --no-fund --silent >/dev/null)
if [ ! -f "$dest/node_modules/pmtiles/dist/index.js" ]; then
  echo "fetch-pmtiles-reader: npm install $package left no reader in $dest" >&2
  exit 1
fi
echo "fetch-pmtiles-reader: $package in $dest" >&2
