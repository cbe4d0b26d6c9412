#!/usr/bin/env bash
# Builds the package a second time from scratch, in the same build folder but later, and
# compares it byte for byte with the first build.
# usage: reproducible_package.sh BUILD-DEB BUILD-DIR FIRST-OUTPUT-DIR SECOND-OUTPUT-DIR
set -euo pipefail
build_deb="$1" build="$2" first_dir="$3" second_dir="$4"

first=("$first_dir"/*.deb)
[[ -f "${first[0]}" ]] || { echo "reproducible_package: no .deb in $first_dir" >&2; exit 1; }
rm -rf "$build" "$second_dir"
"$build_deb" "$build" "$second_dir" >/dev/null
second="$second_dir/${first[0]##*/}"
[[ -f "$second" ]] || { echo "reproducible_package: the second build made no ${first[0]##*/}" >&2; exit 1; }

if ! cmp "${first[0]}" "$second"; then
  # Say which part differs: the control data, or which files.
  listing() { dpkg-deb --fsys-tarfile "$1" | tar -tv --full-time; dpkg-deb -I "$1"; }
  diff <(listing "${first[0]}") <(listing "$second") >&2 || true
  for deb in "${first[0]}" "$second"; do
    mkdir -p "$deb.x" && dpkg-deb -x "$deb" "$deb.x"
  done
  diff -rq "${first[0]}.x" "$second.x" >&2 || true
  echo "reproducible_package: two builds of one commit differ" >&2
  exit 1
fi
echo "reproducible_package: two builds give the same ${first[0]##*/}"
