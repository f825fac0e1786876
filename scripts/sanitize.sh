#!/usr/bin/env bash
# The test suite under AddressSanitizer with UndefinedBehaviorSanitizer, and
# the concurrency tests under ThreadSanitizer. Any report fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
what=${1:-all}

# The window tests of `zqmap view` are left out here: they drive a real X
# server through SDL, X11 and D-Bus, which are not instrumented and keep
# allocations until exit by design (reported as leaks through frames the
# unwinder cannot name), and their screenshots wait on frame times that a
# Debug sanitized build stretches. They run in the ordinary suite; the same
# loop is run here through the framebuffer-file and recorded-input tests.
window_tests='^ZqmapView\.(Window|Click)'

if [[ $what == all || $what == asan ]]; then
  echo "== AddressSanitizer + UndefinedBehaviorSanitizer: whole suite"
  "$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DZQ_SANITIZE=address,undefined >/dev/null
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0 \
    ctest --test-dir "$root/build-asan" --output-on-failure -j"$jobs" -LE package -E "$window_tests"
fi

if [[ $what == all || $what == tsan ]]; then
  echo "== ThreadSanitizer: concurrency tests"
  # With the engine: the tile store's loader thread has a concurrency test of
  # its own, and the style engine one compiled document evaluated by two
  # threads at once (tests/zqstyle/test_zqstyle_tables.cpp).
  "$root/scripts/build.sh" "$root/build-tsan" -DCMAKE_BUILD_TYPE=Debug -DZQ_SANITIZE=thread >/dev/null
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/tsan.supp" \
    ctest --test-dir "$root/build-tsan" --output-on-failure -j"$jobs" -R "^Concurrency\." --no-tests=error
fi
