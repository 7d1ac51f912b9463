#!/usr/bin/env bash
# The uninstaller against an attacker on the same machine, under Wine: the record names a large
# file and then "sub\inside2.txt"; while the uninstaller reads the large file, the attacker
# swaps the install folder's "sub" for a link to the Windows folder, where "victim.txt" and
# "inside2.txt" wait with the recorded bytes. Three runs: nothing outside the install folder is
# deleted, and the file the link leads to is kept as not an ordinary file. The link is a
# symbolic link made on the Linux side (Wine makes none through its own calls, and shows such a
# link to Windows programs as a plain folder).
#
#   bash tests/suites/uninstall_race.sh ROOT      (PARCELO_BUILD overrides ROOT/build/win64)
set -uo pipefail
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
build=${PARCELO_BUILD:-$root/build/win64}
work=$build/uninstall-race
suite=uninstall_race
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
source "$root/tests/suites/lib/wine_e2e.bash"
wine_run=$root/scripts/wine-run.sh

name=ParceloRace
key="HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$name"
drive=$WINEPREFIX/drive_c
app=$drive/RaceApp
windows=$drive/windows
big_size=$((256 * 1024 * 1024))  # a sparse file: read as fast as the CRC goes

[ -f "$build/builder/unistall.dll" ] || { skip_case Built "unistall.dll is not built"; finish; }
rm -rf "$work"
mkdir -p "$work"
"$wine_run" cmd /c exit >/dev/null 2>&1
big_crc=$(python3 -c "
import zlib
crc, block = 0, bytes(1 << 20)
for _ in range($big_size >> 20): crc = zlib.crc32(block, crc)
print('%08x' % crc)")
inside_crc=$(printf 'inside' | python3 -c "import sys, zlib; print('%08x' % zlib.crc32(sys.stdin.buffer.read()))")

# One run: the install, the entry and the uninstaller, the attack, the verdicts.
race() {
  local run=$1 attacker swapped=no
  rm -rf "$app" "$windows/victim.txt" "$windows/inside2.txt"
  mkdir -p "$app/sub"
  truncate -s "$big_size" "$app/big.bin"
  printf 'inside' >"$app/sub/inside2.txt"
  printf 'inside' >"$windows/victim.txt"
  printf 'inside' >"$windows/inside2.txt"
  # The entry as the installer writes it (InstalledFiles as REG_MULTI_SZ in hex(7), UTF-16).
  python3 - "$work/entry.reg" "$key" "big.bin|$big_size|$big_crc" "sub\\inside2.txt|6|$inside_crc" <<'PY'
import sys
path, key, *lines = sys.argv[1:]
data = "".join(line + "\0" for line in lines) + "\0"
hexed = ",".join("%02x" % b for b in data.encode("utf-16-le"))
with open(path, "w", encoding="utf-16") as reg:
    reg.write("Windows Registry Editor Version 5.00\r\n\r\n[%s]\r\n" % key.replace("HKCU", "HKEY_CURRENT_USER"))
    reg.write('"InstallLocation"="C:\\\\RaceApp\\\\"\r\n"InstalledFiles"=hex(7):%s\r\n' % hexed)
PY
  "$wine_run" regedit /s "$(winpath "$work/entry.reg")" >/dev/null 2>&1
  cp "$build/builder/unistall.dll" "$windows/unistall$name.exe"

  # The attacker waits for the large file to be opened, then swaps the folder for a link.
  rm -f "$work/swapped" "$work/ready"
  python3 - "$app" "$windows" "$work" <<'PY' &
import ctypes, os, signal, sys
app, windows, work = sys.argv[1:]
signal.alarm(120)
libc = ctypes.CDLL(None, use_errno=True)
watch = libc.inotify_init()
libc.inotify_add_watch(watch, os.path.join(app, "big.bin").encode(), 0x20)  # IN_OPEN
open(os.path.join(work, "ready"), "w").close()
os.read(watch, 4096)
os.rename(os.path.join(app, "sub"), os.path.join(app, "sub.moved"))
os.symlink(windows, os.path.join(app, "sub"))
open(os.path.join(work, "swapped"), "w").close()
PY
  attacker=$!
  for _ in $(seq 1 100); do [ -e "$work/ready" ] && break; sleep 0.1; done
  "$wine_run" "C:\\windows\\unistall$name.exe" /S >>"$work/wine.log" 2>&1
  echo $? >"$work/exit-$run"
  kill "$attacker" 2>/dev/null
  wait "$attacker" 2>/dev/null
  [ -e "$work/swapped" ] && swapped=yes
  echo "run $run: swapped during the read: $swapped, exit $(cat "$work/exit-$run")" >>"$work/runs.log"
  check "Run${run}SwappedWhileReading" test "$swapped" = yes
  check "Run${run}VictimKept" test -f "$windows/victim.txt"
  check "Run${run}SameNameOutsideKept" test -f "$windows/inside2.txt"
  check "Run${run}KeptAndSaidSo" test "$(cat "$work/exit-$run")" = 1
  check "Run${run}LargeFileRemoved" test ! -e "$app/big.bin"
  rm -f "$app/sub" "$windows/victim.txt" "$windows/inside2.txt" "$windows/unistall$name".exe*
  "$wine_run" reg delete "$key" /f >/dev/null 2>&1
  rm -rf "$app"
}

for run in 1 2 3; do race "$run"; done
rm -rf "$app"
finish
