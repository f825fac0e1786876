#!/usr/bin/env bash
# The project's own C and C++ sources (every tracked .h, .hpp and .cpp) laid
# out as .clang-format says: `clang-format --dry-run -Werror`, which names
# each line it would change. To lay a file out: `clang-format -i FILE`.
# Debian 12's clang-format (14) is the reference; scripts/setup.sh installs it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
  echo "format-check.sh: clang-format is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi
if git ls-files -z '*.h' '*.hpp' '*.cpp' '*.c' | xargs -0 "$format" --dry-run -Werror; then
  echo "format-check.sh: every source is laid out as .clang-format says"
else
  echo "format-check.sh: run clang-format -i on the files named above" >&2
  exit 1
fi
