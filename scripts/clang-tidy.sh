#!/bin/sh
# Runs clang-tidy with the root .clang-tidy over the sources of a build configured with
# -DCMAKE_EXPORT_COMPILE_COMMANDS=ON, one folder at a time, at low priority.
#   scripts/clang-tidy.sh [folder...]      (default: src tools; BUILD=dir picks the build, default build;
#                                           it must be configured with -DCMAKE_UNITY_BUILD=OFF)
# The build's precompiled headers are GCC's, which clang cannot read: the compile commands are
# copied with the headers' plain text included instead.
set -eu
cd "$(dirname "$0")/.."
command -v clang-tidy >/dev/null 2>&1 || {
    echo "installing clang-tidy"
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends clang-tidy
}
build=${BUILD:-build}
[ -f "$build/compile_commands.json" ] || {
    echo "no $build/compile_commands.json: configure with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON" >&2
    exit 2
}
# a unity build lists its unity sources, not the files: the folders would find nothing to check
if grep -q "^CMAKE_UNITY_BUILD:BOOL=ON" "$build/CMakeCache.txt" 2>/dev/null; then
    echo "$build is a unity build: configure one with -DCMAKE_UNITY_BUILD=OFF for clang-tidy" >&2
    exit 2
fi
tidy=$(pwd)/$build/tidy
mkdir -p "$tidy"
for pch in "$build"/CMakeFiles/yanlan_pch_*.dir/cmake_pch.hxx; do
    [ -f "$pch" ] || continue
    name=$(basename "$(dirname "$pch")" .dir)
    # a folder sees only the headers of its own libraries: skip the others
    sed -E 's@^#include (<[^>]*>)@#if __has_include(\1)\n#include \1\n#endif@' "$pch" >"$tidy/$name.hxx"
done
sed -E "s#[^ \"]*/CMakeFiles/(yanlan_pch_[a-z]+)\\.dir/cmake_pch\\.hxx#$tidy/\\1.hxx#g" \
    "$build/compile_commands.json" >"$tidy/compile_commands.json"
[ $# -gt 0 ] || set -- src tools
for folder in "$@"; do
    echo "== $folder"
    nice run-clang-tidy -quiet -j "${JOBS:-1}" -p "$tidy" "$(pwd)/$folder/" 2>/dev/null |
        grep -v '^clang-tidy-[0-9]* \|^[0-9]* warnings\? generated\|^Suppressed\|^Use -header-filter' || true
done
