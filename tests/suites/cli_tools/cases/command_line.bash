# Command-line contract.
case_usage() {
  local args status line
  # Each line: the arguments, "|", what the first line of the error must say.
  while IFS='|' read -r args line; do
    # shellcheck disable=SC2086
    status=0; "$cli" $args >/dev/null 2>"$work/err" || status=$?
    [ "$status" = 2 ] || fail "'$args' gave status $status, not 2"
    [ "$(head -1 "$work/err" | tr -d '\r')" = "parcelo-cli: $line" ] ||
      fail "'$args' said: $(head -1 "$work/err")"
    grep -q '^usage: ' "$work/err" || fail "'$args': no usage"
  done <<'EOF_CASES'
|no command given
list|wrong number of arguments for "list"
list a b|wrong number of arguments for "list"
extract a|wrong number of arguments for "extract"
extract a b c d|wrong number of arguments for "extract"
frob a|unknown command "frob"
--bogus list a|unknown option "--bogus"
--version extra|--version takes no other argument
list --stub s a|an option given is not one of "list"'s
create --level x a b|option "--level" lacks its value, has a wrong one or is given twice
build p.pcl --stub s|build needs --stub and --out
EOF_CASES
  "$cli" --version | grep -q '^parcelo-cli ' || fail "no version"
  # Asked for, the usage is the answer: on standard output, status 0.
  status=0; "$cli" --help >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 0 ] && grep -q '^usage: ' "$work/out" && [ ! -s "$work/err" ] ||
    fail "--help: status $status"
  status=0; "$cli" list "$work/missing.zip" 2>"$work/err" || status=$?
  [ "$status" = 1 ] && grep -q 'Native error: 00012' "$work/err" || fail "missing archive: $status"
}
run_case command_line.usage_and_status case_usage

case_mask() {
  build_zip_deflate "$work/mask.zip"
  "$cli" extract "$work/mask.zip" "$work/mask" '*.txt'
  [ "$(cd "$work/mask" && find . -type f | sort | tr '\n' ' ')" = \
    "./empty.txt ./sub/deep/note.txt ./text.txt " ] || fail "$(cd "$work/mask" && find .)"
}
run_case command_line.extract_mask case_mask
