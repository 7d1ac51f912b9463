#!/usr/bin/env bash
# Installs what is missing, builds every configuration and runs every test suite:
# native, under the sanitizers, the Windows binaries under Wine, and tests/suites/*.sh.
# `test.sh native` is the quick entry for everyday work: only build/native, its unit tests, the
# format check and the layer check; it needs no root when the packages are there (deps.sh says
# what is missing).
# Ends with one line "N passed, N failed" over all suites; non-zero exit on any failure
# or when no test ran at all.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-all}
case $mode in
  all | native) ;;
  *) echo "usage: test.sh [native]" >&2; exit 2 ;;
esac
bash "$root/scripts/deps.sh" "$mode" || { echo "0 passed, 1 failed"; exit 1; }
if [ "$mode" = native ]; then
  bash "$root/scripts/configure.sh" native || { echo "0 passed, 1 failed"; exit 1; }
else
  bash "$root/scripts/configure.sh" || { echo "0 passed, 1 failed"; exit 1; }
fi

logs=$root/build/test-logs
mkdir -p "$logs"
total_pass=0 total_fail=0

# run_suite NAME COMMAND...: runs one suite, adds its GoogleTest counts to the totals.
# A binary that ends without a GoogleTest verdict (a crash, a sanitizer report) counts as one failure.
run_suite() {
  local name=$1; shift
  local log=$logs/$name.log
  echo "== $name"
  "$@" >"$log" 2>&1
  local rc=$?
  local pass fail verdicts
  pass=$(grep -aoE '\[  PASSED  \] [0-9]+ test' "$log" | awk '{s+=$4} END {print s+0}')
  fail=$(grep -aoE '\[  FAILED  \] [0-9]+ test' "$log" | awk '{s+=$4} END {print s+0}')
  verdicts=$(grep -acE '\[  PASSED  \] [0-9]+ test|\[  FAILED  \] [0-9]+ test' "$log")
  local binaries
  binaries=$(grep -acE '^ *Start +[0-9]+: ' "$log")
  if ((rc != 0 && fail == 0)); then fail=1; fi
  if ((binaries > verdicts)); then fail=$((fail + binaries - verdicts)); fi
  grep -aE '\[  FAILED  \]|tests passed|Failed|Error|ERROR' "$log" | grep -v '^\s*$' | head -40
  echo "   $name: $pass passed, $fail failed (log: ${log#$root/})"
  total_pass=$((total_pass + pass)); total_fail=$((total_fail + fail))
}

run_suite native   ctest --test-dir "$root/build/native" -V
if [ "$mode" = native ]; then
  run_suite format bash "$root/tests/suites/format.sh" "$root"
  run_suite layers bash "$root/tests/suites/layers.sh" "$root"
  echo "$total_pass passed, $total_fail failed"
  ((total_fail == 0 && total_pass > 0))
  exit
fi
run_suite sanitize env ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build/sanitize" -V
# One X display for every Windows test, and a wineserver started under it (see with-display.sh).
stop_wine() { WINEPREFIX=$root/build/win64/wineprefix /usr/lib/wine/wineserver -k 2>/dev/null; sleep 1; }
stop_wine
run_suite wine     xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir "$root/build/win64" -V
stop_wine
# The release (build/dist) for the suites that check and install it.
run_suite dist bash "$root/scripts/dist.sh"
for extra in "$root"/tests/suites/*.sh; do
  [ -f "$extra" ] || continue
  run_suite "$(basename "$extra" .sh)" bash "$extra" "$root"
done

echo "$total_pass passed, $total_fail failed"
((total_fail == 0 && total_pass > 0))
