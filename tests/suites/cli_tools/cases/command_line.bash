# Command-line contract.
case_usage() {
  local args status
  for args in "" "list" "list a b" "extract a" "extract a b c d" "frob a" "--bogus list a" \
              "--version extra"; do
    # shellcheck disable=SC2086
    status=0; "$cli" $args >/dev/null 2>&1 || status=$?
    [ "$status" = 2 ] || fail "'$args' gave status $status, not 2"
  done
  "$cli" --version | grep -q '^parcelo-cli ' || fail "no version"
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
