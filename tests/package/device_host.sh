#!/bin/sh
# Builds examples/device_host against the installed package, with CMake's
# find_package or with pkg-config, writes the made-up town of
# zq_fixture_tiles into an archive with the installed zqmap (MBTiles for one
# build, PMTiles for the other) and runs the host on it: a recorded drag,
# every frame checked against a full redraw.
#   device_host.sh cmake|pkg-config PREFIX SOURCE SCRATCH CXX GENERATOR FIXTURE_TOOL STYLE
set -eu
mode=$1 prefix=$2 source=$3 scratch=$4 cxx=$5 generator=$6 fixture=$7 style=$8
rm -rf "$scratch"
mkdir -p "$scratch/tiles"
"$fixture" "$scratch/tiles"
case $mode in
  cmake)
    cmake -S "$source" -B "$scratch/build" -G "$generator" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
    cmake --build "$scratch/build" >/dev/null
    archive=$scratch/sample.mbtiles ;;
  pkg-config)
    pcdir=$(dirname "$(find "$prefix" -name ZQ_Common_SceneR.pc | head -n 1)")
    mkdir -p "$scratch/build"
    # shellcheck disable=SC2046
    "$cxx" -std=c++17 -Wall -Wextra -Werror "$source/main.cpp" -o "$scratch/build/device_host" \
      $(PKG_CONFIG_PATH="$pcdir" pkg-config --cflags --libs ZQ_Common_SceneR) -Wl,-rpath,"$prefix/lib"
    archive=$scratch/sample.pmtiles ;;
  *) echo "device_host.sh: unknown mode $mode (cmake or pkg-config)" >&2; exit 2 ;;
esac
"$prefix/bin/zqmap" convert "$scratch/tiles" "$archive" >/dev/null
"$scratch/build/device_host" "$archive" "$style" "$source/drag.txt" "$scratch/framebuffer.rgb565"
# The file holds one frame as a framebuffer does: 320 × 240 pixels of 2 bytes.
test "$(wc -c < "$scratch/framebuffer.rgb565")" -eq 153600
