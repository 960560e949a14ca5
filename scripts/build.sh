#!/bin/sh
# Configures and builds the project into ./build (through ccache when it is installed):
# everything, or only the targets named (./run builds the programs alone).
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
launcher=""
command -v ccache >/dev/null 2>&1 &&
  launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
# optimised, with line tables for backtraces; full debug information (variables, types)
# doubles the time of every compile and link: configure a Debug tree for a debugger. Each
# library compiles as a few unity sources (16 files each), which takes a fraction of the time
# of one compile a file.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 $launcher
if [ $# -gt 0 ]; then
  cmake --build build --target "$@"
else
  cmake --build build
fi
