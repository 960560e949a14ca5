#!/bin/sh
# Runs the fuzzers one after the other, sharing SECONDS (default 60) between them, each from
# its seed corpus in fuzz/corpus/<name>: the quote reply (half of the time), the reply of a
# request for several codes and the /kline and /minute replies (a quarter each). They are
# built in the sanitizer tree build-asan/ (clang only; see scripts/configure-sanitizers.sh),
# with the objects the sanitized suite uses. Fails on any crash, hang, leak or sanitizer
# report; the input that did it is left in build-asan/ as crash-*, timeout-*, leak-* or oom-*.
# Skips (and succeeds) when clang is missing.
#
#   scripts/fuzz.sh 3600     one hour
#   scripts/fuzz.sh --built 60
#                            without configuring or building first (the tree is built and
#                            something else may be using it)
#   build-asan/fuzz_quote_reply build-asan/corpus-quote_reply fuzz/corpus/quote_reply
#                            until stopped (Ctrl+C), after one build (likewise
#                            fuzz_quote_batch and fuzz_history_reply)
set -e
cd "$(dirname "$0")/.."
built=no
if [ "${1:-}" = "--built" ]; then
  built=yes
  shift
fi
seconds="${1:-60}"
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found, the fuzzers are skipped"
  exit 0
fi
if [ $built = no ]; then
  ./scripts/configure-sanitizers.sh >/dev/null
  cmake --build build-asan --target fuzz_quote_reply fuzz_quote_batch fuzz_history_reply
fi
quarter=$((seconds / 4))
[ $quarter -ge 1 ] || quarter=1
cd build-asan
for run in "quote_reply $((seconds - 2 * quarter))" "quote_batch $quarter" "history_reply $quarter"; do
  set -- $run
  echo "== fuzz_$1, $2 s"
  # new inputs go to a corpus of the build folder; the seeds in the repository stay as they are
  mkdir -p "corpus-$1"
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" \
  "./fuzz_$1" -max_total_time="$2" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "corpus-$1" "../fuzz/corpus/$1"
done
