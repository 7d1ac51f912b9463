# The shared suite runner: GoogleTest-style verdict lines, which scripts/test.sh counts, for the
# suites in tests/suites/*.sh. Source it after setting `suite` (the prefix of every case name);
# `work`, when set, is the folder multi-step cases run in. Kept out of tests/suites/*.sh so
# that the test run does not take it for a suite.
#
#   check NAME COMMAND...     one command as one case; its output shows as it comes
#   run_case NAME COMMAND...  a case of several steps: COMMAND runs in a subshell with errexit
#                             (in $work when set); its output is shown only when it fails
#   skip_case NAME REASON     a case that cannot run here
#   fail MESSAGE...           inside a case: prints the message and fails the step
#   finish                    prints the totals and exits, non-zero when a case failed

passed=0 failed=0 failed_names=()

# case_name NAME: the name with the suite's prefix.
case_name() { echo "${suite:+$suite.}$1"; }

# verdict STATUS NAME: the verdict line of one finished case, counted.
verdict() {
  if (($1 == 0)); then
    echo "[       OK ] $2"; passed=$((passed + 1))
  else
    echo "[  FAILED  ] $2"; failed=$((failed + 1)); failed_names+=("$2")
  fi
}

check() {
  local name; name=$(case_name "$1"); shift
  echo "[ RUN      ] $name"
  "$@"
  verdict $? "$name"
}

run_case() {
  local name log status; name=$(case_name "$1"); shift
  log=$(mktemp)
  echo "[ RUN      ] $name"
  ( set -e; cd "${work:-.}"; "$@" ) >"$log" 2>&1
  status=$?
  ((status == 0)) || sed 's/^/    /' "$log"
  rm -f "$log"
  verdict "$status" "$name"
}

skip_case() { echo "[ SKIPPED  ] $(case_name "$1"): $2"; }

fail() { echo "$*"; return 1; }

finish() {
  echo "[==========] $((passed + failed)) tests ran."
  echo "[  PASSED  ] $passed tests."
  if ((failed)); then
    echo "[  FAILED  ] $failed tests, listed below:"
    local name
    for name in "${failed_names[@]}"; do echo "[  FAILED  ] $name"; done
  fi
  exit $((failed != 0))
}
