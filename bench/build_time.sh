#!/usr/bin/env bash
# The first five minutes: times scripts/build.sh in a fresh clone, without any compiler cache,
# as a new user runs it (its package step included, which does nothing when the packages are
# there). Goal: at most 6 minutes on a quiet 2-core machine, so the load before and after is
# printed with the times. The clone is removed afterwards unless KEEP=1.
#
#   bash bench/build_time.sh [REPOSITORY]   (default: this checkout; its committed HEAD is cloned)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source=${1:-$root}
scratch=$(mktemp -d /tmp/parcelo-build-time.XXXXXX)
trap '[ "${KEEP:-0}" = 1 ] || rm -rf "$scratch"' EXIT
git clone -q "$source" "$scratch/clone"

# Nothing from an earlier build may help: no launcher, no cache.
unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER CCACHE_BASEDIR
export CCACHE_DISABLE=1

echo "processors: $(nproc); load before: $(cut -d' ' -f1-3 /proc/loadavg)"
TIMEFORMAT='%R s wall, %U s user, %S s system'
status=0
{ time bash "$scratch/clone/scripts/build.sh" >"$scratch/build.log" 2>&1; } 2>"$scratch/time" ||
  status=$?
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "scripts/build.sh: $(cat "$scratch/time"), exit status $status"
tail -5 "$scratch/build.log"
exit "$status"
