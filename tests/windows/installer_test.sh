#!/usr/bin/env bash
# The Windows installer under Wine, in a Wine prefix of its own: a silent install puts the
# program into Program Files with a Start-menu shortcut and an entry among the installed
# programs; the installed program opens its window and ends with ESC; a silent uninstall leaves
# no file, shortcut or registry entry of it behind.
# usage: tests/windows/installer_test.sh <wine-run> <prefix> <installer.exe> <window-tests>
set -euo pipefail
[[ $# -eq 4 ]] || { echo "usage: $0 <wine-run> <prefix> <installer.exe> <window-tests>" >&2; exit 2; }
wine_run="$1"
# A prefix made afresh for each run, so that nothing of an earlier run counts.
rm -rf "$2"
prefix="$(mkdir -p "$2" && cd "$2" && pwd)"
installer="$(cd "$(dirname "$3")" && pwd)/$(basename "$3")"
window_tests="$4"
export WINEPREFIX="$prefix"

failures=0
check() {  # check <what> <command...>: runs the command, reports the outcome
  local what="$1"
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}
# Every file and folder of the prefix's C: drive but the temporary folders, whose churn is
# Wine's and the installer's own scratch space.
drive_listing() {
  (cd "$prefix/drive_c" && find . -path '*/Temp' -prune -o -print | LC_ALL=C sort)
}
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\engine-cycle'
registry_has_uninstall_entry() {
  "$wine_run" "$prefix" reg query "$uninstall_key" >/dev/null 2>&1
}
registry_lacks_uninstall_entry() {
  ! registry_has_uninstall_entry
}
wait_for_wine() {
  WINEPREFIX="$prefix" wineserver --wait
}

# The new prefix settled before the first listing.
"$wine_run" "$prefix" cmd /c exit >/dev/null 2>&1
wait_for_wine
before="$(drive_listing)"

program_dir="$prefix/drive_c/Program Files/engine-cycle"
menu_dir="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/engine-cycle"
"$wine_run" "$prefix" "$installer" /S
wait_for_wine
check "the program is installed into Program Files" test -f "$program_dir/engine-cycle.exe"
check "an uninstaller is installed beside it" test -f "$program_dir/Uninstall.exe"
check "the Start menu has a shortcut to the program" test -f "$menu_dir/engine-cycle.lnk"
check "the installed programs list an entry with an uninstaller" registry_has_uninstall_entry

# The installed program, through its path in Program Files as the shortcut starts it, on a
# desktop with a window manager. A script of a space-free name starts it for the window test.
# It starts a Wine session of its own, with the display, once the one without has ended.
launcher="$prefix/run-installed-program"
printf '#!/bin/sh\nexec "%s" "%s" "C:\\\\Program Files\\\\engine-cycle\\\\engine-cycle.exe"\n' \
  "$wine_run" "$prefix" >"$launcher"
chmod +x "$launcher"
wait_for_wine
check "the installed program opens its window and ends with ESC" \
  env ENGINE_CYCLE_TEST_COMMAND="$launcher" ENGINE_CYCLE_TEST_WM=openbox ENGINE_CYCLE_TEST_SLOWDOWN=2 \
  "$window_tests" --gtest_filter='StartUp.WindowHasTheCaptionAFixedClientAreaAndTheSunkenBorder'

"$wine_run" "$prefix" "C:\\Program Files\\engine-cycle\\Uninstall.exe" /S
# The uninstaller runs from a copy of itself and returns at once; Wine's server ends with it.
wait_for_wine
check "the uninstall removes the program's folder" test ! -e "$program_dir"
check "the uninstall removes the Start menu folder" test ! -e "$menu_dir"
check "the uninstall removes the entry among the installed programs" registry_lacks_uninstall_entry
after="$(drive_listing)"
check "no file or folder of the install is left on the C: drive" test "$before" == "$after"
if [[ "$before" != "$after" ]]; then
  diff <(echo "$before") <(echo "$after") || true
fi

[[ $failures -eq 0 ]] || { echo "installer under Wine: $failures checks failed"; exit 1; }
echo "installer under Wine: all checks passed"
