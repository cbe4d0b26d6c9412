#!/usr/bin/env bash
# Runs lintian on the package that build_package.sh made; any error or warning fails.
# usage: lintian_package.sh PACKAGE-DIR
set -euo pipefail
command -v lintian >/dev/null || { echo "lintian_package: lintian is not installed" >&2; exit 1; }
deb=("$1"/*.deb)
# Info tags are listed for the reader but do not fail.
lintian --info --display-info --fail-on error,warning "${deb[0]}"
