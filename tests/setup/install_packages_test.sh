#!/usr/bin/env bash
# Runs tools/setup/install-packages against stand-ins for dpkg-query and apt-get that record
# their calls: only missing packages are installed, apt waits for dpkg's lock, an update that
# finds the package lists locked is tried again, and any other failure stops at once.
# usage: install_packages_test.sh INSTALL-PACKAGES
set -uo pipefail
script="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin"

# Installed: "present"; anything else is missing.
cat >"$scratch/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
[[ "${*: -1}" == present ]] && echo "install ok installed"
exit 0
STUB
# Records each call; `update` fails with LOCKED_UPDATES lock reports, then with UPDATE_ERROR.
cat >"$scratch/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "$*" >>"$CALLS"
if [[ " $* " == *" update "* ]]; then
  count=$(($(cat "$COUNTER" 2>/dev/null || echo 0) + 1))
  echo "$count" >"$COUNTER"
  if ((count <= LOCKED_UPDATES)); then
    echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 1 (apt-get)" >&2
    exit 100
  fi
  [[ -z "$UPDATE_ERROR" ]] || { echo "$UPDATE_ERROR" >&2; exit 100; }
fi
exit 0
STUB
chmod +x "$scratch/bin/dpkg-query" "$scratch/bin/apt-get"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Runs the script with the stand-ins; sets status and calls (one apt-get call a line).
run() {
  local locked="$1" error="$2"
  shift 2
  rm -f "$scratch/calls" "$scratch/counter"
  touch "$scratch/calls"
  PATH="$scratch/bin:$PATH" CALLS="$scratch/calls" COUNTER="$scratch/counter" \
    LOCKED_UPDATES="$locked" UPDATE_ERROR="$error" APT_LOCK_TIMEOUT=60 \
    bash "$script" "$@" >"$scratch/out" 2>&1
  status=$?
  calls="$(cat "$scratch/calls")"
}

run 0 "" present
[[ $status -eq 0 && -z "$calls" ]] || fail "nothing missing: status $status, apt-get called: $calls"

run 0 "" present absent other
[[ $status -eq 0 ]] || fail "two missing: status $status: $(cat "$scratch/out")"
[[ "$(grep -c ' update' <<<"$calls")" -eq 1 ]] || fail "two missing: not one update: $calls"
install="$(grep ' install ' <<<"$calls")"
[[ "$install" == *" install -y -qq --no-install-recommends absent other" ]] ||
  fail "two missing: installs '$install', not absent and other"
while read -r call; do
  [[ "$call" == "-o DPkg::Lock::Timeout=60 "* ]] || fail "apt-get called without waiting for the lock: $call"
done <<<"$calls"

run 1 "" absent
[[ $status -eq 0 ]] || fail "lists locked once: status $status: $(cat "$scratch/out")"
[[ "$(grep -c ' update' <<<"$calls")" -eq 2 ]] || fail "lists locked once: updates were not tried twice: $calls"
grep -q ' install .* absent$' <<<"$calls" || fail "lists locked once: absent was not installed: $calls"

run 0 "E: The repository does not have a Release file." absent
[[ $status -ne 0 ]] || fail "a failed update passed for a success"
[[ "$(grep -c ' update' <<<"$calls")" -eq 1 ]] || fail "a failed update was tried again: $calls"
grep -q ' install ' <<<"$calls" && fail "after a failed update it still installed: $calls"
grep -q 'Release file' "$scratch/out" || fail "the update's own report was not shown: $(cat "$scratch/out")"

if [[ $failures -ne 0 ]]; then
  echo "install_packages_test: $failures checks failed" >&2
  exit 1
fi
echo "install_packages_test: installs only what is missing and waits for apt's locks"
