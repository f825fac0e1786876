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
#                                  qemu (scripts/armel-bench.sh), only those,
#                                  at 480 x 272 and 800 x 480; with
#                                  --update-doc their tables replace the
#                                  armel table of BENCHMARKS.md
#   scripts/bench.sh --soak        the soak: 100,000 frames of gestures, the
#                                  resident memory every 1,000 frames and its
#                                  growth after the warm-up (zq_soak)
#   scripts/bench.sh --soak-short  its short form for CI: 2,000 frames
#   scripts/bench.sh --update-doc  everything, then the table (with the
#                                  commit and machine it was measured on)
#                                  replaces the latest table in BENCHMARKS.md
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
# build-bench/bench-table.md, headed by the commit, machine and load it was
# measured at.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZQ_BENCH_BUILD:-$root/build-bench}
mode=full
update_doc=0
armel=0
peer=no
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --smoke) mode=smoke ;;
    --callgrind) mode=callgrind ;;
    --no-callgrind) mode=nocallgrind ;;
    --armel) armel=1 ;;
    --soak) mode=soak ;;
    --soak-short) mode=soakshort ;;
    --update-doc) mode=full; update_doc=1 ;;
    --peer) peer=yes ;;
    --) shift; extra=("$@"); break ;;
    -h|--help) sed -n '2,36p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done

if [ "$armel" = 1 ]; then
  [ "$update_doc" = 1 ] && exec "$root/scripts/armel-bench.sh" --update-doc
  exec "$root/scripts/armel-bench.sh"
fi
if [ "$update_doc" = 1 ] && [ ${#extra[@]} -gt 0 ]; then
  echo "bench.sh: --update-doc takes no benchmark options (the table it writes must be whole)" >&2
  exit 2
fi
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
    "$tiles" startup "$big" 1 "$sample" >&2
    "$tiles" memory "$big" 2 64 >&2
    "$tiles" stream "$big" 20 >&2
    "$build/examples/zqmap/zqmap" drive --tiles "$big" --frames 2 --out "$build/bench-drive" >&2
    return
  fi
  local sb m st
  # Start-up of the archive and of the sample in alternate rounds (ABAB),
  # so that the machine's load over the run weighs on both alike.
  sb=$("$tiles" startup "$big" 9 "$sample")
  m=$("$tiles" memory "$big" 200 64)
  st=$("$tiles" stream "$big" 600 6)
  echo "$sb / $m / $st" >&2

  v() { echo "$2" | tr ' ' '\n' | awk -v k="$1" 'prev == k { print; exit } { prev = $0 }'; }
  awk -v s="$(v against_ms "$sb")" -v b="$(v startup_ms "$sb")" -v peak="$(v memory_peak_mib "$m")" \
      -v base="$(v base_mib "$m")" -v budget="$(v budget_mib "$m")" -v cache="$(v cache_peak_mib "$m")" \
      -v heap="$(v heap_in_use_mib "$m")" -v p95="$(v stream_p95_ms "$st")" -v warm="$(v warm_ms "$st")" -v warmp95="$(v warm_p95_ms "$st")" \
      -v late="$(v late "$st")" -v frames="$(v frames "$st")" 'BEGIN {
    map = 3.34
    printf "\n| # | Figure | Measured | Against | Ratio | Goal | |\n|---|---|---|---|---|---|---|\n"
    printf "| 9 | start-up to the first frame, 52,500-address PMTiles archive (zooms 11 to 13) | %.1f ms | the 40-tile sample %.1f ms (rounds interleaved) | %.2f | ≤ 1.2 | %s |\n", b, s, b / s, (b / s <= 1.2 ? "met" : "**missed**")
    goal = budget + map + 16
    printf "| 9 | peak resident memory panning 200 screens (cache %d MiB) | %.1f MiB, %.1f above the process before any tile | budget + map object + 16 MiB = %.1f MiB | | ≤ %.1f | %s |\n", budget, peak, peak - base, goal, goal, (peak - base <= goal ? "met" : "**missed**")
    printf "| 9 | … of which the cache at its fullest, and the heap in use at the end | %.1f MiB, %.1f MiB | | | | |\n", cache, heap
    printf "| 9 | p95 pan step of 6 px while tiles stream in (%d steps, zoom 13) | %.2f ms | warm scrolled step %.2f ms (the same path, every tile cached: median) | %.2f | ≤ 1.5 | %s |\n", frames, p95, warm, p95 / warm, (p95 / warm <= 1.5 ? "met" : "**missed**")
    printf "| 9 | … against the same path warm, p95 | %.2f ms | %.2f ms | %.2f | | |\n", p95, warmp95, p95 / warmp95
    printf "| 9 | steps drawn in full because a tile arrived late | %d of %d | | | 0 | %s |\n", late, frames, (late == 0 ? "met" : "**missed**")
  }'
  # The perspective drive over the same archive: tiles at every address, so
  # the far ground is all there to be read (figure 12 drives the sample).
  local d
  # The drive's own setting (size, zoom, tilt, frames) is read from what it
  # prints, so the row says what was driven.
  d=$("$build/examples/zqmap/zqmap" drive --tiles "$big" --out "$build/bench-drive" | sed -n \
    -e 's/^drive: \([0-9]*\) perspective frames of \([0-9]*\)x\([0-9]*\) .*zoom \([0-9.]*\), tilt \([0-9.]*\) deg.*/setting \1 \2 \3 \4 \5/p' \
    -e 's/.*frame time: p50 \([0-9.]*\) ms, p95 \([0-9.]*\) ms.*/time \1 \2/p')
  echo "$d" | awk '$1 == "setting" { n = $2; w = $3; h = $4; z = $5; t = $6 } $1 == "time" { p50 = $2; p95 = $3 }
    END { printf "| 9 | zqmap drive over it, its own setting: perspective %d × %d, zoom %g, tilt %g, %d frames: p95 (p50) | %.2f ms (%.2f ms) | | | ≤ 40 | %s |\n", w, h, z, t, n, p95, p50, (p95 <= 40 ? "met" : "**missed**") }'
}

if [ "$mode" = smoke ]; then
  for f in full scroll relabel perspective cairo-full cairo-perspective; do "$frame" "$f"; done
  "$frame" full 800x480 16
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
    # full-z16: the top-down frame at the perspective frame's zoom (figure 12).
    # relabel: a full frame that places every label again, as a zoom does.
    for f in full scroll relabel perspective cairo-full cairo-perspective full-z16; do
      args=("$f")
      [ "$f" = full-z16 ] && args=(full 800x480 16)
      valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no \
        --callgrind-out-file="$out/$f.out" "$frame" "${args[@]}" 2>"$out/$f.log" || {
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
load0=$(cut -d' ' -f1 /proc/loadavg)
"$bench" --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true \
  ${counts:+--zq_callgrind=$counts} --zq_table="$build/bench-figures.md" "${extra[@]}" >/dev/null
tile_figures full >>"$build/bench-figures.md"
load1=$(cut -d' ' -f1 /proc/loadavg)

# The table's heading: what it was measured at and on, so that a pasted
# table says where it comes from.
{
  commit=$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)
  git -C "$root" diff --quiet HEAD 2>/dev/null || commit="$commit with uncommitted changes"
  cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
  grep -qw hypervisor /proc/cpuinfo && cpu="$cpu virtual machine"
  os=$(. /etc/os-release 2>/dev/null && echo "$PRETTY_NAME")
  cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt" | head -n 1)
  cxxv=$("${cxx:-c++}" -dumpfullversion 2>/dev/null || echo "?")
  cxx=$(readlink -f "$(command -v "${cxx:-c++}")" 2>/dev/null || echo "${cxx:-c++}")
  cairov=$(pkg-config --modversion cairo 2>/dev/null || echo "?")
  echo "Commit $commit, \`scripts/bench.sh\` of $(date -u '+%Y-%m-%d %H:%M UTC'), $reps repetitions:"
  echo "$cpu, $(nproc) cores (load average $load0 at the start of the timed benchmarks, $load1 at the end),"
  echo "$os, $(basename "${cxx:-c++}") $cxxv, cairo $cairov, Release build."
  echo
  cat "$build/bench-figures.md"
} >"$build/bench-table.md"
cat "$build/bench-table.md"

if [ "$update_doc" = 1 ]; then
  doc=$root/BENCHMARKS.md
  begin='<!-- the latest table: written by scripts/bench.sh --update-doc -->'
  end='<!-- end of the latest table -->'
  grep -qF "$begin" "$doc" && grep -qF "$end" "$doc" ||
    { echo "bench.sh: $doc has no latest-table markers" >&2; exit 1; }
  awk -v begin="$begin" -v end="$end" -v table="$build/bench-table.md" '
    $0 == begin { print; print ""; while ((getline line < table) > 0) print line; print ""; skip = 1; next }
    $0 == end { skip = 0 }
    !skip { print }' "$doc" >"$doc.new" && mv "$doc.new" "$doc"
  echo "bench.sh: the latest table in $doc replaced" >&2
fi
