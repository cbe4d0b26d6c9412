#!/usr/bin/env bash
# The Windows program's message boxes under Wine, on a private Xvfb with a window manager: a
# failure to start shows its one-line reason and ends with status 1 once answered; started
# without a console (as from a shortcut), --help, --version and an unknown argument show their
# answer in a box, with statuses 0, 0 and 2, an argument beyond ASCII as it was typed; with
# standard streams no box appears at all. Each box is found by its title, its text read by
# message-box-text.exe, and answered with Return.
# usage: tests/windows/message_box_test.sh <wine-run> <prefix> <engine-cycle.exe> <message-box-text.exe> <version>
set -euo pipefail
[[ $# -eq 5 ]] || {
  echo "usage: $0 <wine-run> <prefix> <engine-cycle.exe> <message-box-text.exe> <version>" >&2
  exit 2
}
wine_run="$1" prefix="$2" version="$5"
# shellcheck source=tests/windows/wine_desktop.sh
source "$(dirname "$0")/wine_desktop.sh"
program="$(absolute_path "$3")"
box_text="$(absolute_path "$4")"

# expect_box <what> <status> <text> <command...>: runs the command, reads the box it shows,
# answers it with Return and checks the exit status.
expect_box() {
  local what="$1" status="$2" text="$3"
  shift 3
  rm -f "$scratch/status"
  (
    code=0
    "$@" >"$scratch/out" 2>"$scratch/err" || code=$?
    echo "$code" >"$scratch/status"
  ) &
  local runner=$!
  local shown
  if ! shown="$("$wine_run" "$WINEPREFIX" "$box_text" engine-cycle 60 | tr -d '\r')"; then
    fail "$what: no message box appeared (stderr: $(cat "$scratch/err"))"
    kill "$runner" 2>/dev/null || true
    return
  fi
  [[ "$shown" == "$text" ]] || fail "$what: the box said '$shown', not '$text'"
  # A box that has not taken the focus yet misses the key: it is pressed again until the
  # program ends.
  local box
  box="$(xdotool search --sync --onlyvisible --limit 1 --name '^engine-cycle$')"
  for _ in $(seq 10); do
    xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
    xdotool key Return
    for _ in $(seq 20); do
      [[ -f "$scratch/status" ]] && break 2
      sleep 0.1
    done
  done
  if [[ ! -f "$scratch/status" ]]; then
    fail "$what: the program did not end once the box was answered"
    kill "$runner" 2>/dev/null || true
    return
  fi
  [[ "$(cat "$scratch/status")" -eq "$status" ]] ||
    fail "$what: status $(cat "$scratch/status"), not $status"
  echo "ok: $what"
}

in_wine() {
  "$wine_run" "$WINEPREFIX" "$@"
}
# Started through Wine's start command, the program has no standard streams and no console
# around it, as when it is started from a shortcut or a file manager; start /wait returns its
# status.
without_console() {
  "$wine_run" "$WINEPREFIX" start /wait /unix "$program" "$@"
}

expect_box "a window that cannot open: the reason in one line, status 1" 1 \
  "engine-cycle: cannot open the window: bogus not available" \
  env SDL_VIDEODRIVER=bogus "$wine_run" "$WINEPREFIX" "$program"
[[ "$(tr -d '\r' <"$scratch/err")" == "engine-cycle: cannot open the window: bogus not available" ]] ||
  fail "the failure's line on standard error was: $(cat "$scratch/err")"
expect_box "--version without a console" 0 "engine-cycle $version" without_console --version
# The box shows the same usage as a console does, bar the last line break.
usage="$("$wine_run" "$WINEPREFIX" "$program" --help | tr -d '\r')"
[[ "$usage" == "Usage: engine-cycle [--help | --version]"* ]] || fail "--help printed: $usage"
expect_box "--help without a console" 0 "$usage" without_console --help
expect_box "an unknown argument without a console: status 2" 2 \
  "engine-cycle: unknown argument '--bogus'; try 'engine-cycle --help'" without_console --bogus
# The command line reaches the program in UTF-8: an argument is shown as it was typed.
expect_box "an unknown argument beyond ASCII, as it was typed" 2 \
  "engine-cycle: unknown argument '--tempo=½'; try 'engine-cycle --help'" without_console --tempo=½

# With standard streams (redirected, as in a pipe or a file), the answer goes there and the
# program ends by itself: a box would hold it until answered.
for case in "--version:0:engine-cycle $version" "--bogus:2:"; do
  IFS=: read -r argument status expected <<<"$case"
  # A Windows program's text output ends its lines with a carriage return too.
  out="$(timeout 60 "$wine_run" "$WINEPREFIX" "$program" "$argument" 2>/dev/null | tr -d '\r'; exit "${PIPESTATUS[0]}")" &&
    got=0 || got=$?
  [[ $got -eq $status && "$out" == "$expected" ]] ||
    fail "$argument with standard streams: status $got, printed '$out'"
  [[ $got -eq 124 ]] || echo "ok: $argument with standard streams prints there and shows no box"
done

finish_wine_test "message boxes under Wine"
