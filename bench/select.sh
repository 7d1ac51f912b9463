#!/usr/bin/env bash
# File selection benchmark (not a test): builds bench/select_files.cpp against the engine of a
# build folder, then selects a tree of 20000 empty files with one Add of "*.*" and 2000 files
# with one Add each, as the builder adds them.
# Usage: bench/select.sh [BUILD] [WORK]   (BUILD default build/native, WORK build/bench-select)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/native}
work=${2:-$root/build/bench-select}
mkdir -p "$work"
g++ -O2 -std=c++17 -I"$root" -o "$work/select_files" "$root/bench/select_files.cpp" \
  "$build/archive/libparcelo_archive.a" "$build/platform/libparcelo_platform.a" -lz
for run in "20000 tree" "2000 each"; do
  echo "== select_files $run"
  /usr/bin/time -f "%e s wall, %M KiB peak" "$work/select_files" "$work" $run
done
