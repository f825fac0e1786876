#!/bin/sh
# The installed zqmap works from a copied prefix on a machine without the
# source tree: the prefix is copied elsewhere, the program runs from the
# copy with no ZQMAP_* variable, and it finds its styles and sample beside
# itself (share/zqmap/).
#   installed_zqmap.sh PREFIX SCRATCH
set -eu
prefix=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"
cp -a "$prefix" "$scratch/moved"
zqmap=$scratch/moved/bin/zqmap
# A build without the fetched data installs no sample: nothing to run on.
if [ ! -d "$prefix/share/zqmap/sample/bangkok" ]; then
  echo "sample tiles not fetched: run scripts/fetch-sample-data.sh (the prefix has no share/zqmap/sample/bangkok)"
  exit 0
fi
unset ZQMAP_DATA ZQMAP_TILES
cd "$scratch"
"$zqmap" render --out "$scratch/moved.png" --size 320x200
test -s "$scratch/moved.png"
"$zqmap" render --style night --out "$scratch/night.png" --size 320x200
test -s "$scratch/night.png"
"$zqmap" style > "$scratch/style.txt"
grep -q "styles/day.json" "$scratch/style.txt"
# No path of the build or source tree is needed: move the prefix once more.
mv "$scratch/moved" "$scratch/again"
"$scratch/again/bin/zqmap" render --out "$scratch/again.png" --size 320x200
test -s "$scratch/again.png"
echo "installed zqmap runs from a copied prefix"
