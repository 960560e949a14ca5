#!/bin/sh
# Configures build-asan/: every target of the suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, no benchmarks and no package test. With clang the same tree also
# carries the fuzzer's coverage, so it gives both the sanitized suite and the fuzzer; without
# clang it is built with g++ and has no fuzzer. Uses ccache when it is installed.
set -e
cd "$(dirname "$0")/.."
compiler=g++
fuzz=OFF
if command -v clang++ >/dev/null 2>&1; then
  compiler=clang++
  fuzz=ON
fi
# a tree made with the other compiler cannot be switched over: start it afresh
if [ -f build-asan/CMakeCache.txt ] &&
   ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*/$compiler\$" build-asan/CMakeCache.txt &&
   ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=$compiler\$" build-asan/CMakeCache.txt; then
  rm -rf build-asan
fi
launcher=""
command -v ccache >/dev/null 2>&1 && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
# -O1 and line tables: what the sanitizers' reports need (a stack with files and lines), at
# about half the compile time of -O2 with full debug information
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=$compiler \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 \
  -DYANLAN_SANITIZE=ON -DYANLAN_FUZZ=$fuzz $launcher
