#!/bin/sh
# Builds the suite with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ (and
# the fuzzer with it, when clang is installed: scripts/configure-sanitizers.sh) and runs the
# whole suite there. Any sanitizer report ends its test with a failure. With --built the tree
# is taken as it is, neither configured nor built.
set -e
cd "$(dirname "$0")/.."
if [ "${1:-}" != "--built" ]; then
  ./scripts/configure-sanitizers.sh
  cmake --build build-asan
fi
cd build-asan
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$(pwd)/../scripts/lsan.supp}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2
