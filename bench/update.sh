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
source "$root/bench/lib/engine_program.bash"
build_engine_program update_small_files
"$work/update_small_files" "$work" 20000 batch  # makes the sources once
time_runs update_small_files "20000 batch" "2000 each" "2000 each fresh-pump"
