#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, generates the seed corpora, runs each fuzzer
# for a bounded time, then replays every corpus with the plain replay build
# (the same targets with a main that runs a folder of inputs, built without
# libFuzzer, at -O0 with assertions on, still sanitized), and finally replays the seeds and the
# newest inputs under valgrind, which sees stray writes inside the
# uninstrumented system libraries. Any crash, hang (an input slower than the
# timeout), sanitizer report or valgrind error fails the run.
#
# Where clang with libFuzzer is missing and cannot be installed, it says so
# and only replays the seeds (and any corpus kept from earlier runs) with the
# compiler there is.
#
#   scripts/fuzz.sh                 all six targets
#   scripts/fuzz.sh draw2d tile     some of them
#
# Each target starts from its generated seeds and its committed corpus
# (fuzz/corpus/<target>/: regression inputs, the files that once broke
# zqmap among them), which every replay runs too.
#
# ZQ_FUZZ_SECONDS (default 60): how long each fuzzer runs.
# ZQ_FUZZ_DEEP_SECONDS (default 300): how long the style, tile and pmtiles
# fuzzers run when the targets run in parallel (the faults they find lie
# deeper than a minute reaches); run one after another, they take
# ZQ_FUZZ_SECONDS like the others, so the stage's time stays bounded.
# ZQ_FUZZ_ENGINE=replay: skip libFuzzer even where it exists (replay only).
# ZQ_FUZZ_MEMCHECK_INPUTS (default 150): how many of each corpus's newest
# inputs valgrind replays, after the seeds.
# Everything lives in build-fuzz/: libfuzzer/, replay/ and memcheck/ builds, seeds/
# (made afresh each run), corpus/ (kept between runs), artifacts/ (the inputs
# that failed) and logs/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build-fuzz
seconds=${ZQ_FUZZ_SECONDS:-60}
deep_seconds=${ZQ_FUZZ_DEEP_SECONDS:-300}
memcheck_inputs=${ZQ_FUZZ_MEMCHECK_INPUTS:-150}
jobs=$(nproc 2>/dev/null || echo 2)
all_targets=(draw2d render tile pmtiles style input)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")
for t in "${targets[@]}"; do
  case " ${all_targets[*]} " in *" $t "*) ;; *) echo "fuzz: unknown target $t (${all_targets[*]})" >&2; exit 2 ;; esac
done

say() { echo "fuzz: $*"; }

max_len() {
  case $1 in
    draw2d) echo 4096 ;;
    render) echo 8192 ;;
    tile) echo 131072 ;;  # the largest sample tile is about 100 KB
    pmtiles) echo 32768 ;;  # a root directory fits 16 KiB; the fan-out archive is 23 KB
    style) echo 262144 ;;  # bright-v9 is 110 KB, with a small tile
    input) echo 65536 ;;  # routes and recordings of a few hundred points
  esac
}

"$root/scripts/setup.sh"
# The tile seeds include the sample tiles; without them the generated ones remain.
"$root/scripts/fetch-sample-data.sh" || say "sample tiles unavailable; the tile target starts from generated tiles only"

# ---------------------------------------------------------------- compiler
find_clang() {
  for v in clang++-14 clang++; do
    if command -v "$v" >/dev/null 2>&1; then
      cxx=$(command -v "$v")
      cc=$(command -v "${v/clang++/clang}" 2>/dev/null || true)
      [ -n "$cc" ] && return 0
    fi
  done
  return 1
}
have_libfuzzer() {
  local probe
  probe=$(mktemp -d "${TMPDIR:-/tmp}/zq-fuzz-probe.XXXXXX")
  printf '#include <cstddef>\n#include <cstdint>\nextern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n' \
    >"$probe/p.cpp"
  local ok=1
  "$cxx" -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1 || ok=0
  rm -rf "$probe"
  [ $ok -eq 1 ]
}

libfuzzer=0
cxx="" cc=""
if [ "${ZQ_FUZZ_ENGINE:-auto}" = replay ]; then
  say "ZQ_FUZZ_ENGINE=replay: libFuzzer not used"
elif find_clang && have_libfuzzer; then
  libfuzzer=1
elif [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
  say "installing Debian's clang-14 and its libFuzzer runtime"
  export DEBIAN_FRONTEND=noninteractive
  if apt-get update -qq && apt-get install -y -qq --no-install-recommends clang-14 libclang-rt-14-dev >/dev/null; then
    find_clang && have_libfuzzer && libfuzzer=1
  fi
fi

configure_and_build() {  # folder engine build-type sanitizers compiler-args...
  local dir=$1 engine=$2 type=$3 sanitize=$4
  shift 4
  local log
  log=$out/logs/build-$(basename "$dir").log
  { cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DZQ_BUILD_TESTS=OFF -DZQ_BUILD_EXAMPLES=ON \
      -DZQ_BUILD_FUZZERS=ON -DZQ_FUZZ_ENGINE="$engine" -DZQ_SANITIZE="$sanitize" "$@" &&
    cmake --build "$dir" -j"$jobs"; } >"$log" 2>&1 ||
    { tail -n 40 "$log"; say "build in $dir failed"; exit 1; }
}

mkdir -p "$out/logs" "$out/artifacts"
if [ $libfuzzer -eq 1 ]; then
  compiler=(-DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx")
  say "building the libFuzzer targets with $cxx"
  configure_and_build "$out/libfuzzer" LIBFUZZER RelWithDebInfo address,undefined "${compiler[@]}"
else
  compiler=()
  say "libFuzzer not available or not wanted: NOT FUZZING, only replaying the seeds and any kept corpus"
fi
say "building the replay targets"
configure_and_build "$out/replay" REPLAY Debug address,undefined "${compiler[@]}"
# cairo, pixman and pango are not instrumented, so the sanitizers miss their
# stray writes; valgrind sees them, in a build without sanitizers.
memcheck=0
if command -v valgrind >/dev/null 2>&1; then
  memcheck=1
  say "building the replay targets for valgrind"
  # DWARF 4: Debian's valgrind cannot read clang's default DWARF 5.
  configure_and_build "$out/memcheck" REPLAY RelWithDebInfo "" "${compiler[@]}" \
    -DCMAKE_C_FLAGS=-gdwarf-4 -DCMAKE_CXX_FLAGS=-gdwarf-4
else
  say "valgrind is missing: no memcheck replay"
fi

say "generating the seeds"
"$root/fuzz/make-seeds.sh" "$out/replay/fuzz/zq_fuzz_seeds" "$out/seeds"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp

failed=()
passed=0

# ---------------------------------------------------------------- fuzzing
if [ $libfuzzer -eq 1 ]; then
  run_fuzzer() {  # target seconds
    local t=$1 secs=$2
    mkdir -p "$out/corpus/$t"
    local committed=()
    [ -d "$root/fuzz/corpus/$t" ] && committed=("$root/fuzz/corpus/$t")
    # -timeout: an input slower than this is a hang; the outer timeout only
    # guards against the fuzzer itself not stopping.
    local dict=()
    [ -f "$root/fuzz/$t.dict" ] && dict=(-dict="$root/fuzz/$t.dict")
    # The first folder takes what the run finds; the others are only read.
    timeout $((secs + 300)) "$out/libfuzzer/fuzz/zq_fuzz_$t" "${dict[@]}" \
      -max_total_time="$secs" -timeout=5 -rss_limit_mb=2048 -max_len="$(max_len "$t")" \
      -print_final_stats=1 -artifact_prefix="$out/artifacts/$t-" \
      "$out/corpus/$t" "$out/seeds/$t" "${committed[@]}" >"$out/logs/fuzz-$t.log" 2>&1
  }
  deep() { case $1 in style | tile | pmtiles) return 0 ;; *) return 1 ;; esac; }
  declare -A took
  # In parallel when the machine has the cores for it.
  declare -A pid status
  if [ "$jobs" -ge $((2 * ${#targets[@]})) ]; then
    say "running ${targets[*]} in parallel: ${deep_seconds} s each for style, tile and pmtiles, ${seconds} s the others"
    for t in "${targets[@]}"; do
      if deep "$t"; then took[$t]=$deep_seconds; else took[$t]=$seconds; fi
      run_fuzzer "$t" "${took[$t]}" & pid[$t]=$!
    done
    for t in "${targets[@]}"; do
      if wait "${pid[$t]}"; then status[$t]=0; else status[$t]=$?; fi
    done
  else
    for t in "${targets[@]}"; do
      say "running $t for ${seconds} s"
      took[$t]=$seconds
      if run_fuzzer "$t" "$seconds"; then status[$t]=0; else status[$t]=$?; fi
    done
  fi
  for t in "${targets[@]}"; do
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/logs/fuzz-$t.log" | grep -o '[0-9]*$' || true)
    if [ "${status[$t]}" -eq 0 ]; then
      say "$t: ${runs:-?} inputs in ${took[$t]} s, no failure"
      passed=$((passed + 1))
    else
      say "$t: FAILED (exit ${status[$t]}); log $out/logs/fuzz-$t.log:"
      tail -n 60 "$out/logs/fuzz-$t.log" | sed 's/^/    /'
      failed+=("fuzz-$t")
    fi
  done
fi

# ---------------------------------------------------------------- replay
for t in "${targets[@]}"; do
  folders=("$out/seeds/$t")
  [ -d "$root/fuzz/corpus/$t" ] && folders+=("$root/fuzz/corpus/$t")
  [ -d "$out/corpus/$t" ] && folders+=("$out/corpus/$t")
  log=$out/logs/replay-$t.log
  if timeout 1800 "$out/replay/fuzz/zq_fuzz_$t" -v -timeout=20 "${folders[@]}" >"$log" 2>&1; then
    say "$t replay: $(grep '^replay: [0-9]* inputs' "$log" | sed 's/^replay: //')"
    passed=$((passed + 1))
  else
    say "$t replay: FAILED; log $log:"
    tail -n 60 "$log" | sed 's/^/    /'
    failed+=("replay-$t")
  fi
done

# ---------------------------------------------------------------- memcheck
# The seeds and the newest inputs of each corpus (those this run found),
# under valgrind, all targets at once.
if [ $memcheck -eq 1 ]; then
  declare -A vpid
  for t in "${targets[@]}"; do
    inputs=("$out/seeds/$t")
    [ -d "$root/fuzz/corpus/$t" ] && inputs+=("$root/fuzz/corpus/$t")
    if [ -d "$out/corpus/$t" ]; then
      while IFS= read -r f; do inputs+=("$out/corpus/$t/$f"); done \
        < <(ls -t "$out/corpus/$t" | head -n "$memcheck_inputs")
    fi
    timeout 1800 valgrind -q --error-exitcode=99 --leak-check=no --suppressions="$root/fuzz/valgrind.supp" \
      "$out/memcheck/fuzz/zq_fuzz_$t" -v -timeout=600 \
      "${inputs[@]}" >"$out/logs/memcheck-$t.log" 2>&1 &
    vpid[$t]=$!
  done
  for t in "${targets[@]}"; do
    log=$out/logs/memcheck-$t.log
    if wait "${vpid[$t]}"; then
      say "$t memcheck: $(grep '^replay: [0-9]* inputs' "$log" | sed 's/^replay: //')"
      passed=$((passed + 1))
    else
      say "$t memcheck: FAILED; log $log:"
      grep -v '^replay: ' "$log" | head -n 60 | sed 's/^/    /'
      failed+=("memcheck-$t")
    fi
  done
fi

[ $libfuzzer -eq 1 ] || say "reminder: libFuzzer was missing, so this run only replayed the corpora"
echo "fuzz: $passed passed, ${#failed[@]} failed${failed:+ (${failed[*]})}"
[ ${#failed[@]} -eq 0 ]
