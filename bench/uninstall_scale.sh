#!/usr/bin/env bash
# The uninstaller's work on a large install record (benchmark, not a test): builds
# bench/uninstall_plan.cpp against the install-record library of a build folder and reads,
# plans and lists the shortcuts of records of 10,000, 40,000 and 100,000 lines, each step timed
# (goal: the 100,000-line plan well under a second), with the peak memory of the run.
# Usage: bench/uninstall_scale.sh [BUILD] [WORK]   (BUILD default build/native,
#        WORK build/bench-uninstall)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/native}
work=${2:-$root/build/bench-uninstall}
mkdir -p "$work"
g++ -O2 -std=c++17 -I"$root" -o "$work/uninstall_plan" "$root/bench/uninstall_plan.cpp" \
  "$build/common/record/libparcelo_install_record.a" "$build/platform/libparcelo_platform.a"
for lines in 10000 40000 100000; do
  echo "== $lines lines"
  /usr/bin/time -f "%e s wall, %M KiB peak" "$work/uninstall_plan" "$lines"
done
