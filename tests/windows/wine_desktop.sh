# shellcheck shell=bash disable=SC2154 # prefix is the sourcing test's
# Sourced by the tests under Wine: a private Xvfb with a window manager, as every Windows desktop
# has one, and a Wine session of its own on it in the prefix `prefix`; `scratch`, a folder of the
# test's removed at exit; `fail` and `finish_wine_test` for the report.

# The absolute path of a file that exists.
absolute_path() {
  echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
}

WINEPREFIX="$(mkdir -p "$prefix" && cd "$prefix" && pwd)"
export WINEPREFIX
scratch="$(mktemp -d)"

display_pipe="$scratch/display"
mkfifo "$display_pipe"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_pipe" >/dev/null 2>&1 &
xvfb=$!
read -r display_number <"$display_pipe"
export DISPLAY=":$display_number"
openbox >/dev/null 2>&1 &
window_manager=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
close_wine_desktop() {
  wineserver -k >/dev/null 2>&1 || true
  kill "$window_manager" "$xvfb" 2>/dev/null || true
  rm -rf "$scratch"
}
trap close_wine_desktop EXIT
# Wine's session starts afresh on this display.
wineserver -k >/dev/null 2>&1 || true
wineserver --wait

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
# finish_wine_test <what>: the summary line and the exit status.
finish_wine_test() {
  [[ $failures -eq 0 ]] || { echo "$1: $failures checks failed"; exit 1; }
  echo "$1: all checks passed"
}
