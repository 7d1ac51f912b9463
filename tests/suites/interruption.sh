#!/usr/bin/env bash
# parcelo-cli under interruption, concurrency and files it must not touch: commands killed
# (SIGKILL) or stopped (SIGINT, SIGTERM) at random moments, two writers on one archive, failing
# commands beside files they did not make, outputs that are inputs, inputs that never end.
# After every trial the archive must be the old one or the new one, whole: checked with our
# own reader (parcelo-cli test) and a second one (Python's zipfile). A few trials each, so the
# suite stays within a minute or two.
#
#   bash tests/suites/interruption.sh ROOT   (PARCELO_CLI overrides ROOT/build/native/tools/parcelo-cli)
#
# Ctrl+C on the Windows build runs under Wine when ROOT/build/win64 holds it.
set -uo pipefail
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
cli=${PARCELO_CLI:-$root/build/native/tools/parcelo-cli}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
suite=interruption
source "$root/tests/suites/lib/suite.bash"
[ -x "$cli" ] || { echo "missing $cli"; failed=1; finish; }

# The commands' temporary files go into a folder of their own, so that a leftover shows.
tmp=$work/tmp
mkdir -p "$tmp" "$work/in"
pcli() { TMPDIR=$tmp "$cli" "$@"; }
# The same as one process, for a command run in the background: $! is then parcelo-cli
# itself, which the signals must reach (a function would run in a shell of its own).
bgcli=(env "TMPDIR=$tmp" "$cli")
# The same, given up on after 10 s: for what must never wait.
tcli() { TMPDIR=$tmp timeout 10 "$cli" "$@"; }
head -c 24000000 /dev/urandom >"$work/in/big.bin"
echo old >"$work/in/old.txt"
head -c 3000 /dev/urandom >"$work/in/stub.bin"

# A random pause of 50 to 650 ms: somewhere inside a command that runs for about a second.
pause() { sleep "0.$((RANDOM % 6))$((RANDOM % 10))5"; }

# names ARCHIVE: the stored names, sorted, on one line; fails unless both readers accept it.
names() {
  pcli test "$1" >/dev/null || fail "our reader rejects $1"
  python3 - "$1" <<'EOF' || fail "Python's zipfile rejects $1"
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    bad = z.testzip()
    if bad: sys.exit("bad entry " + bad)
    print(" ".join(sorted(z.namelist())))
EOF
}

# no_leftovers FOLDER: no temporary file beside the output, nothing in the temporary folder.
no_leftovers() {
  ! ls -A "$1" | grep -q '^\.pcl' || fail "temporary file left in $1: $(ls -A "$1")"
  [ -z "$(ls -A "$tmp")" ] || fail "left in the temporary folder: $(ls -A "$tmp")"
}

fresh_archive() { rm -f a.zip .pcl*; pcli create a.zip --base "$work/in" old.txt; }

# kill -9 while an update is written: the old archive or the new one, never a broken one. The
# temporary file a killed process cannot remove is all that may be left.
case_killed() {
  local trial got
  for trial in 1 2 3; do
    fresh_archive
    "${bgcli[@]}" create --add a.zip --base "$work/in" big.bin &
    pause
    kill -9 $! 2>/dev/null || true
    wait $! || true
    got=$(names a.zip)
    [ "$got" = "old.txt" ] || [ "$got" = "big.bin old.txt" ] || fail "trial $trial: $got"
    rm -rf .pcl* "${tmp:?}"/*
  done
}
run_case killed_update_leaves_old_or_new case_killed

# SIGINT and SIGTERM: the command cancels through the engine, puts nothing in place, removes
# its temporary files and ends with 128 + the signal; or it had finished (status 0).
case_stopped() {
  local signal command status
  printf 'Prog\r\n0\r\n\r\n\r\n\r\n\r\nD\r\n%s\r\n' "$work/in/big.bin" >p.pcl
  for signal in INT TERM; do
    for command in add create sfx build; do
      fresh_archive
      [ $command != sfx ] || pcli create a.zip --base "$work/in" big.bin
      echo "previous output" >out.exe
      cp a.zip a.before
      cp out.exe out.before
      case $command in
        add) "${bgcli[@]}" create --add a.zip --base "$work/in" big.bin & ;;
        create) "${bgcli[@]}" create a.zip --base "$work/in" big.bin & ;;
        sfx) "${bgcli[@]}" sfx "$work/in/stub.bin" a.zip out.exe & ;;
        build) "${bgcli[@]}" build p.pcl --stub "$work/in/stub.bin" --out out.exe & ;;
      esac
      pause
      kill -$signal $! 2>/dev/null || true
      status=0
      wait $! || status=$?
      if [ $status -ne 0 ]; then
        [ $status -eq $((128 + $(kill -l $signal))) ] || fail "$command $signal: status $status"
        cmp -s a.zip a.before || fail "$command $signal: archive changed"
        cmp -s out.exe out.before || fail "$command $signal: output changed"
      fi
      names a.zip >/dev/null
      no_leftovers . || fail "after $command $signal (status $status)"
    done
  done
}
run_case stopped_command_rolls_back case_stopped

# Two writers 20 ms apart: while one holds the archive the other is refused with "cannot
# open" (whichever came first), or they run one after the other; the archive is whole and
# holds what the successful ones added.
case_two_writers() {
  local trial first second want
  for trial in 1 2 3; do
    fresh_archive
    "${bgcli[@]}" create --add a.zip --base "$work/in" big.bin 2>first.err &
    local pid=$!
    sleep 0.02
    second=0
    pcli create --add a.zip --base "$work/in" stub.bin 2>second.err || second=$?
    first=0
    wait $pid || first=$?
    [ $first -eq 0 ] || [ $second -eq 0 ] || fail "trial $trial: both failed"
    for status in "$first:first.err" "$second:second.err"; do
      [ "${status%%:*}" -eq 0 ] || grep -q 'Cannot open file' "${status#*:}" ||
        fail "trial $trial: $(cat "${status#*:}")"
    done
    want="old.txt"
    [ $first -ne 0 ] || want="big.bin $want"
    [ $second -ne 0 ] || want="$want stub.bin"
    [ "$(names a.zip)" = "$want" ] || fail "trial $trial: $(names a.zip), not $want"
    no_leftovers .
  done
}
run_case two_writers case_two_writers

# A failing command leaves what it did not make as it was; an output that is not a regular
# file is refused before anything is touched; a link to a regular file is followed.
case_failing_commands() {
  fresh_archive
  cp a.zip a.before
  echo precious >keep.exe
  mkfifo fifo.exe
  mkdir folder.exe
  local args
  while IFS='|' read -r args; do
    eval "set -- $args"
    ! pcli "$@" 2>err || fail "succeeded: $args"
    [ -s err ] || fail "no message: $args"
    [ "$(cat keep.exe)" = precious ] || fail "keep.exe changed: $args"
    cmp -s a.zip a.before || fail "a.zip changed: $args"
    [ -p fifo.exe ] && [ -d folder.exe ] || fail "a special output was touched: $args"
    no_leftovers .
  done <<'EOF'
sfx "$work/in/stub.bin" nosuch.zip keep.exe
create a.zip typo.txt
create --add a.zip typo.txt
sfx "$work/in/stub.bin" a.zip fifo.exe
sfx "$work/in/stub.bin" a.zip folder.exe
create fifo.exe --base "$work/in" old.txt
create folder.exe --base "$work/in" old.txt
create --add a.zip fifo.exe
EOF
  ln -s keep.exe link.exe
  pcli sfx "$work/in/stub.bin" a.zip link.exe
  [ -L link.exe ] || fail "the link was replaced"
  cmp -s -n 3000 keep.exe "$work/in/stub.bin" || fail "the linked file was not written"
}
run_case failing_command_touches_only_its_own case_failing_commands

# build --out naming one of the build's inputs, under any name, is refused.
case_build_output_is_input() {
  echo "listed" >listed.txt
  echo "uninstaller" >u.dll
  ln listed.txt hard.txt
  printf 'Prog\r\n1\r\n\r\n\r\n\r\n\r\nD\r\nlisted.txt\r\n' >p.pcl
  cp p.pcl p.before
  local out
  for out in p.pcl listed.txt hard.txt u.dll; do
    ! pcli build p.pcl --stub "$work/in/stub.bin" --uninstaller u.dll --out $out 2>err ||
      fail "built over $out"
    grep -q 'из которого он создаётся' err || fail "$out: $(cat err)"
  done
  cmp -s p.pcl p.before && [ "$(cat listed.txt)" = listed ] && [ "$(cat u.dll)" = uninstaller ] ||
    fail "an input changed"
}
run_case build_output_is_no_input case_build_output_is_input

# The archive never goes into itself, whatever name a link gives it.
case_own_archive() {
  mkdir own
  cd own
  fresh_archive
  ln a.zip hard.zip
  ln -s a.zip soft.zip
  echo x >x.txt
  pcli create --add a.zip '*'
  [ "$(names a.zip)" = "old.txt x.txt" ] || fail "$(names a.zip)"
}
run_case own_archive_by_identity case_own_archive

# Inputs that are not regular files: a FIFO named is refused at once (never waited on), one
# found by a mask is left out with a warning; a profile that never ends is refused.
case_special_inputs() {
  mkdir -p src
  echo x >src/x.txt
  mkfifo src/pipe
  fresh_archive
  cp a.zip a.before
  ! tcli create --add a.zip src/pipe 2>err || fail "a FIFO was added"
  grep -q 'not a regular file' err || fail "$(cat err)"
  cmp -s a.zip a.before || fail "the archive changed"
  tcli create m.zip --base src '*' 2>err || fail "$(cat err)"
  grep -q 'Warning: 1 ' err || fail "no warning: $(cat err)"
  [ "$(names m.zip)" = "x.txt" ] || fail "$(names m.zip)"
  ! tcli build src/pipe --stub "$work/in/stub.bin" --out o.exe 2>err ||
    fail "built from a FIFO"
  ! tcli build /dev/zero --stub "$work/in/stub.bin" --out o.exe 2>err ||
    fail "built from /dev/zero"
  [ ! -e o.exe ] || fail "an output was left"
}
run_case special_inputs case_special_inputs

# Ctrl+C on the Windows build under Wine, pressed on a console from outside (the driver): the
# command cancels, puts nothing in place and leaves nothing beside the archive, ending with
# STATUS_CONTROL_C_EXIT; or it had finished (status 0). At least one trial must hit it.
win_cli=$root/build/win64/tools/parcelo-cli.exe
driver=$root/build/win64/tests/console_interrupt_driver.exe
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
case_console_ctrl_c() {
  local trial status hit=0
  mkdir console
  cd console
  cat "$work/in/big.bin" "$work/in/big.bin" "$work/in/big.bin" >big.bin
  echo old >old.txt
  for trial in 1 2 3; do
    rm -f a.zip .pcl*
    "$root/scripts/wine-run.sh" "$win_cli" create a.zip old.txt </dev/null >/dev/null 2>&1
    cp a.zip a.before
    "$root/scripts/wine-run.sh" "$driver" "$(winpath "$PWD/result")" "$((300 + RANDOM % 400))" \
      "$(winpath "$win_cli")" create --add a.zip big.bin </dev/null >/dev/null 2>&1 ||
      fail "trial $trial: $(cat result)"
    status=$(tr -d '\r' <result)
    case $status in
      c000013a)
        hit=$((hit + 1))
        cmp -s a.zip a.before || fail "trial $trial: archive changed" ;;
      0) [ "$(names a.zip)" = "big.bin old.txt" ] || fail "trial $trial: $(names a.zip)" ;;
      *) fail "trial $trial: status $status" ;;
    esac
    names a.zip >/dev/null
    ! ls -A | grep -q '^\.pcl' || fail "trial $trial: temporary file left: $(ls -A)"
  done
  ((hit > 0)) || fail "Ctrl+C came after the command ended in every trial"
}
if [ -f "$win_cli" ] && [ -f "$driver" ]; then
  run_case console_ctrl_c case_console_ctrl_c
else
  skip_case console_ctrl_c "the Windows build is not there"
fi

finish
