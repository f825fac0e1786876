#!/bin/sh
# The host of the README's "Embedding the map engine" section, taken from
# the README as written, built against the installed package (pkg-config)
# and run on the made-up town of zq_fixture_tiles written into a PMTiles
# archive: it must draw a picture.
#   readme_host.sh README PREFIX SCRATCH CXX FIXTURE_TOOL STYLE
set -eu
readme=$1 prefix=$2 scratch=$3 cxx=$4 fixture=$5 style=$6
rm -rf "$scratch"
mkdir -p "$scratch/tiles"
"$fixture" "$scratch/tiles"
# The first C++ block after the section's heading.
awk '/^## Embedding the map engine/ { section = 1 }
     section && /^```cpp/ { code = 1; next }
     code && /^```/ { exit }
     code { print }' "$readme" > "$scratch/myhost.cpp"
test -s "$scratch/myhost.cpp" || { echo "readme_host: no C++ block in the README's embedding section" >&2; exit 1; }
pcdir=$(dirname "$(find "$prefix" -name ZQ_Common_SceneR.pc | head -n 1)")
# shellcheck disable=SC2046
"$cxx" -std=c++17 -Wall -Wextra -Werror "$scratch/myhost.cpp" -o "$scratch/myhost" \
  $(PKG_CONFIG_PATH="$pcdir" pkg-config --cflags --libs ZQ_Common_SceneR) -Wl,-rpath,"$prefix/lib"
"$prefix/bin/zqmap" convert "$scratch/tiles" "$scratch/town.pmtiles" >/dev/null
"$scratch/myhost" "$scratch/town.pmtiles" "$style" "$scratch/map.png"
test -s "$scratch/map.png"
echo "the README's host drew $scratch/map.png"
