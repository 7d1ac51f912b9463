#!/usr/bin/env bash
# parcelo-cli against archives made at test time by real tools: Info-ZIP zip, 7-Zip and
# Python's zipfile, each also behind an executable-like prefix with and without adjusted
# offsets; damaged archives; names that try to leave the destination; a signed setup
# program; and the Windows build under Wine with Cyrillic names.
# Python's zipfile is the reference for names, sizes, CRCs and extracted bytes.
# Then archives written by parcelo-cli create and setup programs written by parcelo-cli sfx,
# checked with unzip, 7-Zip and Python's zipfile, field by field and natively and under Wine.
# Usage: cli_tools.sh ROOT (the native binaries in ROOT/build/native, Windows in ROOT/build/win64;
# PARCELO_CLI and PARCELO_WIN_CLI name other binaries).
# Prints GoogleTest-style lines; exit status 1 when a case failed.
set -uo pipefail
root=${1:?usage: cli_tools.sh ROOT}
here=$root/tests/suites/cli_tools
cli=${PARCELO_CLI:-$root/build/native/tools/parcelo-cli}
win_cli=${PARCELO_WIN_CLI:-$root/build/win64/tools/parcelo-cli.exe}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

suite=cli_tools
source "$root/tests/suites/lib/suite.bash"
source "$here/helpers.bash"
# One file a group of cases (cases/*.bash): each defines its case functions and runs them with
# run_case, so a new case goes into the file of its group, or a new group into a new file.
for cases in "$here"/cases/*.bash; do
  source "$cases"
done
finish
