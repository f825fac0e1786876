#!/usr/bin/env bash
# The armel step of CI: set-up, the cross build with its tests under qemu,
# the comparison of the native and armel frame digests, and one run of the
# armel instruction counts. When the cross packages cannot be installed (no
# root, no package archive) it says so and skips, without failing; once
# set-up succeeded, any failure fails.
# Expects the native build in build/ (scripts/test.sh), or builds the digest
# tool there.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if ! log=$("$root/scripts/armel-setup.sh" 2>&1); then
  echo "armel: SKIPPED: the armel cross packages could not be installed:"
  printf '%s\n' "$log" | tail -n 5 | sed 's/^/  /'
  exit 0
fi

set -e
"$root/scripts/armel-test.sh"
"$root/scripts/compare-digests.sh"
# The armel instruction counts once, figures not kept: keeps the counter and
# the cross-built elements from rotting.
"$root/scripts/armel-bench.sh" >/dev/null
