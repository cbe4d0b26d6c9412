#!/usr/bin/env bash
# Wine's own behaviour: when a program ends on a press of the left button (the second press of a
# double-click ends engine-cycle) and the release comes after its window has gone, no window of
# Wine receives the release, and Wine keeps the button down for the session. The next program
# then reads the button as held when its window is activated. engine-cycle takes the click that
# activates its window like any other, so its first press still counts there: a double-click at
# once ends it, and a drag begun with that press is followed. A release that reaches a window of
# Wine clears the button. Real Windows tracks the button itself.
# usage: tests/windows/held_button_test.sh <wine-run> <prefix> <engine-cycle.exe> <button-state.exe>
set -euo pipefail
[[ $# -eq 4 ]] || {
  echo "usage: $0 <wine-run> <prefix> <engine-cycle.exe> <button-state.exe>" >&2
  exit 2
}
wine_run="$1" prefix="$2"
# shellcheck source=tests/windows/wine_desktop.sh
source "$(dirname "$0")/wine_desktop.sh"
program="$(absolute_path "$3")"
button_state="$(absolute_path "$4")"
# One Wine session for the whole test: the button's state is the session's.
wineserver --persistent

# start_program: starts engine-cycle, waits for its window and puts the pointer on the picture.
start_program() {
  "$wine_run" "$WINEPREFIX" "$program" >/dev/null 2>"$scratch/err" &
  app=$!
  window="$(xdotool search --sync --onlyvisible --limit 1 --name '^Torvelund Quessamor')"
  local X Y
  eval "$(xdotool getwindowgeometry --shell "$window" | grep '^[XY]=')"
  xdotool mousemove $((X + 200)) $((Y + 150))
  sleep 0.5
}
# ended_with_status_zero: waits up to 10 s for the program to end with status 0.
ended_with_status_zero() {
  for _ in $(seq 100); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
  local status=0
  kill -0 "$app" 2>/dev/null && { kill "$app"; return 1; }
  wait "$app" || status=$?
  [[ $status -eq 0 ]]
}
session_button() {
  "$wine_run" "$WINEPREFIX" "$button_state" | tr -d '\r'
}

start_program
# A double-click whose second press is held until the program has ended.
xdotool click 1 sleep 0.05 mousedown 1
ended_with_status_zero || fail "the double-click did not end the program with status 0"
xdotool mouseup 1
state="$(session_button)"
if [[ $state == down ]]; then
  echo "ok: Wine keeps the left button down after a program ended on its press and the release reached no window of Wine"
else
  fail "after a release that reached no window of Wine, the session's left button is $state"
fi

# The button is still down for Wine as the next program starts: a double-click at once ends it,
# its first press taken like any other and not as the click that activated the window.
start_program
[[ "$(session_button)" == down ]] || fail "the left button was not down for Wine as the program started"
xdotool click 1 sleep 0.05 mousedown 1
if ended_with_status_zero; then
  echo "ok: with the button kept down by Wine, the first press on a new window counts: a double-click at once ends the program"
else
  fail "with the button kept down by Wine, a double-click at once did not end the program: its first press was taken as the window's activation"
fi
xdotool mouseup 1

start_program
xdotool click 1 sleep 0.6 key Escape
ended_with_status_zero || fail "ESC did not end the program with status 0"
state="$(session_button)"
if [[ $state == up ]]; then
  echo "ok: a click whose release reaches a window of Wine leaves the button up again"
else
  fail "after a click on the window the session's left button is $state"
fi

finish_wine_test "the left button's state under Wine"
