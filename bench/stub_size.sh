#!/usr/bin/env bash
# Sizes of what travels inside every setup program: the installer stubs and the uninstaller,
# from the 32-bit release build (build/win32) and the 64-bit one (build/win64). The goal for a
# 32-bit stub is at most 300 KB. Run scripts/configure.sh first.
#
#   bash bench/stub_size.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
goal=$((300 * 1024))
printf '%-8s %-16s %10s %8s\n' build file bytes KB
for build in win32 win64; do
  for file in plainstub.pcls wizardstub.pcls skinstub.pcls unistall.dll; do
    path=$root/build/$build/builder/$file
    [ -f "$path" ] || continue
    size=$(stat -c %s "$path")
    note=
    if [ "$build" = win32 ] && [ "${file%.pcls}" != "$file" ]; then
      if ((size <= goal)); then note="(goal 300 KB: met)"; else note="(goal 300 KB: over)"; fi
    fi
    printf '%-8s %-16s %10d %8d %s\n' "$build" "$file" "$size" $(((size + 1023) / 1024)) "$note"
  done
done
