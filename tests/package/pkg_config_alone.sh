#!/bin/sh
# The installed .pc file must answer on a machine that has only this
# project's packages: with the system's .pc files hidden (no cairo, no pango
# development files), --cflags and --libs still succeed and name only our
# own folders and libraries. The public headers include neither cairo nor
# pango, so the shared libraries need no Requires.private.
set -eu
prefix=$1
pcdir=$(dirname "$(find "$prefix" -name ZQ_Common_MapR.pc | head -n 1)")
empty=$(mktemp -d)
trap 'rmdir "$empty"' EXIT
flags=$(PKG_CONFIG_LIBDIR="$empty" PKG_CONFIG_PATH="$pcdir" pkg-config --cflags --libs ZQ_Common_MapR)
echo "$flags"
case "$flags" in
  *cairo*|*pango*|*glib*) echo "pkg_config_alone: flags name cairo, pango or glib: $flags" >&2; exit 1 ;;
esac
for want in "/include/ZQ_Common" "-lZQ_Common_MapR" "-lZQ_Common_Draw2DR" "-lZQ_Common_BaseR"; do
  case "$flags" in
    *"$want"*) ;;
    *) echo "pkg_config_alone: '$want' missing from: $flags" >&2; exit 1 ;;
  esac
done
