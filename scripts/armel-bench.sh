#!/usr/bin/env bash
# Instruction counts of the armel build (ARMv5TE, soft-float) per frame,
# under qemu: what `scripts/bench.sh --armel` runs.
#
# Cross-builds the libraries, zqmap's elements and the frame program
# zq_qemu_frame (Release) into build-armel-bench/, builds the counting plugin
# bench/armel/zq_qemu_counter.c for the host's qemu-arm, and counts three
# frames of the Bangkok sample at 480 x 272 and at 800 x 480: a full and a
# scrolled (Draw(5, 3)) top-down frame at zoom 15 and a full perspective
# frame at zoom 16, on an emulated ARM926 (`-cpu arm926`, ARMv5TE like the
# device): under qemu's default processor Debian's pixman picks its ARMv6
# paths, which the device cannot run. Prints two Markdown tables on stdout:
# the counts against their goals (set for 480 x 272, the device's screen)
# with the soft-float calls split by caller, and where the instructions go.
#
#   scripts/armel-bench.sh               the tables on stdout
#   scripts/armel-bench.sh --update-doc  also writes them, headed by the
#                                        commit they were counted at, into
#                                        BENCHMARKS.md between the armel-table marks
#
# Environment: ZQ_ARMEL_BENCH_BUILD (default build-armel-bench/), ZQ_ARMEL_BENCH_JOBS
# (build jobs, default 6),
# ZQ_ARMEL_HOT=N also lists each frame's N costliest translated blocks on
# stderr (addresses, for finding a cost with the objects' symbols).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
update_doc=0
case "${1:-}" in
  --update-doc) update_doc=1 ;;
  "") ;;
  *) echo "armel-bench: unknown option $1 (--update-doc or nothing)" >&2; exit 2 ;;
esac
build=${ZQ_ARMEL_BENCH_BUILD:-$root/build-armel-bench}
sysroot=$("$root/scripts/armel-setup.sh" --examples | tail -n 1)
"$root/scripts/fetch-sample-data.sh" >&2
jobs=${ZQ_ARMEL_BENCH_JOBS:-6}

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
sizes=(480x272 800x480)
# The six runs at once: each is one emulated thread.
for s in "${sizes[@]}"; do
  for f in "${frames[@]}"; do
    "$qemu" -cpu arm926 -L "$sysroot" -plugin "$plugin,out=$out/$f-$s.count,hot=$hot" \
      "$build/bench/zq_qemu_frame" "$f" "$s" >"$out/$f-$s.log" &
  done
done
wait
for s in "${sizes[@]}"; do
  for f in "${frames[@]}"; do
    grep -q '^marks 1$' "$out/$f-$s.count" || { echo "armel-bench: the $f frame at $s was not counted" >&2; exit 1; }
    if [ "$hot" -gt 0 ]; then
      echo "== $f frame at $s: objects and costliest blocks" >&2
      grep '^object' "$out/$f-$s.log" >&2
      grep '^hot' "$out/$f-$s.count" >&2
    fi
  done
done

# Goals: a 400 MHz ARMv5 at about one instruction per cycle, 30 scrolled
# top-down frames a second and 10 perspective frames.
table=$out/armel-table.md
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
  nf = split("scroll perspective full", kind, " ")
  ns = split("480x272 800x480", size, " ")
  split("480 × 272,800 × 480", shown, ",")
  title["scroll"] = "scrolled frame `Draw(5, 3)`, top-down"
  title["perspective"] = "full frame, perspective"
  title["full"] = "full frame, top-down"
  short["scroll"] = "scrolled"; short["perspective"] = "perspective"; short["full"] = "full"
  # The goals are for the device, whose screen is 480 x 272.
  goal["scroll-480x272"] = 13e6; goal["perspective-480x272"] = 40e6; goal["full-480x272"] = 60e6
  n = 0
  for (j = 1; j <= ns; ++j)
    for (i = 1; i <= nf; ++i) {
      fr[++n] = kind[i] "-" size[j]
      label[n] = title[kind[i]] " " shown[j]
      col[n] = short[kind[i]] " " shown[j]
    }
  for (i = 1; i <= n; ++i) readf(fr[i])
  print "| armel frame (qemu) | instructions | goal | ratio | soft-float calls: map library / drawing library / zqmap'"'"'s elements / all |"
  print "|---|---|---|---|---|"
  for (i = 1; i <= n; ++i) {
    f = fr[i]
    g = (f in goal) ? m(goal[f]) : ""
    r = (f in goal) ? sprintf("%.2f", total[f] / goal[f]) : ""
    printf "| %s | %s | %s | %s | %s / %s / %s / %s |\n", label[i], m(total[f]), g, r, \
      k(sfc[f, 3]), k(sfc[f, 4]), k(sfc[f, 2]), k(calls[f])
  }
  print ""
  line = "| where the instructions go (own; + in soft-float helpers; + in libm, on behalf of the caller)"
  rule = "|---"
  for (i = 1; i <= n; ++i) { line = line " | " col[i]; rule = rule "|---" }
  print line " |"
  print rule "|"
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
}' >"$table"
cat "$table"

if [ "$update_doc" = 1 ]; then
  doc=$root/BENCHMARKS.md
  begin='<!-- armel-table begin: written by scripts/bench.sh --armel --update-doc -->'
  end='<!-- armel-table end -->'
  grep -qF "$begin" "$doc" && grep -qF "$end" "$doc" ||
    { echo "armel-bench: $doc has no armel-table marks" >&2; exit 1; }
  commit=$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)
  git -C "$root" diff --quiet HEAD 2>/dev/null || commit="$commit with uncommitted changes"
  head=$out/armel-head.md
  echo "Commit $commit, \`scripts/bench.sh --armel\` of $(date -u '+%Y-%m-%d %H:%M UTC'):" >"$head"
  awk -v begin="$begin" -v end="$end" -v head="$head" -v table="$table" '
    $0 == begin { print; print ""; while ((getline line < head) > 0) print line; print "";
                  while ((getline line < table) > 0) print line; print ""; skip = 1; next }
    $0 == end { skip = 0 }
    !skip { print }' "$doc" >"$doc.new" && mv "$doc.new" "$doc"
  echo "armel-bench: the armel table in $doc replaced" >&2
fi
