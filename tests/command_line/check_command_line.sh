#!/usr/bin/env bash
# Runs the real program with each kind of command line, with no display at all, and checks its
# exit status and both output streams.
# usage: check_command_line.sh PROGRAM VERSION
set -uo pipefail
export LC_ALL=C
program="$1" version="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Runs the program without a display; sets status, out and err.
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$program" "$@" \
    >"$scratch/out" 2>"$scratch/err" </dev/null
  status=$?
  out="$(cat "$scratch/out")" err="$(cat "$scratch/err")"
}

run --help
[[ $status -eq 0 ]] || fail "--help ended with status $status"
[[ "$out" == "Usage: engine-cycle [--help | --version]"$'\n'* ]] || fail "--help printed: $out"
[[ -z "$err" ]] || fail "--help wrote to standard error: $err"

run --version
[[ $status -eq 0 ]] || fail "--version ended with status $status"
[[ "$(od -c "$scratch/out")" == "$(printf 'engine-cycle %s\n' "$version" | od -c)" ]] ||
  fail "--version printed '$out', not 'engine-cycle $version' and a newline"
[[ -z "$err" ]] || fail "--version wrote to standard error: $err"

for arguments in "--bogus" "-h" "file.jpg --help" "--version extra"; do
  # shellcheck disable=SC2086 # each case is a list of words
  run $arguments
  first="${arguments%% *}"
  [[ "$first" == --help || "$first" == --version ]] && first="${arguments##* }"
  [[ $status -eq 2 ]] || fail "'$arguments' ended with status $status, not 2"
  [[ -z "$out" ]] || fail "'$arguments' wrote to standard output: $out"
  [[ "$err" == "engine-cycle: unknown argument '$first'; try 'engine-cycle --help'" ]] ||
    fail "'$arguments' said: $err"
done

# A help that cannot be written is a failure, not a success.
env -u DISPLAY "$program" --help >/dev/full 2>"$scratch/err"
status=$?
[[ $status -eq 1 ]] || fail "--help into a full disk ended with status $status, not 1"
grep -q '^engine-cycle: cannot write to standard output: ' "$scratch/err" ||
  fail "--help into a full disk said: $(cat "$scratch/err")"

# No arguments: the program goes on to open its window, and without a display says why it can't.
run
[[ $status -eq 1 ]] || fail "with no arguments and no display the status was $status, not 1"
[[ -z "$out" ]] || fail "with no arguments the program wrote to standard output: $out"
[[ "$err" =~ ^engine-cycle:\ [^$'\n']+$ && "$err" != *--help* ]] ||
  fail "with no arguments and no display the program said: $err"

if [[ $failures -ne 0 ]]; then
  echo "check_command_line: $failures checks failed" >&2
  exit 1
fi
echo "check_command_line: --help, --version, refusals and no arguments behave"
