# Names that would leave the destination are refused, the good one extracted.
case_traversal() {
  local absolute=$work/trav/absolute_evil.txt
  mkdir -p "$work/trav/dest"
  mk traversal "$work/trav/evil.zip" "$absolute"
  if "$cli" extract "$work/trav/evil.zip" "$work/trav/dest" >"$work/trav/out"; then
    fail "extract succeeded"
  fi
  [ "$(grep -c '^FAILED	.*Native error: 00019$' "$work/trav/out")" = 5 ] || fail "$(cat "$work/trav/out")"
  [ "$(cd "$work/trav" && find . | sort | tr '\n' ' ')" = ". ./dest ./dest/good.txt ./evil.zip ./out " ] ||
    fail "files outside the destination: $(cd "$work/trav" && find .)"
  [ ! -e "$work/evil.txt" ] && [ ! -e "$work/evil2.txt" ] || fail "escaped to $work"
}
run_case path_traversal case_traversal
