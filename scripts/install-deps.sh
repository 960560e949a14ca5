#!/bin/sh
# Installs the Debian packages the build, the program and the tests need, when missing.
set -e
packages="g++ cmake ninja-build pkg-config qt6-base-dev qt6-charts-dev libqt6opengl6-dev libqt6sql6-sqlite libsqlite3-dev \
libcurl4-openssl-dev libgsf-1-dev libcpp-httplib-dev libgl-dev libxkbcommon-dev xvfb xauth \
fonts-arphic-uming fonts-wqy-microhei qt6-translations-l10n python3 python3-xlrd rime-data-pinyin-simp desktop-file-utils dpkg-dev file \
clang clang-format libclang-rt-14-dev libfuzzer-14-dev lintian appstream \
dbus-daemon at-spi2-core python3-pyatspi"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  # only what the packages depend on: what they merely recommend (a GTK theme for Qt, LLVM's
  # development files, ...) is not used here and adds a quarter to the time. Without dpkg's fsync after
  # each file, which only matters should the machine lose power during the install.
  set -- -y --no-install-recommends -o Dpkg::Options::=--force-unsafe-io
  apt-get install "$@" $missing || { apt-get update && apt-get install "$@" $missing; }
fi
