#!/usr/bin/env bash
# Installs what the project needs from Debian's packages (Debian 12).
# As root it installs them; otherwise it names them in one line and checks.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  libcairo2-dev libpango1.0-dev libfreetype-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libprotozero-dev zlib1g-dev libsqlite3-dev libjpeg62-turbo-dev
  fonts-dejavu-core fonts-noto-cjk fonts-tlwg-loma-ttf
  nodejs npm
  nlohmann-json3-dev librsvg2-bin fonts-open-sans
  libsdl2-dev libx11-dev xvfb xdotool imagemagick
  clang-format
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# A machine that already has node and npm of its own needs no Debian ones.
if command -v npm >/dev/null 2>&1; then
  filtered=()
  for p in "${missing[@]}"; do [[ $p == nodejs || $p == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]+"${filtered[@]}"}")
fi

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
if [ "$(id -u)" -eq 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "setup: please run: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
