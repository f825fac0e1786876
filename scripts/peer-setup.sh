#!/usr/bin/env bash
# Installs what only the side-by-side benchmark needs (scripts/bench.sh
# --peer): Mapnik 3.1 from Debian's packages, with its AGG renderer. Kept
# apart from scripts/setup.sh because it pulls in about 140 packages (GDAL,
# Boost, PROJ) that nothing else in the project uses, and CI does not run
# the side-by-side. As root it installs them; otherwise it names them.
set -euo pipefail

PACKAGES=(libmapnik-dev)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
if [ "$(id -u)" -eq 0 ]; then
  echo "peer-setup: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null ||
    { apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; }
else
  echo "peer-setup: please run: sudo apt-get install --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
