# Reading: a damaged archive never passes for a whole one (list, test and extract do what they
# can, warn and end with status 1), and valid archives with odd bytes are read.
rebuilt_warning="central directory is missing or damaged"
inconsistent_warning="central directory does not agree with its end records"

# expect_warned COMMAND ARCHIVE WARNING: the command ends with status 1 and WARNING on stderr.
expect_warned() {
  local cmd=$1 archive=$2 text=$3 args
  args=("$cmd" "$archive")
  if [ "$cmd" = extract ]; then args+=("$work/x.$(basename "$archive")"); fi
  expect_failure 1 "$text" "$cli" "${args[@]}"
}

case_truncated() {
  build_zip_stored "$work/whole.zip"
  head -c 300 "$work/whole.zip" >"$work/t.zip"
  expect_warned test "$work/t.zip" "$rebuilt_warning"
  grep -qF " entries were recovered from their local headers" "$work/err" || fail "$(cat "$work/err")"
  grep -q '^OK	' "$work/out" || fail "the intact entry is not tested: $(cat "$work/out")"
  for cmd in list extract; do expect_warned "$cmd" "$work/t.zip" "$rebuilt_warning"; done
}
run_case reading.truncated case_truncated

case_pk_garbage() {
  printf 'PK\003\004garbage' >"$work/g.zip"
  expect_failure 1 "Native error: 00035" "$cli" test "$work/g.zip"
}
run_case reading.pk_garbage case_pk_garbage

case_counts() {
  local n
  for n in 0 2 4; do
    build_zip_deflate "$work/count$n.zip"
    mk count "$work/count$n.zip" "$n"
    expect_warned list "$work/count$n.zip" "$inconsistent_warning"
    [ "$(wc -l <"$work/out")" = "$(ref list "$work/count$n.zip" | wc -l)" ] ||
      fail "count $n: not every entry of the directory listed"
    expect_warned test "$work/count$n.zip" "$inconsistent_warning"
  done
}
run_case reading.end_record_count case_counts

# The directory is preferred to the local header inside its cut comment.
case_cut_comment() {
  mk cut-comment "$work/cut.zip"
  expect_warned list "$work/cut.zip" "$inconsistent_warning"
  [ "$(cut -f7 "$work/out" | tr '\n' ' ')" = "file.txt b.txt c.txt " ] || fail "$(cat "$work/out")"
  expect_warned extract "$work/cut.zip" "$inconsistent_warning"
  [ "$(ls "$work/x.cut.zip" | tr '\n' ' ')" = "b.txt c.txt file.txt " ] ||
    fail "extracted: $(ls "$work/x.cut.zip")"
}
run_case reading.cut_comment case_cut_comment

case_zip64_value_missing() {
  mk size-missing "$work/missing.zip"
  expect_warned test "$work/missing.zip" "$inconsistent_warning"
  grep -q '^FAILED	big.bin	.*Native error: 00008$' "$work/out" || fail "$(cat "$work/out")"
  grep -q '^OK	ok.txt$' "$work/out" || fail "$(cat "$work/out")"
}
run_case reading.zip64_value_missing case_zip64_value_missing

case_valid_odd_bytes() {
  mk locator-name "$work/locator.zip"
  "$cli" test "$work/locator.zip" >"$work/out" 2>"$work/err" || fail "$(cat "$work/err")"
  [ "$(grep -c '^OK	' "$work/out")" = 2 ] || fail "$(cat "$work/out")"
  mk empty-stray "$work/stray.zip"
  expect_warned list "$work/stray.zip" "$inconsistent_warning"
  [ ! -s "$work/out" ] || fail "entries in an empty archive: $(cat "$work/out")"
}
run_case reading.valid_odd_bytes case_valid_odd_bytes

# A Unix file with 0xFF in its DOS byte, a folder known only by its DOS attribute and a name
# with the UTF-8 flag are all extracted, each as what it is.
case_hosts_and_names() {
  mk hosts "$work/hosts.zip"
  "$cli" extract "$work/hosts.zip" "$work/hosts" >"$work/out" 2>"$work/err" ||
    fail "extract: $(cat "$work/out" "$work/err")"
  [ -f "$work/hosts/tool.sh" ] || fail "tool.sh not extracted"
  [ -d "$work/hosts/dosfolder" ] || fail "dosfolder not made"
  [ "$(cat "$work/hosts/世界.txt")" = world ] || fail "UTF-8 name: $(ls "$work/hosts")"
  "$cli" list "$work/hosts.zip" | cut -f7 | grep -qx '世界.txt' || fail "listed: $("$cli" list "$work/hosts.zip")"
}
run_case reading.hosts_and_names case_hosts_and_names

# Entries the engine cannot read say why, beside the engine's own message and code.
case_unsupported() {
  mk unsupported "$work/unsupported.zip"
  if "$cli" test "$work/unsupported.zip" >"$work/out"; then fail "test succeeded"; fi
  grep -q '^FAILED	locked.txt	encrypted entries are not supported: .*Native error: 00008$' "$work/out" ||
    fail "$(cat "$work/out")"
  grep -q '^FAILED	b.txt	compression method 12 (bzip2) is not supported: .*Native error: 00008$' \
    "$work/out" || fail "$(cat "$work/out")"
  grep -q '^FAILED	l.txt	compression method 14 (LZMA) is not supported: ' "$work/out" ||
    fail "$(cat "$work/out")"
  grep -q '^OK	plain.txt$' "$work/out" || fail "$(cat "$work/out")"
  mk spanned "$work/spanned.zip"
  for cmd in list test; do
    expect_failure 1 "spanned archives are not supported" "$cli" "$cmd" "$work/spanned.zip"
  done
}
run_case reading.unsupported case_unsupported
