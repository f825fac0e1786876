#!/usr/bin/env bash
# The benchmark command: builds in Release into build-bench/, counts the
# instructions of fixed frames under callgrind, runs the benchmarks and
# prints one table of the seven figures with their goals and ratios.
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
#
# Extra arguments after -- go to zq_bench (Google Benchmark options, such as
# --benchmark_filter=frame/). ZQ_BENCH_REPETITIONS (default 5) sets the
# repetitions whose medians the table shows. The table is also written to
# build-bench/bench-table.md.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZQ_BENCH_BUILD:-$root/build-bench}
mode=full
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --smoke) mode=smoke ;;
    --callgrind) mode=callgrind ;;
    --no-callgrind) mode=nocallgrind ;;
    --armel) exec "$root/scripts/armel-bench.sh" ;;
    --soak) mode=soak ;;
    --soak-short) mode=soakshort ;;
    --) shift; extra=("$@"); break ;;
    -h|--help) sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done

"$root/scripts/setup.sh"
"$root/scripts/fetch-sample-data.sh"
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

if [ "$mode" = soak ]; then
  "$soak" --frames 100000 --every 1000 "${extra[@]}"
  exit 0
fi
if [ "$mode" = soakshort ]; then
  "$soak" --frames 2000 --every 250 "${extra[@]}"
  exit 0
fi

if [ "$mode" = smoke ]; then
  for f in full scroll perspective cairo-full cairo-perspective; do "$frame" "$f"; done
  "$bench" --zq_smoke "${extra[@]}"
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
