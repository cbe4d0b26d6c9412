#!/usr/bin/env bash
# Unpacks the package that build_package.sh made into a scratch root and checks that every file
# is where the desktop menu, the software centres, the icon theme and the man system look for it,
# that the program is built hardened, and that the package carries the project's licence.
# usage: check_package.sh PACKAGE-DIR VERSION SOURCE-ROOT
set -euo pipefail
export LC_ALL=C.UTF-8
package_dir="$1" version="$2" source_root="$3"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

for tool in dpkg-deb desktop-file-validate appstreamcli man readelf gzip od git; do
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
# The window systems' own libraries, and no toolkit: the Linux program links no SDL.
for library in libturbojpeg libx11 libwayland-client libxkbcommon libdecor; do
  [[ "$depends" =~ (^|[ ,])$library[-0-9.a-z]*( |,|$) ]] || fail "Depends lacks $library: $depends"
done
[[ "$depends" =~ (^|[ ,])libsdl2 ]] && fail "Depends names SDL, which the Linux program does not use: $depends"
# Whole outputs go into variables: grep -q quitting early would break a pipe under pipefail.
info="$(dpkg-deb --info "${deb[0]}")"
grep -q '^ Description: .' <<<"$info" || fail "no Description in dpkg-deb --info"

# --- Everything lives under /usr, dated at the last commit ---
outside="$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr)"
[[ -z "$outside" ]] || fail "files outside /usr: $outside"
commit_time="$(TZ=UTC git -C "$source_root" log -1 --date=format-local:'%Y-%m-%d %H:%M:%S' --format=%cd)"
dates="$(dpkg-deb --fsys-tarfile "${deb[0]}" | TZ=UTC tar -tv --full-time | awk '{ print $4 " " $5 }' | sort -u)"
[[ "$dates" == "$commit_time" ]] || fail "the files are not all dated at the last commit ($commit_time): $dates"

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
  [[ "$("$binary" --version)" == "engine-cycle $version" ]] || fail "--version says: $("$binary" --version)"
  # Hardening as dpkg-buildflags asks: relro, bind-now, fortified calls, stack protector.
  program_headers="$(readelf -lW "$binary")" dynamic="$(readelf -dW "$binary")"
  symbols="$(readelf --dyn-syms -W "$binary")"
  grep -q GNU_RELRO <<<"$program_headers" || fail "the binary has no read-only relocations (relro)"
  grep -Eq 'BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || fail "the binary does not bind now"
  grep -Eq '__[a-z_]+_chk(@|$| )' <<<"$symbols" || fail "the binary calls no fortified functions"
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "the binary has no stack protector"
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

# --- Software-centre entry: valid, named by its id, launching the menu entry above ---
shopt -s nullglob
metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
shopt -u nullglob
if [[ ${#metainfo[@]} -ne 1 ]]; then
  fail "usr/share/metainfo holds ${#metainfo[@]} metainfo files, not one"
else
  validation="$(appstreamcli validate --no-net --pedantic "${metainfo[0]}" 2>&1)" ||
    fail "appstreamcli rejects the metainfo: $validation"
  # Any report, even a pedantic one, shows as a line with a one-letter level.
  ! grep -Eq '^[EWIP]: ' <<<"$validation" || fail "appstreamcli reports: $validation"
  tag() { sed -n "s|^ *<$1[^>]*>\(.*\)</$1>\$|\1|p" "${metainfo[0]}"; }
  id="$(tag id)"
  [[ "${metainfo[0]##*/}" == "$id.metainfo.xml" ]] || fail "the metainfo file ${metainfo[0]##*/} is not named by its id $id"
  [[ "$(tag launchable)" == "${desktop##*/}" ]] || fail "the metainfo launches '$(tag launchable)', not ${desktop##*/}"
  [[ "$(tag binary)" == engine-cycle ]] || fail "the metainfo provides '$(tag binary)', not engine-cycle"
  [[ "$(tag icon)" == "$icon_name" ]] || fail "the metainfo icon '$(tag icon)' is not the menu entry's '$icon_name'"
  grep -q "<release version=\"$version\"" "${metainfo[0]}" || fail "the metainfo has no release $version"
  grep -q '<content_rating type="oars-' "${metainfo[0]}" || fail "the metainfo has no content rating"
  grep -q '<screenshot type="default">' "${metainfo[0]}" || fail "the metainfo has no default screenshot"
fi

# --- Icons: hicolor theme, named as the menu entry says, PNGs of the size of their folder ---
png_size() {
  # A PNG starts with an 8-byte signature, then the IHDR chunk whose data opens with the
  # big-endian width and height.
  [[ "$(od -An -tx1 -N8 "$1" | tr -d ' \n')" == 89504e470d0a1a0a ]] || { echo "not a PNG"; return; }
  od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}
# Colour type 6 in IHDR: RGB with an alpha channel, for the transparent background.
png_colour_type() { od -An -tu1 -j25 -N1 "$1" | tr -d ' '; }
for size in 16 24 32 48 64 128 256; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/${icon_name:-engine-cycle}.png"
  if [[ ! -f "$icon" ]]; then
    fail "no ${size}x${size} icon named '${icon_name}' in the hicolor theme"
  elif [[ "$(png_size "$icon")" != "${size}x${size}" ]]; then
    fail "the ${size}x${size} icon is $(png_size "$icon")"
  elif [[ "$(png_colour_type "$icon")" != 6 ]]; then
    fail "the ${size}x${size} icon has no alpha channel (PNG colour type $(png_colour_type "$icon"))"
  fi
done
shopt -s nullglob
extra=("$root"/usr/share/icons/hicolor/*/apps/*.png)
shopt -u nullglob
[[ ${#extra[@]} -eq 7 ]] || fail "the hicolor theme holds ${#extra[@]} icons, not 7"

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
  for section in OPTIONS 'EXIT STATUS' ENVIRONMENT 'SEE ALSO' BUGS; do
    grep -qx "$section" <<<"$rendered" || fail "the manual page has no $section section"
  done
  section_terms() { sed -n "/^$1\$/,/^[A-Z]/p" <<<"$rendered" | sed -nE 's/^       ([^ ]+).*/\1/p'; }
  for option in --help --version; do
    grep -Fxq -- "$option" <<<"$(section_terms OPTIONS)" || fail "OPTIONS does not list $option"
  done
  for variable in DISPLAY SDL_VIDEODRIVER; do
    grep -Fxq -- "$variable" <<<"$(section_terms ENVIRONMENT)" || fail "ENVIRONMENT does not list $variable"
  done
  footer="$(tail -n 1 <<<"$rendered")"
  [[ "$footer" =~ engine-cycle\ $version\ +[0-9]{4}-[0-9]{2}-[0-9]{2}\  ]] || fail "the manual page's footer has no version and date: $footer"
fi

# --- Copyright and a changelog of this version where Debian expects them ---
doc="$root/usr/share/doc/engine-cycle"
# Machine-readable, every file under the licence of LICENSE, whose full text it carries.
copyright="$doc/copyright"
if [[ ! -s "$copyright" ]]; then
  fail "usr/share/doc/engine-cycle/copyright is missing or empty"
else
  [[ "$(head -n 1 "$copyright")" == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
    fail "the copyright file is not in the machine-readable format"
  licences="$(grep '^License:' "$copyright" | sort -u)"
  [[ "$licences" == "License: Expat" ]] || fail "the copyright file names other licences: $licences"
  grep -q '^Files: \*$' "$copyright" || fail "the copyright file does not cover every file (Files: *)"
  # The stand-alone licence paragraph, unfolded, holds LICENSE from its permission notice on.
  unfolded="$(awk -v RS= '/^License: Expat\n/' "$copyright" | tail -n +2 | sed -e 's/^ //' -e 's/^\.$//')"
  notice="$(sed -n '/^Permission is hereby granted/,$p' "$source_root/LICENSE")"
  [[ "$unfolded" == "$notice" ]] || fail "the licence text in the copyright file is not that of LICENSE"
fi
[[ -f "$root/usr/share/lintian/overrides/engine-cycle" ]] || fail "the lintian override is not installed"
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
