#!/usr/bin/env bash
# File selection benchmark (not a test): builds bench/select_files.cpp against the engine of a
# build folder, then selects a tree of 20000 empty files with one Add of "*.*" and 2000 files
# with one Add each, as the builder adds them.
# Usage: bench/select.sh [BUILD] [WORK]   (BUILD default build/native, WORK build/bench-select)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/native}
work=${2:-$root/build/bench-select}
source "$root/bench/lib/engine_program.bash"
build_engine_program select_files
time_runs select_files "20000 tree" "2000 each"
