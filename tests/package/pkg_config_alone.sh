#!/bin/sh
# The installed .pc files must answer on a machine that has only this
# project's packages: with the system's .pc files hidden (no cairo, no pango,
# no SQLite or zlib development files), --cflags and --libs still succeed
# and name only our own folders and libraries. The public headers include
# none of them, so the shared libraries need no Requires.private.
set -eu
prefix=$1
pcdir=$(dirname "$(find "$prefix" -name ZQ_Common_MapR.pc | head -n 1)")
empty=$(mktemp -d)
trap 'rmdir "$empty"' EXIT
# module, then the flags it must give
check() {
  module=$1
  shift
  flags=$(PKG_CONFIG_LIBDIR="$empty" PKG_CONFIG_PATH="$pcdir" pkg-config --cflags --libs "$module")
  echo "$module: $flags"
  case "$flags" in
    *cairo*|*pango*|*glib*|*sqlite*|*-lz\ *|*-lz) echo "pkg_config_alone: $module names a third-party library: $flags" >&2; exit 1 ;;
  esac
  for want in "$@"; do
    case "$flags" in
      *"$want"*) ;;
      *) echo "pkg_config_alone: '$want' missing from $module: $flags" >&2; exit 1 ;;
    esac
  done
}
check ZQ_Common_MapR "/include/ZQ_Common" "-lZQ_Common_MapR" "-lZQ_Common_Draw2DR" "-lZQ_Common_BaseR"
# The map engine, when it was built: the scene brings the libraries under it.
if [ -f "$pcdir/ZQ_Common_SceneR.pc" ]; then
  check ZQ_Common_SceneR "-lZQ_Common_SceneR" "-lZQ_Common_TilesR" "-lZQ_Common_StyleR" "-lZQ_Common_MapR" \
    "-lZQ_Common_BaseR"
fi
