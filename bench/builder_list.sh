#!/usr/bin/env bash
# Builder file-list benchmark (not a test): makes a corpus of 3,000 files of a dozen types
# (every 50th a program, every 100th an icon file) in 30 folders, profiles of 1,000 and
# 3,000 rows listing them, and a choice of 300 files to add; then runs bench/builder_list.cpp
# (the real window, under Wine and Xvfb). Goal: the 3,000-row profile opens in under 2 s.
#
#   bash bench/builder_list.sh [BUILD]      (BUILD default build/win64, configured)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/win64}
work=$build/bench-builder-list
cmake --build "$build" --target builder_list_bench uninstaller -j2 >/dev/null
rm -rf "$work"
mkdir -p "$work"
winpath() { echo "Z:$(echo "$1" | tr / '\\')"; }
# The programs are copies of the uninstaller, the icon files of the builder's icon: both give
# the shell an icon to extract.
python3 - "$work" "$(winpath "$work")" "$build/builder/unistall.dll" "$root/builder/res/parcelo.ico" <<'PY'
import os, shutil, sys
work, windows, program, icon = sys.argv[1:5]
types = ["txt", "dll", "dat", "png", "xml", "ini", "htm", "bmp", "wav", "cfg", "lng", "bin"]
paths = []
for i in range(3000):
    folder = os.path.join(work, "files", "folder%02d" % (i // 100))
    os.makedirs(folder, exist_ok=True)
    kind = "exe" if i % 50 == 0 else "ico" if i % 100 == 25 else types[i % len(types)]
    name = "file %04d of the distribution.%s" % (i, kind)
    if kind in ("exe", "ico"):
        shutil.copyfile(program if kind == "exe" else icon, os.path.join(folder, name))
    else:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(b"x" * (i * 37 % 5000))
    paths.append("%s\\files\\folder%02d\\%s" % (windows, i // 100, name))
def profile(name, rows):
    with open(os.path.join(work, name), "wb") as f:
        lines = ["Benchmark", "0", "", "", "", "", "Files"] + rows
        f.write("".join(line + "\r\n" for line in lines).encode("cp1251"))
profile("rows1000.pcl", paths[:1000])
profile("rows3000.pcl", paths)
with open(os.path.join(work, "add300.txt"), "wb") as f:
    f.write("".join(p + "\n" for p in paths[1000:1300]).encode("cp1251"))
PY
cd "$work"
timeout 900 xvfb-run -a -s "-screen 0 1024x768x24" \
  "$root/scripts/wine-run.sh" "$build/bench/builder_list_bench.exe" "$(winpath "$work")\\"
