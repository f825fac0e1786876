#!/usr/bin/env bash
# Prepares the cross build for Debian's armel port (ARMv5TE, soft-float EABI):
#  - the cross toolchain and the user-mode emulator, as host packages
#    (crossbuild-essential-armel, qemu-user): installed when root, otherwise
#    named in one apt-get line and the script fails;
#  - a private armel root holding the libraries the build links and the tests
#    run against (cairo, pango, GoogleTest and what they pull in), unpacked
#    from the armel packages of the host's own Debian sources.
#
# Why a private root and not multiarch ":armel" packages: a multiarch install
# needs every shared package at the same version for both architectures, and
# the security archive carries no armel builds, so on an updated host the
# amd64 and armel versions of libmount1, libpcre2 and others differ and apt
# refuses. The private root is resolved by apt on its own, touches no host
# package, and is also the prefix the emulator loads libraries from.
#
# Idempotent: a root built for the same package list is kept.
# Prints the root's path on its last line.
# Environment: ZQ_ARMEL_SYSROOT, where the root goes (default .cache/armel-sysroot).
#
#   scripts/armel-setup.sh             the root the libraries and tests need
#   scripts/armel-setup.sh --examples  also what the map engine links (zlib, SQLite, libjpeg,
#                                      protozero, nlohmann-json), for the armel frame counts
#                                      of scripts/bench.sh --armel
# The example packages are a second stage with a stamp of their own, so a
# root built without them is extended, not rebuilt.
set -euo pipefail
with_examples=0
case "${1:-}" in
  --examples) with_examples=1 ;;
  "") ;;
  *) echo "armel-setup: unknown option $1 (--examples or nothing)" >&2; exit 2 ;;
esac
root=$(cd "$(dirname "$0")/.." && pwd)
sysroot=${ZQ_ARMEL_SYSROOT:-$root/.cache/armel-sysroot}

HOST_PACKAGES=(crossbuild-essential-armel qemu-user)
# Development packages of the armel root: what the libraries and tests link.
ARMEL_PACKAGES=(libcairo2-dev libpango1.0-dev libfreetype-dev libgtest-dev)
# What zqmap's elements link besides the libraries (the second stage).
ARMEL_EXAMPLE_PACKAGES=(zlib1g-dev libsqlite3-dev libjpeg62-turbo-dev libprotozero-dev nlohmann-json3-dev)
# Unpacked from the armel root only partly or not at all:
#  - C library and compiler headers: the cross toolchain brings its own, and
#    a second copy on the include path would shadow them;
#  - font configuration and fonts: the emulated tests then read the host's
#    /etc/fonts and fonts, so text lays out exactly as in the native build;
#  - tools that only the package scripts use.
SKIP_PACKAGES=' libc6-dev linux-libc-dev libcrypt-dev libnsl-dev libtirpc-dev libc-dev-bin
  fontconfig-config fonts-dejavu-core fontconfig
  dpkg tar debconf sysvinit-utils lsb-base python3 python3-minimal python3.11 python3.11-minimal
  libpython3-stdlib libpython3.11-minimal libpython3.11-stdlib python3-distutils python3-lib2to3 '

missing=()
for p in "${HOST_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "armel-setup: installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "armel-setup: please run: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi

stamp="$sysroot/.zq-armel-root"
want="packages: ${ARMEL_PACKAGES[*]}; skipped: $(echo $SKIP_PACKAGES)"
example_stamp="$sysroot/.zq-armel-examples"
example_want="packages: ${ARMEL_EXAMPLE_PACKAGES[*]}"
apt_dir="$sysroot.apt"
# The host's sources and keys, but an empty package state of its own and armel
# as the only architecture: apt resolves the armel root like a fresh system.
apt_opts=(
  -o "Dir::State=$apt_dir" -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::State::status=$apt_dir/status"
  -o "Dir::Cache=$apt_dir" -o "Dir::Cache::archives=$apt_dir/archives"
  -o "Dir::Etc::Preferences=$apt_dir/preferences" -o "Dir::Etc::PreferencesParts=$apt_dir/preferences.d"
  -o APT::Architecture=armel -o "APT::Architectures=armel"
  -o APT::Install-Recommends=false -o Debug::NoLocking=1
)

# Downloads the named armel packages with everything they depend on and
# unpacks them into the root, then makes the root self-contained.
unpack_into_root() {
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$apt_dir/preferences.d"
  [ -f "$apt_dir/status" ] || : >"$apt_dir/status"
  apt-get "${apt_opts[@]}" update -qq
  apt-get "${apt_opts[@]}" install -y -qq --download-only "$@" >/dev/null

  mkdir -p "$sysroot"
  for deb in "$apt_dir"/archives/*.deb; do
    name=$(dpkg-deb -f "$deb" Package)
    case "$SKIP_PACKAGES" in *" $name "*) continue ;; esac
    dpkg-deb -x "$deb" "$sysroot"
  done

  # Absolute symbolic links inside the root point into the host; make them
  # relative so the root is self-contained (the linker and the emulator follow them).
  while IFS= read -r -d '' link; do
    target=$(readlink "$link")
    case "$target" in
      /*) ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$sysroot$target")" "$link" ;;
    esac
  done < <(find "$sysroot" -type l -print0)

  # The .pc files name /usr prefixes; pkg-config adds the root in front of them
  # (PKG_CONFIG_SYSROOT_DIR, set by the toolchain file). Libraries named with a
  # full path in a linker script need the same treatment (already rewritten
  # paths no longer match, so a second stage leaves them alone).
  while IFS= read -r -d '' script; do
    if head -c 200 "$script" | grep -q 'GNU ld script'; then
      sed -i "s#\\([ (]\\)/\\(usr/\\)\\{0,1\\}lib/arm-linux-gnueabi/#\\1$sysroot/\\2lib/arm-linux-gnueabi/#g" "$script"
    fi
  done < <(find "$sysroot/usr/lib/arm-linux-gnueabi" -maxdepth 1 -name '*.so' -type f -print0)
  rm -rf "$apt_dir/archives"
}

if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ]; then
  echo "armel-setup: building the armel root in $sysroot" >&2
  rm -rf "$sysroot" "$apt_dir"
  unpack_into_root "${ARMEL_PACKAGES[@]}"
  # The C and C++ runtime the emulator loads must be there even though their
  # headers were skipped.
  for lib in ld-linux.so.3 libc.so.6 libm.so.6 libstdc++.so.6 libgcc_s.so.1; do
    [ -e "$sysroot/lib/arm-linux-gnueabi/$lib" ] || [ -e "$sysroot/usr/lib/arm-linux-gnueabi/$lib" ] || {
      echo "armel-setup: $lib is missing from the armel root" >&2
      exit 1
    }
  done
  echo "$want" >"$stamp"
fi

if [ "$with_examples" -eq 1 ] && { [ ! -f "$example_stamp" ] || [ "$(cat "$example_stamp")" != "$example_want" ]; }; then
  echo "armel-setup: adding zqmap's libraries to the armel root" >&2
  unpack_into_root "${ARMEL_EXAMPLE_PACKAGES[@]}"
  echo "$example_want" >"$example_stamp"
fi
echo "$sysroot"
