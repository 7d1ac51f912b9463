#!/usr/bin/env bash
# The uninstaller on a large install under Wine (benchmark, not a test): N small files (default
# 100,000, 200 a folder) are written straight into the prefix with their install record in the
# uninstall entry, then `unistall<name>.exe /S` removes them; the wall time of the removal is
# printed, and the time of deleting the same files with `rm -r` as a floor.
# Usage: bench/uninstall_wine.sh [COUNT]    (the build folder is build/win64)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-100000}
build=$root/build/win64
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
wine_run=$root/scripts/wine-run.sh
name=ParceloBench
app=$WINEPREFIX/drive_c/BenchApp
work=$build/bench-uninstall-wine
mkdir -p "$work"
"$wine_run" cmd /c exit >/dev/null 2>&1

# make_install: the files and the entry (InstalledFiles as REG_MULTI_SZ in hex(7), UTF-16).
make_install() {
  rm -rf "$app"
  python3 - "$app" "$count" "$work/entry.reg" "$name" <<'PY'
import os, sys, zlib
app, count, reg, name = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
lines = []
for i in range(count):
    folder = "d%04d" % (i // 200)
    os.makedirs(os.path.join(app, folder), exist_ok=True)
    data = ("file %d\n" % i).encode()
    with open(os.path.join(app, folder, "f%06d.txt" % i), "wb") as f:
        f.write(data)
    lines.append("%s\\f%06d.txt|%d|%08x" % (folder, i, len(data), zlib.crc32(data)))
value = ("".join(l + "\0" for l in lines) + "\0").encode("utf-16-le")
key = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + name
with open(reg, "w", encoding="utf-16") as r:
    r.write("Windows Registry Editor Version 5.00\r\n\r\n[%s]\r\n" % key)
    r.write('"InstallLocation"="C:\\\\BenchApp\\\\"\r\n')
    r.write('"InstalledFiles"=hex(7):%s\r\n' % ",".join("%02x" % b for b in value))
PY
  "$wine_run" regedit /s "Z:$(echo "$work/entry.reg" | tr / '\\')" >/dev/null 2>&1
}

make_install
cp "$build/builder/unistall.dll" "$WINEPREFIX/drive_c/windows/unistall$name.exe"
echo "== $count files: unistall$name.exe /S"
/usr/bin/time -f "%e s wall" "$wine_run" "C:\\windows\\unistall$name.exe" /S && echo "exit 0" || echo "exit $?"
echo "left: $(find "$app" -type f 2>/dev/null | wc -l) files"
rm -f "$WINEPREFIX/drive_c/windows/unistall$name".exe*
make_install
echo "== $count files: rm -r (floor)"
/usr/bin/time -f "%e s wall" rm -r "$app"
"$wine_run" reg delete "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$name" /f >/dev/null 2>&1 || true
