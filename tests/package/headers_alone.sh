#!/bin/sh
# Every installed header of the engine compiles on its own with the flags
# pkg-config gives: none of them needs a header the package does not
# install (a library's private headers stay in its src/).
#   headers_alone.sh PREFIX CXX SCRATCH
set -eu
prefix=$1 cxx=$2 out=$3
rm -rf "$out"
mkdir -p "$out"
pcdir=$(dirname "$(find "$prefix" -name ZQ_Common_SceneR.pc | head -n 1)")
flags=$(PKG_CONFIG_PATH="$pcdir" pkg-config --cflags ZQ_Common_SceneR)
for header in "$prefix"/include/ZQ_Common/Tiles/*.h "$prefix"/include/ZQ_Common/Style/*.h \
    "$prefix"/include/ZQ_Common/Scene/*.h; do
  part=$(basename "$(dirname "$header")")
  name=$(basename "$header" .h)
  printf '#include <ZQ_Common/%s/%s.h>\n' "$part" "$name" >"$out/$part-$name.cpp"
done
# One translation unit per header, four at a time; each failure names its header.
# shellcheck disable=SC2086
ls "$out"/*.cpp | xargs -P 4 -I{} sh -c '"$1" -std=c++17 -fsyntax-only $2 "$3" 2>"$3.err" ||
  { echo "headers_alone: $(head -n 1 "$3" | sed "s/#include //") does not compile on its own:" >&2;
    head -n 5 "$3.err" >&2; exit 1; }' sh "$cxx" "$flags" {}
