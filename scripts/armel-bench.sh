#!/usr/bin/env bash
# Instruction counts of the armel build (ARMv5TE, soft-float) per frame,
# under qemu: what `scripts/bench.sh --armel` runs.
#
# Cross-builds the libraries, zqmap's elements and the frame program
# zq_qemu_frame (Release) into build-armel-bench/, builds the counting plugin
# bench/armel/zq_qemu_counter.c for the host's qemu-arm, and counts three
# frames of the Bangkok sample at 480 x 272: a full and a scrolled
# (Draw(5, 3)) top-down frame at zoom 15 and a full perspective frame at
# zoom 16, on an emulated ARM926 (`-cpu arm926`, ARMv5TE like the device):
# under qemu's default processor Debian's pixman picks its ARMv6 paths,
# which the device cannot run. Prints two Markdown tables on stdout: the
# counts against their goals with the soft-float calls split by caller, and where the
# instructions go.
#
# Environment: ZQ_ARMEL_BENCH_BUILD (default build-armel-bench/),
# ZQ_ARMEL_HOT=N also lists each frame's N costliest translated blocks on
# stderr (addresses, for finding a cost with the objects' symbols).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZQ_ARMEL_BENCH_BUILD:-$root/build-armel-bench}
sysroot=$("$root/scripts/armel-setup.sh" --examples | tail -n 1)
"$root/scripts/fetch-sample-data.sh" >&2
jobs=6

cmake -S "$root" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-armel.cmake" \
  -DZQ_ARMEL_SYSROOT="$sysroot" \
  -DCMAKE_BUILD_TYPE=Release \
  -DZQ_BUILD_TESTS=OFF -DZQ_BUILD_EXAMPLES=ON -DZQ_BUILD_BENCHMARKS=ON -DZQ_BUILD_FUZZERS=OFF >&2
cmake --build "$build" -j"$jobs" --target zq_qemu_frame >&2

plugin=$build/zq_qemu_counter.so
cc -shared -fPIC -O2 -Wall -Wextra -fvisibility=hidden -o "$plugin" "$root/bench/armel/zq_qemu_counter.c"
qemu=$(command -v qemu-arm || command -v qemu-arm-static)

out=$(mktemp -d "${TMPDIR:-/tmp}/zq-armel-bench.XXXXXX")
trap 'rm -rf "$out"' EXIT
hot=${ZQ_ARMEL_HOT:-0}
frames=(scroll perspective full)
for f in "${frames[@]}"; do
  "$qemu" -cpu arm926 -L "$sysroot" -plugin "$plugin,out=$out/$f.count,hot=$hot" \
    "$build/bench/zq_qemu_frame" "$f" 480x272 >"$out/$f.log" &
done
wait
for f in "${frames[@]}"; do
  grep -q '^marks 1$' "$out/$f.count" || { echo "armel-bench: the $f frame was not counted" >&2; exit 1; }
  if [ "$hot" -gt 0 ]; then
    echo "== $f frame: objects and costliest blocks" >&2
    grep '^object' "$out/$f.log" >&2
    grep '^hot' "$out/$f.count" >&2
  fi
done

# Goals: a 400 MHz ARMv5 at about one instruction per cycle, 30 scrolled
# top-down frames a second and 10 perspective frames.
awk -v dir="$out" '
function readf(f,   line, p, g) {
  while ((getline line < (dir "/" f ".count")) > 0) {
    split(line, p, " ")
    if (p[1] != "group") continue
    g = p[2]
    own[f, g] = p[4]; sfc[f, g] = p[6]; sfi[f, g] = p[8]; mc[f, g] = p[10]; mi[f, g] = p[12]
    total[f] += p[4]; calls[f] += p[6]
    seen[g] = 1
  }
  while ((getline line < (dir "/" f ".log")) > 0) {
    split(line, p, " ")
    if (p[1] == "group") { name[p[2]] = substr(line, length(p[1]) + length(p[2]) + 3) }
  }
}
function m(x) { return sprintf("%.1f M", x / 1e6) }
function k(x) { return sprintf("%.0f k", x / 1e3) }
BEGIN {
  n = split("scroll perspective full", fr, " ")
  title["scroll"] = "scrolled frame `Draw(5, 3)`, top-down 480 × 272"
  title["perspective"] = "full frame, perspective 480 × 272"
  title["full"] = "full frame, top-down 480 × 272"
  goal["scroll"] = 13e6; goal["perspective"] = 40e6
  for (i = 1; i <= n; ++i) readf(fr[i])
  print "| armel frame (qemu) | instructions | goal | ratio | soft-float calls: map library / drawing library / zqmap'"'"'s elements / all |"
  print "|---|---|---|---|---|"
  for (i = 1; i <= n; ++i) {
    f = fr[i]
    g = (f in goal) ? m(goal[f]) : ""
    r = (f in goal) ? sprintf("%.2f", total[f] / goal[f]) : ""
    printf "| %s | %s | %s | %s | %s / %s / %s / %s |\n", title[f], m(total[f]), g, r, \
      k(sfc[f, 3]), k(sfc[f, 4]), k(sfc[f, 2]), k(calls[f])
  }
  print ""
  print "| where the instructions go (own; + in soft-float helpers; + in libm, on behalf of the caller) | scrolled | perspective | full |"
  print "|---|---|---|---|"
  for (g = 0; g < 16; ++g) {
    if (!(g in seen)) continue
    line = "| " name[g]
    for (i = 1; i <= n; ++i) {
      f = fr[i]
      if (g <= 1) line = line " | " m(own[f, g]) " (charged to callers)"
      else line = line " | " m(own[f, g]) " + " m(sfi[f, g]) " + " m(mi[f, g])
    }
    print line " |"
  }
}'
