#!/bin/sh
# Fails when a C++ source or header in src, tests, tools, bench or fuzz differs from what
# clang-format makes of it with .clang-format; lists each place. Reformat a file with
# `clang-format -i FILE`.
set -e
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null 2>&1; then
  echo "check-format: clang-format not found (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
find src tests tools bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run --Werror
