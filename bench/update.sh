#!/usr/bin/env bash
# Update engine benchmark (not a test): builds bench/update_small_files.cpp against the
# engine of a build folder and writes 20000 small files into a new archive as one batch, and
# 2000 files one update each (the builder's way) with the component's one deflate state and
# with a fresh one per update. Time each command with /usr/bin/time -v or a harness.
# Usage: bench/update.sh [BUILD] [WORK]   (BUILD default build/native, WORK build/bench-update)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/native}
work=${2:-$root/build/bench-update}
mkdir -p "$work"
g++ -O2 -std=c++17 -I"$root" -o "$work/update_small_files" "$root/bench/update_small_files.cpp" \
  "$build/archive/libparcelo_archive.a" "$build/platform/libparcelo_platform.a" -lz
"$work/update_small_files" "$work" 20000 batch  # makes the sources once
for run in "20000 batch" "2000 each" "2000 each fresh-pump"; do
  echo "== update_small_files $run"
  /usr/bin/time -f "%e s wall, %M KiB peak" "$work/update_small_files" "$work" $run
done
