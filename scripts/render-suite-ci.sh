#!/usr/bin/env bash
# CI's stage of the render-test suite: runs it on ../shared/render-suite (beside
# the clone) and fails when a test listed in tests/render-suite/passing.txt no
# longer passes. Tests that pass and are not listed are named, to be added.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
suite=${ZQ_RENDER_SUITE:-$root/../shared/render-suite}
if [ ! -d "$suite/render-tests" ]; then
    echo "SKIPPED: render-test suite: no $suite/render-tests"
    exit 0
fi
out=${ZQ_RENDER_SUITE_OUT:-$root/build/render-suite}
rm -rf "$out"
# The runner's own count line ("N passed, M failed, K skipped") reads like a
# test runner's verdict; here the verdict is the passing list's, so the
# count is worded as what it is.
"$root/scripts/render-suite.sh" "$suite" "$out" --jobs 4 --timeout 60 | tail -n 12 |
    sed -E -e 's/^( +[a-z/-]+): ([0-9]+) passed, ([0-9]+) failed, ([0-9]+) skipped$/\1: \2 match, \3 differ, \4 skipped/' \
        -e 's/^([0-9]+) passed, ([0-9]+) failed, ([0-9]+) skipped$/render-suite: \1 match their picture, \2 differ, \3 skipped (the passing list decides this stage)/'
list="$root/tests/render-suite/passing.txt"
python3 - "$out/results.json" "$list" <<'PY'
import json, sys
results = {t["id"]: t for t in json.load(open(sys.argv[1]))["tests"]}
listed = [l.strip() for l in open(sys.argv[2]) if l.strip() and not l.startswith("#")]
lost = [t for t in listed if results.get(t, {}).get("status") != "passed"]
new = sorted(t for t, r in results.items() if r["status"] == "passed" and t not in set(listed))
for t in lost:
    r = results.get(t)
    print("render-suite: %s was passing and is now %s%s" % (t, r["status"] if r else "missing",
          " (%.4f %% differ)" % (100 * r["differing"]) if r and "differing" in r else ""))
if new:
    print("render-suite: %d tests pass that tests/render-suite/passing.txt does not list: %s" % (len(new), " ".join(new)))
sys.exit(1 if lost else 0)
PY
