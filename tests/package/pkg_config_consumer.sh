#!/bin/sh
# Builds the consumer with the flags pkg-config gives for the installed library.
set -eu
prefix=$1 source=$2 out=$3 cxx=$4
mkdir -p "$out"
pcdir=$(dirname "$(find "$prefix" -name ZQ_Common_MapR.pc | head -n 1)")
flags=$(PKG_CONFIG_PATH="$pcdir" pkg-config --cflags --libs ZQ_Common_MapR)
# shellcheck disable=SC2086
"$cxx" -std=c++17 "$source" -o "$out/zq_consumer" $flags -Wl,-rpath,"$prefix/lib"
LD_LIBRARY_PATH="$prefix/lib:$(dirname "$(find "$prefix" -name 'libZQ_Common_MapR.so' | head -n 1)")" "$out/zq_consumer"
