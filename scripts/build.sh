#!/bin/sh
# Configures and builds the project into ./build (through ccache when it is installed).
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
launcher=""
command -v ccache >/dev/null 2>&1 &&
  launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $launcher
cmake --build build
