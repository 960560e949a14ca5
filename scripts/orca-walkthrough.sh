#!/bin/sh
# A manual check with a real screen reader: the program driven by the keyboard alone under
# Orca, from the login to a holding, and what Orca speaks at each step written down.
#
#   scripts/orca-walkthrough.sh [OUT]
#
# Runs on a hidden X display (Xvfb, openbox) with a D-Bus session and AT-SPI bus of its own,
# a fresh ledger and the simulated quote service on 127.0.0.1; Orca's debug log gives what it
# speaks. OUT (default build/orca-walkthrough.txt) gets, for each step, its keys and Orca's
# "SPEECH OUTPUT" lines (Orca's whole debug log is kept as OUT.orca-debug). Needs the programs built (./run or scripts/build.sh yanlan
# yanlan-ledger yanlan-market) and the Debian packages orca, speech-dispatcher, espeak-ng,
# xvfb, openbox, xdotool, dbus-daemon and at-spi2-core. Not part of ./test: Orca's words
# depend on its version and settings, and it takes a minute or two.
set -e
cd "$(dirname "$0")/.."
if [ "$1" != --inner ]; then
  for tool in xvfb-run openbox dbus-run-session orca xdotool; do
    command -v "$tool" >/dev/null 2>&1 || {
      echo "$tool is not installed" >&2
      exit 1
    }
  done
  for program in yanlan yanlan-ledger yanlan-market; do
    [ -x "build/$program" ] || {
      echo "build/$program is not built" >&2
      exit 1
    }
  done
  out="$(realpath -m "${1:-build/orca-walkthrough.txt}")"
  exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" \
    dbus-run-session -- "$0" --inner "$out"
fi

out="$2"
work="$(mktemp -d)"
pids=""
cleanup() {
  for pid in $pids; do kill "$pid" 2>/dev/null || true; done
  cp "$work/orca-debug.out" "$out.orca-debug" 2>/dev/null || true
  # Orca may not end on a plain kill
  sleep 2
  for pid in $pids; do kill -9 "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
# a home of its own: Orca's settings and the program's Config.ini start fresh, and nothing of
# the user's is touched
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM QT_LINUX_ACCESSIBILITY_ALWAYS_ON
export QT_QPA_PLATFORM=xcb

openbox >/dev/null 2>&1 &
pids="$pids $!"
log="$work/orca-debug.out"
orca --replace --debug-file="$log" >"$work/orca.out" 2>&1 &
pids="$pids $!"
# Orca is up once its default script is active; it says so only once a program is there to
# read (without a sound card its speech server does not start: it logs what it would say all
# the same)
tries=0
until grep -aq "activating script" "$log" 2>/dev/null; do
  tries=$((tries + 1))
  [ $tries -lt 600 ] || {
    echo "Orca did not start" >&2
    cat "$work/orca.out" >&2
    exit 1
  }
  sleep 0.1
done

port="${YANLAN_MARKET_PORT:-18090}"
build/yanlan-market --listen "127.0.0.1:$port" --clock always >"$work/market.log" 2>&1 &
pids="$pids $!"
until grep -q "^listening on" "$work/market.log" 2>/dev/null; do sleep 0.1; done
build/yanlan-ledger create "$work/Sys.dat" >/dev/null
build/yanlan --ledger "$work/Sys.dat" --quote-host "127.0.0.1:$port" >"$work/yanlan.log" 2>&1 &
pids="$pids $!"

: >"$out"
seen=$(wc -l <"$log")
# Orca's words since the last step, under the step's name, once PATTERN has been spoken (or
# after SECONDS, 20 unless given, noted as not heard: a key may be slow to arrive, and its
# words come under a later step) and a second more
record() {
  tries=0
  limit=$((${3:-20} * 10))
  until tail -n +"$((seen + 1))" "$log" | grep -a "SPEECH OUTPUT" | grep -aq -- "$2"; do
    tries=$((tries + 1))
    [ $tries -lt $limit ] || break
    sleep 0.1
  done
  sleep 1
  {
    echo "== $1"
    [ $tries -lt $limit ] || echo "   (not heard: $2)"
    tail -n +"$((seen + 1))" "$log" | grep -a "SPEECH OUTPUT" |
      sed -e "s/^\([0-9:.]*\) - SPEECH OUTPUT: /   \1 /" -e "s/ *{'established': False}//"
  } >>"$out"
  seen=$(wc -l <"$log")
}
key() { xdotool key --clearmodifiers --delay 400 "$@"; }
typed() { xdotool type --delay 200 "$1"; }

record "start: the login dialog" "password text" 60
typed 123456
key Return
record "123456 typed, Enter: the question on the trade rules" "push button"
key Return
record "Enter (是): the main window" "证券代码"
key shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
record "Shift+Tab x7: the navigation" "短线试验"
key Return
record "Enter" "证券代码"
typed pf
record "pf typed: the matches" "PFYH"
key Down
record "Down" "个匹配\| [A-Z]*\.'"
key Up
record "Up" "PFYH"
key Return
record "Enter: the match taken" "已选"
key shift+Tab shift+Tab
record "Shift+Tab x2: back to the quote" "证券名称"
key Down
record "Down" "最新价格"
key Down
record "Down" "可用余额"
key Down
record "Down" "可买数量"
key F1 Tab Tab
record "F1 Tab Tab: 委托方式" "combo box"
key Down
record "Down" "限价委托"
key Tab Down Down Down Down Down Down Down Down Down Down
record "Tab, Down x10: 委托价格" "委托价格"
key Tab
typed 100
key Return
record "Tab, 100, Enter" "买入 push button"
key Return
record "Enter: the question" "请确认"
key Return
record "Enter (是): the answer" "push button"
key Return
record "Enter" "证券代码"
key F3
record "F3: 委托查询" "状态"
key Delete
record "Delete: the question" "push button"
key Tab
record "Tab" "push button"
key Return
record "Enter (是): the answer" "push button"
key Return
record "Enter" "状态"
key F1 ctrl+a
typed 600000
key Tab Tab Up
record "F1, ctrl+a, 600000, Tab Tab Up: 市价委托" "市价委托"
key Tab
typed 100
key Return Return
record "Tab, 100, Enter Enter: the question" "请确认"
key Return
record "Enter (是): the answer" "push button"
key Return
record "Enter" "证券代码"
key F4
record "F4: 持股表" "证券代码 600000"
key Right
record "Right" "成本价"
echo "Orca's words, step by step: $out"
