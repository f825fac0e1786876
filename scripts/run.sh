#!/usr/bin/env bash
# Set-up, build, and the main job: zqmap renders the Bangkok sample into out/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/fetch-sample-data.sh"
"$root/scripts/build.sh" "$root/build" >/dev/null
"$root/build/examples/zqmap/zqmap" demo --tiles "$root/.cache/sample/bangkok" --out "$root/out" "$@"
