# Archives written by parcelo-cli create.

case_create_standard_tools() {
  "$cli" create "$work/c.zip" --base "$src" '*'
  standard_tools "$work/c.zip"
  unzip -q "$work/c.zip" -d "$work/c.unzip"
  diff -r "$src" "$work/c.unzip" || fail "unzip extracted other files"
  expect_same_as_reference "$work/c.zip"
}
run_case create.standard_tools case_create_standard_tools

# Every field of a new entry, central and local: version 0x0014 with OEM names and 0x0B14
# without, flags 0 (0x0002 for folders, never the data-descriptor bit 3), method 8 (0 for the
# empty file, folders and --store), attributes, no extra fields and no Zip64 records.
case_create_fields() {
  local variant version method_dat args line
  for variant in oem ansi store; do
    version=0014 method_dat=8 args=()
    if [ $variant = ansi ]; then version=0b14 args=(--no-oem-names); fi
    if [ $variant = store ]; then method_dat=0 args=(--store '*.dat'); fi
    "$cli" create "$work/f.$variant.zip" "${args[@]}" --base "$src" '*'
    fields entries "$work/f.$variant.zip" | cut -f1,3-8,10- | sort >"$work/f.$variant.got"
    for line in "bin.dat 0000 $method_dat 00000020" "empty.txt 0000 0 00000020" \
                "emptydir/ 0002 0 00000010" "sub/ 0002 0 00000010" "sub/deep/ 0002 0 00000010" \
                "sub/deep/note.txt 0000 8 00000020" "text.txt 0000 8 00000020"; do
      set -- $line
      printf '%s\tmade=%s\tneed=%s\tflags=%s\tmethod=%s\tattr=%s\textra=0\tlneed=%s\tlflags=%s\tlmethod=%s\tlextra=0\n' \
        "$1" $version $version "$2" "$3" "$4" $version "$2" "$3"
    done | sort >"$work/f.$variant.want"
    diff "$work/f.$variant.want" "$work/f.$variant.got" || fail "$variant: fields differ"
    [ "$(fields end "$work/f.$variant.zip" | field zip64)" = 0 ] || fail "$variant: Zip64 records"
    standard_tools "$work/f.$variant.zip"
  done
}
run_case create.fields case_create_fields

# Cyrillic names (UTF-8 on POSIX): in code page 866 with OEM names, as the bytes they are with
# --no-oem-names; never with the UTF-8 flag. parcelo-cli reads both back as they were written.
case_create_cyrillic() {
  "$cli" create "$cyrc/oem.zip" --base "$cyrc/src" '*'
  "$cli" create --no-oem-names "$cyrc/ansi.zip" --base "$cyrc/src" '*'
  diff <(name_hexes cp866) <(fields entries "$cyrc/oem.zip" | cut -f2 | sort) ||
    fail "OEM names are not code page 866"
  diff <(name_hexes utf-8) <(fields entries "$cyrc/ansi.zip" | cut -f2 | sort) ||
    fail "--no-oem-names changed the name bytes"
  diff <(printf '%s\n' "${cyr_names[@]}") <("$cli" list "$cyrc/oem.zip" | cut -f7 | sort) ||
    fail "OEM names read back otherwise"
  diff <(printf '%s\n' "${cyr_names[@]}") <("$cli" list --no-oem-names "$cyrc/ansi.zip" | cut -f7 | sort) ||
    fail "ANSI names read back otherwise"
  ! fields entries "$cyrc/oem.zip" "$cyrc/ansi.zip" | grep -v 'flags=000[02]' || fail "a flag bit set"
  standard_tools "$cyrc/oem.zip"
  "$cli" extract "$cyrc/oem.zip" "$cyrc/x"
  diff -r "$cyrc/src" "$cyrc/x" || fail "extracted files differ"
}
run_case create.cyrillic_names case_create_cyrillic

# --add keeps every byte in front of the old directory and appends the new entries.
case_create_add() {
  "$cli" create "$work/add.zip" --base "$src" text.txt
  cp "$work/add.zip" "$work/add.before"
  local dir
  dir=$(fields end "$work/add.zip" | field dir)
  "$cli" create --add "$work/add.zip" --base "$src" bin.dat sub
  cmp -n "$dir" "$work/add.before" "$work/add.zip" || fail "old entries rewritten"
  [ "$(fields end "$work/add.zip" | field entries)" = 5 ] || fail "$("$cli" list "$work/add.zip")"
  fields entries "$work/add.zip" | grep '^text.txt	.*	offset=0	' >/dev/null || fail "text.txt moved"
  standard_tools "$work/add.zip"
}
run_case create.add_appends case_create_add

# --jobs: the same bytes for any number of jobs (files of several blocks, an empty one; no
# folders, whose entries take the time they are added); a number outside 1..64, or --jobs
# for another command, is a usage error.
case_create_jobs() {
  local jobs status args files
  mkdir -p "$work/jobs.src"
  cp -r "$src"/. "$work/jobs.src/"
  head -c 3500000 /dev/urandom >"$work/jobs.src/noise.bin"
  awk 'BEGIN { for (i = 0; i < 130000; i++) print "line", i % 977, "of a file of many blocks" }' \
    >"$work/jobs.src/many.txt"
  mapfile -t files < <(cd "$work/jobs.src" && find . -type f | sort)
  for jobs in 1 2 8; do
    "$cli" create --jobs $jobs "$work/jobs.$jobs.zip" --base "$work/jobs.src" "${files[@]}" ||
      fail "--jobs $jobs failed"
  done
  "$cli" create "$work/jobs.default.zip" --base "$work/jobs.src" "${files[@]}"
  for jobs in 2 8 default; do
    cmp -s "$work/jobs.1.zip" "$work/jobs.$jobs.zip" || fail "--jobs $jobs gave other bytes"
  done
  standard_tools "$work/jobs.8.zip"
  for args in "create --jobs 0 $work/j.zip $src" "create --jobs 65 $work/j.zip $src" \
              "create --jobs x $work/j.zip $src" "create --jobs 2 --jobs 2 $work/j.zip $src" \
              "list --jobs 2 $work/jobs.1.zip"; do
    # shellcheck disable=SC2086
    status=0; "$cli" $args >/dev/null 2>&1 || status=$?
    [ "$status" = 2 ] || fail "'$args' gave status $status, not 2"
  done
}
run_case create.jobs_same_bytes case_create_jobs

# Names the archive cannot keep apart, or that extraction would refuse, are refused before
# anything is written, naming the files: a case-only difference, "\" inside a POSIX name
# against a real folder, two names that become one in the OEM code page (kept apart with
# --no-oem-names), a way up and a drive letter made of "\" in a POSIX name.
case_create_names_kept_apart() {
  local row folder first second message
  while IFS='|' read -r folder first second message; do
    mkdir -p "$work/names/$folder/sub"
    echo 1 >"$work/names/$folder/$first"
    [ -z "$second" ] || echo 2 >"$work/names/$folder/$second"
    echo "previous" >"$work/names/$folder.zip"
    ! "$cli" create "$work/names/$folder.zip" --base "$work/names/$folder" --recurse '*' \
      2>"$work/names/err" || fail "$folder: accepted"
    grep -qF "$message" "$work/names/err" || fail "$folder: $(cat "$work/names/err")"
    [ "$(cat "$work/names/$folder.zip")" = previous ] || fail "$folder: the old archive changed"
  done <<'ROWS'
case|A.txt|a.txt|would both be stored as
slash|sub\x.txt|sub/x.txt|would both be stored as
oem|café.txt|cafè.txt|use --no-oem-names
up|..\..\evil.txt||a name that extraction refuses
drive|C:\drive.txt||a name that extraction refuses
ROWS
  "$cli" create --no-oem-names "$work/names/oem.zip" --base "$work/names/oem" '*'
  [ "$("$cli" list --no-oem-names "$work/names/oem.zip" | grep -c caf)" = 2 ] || fail "--no-oem-names"
}
run_case create.names_kept_apart case_create_names_kept_apart
