# Shared by the suites that install a setup program under Wine and check what it left
# (install_e2e.sh through the window, silent_e2e.sh unattended): the test distribution, the
# setup program made from it, and the checks of the install folder, the Start-menu group and
# the uninstall key. Source it after install_session.bash with `root`, `build` and `work` set,
# and name the program with install_target.

inspect="python3 $root/tests/suites/install_e2e/inspect.py"
distribution_files=(hello.exe readme.txt data.bin)

# make_distribution: the files in $work/files (a program, a Cyrillic text, 6 MB of random
# bytes) and their profile $work/test.pcl.
make_distribution() {
  mkdir -p "$work/files"
  cp "$build/demo/program/hello.exe" "$work/files/"
  printf 'Прочти меня.\r\n' | iconv -f UTF-8 -t CP1251 >"$work/files/readme.txt"
  head -c 6000000 /dev/urandom >"$work/files/data.bin"
  {
    printf '%s\r\n1\r\n\r\n\r\n\r\n\r\nПрограмма для проверки установки.\r\n' "$name"
    for f in "${distribution_files[@]}"; do printf '%s\r\n' "$(winpath "$work/files/$f")"; done
  } | iconv -f UTF-8 -t CP1251 >"$work/test.pcl"
}

# build_setup STUB SETUP: makes the setup program SETUP with the stub file STUB and the
# uninstaller, by parcelo-cli.exe under Wine.
build_setup() {
  "$wine_run" "$build/tools/parcelo-cli.exe" build "$(winpath "$work/test.pcl")" \
    --stub "$(winpath "$1")" --uninstaller "$(winpath "$build/builder/unistall.dll")" \
    --out "$(winpath "$2")" >>"$work/build.log" 2>&1
}

# same_files DIR: the installed files in DIR equal their sources byte for byte; neither the
# profile nor the uninstaller stays there.
same_files() {
  local f
  for f in "${distribution_files[@]}"; do cmp -s "$work/files/$f" "$1/$f" || return 1; done
  [ ! -e "$1/parcelo.ini" ] && [ ! -e "$1/unistall$name.exe" ]
}

# files_gone DIR: none of the distribution's files is left in DIR.
files_gone() {
  local f
  for f in "${distribution_files[@]}"; do [ ! -e "$1/$f" ] || return 1; done
}

# key_gone: the uninstall key is not there.
key_gone() { ! "$wine_run" reg query "$key" >/dev/null 2>&1; }

# check_installed TAG DIR WINDIR: the checks of one install into DIR (Linux path), which the
# program knows as WINDIR (no final "\"), each verdict named TAG + what it checks.
check_installed() {
  local tag=$1 dir=$2 windir=$3 group
  check "${tag}InstalledFilesAreIdentical" same_files "$dir"
  check "${tag}UninstallerMovedToWindowsFolder" cmp -s "$build/builder/unistall.dll" "$uninstaller"
  group=$(start_group)
  links() { ls "$group" 2>/dev/null | sort | tr '\n' '/'; }
  check "${tag}GroupHoldsTheShortcuts" test "$(links)" = "hello.exe.lnk/Удаление $name.lnk/"
  link_is() {  # link_is LINK TARGET WORKING
    [ "$($inspect link "$group/$1" 2>/dev/null | tr '\n' '|')" = "$2|$3|" ]
  }
  check "${tag}ProgramShortcutTarget" link_is hello.exe.lnk "$windir\\hello.exe" "$windir\\"
  check "${tag}UninstallShortcutTarget" link_is "Удаление $name.lnk" \
    "C:\\windows\\unistall$name.exe" 'C:\windows\'

  "$wine_run" reg export "$key" "$(winpath "$work/key.reg")" /y >/dev/null 2>&1
  $inspect reg "$work/key.reg" >"$work/values.txt" 2>/dev/null
  value_is() { grep -qxF "$1" "$work/values.txt"; }
  crc() { python3 -c "import zlib,sys; print('%08x' % zlib.crc32(open(sys.argv[1],'rb').read()))" "$1"; }
  record_line() { echo "InstalledFiles=multi:$1|$(stat -c %s "$work/files/$1")|$(crc "$work/files/$1")"; }
  local quoted_uninstaller="\"C:\\windows\\unistall$name.exe\""
  check "${tag}ValueDisplayName" value_is "DisplayName=sz:$name"
  check "${tag}ValueUninstallString" value_is "UninstallString=sz:$quoted_uninstaller"
  check "${tag}ValueQuietUninstallString" value_is "QuietUninstallString=sz:$quoted_uninstaller /S"
  check "${tag}ValueInstallDate" value_is "InstallDate=sz:$(date +%Y%m%d)"
  check "${tag}ValueInstallLocation" value_is "InstallLocation=sz:$windir\\"
  check "${tag}ValueDistrDate" grep -qE '^DistrDate=sz:[0-9]{2}\.[0-9]{2}\.[0-9]{4}$' "$work/values.txt"
  check "${tag}ValuePublisher" value_is "Publisher=sz:parcelo.example"
  check "${tag}ValueDisplayIcon" value_is "DisplayIcon=sz:\"$windir\\hello.exe\""
  check "${tag}ValueDisplayVersion" value_is "DisplayVersion=sz:1.2.0.7"  # hello.exe's version block
  check "${tag}ValueURLInfoAbout" value_is "URLInfoAbout=sz:https://parcelo.example/"
  local size_kib=$(( ($(cat "$work"/files/* | wc -c) + 1023) / 1024 ))
  check "${tag}ValueEstimatedSize" value_is "EstimatedSize=dword:$size_kib"
  check "${tag}ValueNoModify" value_is "NoModify=dword:1"
  check "${tag}ValueNoRepair" value_is "NoRepair=dword:1"
  record_complete() {
    local f
    for f in "${distribution_files[@]}"; do value_is "$(record_line "$f")" || return 1; done
    [ "$(grep -c '^InstalledFiles=' "$work/values.txt")" = "${#distribution_files[@]}" ]
  }
  check "${tag}ValueInstalledFiles" record_complete
}
