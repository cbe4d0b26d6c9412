#!/usr/bin/env bash
# Runs lintian on the package that build_package.sh made. Any error or warning fails, and so does
# any missing hardening or spelling report, even at the info level: the package's one spelling
# false alarm is overridden with its reason in packaging/lintian-overrides.
# usage: lintian_package.sh PACKAGE-DIR
set -euo pipefail
command -v lintian >/dev/null || { echo "lintian_package: lintian is not installed" >&2; exit 1; }
deb=("$1"/*.deb)
status=0
report="$(lintian --info --display-info --fail-on error,warning "${deb[0]}" 2>&1)" || status=$?
echo "$report"
[[ $status -eq 0 ]] || exit "$status"
if grep -E '(hardening-no-|spelling-error-)' <<<"$report" >/dev/null; then
  echo "lintian_package: lintian finds missing hardening or a misspelling" >&2
  exit 1
fi
