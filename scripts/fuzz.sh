#!/bin/sh
# Runs the quote-reply fuzzer for SECONDS (default 60) from the seed corpus in
# fuzz/corpus/quote_reply. It is built in the sanitizer tree build-asan/ (clang only; see
# scripts/configure-sanitizers.sh), with the objects the sanitized suite uses. Fails on any
# crash, hang, leak or sanitizer report; the input that did it is left in build-asan/ as
# crash-*, timeout-*, leak-* or oom-*. Skips (and succeeds) when clang is missing.
#
#   scripts/fuzz.sh 3600     one hour
#   scripts/fuzz.sh --built 60
#                            without configuring or building first (the tree is built and
#                            something else may be using it)
#   build-asan/fuzz_quote_reply build-asan/corpus-quote_reply fuzz/corpus/quote_reply
#                            until stopped (Ctrl+C), after one build
set -e
cd "$(dirname "$0")/.."
built=no
if [ "${1:-}" = "--built" ]; then
  built=yes
  shift
fi
seconds="${1:-60}"
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found, the quote-reply fuzzer is skipped"
  exit 0
fi
if [ $built = no ]; then
  ./scripts/configure-sanitizers.sh >/dev/null
  cmake --build build-asan --target fuzz_quote_reply
fi
# new inputs go to a corpus of the build folder; the seeds in the repository stay as they are
mkdir -p build-asan/corpus-quote_reply
cd build-asan
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" \
./fuzz_quote_reply -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 corpus-quote_reply ../fuzz/corpus/quote_reply
