#!/usr/bin/env bash
# Unpacks the package that build_package.sh made into a scratch root and checks that every file
# is where the desktop menu, the icon theme and the man system look for it.
# usage: check_package.sh PACKAGE-DIR VERSION
set -euo pipefail
export LC_ALL=C.UTF-8
package_dir="$1" version="$2"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

for tool in dpkg-deb desktop-file-validate man readelf gzip od; do
  command -v "$tool" >/dev/null || { echo "check_package: $tool is not installed" >&2; exit 1; }
done

deb=("$package_dir"/*.deb)
[[ -f "${deb[0]}" ]] || { echo "check_package: no .deb in $package_dir" >&2; exit 1; }
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "${deb[0]}" "$root"

# --- Control fields: name, version, and dependencies found from the binary ---
field() { dpkg-deb -f "${deb[0]}" "$1"; }
[[ "$(field Package)" == engine-cycle ]] || fail "package name is '$(field Package)'"
[[ "$(field Version)" == "$version" ]] || fail "package version is '$(field Version)', not $version"
depends="$(field Depends)"
for library in libsdl2 libturbojpeg; do
  [[ "$depends" =~ (^|[ ,])$library[-0-9.a-z]*( |,|$) ]] || fail "Depends lacks $library: $depends"
done
# Whole outputs go into variables: grep -q quitting early would break a pipe under pipefail.
info="$(dpkg-deb --info "${deb[0]}")"
grep -q '^ Description: .' <<<"$info" || fail "no Description in dpkg-deb --info"

# --- Everything lives under /usr ---
outside="$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr)"
[[ -z "$outside" ]] || fail "files outside /usr: $outside"

# --- The program: installed, stripped, and it starts far enough to report a missing display ---
binary="$root/usr/bin/engine-cycle"
if [[ ! -x "$binary" ]]; then
  fail "usr/bin/engine-cycle is missing or not executable"
else
  sections="$(readelf -S --wide "$binary")"
  grep -Eq '\.(symtab|debug_info)\b' <<<"$sections" && fail "the binary is not stripped"
  # Without a display the program ends with status 1 and one line naming itself.
  status=0
  message="$(env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$binary" 2>&1 >/dev/null)" || status=$?
  [[ $status -eq 1 ]] || fail "without a display the program ended with status $status, not 1"
  [[ "$message" =~ ^engine-cycle:\ [^$'\n']+$ ]] || fail "without a display the program said: $message"
fi

# --- Menu entry: valid, starts the installed program, names the installed icon ---
desktop="$root/usr/share/applications/engine-cycle.desktop"
icon_name=""
if [[ ! -f "$desktop" ]]; then
  fail "usr/share/applications/engine-cycle.desktop is missing"
else
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the menu entry"
  entry() { sed -n "s/^$1=//p" "$desktop"; }
  exec_line="$(entry Exec)"
  [[ "$exec_line" != *%* ]] || fail "Exec passes arguments the program does not take: $exec_line"
  read -r command _ <<<"$exec_line"
  [[ -x "$root/usr/bin/$command" ]] || fail "Exec names '$command', which the package does not install in usr/bin"
  icon_name="$(entry Icon)"
  [[ "$icon_name" != */* ]] || fail "Icon is a path, not a theme icon name: $icon_name"
fi

# --- Icons: hicolor theme, named as the menu entry says, PNGs of the size of their folder ---
png_size() {
  # A PNG starts with an 8-byte signature, then the IHDR chunk whose data opens with the
  # big-endian width and height.
  [[ "$(od -An -tx1 -N8 "$1" | tr -d ' \n')" == 89504e470d0a1a0a ]] || { echo "not a PNG"; return; }
  od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}
for size in 48 128 256; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/${icon_name:-engine-cycle}.png"
  if [[ ! -f "$icon" ]]; then
    fail "no ${size}x${size} icon named '${icon_name}' in the hicolor theme"
  elif [[ "$(png_size "$icon")" != "${size}x${size}" ]]; then
    fail "the ${size}x${size} icon is $(png_size "$icon")"
  fi
done

# --- Manual page: section 6, compressed, readable by man, with every control in its list ---
page="$root/usr/share/man/man6/engine-cycle.6.gz"
if [[ ! -f "$page" ]]; then
  fail "usr/share/man/man6/engine-cycle.6.gz is missing"
else
  gzip -t "$page" || fail "the manual page is not a valid gzip file"
  warnings="$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
  [[ -z "$warnings" ]] || fail "man warns about the manual page: $warnings"
  rendered="$(MANWIDTH=80 man -l "$page" 2>/dev/null)"
  grep -q '^NAME' <<<"$rendered" || fail "the manual page does not render: no NAME section"
  grep -Eq '^ +engine-cycle +- ' <<<"$rendered" || fail "NAME does not name engine-cycle"
  # The terms of the control list: 7-space indented lines, each term ending at a double space.
  terms="$(sed -n '/^CONTROLS$/,/^[A-Z]/p' <<<"$rendered" |
    sed -nE 's/^       ([^ ]([^ ]| [^ ])*).*/\1/p' | tr ' ' '\n')"
  for key in + - / '*' Space ESC Click Double-click; do
    grep -Fxq -- "$key" <<<"$terms" || fail "the control list does not name '$key'"
  done
fi

# --- Copyright and a changelog of this version where Debian expects them ---
doc="$root/usr/share/doc/engine-cycle"
[[ -s "$doc/copyright" ]] || fail "usr/share/doc/engine-cycle/copyright is missing or empty"
if [[ ! -f "$doc/changelog.gz" ]]; then
  fail "usr/share/doc/engine-cycle/changelog.gz is missing"
else
  changelog="$(gzip -dc "$doc/changelog.gz")"
  first="${changelog%%$'\n'*}"
  [[ "$first" == "engine-cycle ($version) "* ]] || fail "the changelog starts with '$first'"
fi

if [[ $failures -ne 0 ]]; then
  echo "check_package: $failures checks failed" >&2
  exit 1
fi
echo "check_package: ${deb[0]##*/} installs every file where it belongs"
