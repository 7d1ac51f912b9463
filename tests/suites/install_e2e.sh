#!/usr/bin/env bash
# End-to-end test of setup programs made with each installer stub, under Wine and Xvfb, as a
# user runs them: parcelo-cli.exe build makes one setup program per stub (the uninstaller, a
# program, a text and a larger data file); each is started on a Wine desktop and driven by real
# input (xdotool): plainstub's "Установить" and its success box with the keyboard, the wizard's
# "Далее >>", "Установить" and "Завершить" with the keyboard (the finish starts the installed
# program, whose box is answered too), the skin's link label "Установить" with a mouse click.
# After each install the installed files must equal their sources byte for byte, the Start-menu
# group must hold the program's and the uninstaller's shortcuts with the right targets, and the
# uninstall key every value; then unistall<name>.exe is started from the Windows folder and
# confirmed: the files, shortcuts and key are gone, a file the user added stays. Last, the
# plainstub setup program signed with osslsigncode installs the same files; and Parcelo's own
# setup program, made from dist/parcelo.pcl as scripts/dist.sh makes it (but from the 64-bit
# programs: this Wine runs no 32-bit ones), installs the builder unattended and its
# uninstaller removes it again. Screenshots:
# build/win64/install-e2e/shot-*.png (every wizard page, the skinned window on the desktop).
#
#   bash tests/suites/install_e2e.sh ROOT      (PARCELO_BUILD overrides ROOT/build/win64,
#                                              PARCELO_NATIVE ROOT/build/native)
set -uo pipefail
mode=run
if [ "${1:-}" = --session ]; then mode=session; shift; fi
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
build=${PARCELO_BUILD:-$root/build/win64}
work=$build/install-e2e
suite=install_e2e
source "$root/tests/suites/lib/wine_e2e.bash"
source "$root/tests/suites/lib/install_session.bash"
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
install_target Проверка
source "$root/tests/suites/lib/install_checks.bash"

# click X Y: a left click at the screen position, as a user would.
click() {
  local desktop
  desktop=$(xdotool search --name 'Wine desktop' 2>/dev/null | head -1)
  [ -n "$desktop" ] && xdotool windowfocus --sync "$desktop" 2>/dev/null
  xdotool mousemove "$1" "$2" click 1
  echo "clicked $1,$2" >>"$work/session.log"
}
# installed TAG: after the install has written the uninstaller, the pause and the ending.
installed() {
  wait_for "$uninstaller" 60 && sleep 3
  shot "$1-after"
}
# install_plain SETUP TAG: "Установить" by the keyboard, then the success box (the shared
# install).
install_plain() { install "$@"; }
# install_wizard SETUP TAG: "Далее >>", "Установить", then "Завершить" with the run box ticked,
# which starts the one program file (hello.exe): its box is answered too.
install_wizard() {
  local pid
  pid=$(on_desktop "$(winpath "$1")")
  sleep 6
  shot "$2-page0"
  log_caption "$2"
  press Return                               # "Далее >>": the folder page
  sleep 1
  shot "$2-page1"
  press Return                               # "Установить": the install page
  sleep 0.4
  shot "$2-page2"
  installed "$2-page3"
  press Return                               # "Завершить": hello.exe starts, the wizard closes
  sleep 4
  shot "$2-program"
  press Return                               # hello.exe's box
  wait_gone "$pid" 30
}
# install_skin SETUP TAG: a click on the link label "Установить", then the success box. The
# window (648 x 525) is centred on the 1024 x 768 desktop.
install_skin() {
  local pid left=$(((1024 - 648) / 2)) top=$(((768 - 525) / 2))
  pid=$(on_desktop "$(winpath "$1")")
  sleep 6
  shot "$2-before"
  log_caption "$2"
  click $((left + 322 + 20)) $((top + 454 + 6))
  sleep 0.4
  shot "$2-during"
  installed "$2"
  press Return                               # the success box's OK; the window closes
  wait_gone "$pid" 30
}

session_install() {  # session_install STUB
  install_"$1" "$work/Setup-$1.exe" "$1"
  echo "$1 installed" >>"$work/session.log"
}
session_uninstall() {  # session_uninstall TAG
  local pid
  pid=$(on_desktop 'C:\windows\unistall'"$name"'.exe')
  sleep 5
  shot "$1-uninstall-confirm"
  press Return                               # "Yes": remove the program
  sleep 4
  shot "$1-uninstall-done"
  press Return                               # the final message's OK
  wait_gone "$pid" 30
  echo "$1 uninstalled" >>"$work/session.log"
}
session_signed() {
  install_plain "$work/Setup-signed.exe" signed
  echo signed installed >>"$work/session.log"
}
if [ "$mode" = session ]; then shift; "$@"; exit 0; fi

stubs="plain wizard skin"
for needed in "$build/builder/unistall.dll" "$build/tools/parcelo-cli.exe" \
  "$build/demo/program/hello.exe"; do
  [ -f "$needed" ] || { echo "missing $needed"; failed=1; finish; }
done
for stub in $stubs; do
  [ -f "$build/builder/$stub"stub.pcls ] || { echo "missing $stub"stub.pcls; failed=1; finish; }
done

rm -rf "$work"
mkdir -p "$work"
: >"$work/session.log"
link_wine_fonts
make_distribution
for stub in $stubs; do
  build_setup "$build/builder/$stub"stub.pcls "$work/Setup-$stub.exe"
  check "$stub.SetupProgramBuilt" test -s "$work/Setup-$stub.exe"
done

for stub in $stubs; do
  clean_install
  gui session_install "$stub"
  check "$stub.SetupCaption" grep -qx "$stub caption: Setup: $name" "$work/session.log"
  check_installed "$stub." "$install_dir" "C:\\Program Files\\$name"
  # The uninstaller, started from the Windows folder; the user's own file must stay.
  printf 'мои заметки' >"$install_dir/notes.txt"
  gui session_uninstall "$stub"
  check "$stub.UninstallRemovesTheFiles" files_gone "$install_dir"
  check "$stub.UninstallKeepsTheUsersFile" test -f "$install_dir/notes.txt"
  check "$stub.UninstallRemovesTheGroup" test -z "$(start_group)"
  check "$stub.UninstallRemovesTheKey" key_gone
done

# The plainstub setup program signed: Authenticode data after the archive changes nothing.
clean_install
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" \
  -days 2 -subj "/CN=Parcelo test" >/dev/null 2>&1
osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -in "$work/Setup-plain.exe" \
  -out "$work/Setup-signed.exe" >/dev/null 2>&1
check SignedSetupMade test -s "$work/Setup-signed.exe"
gui session_signed
check SignedSetupInstallsTheSameFiles same_files "$install_dir"
clean_install

# Parcelo's own setup program, unattended: the builder with its stubs and uninstaller, one
# shortcut to the builder, the uninstall entry; the uninstaller's /S leaves nothing of it. The
# repository's profile lists the 32-bit programs by ../build/win32/builder/...: here that
# folder is the 64-bit one.
install_target Parcelo
release=$build/builder
parcelo_files=(Parcelo.exe plainstub.pcls wizardstub.pcls skinstub.pcls unistall.dll readme.txt)
tree=$work/parcelo-tree
mkdir -p "$tree/dist" "$tree/build/win32"
cp "$root/dist/parcelo.pcl" "$root/dist/readme.txt" "$tree/dist/"
ln -s "$release" "$tree/build/win32/builder"
setup_parcelo=$work/SetupParcelo.exe
"${PARCELO_NATIVE:-$root/build/native}/tools/parcelo-cli" build "$tree/dist/parcelo.pcl" \
  --stub "$release/wizardstub.pcls" --uninstaller "$release/unistall.dll" --out "$setup_parcelo" \
  >>"$work/build.log" 2>&1
parcelo_installed() {
  local f
  for f in "${parcelo_files[@]}"; do
    if [ "$f" = readme.txt ]; then
      cmp -s "$root/dist/readme.txt" "$install_dir/$f" || return 1
    else
      cmp -s "$release/$f" "$install_dir/$f" || return 1
    fi
  done
}
# (Run by `check`, whose own local `name` hides the program's: the group is found before.)
builder_shortcut() {
  local group=$parcelo_group links target
  links=$(ls "$group" 2>/dev/null | sort | tr '\n' '/')
  target=$($inspect link "$group/Parcelo.exe.lnk" 2>&1 | head -1)
  [ "$links" = "Parcelo.exe.lnk/Удаление Parcelo.lnk/" ] &&
    [ "$target" = 'C:\Program Files\Parcelo\Parcelo.exe' ] && return 0
  echo "group: $group; links: $links; the builder's link: $target"
  return 1
}
parcelo_key() {
  "$wine_run" reg export "$key" "$(winpath "$work/parcelo-key.reg")" /y >/dev/null 2>&1
  $inspect reg "$work/parcelo-key.reg" 2>/dev/null | grep -qxF "DisplayName=sz:Parcelo"
}
check SetupParceloMade test -s "$setup_parcelo"
clean_install
"$wine_run" "$setup_parcelo" /S "/LOG=$(winpath "$work/setup-parcelo.log")" >>"$work/wine.log" 2>&1
status=$?
parcelo_group=$(start_group)
check SetupParceloExitsZero test "$status" = 0
check SetupParceloInstallsTheBuilder parcelo_installed
check SetupParceloShortcutToTheBuilder builder_shortcut
check SetupParceloUninstallEntry parcelo_key
check SetupParceloUninstallerInTheWindowsFolder cmp -s "$release/unistall.dll" "$uninstaller"
"$wine_run" "C:\\windows\\unistallParcelo.exe" /S >>"$work/wine.log" 2>&1
status=$?
check SetupParceloUninstallExitsZero test "$status" = 0
check SetupParceloUninstallLeavesNoFolder test ! -e "$install_dir"
check SetupParceloUninstallLeavesNoGroup test -z "$(start_group)"
check SetupParceloUninstallLeavesNoKey key_gone
clean_install

echo "--- session log"
cat "$work/session.log" 2>/dev/null
finish
