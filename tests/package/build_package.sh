#!/usr/bin/env bash
# Builds the Debian package of this build tree into an empty folder.
# usage: build_package.sh CPACK CPACK-CONFIG OUTPUT-DIR
set -euo pipefail
cpack="$1" config="$2" out="$3"

rm -rf "$out"
mkdir -p "$out"
"$cpack" -G DEB --config "$config" -B "$out"
shopt -s nullglob
debs=("$out"/*.deb)
if [[ ${#debs[@]} -ne 1 ]]; then
  echo "build_package: cpack made ${#debs[@]} .deb files in $out, not one" >&2
  exit 1
fi
