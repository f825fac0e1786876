#!/usr/bin/env bash
# The benchmark command: builds in Release into build-bench/, counts the
# instructions of fixed frames under callgrind, runs the benchmarks and
# prints one table of the seven figures with their goals and ratios, then
# the tile store's figures (9) on a large archive it builds at run time,
# with `zqmap drive` over it.
#
#   scripts/bench.sh               everything (a few minutes)
#   scripts/bench.sh --smoke       build, then every benchmark once with one
#                                  iteration and the fixed frame once without
#                                  valgrind: keeps the benchmarks from rotting (CI)
#   scripts/bench.sh --callgrind   only the instruction counts
#   scripts/bench.sh --no-callgrind  the benchmarks without instruction counts
#   scripts/bench.sh --armel       instruction counts of the armel build under
#                                  qemu (scripts/armel-bench.sh), only those
#   scripts/bench.sh --soak        the soak: 100,000 frames of gestures, the
#                                  resident memory every 1,000 frames and its
#                                  growth after the warm-up (zq_soak)
#   scripts/bench.sh --soak-short  its short form for CI: 2,000 frames
#   scripts/bench.sh --peer        the side-by-side with Mapnik 3.1 (AGG):
#                                  installs it (scripts/peer-setup.sh), runs
#                                  zq_bench_peer and writes its table into
#                                  BENCHMARKS.md (between the peer-table marks)
#   scripts/bench.sh --peer --smoke  one round of it where Mapnik is
#                                  installed, SKIPPED otherwise (--smoke runs it too)
#
# Extra arguments after -- go to zq_bench (Google Benchmark options, such as
# --benchmark_filter=frame/). ZQ_BENCH_REPETITIONS (default 5) sets the
# repetitions whose medians the table shows. The table is also written to
# build-bench/bench-table.md.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZQ_BENCH_BUILD:-$root/build-bench}
mode=full
peer=no
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --smoke) mode=smoke ;;
    --callgrind) mode=callgrind ;;
    --no-callgrind) mode=nocallgrind ;;
    --armel) exec "$root/scripts/armel-bench.sh" ;;
    --soak) mode=soak ;;
    --soak-short) mode=soakshort ;;
    --peer) peer=yes ;;
    --) shift; extra=("$@"); break ;;
    -h|--help) sed -n '2,30p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done

"$root/scripts/setup.sh"
"$root/scripts/fetch-sample-data.sh"
[ "$peer" = yes ] && [ "$mode" = full ] && "$root/scripts/peer-setup.sh"
# The instruction counts need valgrind, which the rest of the project does not.
if [ "$mode" = full ] || [ "$mode" = callgrind ]; then
  if ! command -v valgrind >/dev/null 2>&1 && [ "$(id -u)" -eq 0 ]; then
    echo "bench.sh: installing valgrind" >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends valgrind >/dev/null ||
      { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends valgrind >/dev/null; }
  fi
fi
jobs=$(nproc 2>/dev/null || echo 2)
# Build output goes to stderr: stdout carries only the table.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZQ_BUILD_BENCHMARKS=ON -DZQ_BUILD_EXAMPLES=ON \
  -DZQ_BUILD_TESTS=OFF >&2
cmake --build "$build" -j"$jobs" --target zq_bench zq_bench_frame zq_soak >&2
bench=$build/bench/zq_bench
frame=$build/bench/zq_bench_frame
soak=$build/bench/zq_soak

# ---- the side-by-side with Mapnik (zq_bench_peer), built only where
# Mapnik is installed.
peer_figures() {  # smoke|full
  if ! command -v mapnik-config >/dev/null 2>&1; then
    echo "bench.sh: side-by-side with Mapnik SKIPPED (not installed: scripts/peer-setup.sh)" >&2
    return
  fi
  cmake -S "$root" -B "$build" >&2  # picks up a Mapnik installed since the last configure
  cmake --build "$build" -j"$jobs" --target zq_bench_peer >&2
  if [ "$1" = smoke ]; then
    "$build/bench/peer/zq_bench_peer" --smoke >&2
    return
  fi
  local table=$build/peer-table.md
  "$build/bench/peer/zq_bench_peer" --table "$table" --style-out "$build/peer-style.xml"
  # The table in BENCHMARKS.md is this run's, between its marks.
  awk -v table="$table" '
    /<!-- peer-table begin -->/ { print; while ((getline line < table) > 0) print line; skip = 1; next }
    /<!-- peer-table end -->/ { skip = 0 }
    !skip { print }' "$root/BENCHMARKS.md" >"$build/BENCHMARKS.md.new"
  mv "$build/BENCHMARKS.md.new" "$root/BENCHMARKS.md"
  echo "bench.sh: the side-by-side table is in BENCHMARKS.md (and $table)" >&2
}
if [ "$peer" = yes ]; then
  if [ "$mode" = smoke ]; then peer_figures smoke; else peer_figures full; fi
  exit 0
fi

if [ "$mode" = soak ]; then
  "$soak" --frames 100000 --every 1000 "${extra[@]}"
  exit 0
fi
if [ "$mode" = soakshort ]; then
  "$soak" --frames 2000 --every 250 "${extra[@]}"
  exit 0
fi

# ---- tile store figures (zq_bench_tiles): a large archive built at run time
# from the sample with `zqmap convert --zooms 11-13 --replicate 40000`
# (one area: 200 x 200 tiles at zoom 13 and those covering it at 12 and 11,
# 52,500 addresses; never committed), against the sample.
tile_figures() {  # smoke|full
  cmake --build "$build" -j"$jobs" --target zq_bench_tiles zqmap >&2
  local tiles=$build/bench/zq_bench_tiles big=$build/bench-big.pmtiles
  local sample=${ZQMAP_TILES:-$root/.cache/sample/bangkok}
  "$build/examples/zqmap/zqmap" convert "$sample" "$big" --zooms 11-13 --replicate 40000 >&2
  if [ "$1" = smoke ]; then
    "$tiles" startup "$sample" 1 >&2
    "$tiles" startup "$big" 1 >&2
    "$tiles" memory "$big" 2 64 >&2
    "$tiles" stream "$big" 20 >&2
    "$build/examples/zqmap/zqmap" drive --tiles "$big" --frames 2 --out "$build/bench-drive" >&2
    return
  fi
  local s b m st
  s=$("$tiles" startup "$sample" 9)
  b=$("$tiles" startup "$big" 9)
  m=$("$tiles" memory "$big" 200 64)
  st=$("$tiles" stream "$big" 600 6)
  echo "$s / $b / $m / $st" >&2

  v() { echo "$2" | tr ' ' '\n' | awk -v k="$1" 'prev == k { print; exit } { prev = $0 }'; }
  awk -v s="$(v startup_ms "$s")" -v b="$(v startup_ms "$b")" -v peak="$(v memory_peak_mib "$m")" \
      -v base="$(v base_mib "$m")" -v budget="$(v budget_mib "$m")" -v cache="$(v cache_peak_mib "$m")" \
      -v heap="$(v heap_in_use_mib "$m")" -v p95="$(v stream_p95_ms "$st")" -v warm="$(v warm_ms "$st")" -v warmp95="$(v warm_p95_ms "$st")" \
      -v late="$(v late "$st")" -v frames="$(v frames "$st")" 'BEGIN {
    map = 3.34
    printf "\n| # | Figure | Measured | Against | Ratio | Goal | |\n|---|---|---|---|---|---|---|\n"
    printf "| 9 | start-up to the first frame, 52,500-address PMTiles archive (zooms 11 to 13) | %.1f ms | the 40-tile sample %.1f ms | %.2f | <= 1.2 | %s |\n", b, s, b / s, (b / s <= 1.2 ? "met" : "not met")
    goal = budget + map + 16
    printf "| 9 | peak resident memory panning 200 screens (cache %d MiB) | %.1f MiB, %.1f above the process before any tile | budget + map object + 16 MiB = %.1f MiB | | <= %.1f | %s |\n", budget, peak, peak - base, goal, goal, (peak - base <= goal ? "met" : "not met")
    printf "| 9 | … of which the cache at its fullest, and the heap in use at the end | %.1f MiB, %.1f MiB | | | | |\n", cache, heap
    printf "| 9 | p95 pan step of 6 px while tiles stream in (%d steps, zoom 13) | %.2f ms | warm scrolled step %.2f ms (the same path, every tile cached: median) | %.2f | <= 1.5 | %s |\n", frames, p95, warm, p95 / warm, (p95 / warm <= 1.5 ? "met" : "not met")
    printf "| 9 | … against the same path warm, p95 | %.2f ms | %.2f ms | %.2f | | |\n", p95, warmp95, p95 / warmp95
    printf "| 9 | steps drawn in full because a tile arrived late | %d of %d | | | 0 | %s |\n", late, frames, (late == 0 ? "met" : "not met")
  }'
  # The perspective drive over the same archive: tiles at every address, so
  # the far ground is all there to be read (figure 12 drives the sample).
  local d
  d=$("$build/examples/zqmap/zqmap" drive --tiles "$big" --out "$build/bench-drive" |
    sed -n 's/.*frame time: p50 \([0-9.]*\) ms, p95 \([0-9.]*\) ms.*/\1 \2/p')
  echo "$d" | awk '{ printf "| 9 | zqmap drive over it, perspective 800 x 480, zoom 16, 48 frames: p95 (p50) | %.2f ms (%.2f ms) | | | <= 40 | %s |\n", $2, $1, ($2 <= 40 ? "met" : "not met") }'
}

if [ "$mode" = smoke ]; then
  for f in full scroll perspective cairo-full cairo-perspective; do "$frame" "$f"; done
  "$bench" --zq_smoke "${extra[@]}"
  tile_figures smoke
  peer_figures smoke
  echo "bench.sh: smoke run done (one iteration each: the times above mean nothing)" >&2
  exit 0
fi

# Instruction counts: stable where times are not, the figure to compare
# between commits. Only the measured frame is instrumented.
counts=""
if [ "$mode" = full ] || [ "$mode" = callgrind ]; then
  if ! command -v valgrind >/dev/null 2>&1; then
    echo "bench.sh: valgrind is missing (apt-get install valgrind); no instruction counts" >&2
  else
    out=$(mktemp -d "${TMPDIR:-/tmp}/zq-callgrind.XXXXXX")
    trap 'rm -rf "$out"' EXIT
    for f in full scroll perspective cairo-full cairo-perspective; do
      valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no \
        --callgrind-out-file="$out/$f.out" "$frame" "$f" 2>"$out/$f.log" || {
        cat "$out/$f.log" >&2
        exit 1
      }
      ir=$(sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$out/$f.out" | head -n 1)
      [ -n "$ir" ] || ir=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$out/$f.out" | head -n 1)
      echo "callgrind: $f frame: $ir instructions" >&2
      counts="${counts:+$counts,}$f=$ir"
    done
  fi
fi
if [ "$mode" = callgrind ]; then
  echo "$counts" | tr ',' '\n' | sed 's/=/ frame: /; s/$/ instructions/'
  exit 0
fi

reps=${ZQ_BENCH_REPETITIONS:-5}
"$bench" --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true \
  ${counts:+--zq_callgrind=$counts} --zq_table="$build/bench-table.md" "${extra[@]}"
[ "$mode" = nocallgrind ] || [ "$mode" = full ] && tile_figures full | tee -a "$build/bench-table.md"
