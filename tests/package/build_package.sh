#!/usr/bin/env bash
# Builds the Debian package from scratch into an empty folder, as `make package` does.
# usage: build_package.sh BUILD-DEB BUILD-DIR OUTPUT-DIR
set -euo pipefail
build_deb="$1" build="$2" out="$3"

rm -rf "$build" "$out"
"$build_deb" "$build" "$out"
shopt -s nullglob
debs=("$out"/*.deb)
if [[ ${#debs[@]} -ne 1 ]]; then
  echo "build_package: the build made ${#debs[@]} .deb files in $out, not one" >&2
  exit 1
fi
