#!/usr/bin/env bash
# The Windows installer under Wine, in a Wine prefix of its own, in both of its modes:
# - /S /CurrentUser installs for the current user alone: into the user's own programs folder,
#   with a shortcut in the user's Start menu and an uninstall entry under HKCU, writing nothing
#   outside the user's profile and nothing under HKLM;
# - /S, run by an administrator, installs for anyone using this computer: into Program Files,
#   with a shortcut in the common Start menu and an uninstall entry under HKLM.
# In each mode the installed program opens its window and ends with ESC, and a silent uninstall
# leaves no file, folder, shortcut or registry entry of it behind. With both installed, each
# uninstaller removes its own install and leaves the other whole.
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
wine_quietly() {
  "$wine_run" "$prefix" "$@" >/dev/null 2>&1
}
wait_for_wine() {
  WINEPREFIX="$prefix" wineserver --wait
}
# A folder Windows names by an environment variable, as a path under the prefix's C: drive.
windows_folder() {
  local folder
  folder="$("$wine_run" "$prefix" cmd /c echo "%$1%" 2>/dev/null | tr -d '\r')"
  folder="${folder#[Cc]:}"
  echo "$prefix/drive_c${folder//\\//}"
}

# Every file and folder of the prefix's C: drive but the temporary folders, whose churn is
# Wine's and the installer's own scratch space.
drive_listing() {
  (cd "$prefix/drive_c" && find . -path '*/Temp' -prune -o -print | LC_ALL=C sort)
}
# Every key and value name of HKLM or HKCU, without the data and the times of writing, which
# Wine itself changes in keys of its own. Wine's hive files leave out a key with subkeys and no
# values, so each key brings its parents.
registry_entries() {  # registry_entries HKLM|HKCU
  local hive_file=system.reg
  [[ $1 == HKCU ]] && hive_file=user.reg
  awk -v root="$1" '
    /^\[/ {
      key = substr($0, 2, index($0, "]") - 2)
      count = split(key, parts, /\\\\/)
      parent = root
      for (i = 1; i <= count; i++) { parent = parent "\\" parts[i]; print parent }
      key = parent
      next
    }
    /^@=/ { print key " @"; next }
    /^"/ { if (match($0, /^"([^"\\]|\\.)*"=/)) print key " " substr($0, 1, RLENGTH - 1) }
  ' "$prefix/$hive_file" | LC_ALL=C sort -u
}
registry_listing() {
  registry_entries HKLM
  registry_entries HKCU
}
same_as_before() {  # same_as_before <before> <now>: prints what differs
  [[ "$1" == "$2" ]] || { diff <(echo "$1") <(echo "$2") >&2 || true; false; }
}
# Every path added or removed on the C: drive between two listings lies in the user's profile.
changed_only_in_profile() {  # changed_only_in_profile <before> <now>
  local outside
  outside="$(diff <(echo "$1") <(echo "$2") | grep '^[<>] ' | grep -v "^[<>] \\./${profile_in_drive}/" || true)"
  [[ -z "$outside" ]] || { echo "$outside" >&2; false; }
}

uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\engine-cycle'
has_uninstall_entry() {  # has_uninstall_entry HKLM|HKCU
  wine_quietly reg query "$1\\$uninstall_key"
}
lacks_uninstall_entry() {
  ! has_uninstall_entry "$1"
}

# The new prefix settled before the first listing. Wine's menu builder stays off: it would copy
# each Start-menu shortcut into the host's own menus, outside the prefix.
wine_quietly reg add 'HKCU\Software\Wine\DllOverrides' /v winemenubuilder.exe /t REG_SZ /d '' /f
wait_for_wine

# Where each mode puts the program and its shortcuts, as Windows names those folders.
declare -A program_dir menu_dir program_path registry_root
profile="$(windows_folder USERPROFILE)"
profile_in_drive="${profile#"$prefix/drive_c/"}"
program_dir[current]="$(windows_folder LOCALAPPDATA)/Programs/engine-cycle"
menu_dir[current]="$(windows_folder APPDATA)/Microsoft/Windows/Start Menu/Programs/engine-cycle"
registry_root[current]=HKCU
program_dir[all]="$(windows_folder ProgramFiles)/engine-cycle"
menu_dir[all]="$(windows_folder ProgramData)/Microsoft/Windows/Start Menu/Programs/engine-cycle"
registry_root[all]=HKLM
for mode in current all; do
  program_path[$mode]="C:${program_dir[$mode]#"$prefix/drive_c"}/engine-cycle.exe"
  program_path[$mode]="${program_path[$mode]//\//\\}"
done
wait_for_wine
drive_before="$(drive_listing)"
registry_before="$(registry_listing)"

declare -A mode_name=([current]="for the current user" [all]="for anyone")
# The silent install and uninstall end with success; a failing one stops no later check.
install() {  # install current|all
  local options=(/S)
  [[ $1 == current ]] && options+=(/CurrentUser)
  check "the silent install ${mode_name[$1]} succeeds" wine_quietly "$installer" "${options[@]}"
  wait_for_wine
}
uninstall() {  # uninstall current|all
  check "the silent uninstall ${mode_name[$1]} succeeds" \
    wine_quietly "${program_path[$1]%engine-cycle.exe}Uninstall.exe" /S
  # The uninstaller runs from a copy of itself and returns at once; Wine's server ends with it.
  wait_for_wine
}
# The program, its uninstaller, its shortcut and its uninstall entry are where the mode puts
# them.
check_installed() {  # check_installed current|all <what the mode is called>
  local mode="$1"
  check "$2: the program is installed into ${program_dir[$mode]#"$prefix/drive_c/"}" \
    test -f "${program_dir[$mode]}/engine-cycle.exe"
  check "$2: an uninstaller is installed beside it" test -f "${program_dir[$mode]}/Uninstall.exe"
  check "$2: the Start menu of ${menu_dir[$mode]#"$prefix/drive_c/"} has the shortcut" \
    test -f "${menu_dir[$mode]}/engine-cycle.lnk"
  check "$2: the uninstall entry is under ${registry_root[$mode]}" has_uninstall_entry "${registry_root[$mode]}"
}
check_not_installed() {  # check_not_installed current|all <what the mode is called>
  local mode="$1"
  check "$2: the program's folder is gone" test ! -e "${program_dir[$mode]}"
  check "$2: the Start menu folder is gone" test ! -e "${menu_dir[$mode]}"
  check "$2: the uninstall entry under ${registry_root[$mode]} is gone" \
    lacks_uninstall_entry "${registry_root[$mode]}"
}
# The installed program, through its path as the shortcut starts it, on a desktop with a window
# manager. A script of a space-free name starts it for the window test. It starts a Wine
# session of its own, with the display, once the one without has ended.
check_window() {  # check_window current|all <what the mode is called>
  local launcher="$prefix/run-installed-program"
  printf '#!/bin/sh\nexec "%s" "%s" "%s"\n' "$wine_run" "$prefix" "${program_path[$1]//\\/\\\\}" >"$launcher"
  chmod +x "$launcher"
  wait_for_wine
  check "$2: the installed program opens its window and ends with ESC" \
    env ENGINE_CYCLE_TEST_COMMAND="$launcher" ENGINE_CYCLE_TEST_WM=openbox ENGINE_CYCLE_TEST_SLOWDOWN=2 \
    "$window_tests" --gtest_filter='StartUp.WindowHasTheCaptionAFixedClientAreaAndTheSunkenBorder'
  rm -f "$launcher"
  wait_for_wine
}
# The uninstaller runs from a temporary copy of itself, which it leaves to Windows to delete at
# its next start (PendingFileRenameOperations under HKLM): the prefix is restarted first.
check_nothing_left() {  # check_nothing_left <what was uninstalled>
  wine_quietly wineboot --restart
  wait_for_wine
  check "$1: no file or folder of the install is left on the C: drive" \
    same_as_before "$drive_before" "$(drive_listing)"
  check "$1: no registry key or value of the install is left" \
    same_as_before "$registry_before" "$(registry_listing)"
}

# For the current user alone.
install current
check_installed current "for the current user"
check "for the current user: no shortcut in the common Start menu" test ! -e "${menu_dir[all]}"
check "for the current user: no uninstall entry under HKLM" lacks_uninstall_entry HKLM
check "for the current user: nothing is written outside the user's profile" \
  changed_only_in_profile "$drive_before" "$(drive_listing)"
check "for the current user: nothing is written under HKLM" \
  same_as_before "$(grep '^HKLM' <<<"$registry_before")" "$(registry_entries HKLM)"
check_window current "for the current user"
uninstall current
check_not_installed current "after the per-user uninstall"
check_nothing_left "after the per-user uninstall"

# For anyone using this computer.
install all
check_installed all "for anyone"
check "for anyone: no shortcut in the user's own Start menu" test ! -e "${menu_dir[current]}"
check "for anyone: no uninstall entry under HKCU" lacks_uninstall_entry HKCU
check_window all "for anyone"

# Both installed: each uninstaller removes its own install alone.
install current
uninstall all
check_not_installed all "both installed, after the uninstall for anyone"
check_installed current "both installed, the per-user install after the uninstall for anyone"
install all
uninstall current
check_not_installed current "both installed, after the per-user uninstall"
check_installed all "both installed, the install for anyone after the per-user uninstall"
uninstall all
check_not_installed all "after the uninstall for anyone"
check_nothing_left "after both uninstalls"

[[ $failures -eq 0 ]] || { echo "installer under Wine: $failures checks failed"; exit 1; }
echo "installer under Wine: all checks passed"
