#!/bin/sh
# A shared library exports its public classes and nothing of its internals
# or of the third-party code it is built with (hidden visibility).
#   hidden_internals.sh LIBRARY PATTERN [LIBRARY PATTERN ...]
# PATTERN: an extended regular expression of the demangled names that must
# not be exported.
set -eu
status=0
while [ $# -ge 2 ]; do
  lib=$1 pattern=$2
  shift 2
  if found=$(nm -DC --defined-only "$lib" | grep -E "$pattern"); then
    echo "hidden_internals: $lib exports internals:" >&2
    printf '%s\n' "$found" | head -n 10 >&2
    status=1
  fi
done
exit $status
