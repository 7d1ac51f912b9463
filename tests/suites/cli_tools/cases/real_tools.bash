# Archives made by Info-ZIP zip, 7-Zip and Python, as made, behind a prefix, and behind a
# prefix with adjusted offsets: parcelo-cli reads them as Python's zipfile does.

# The archive as made, behind the prefix as is (offsets count from the archive's start),
# and behind the prefix with offsets adjusted by zip -A (counting from the file's start).
case_plain()    { "build_$1" "$work/$1.zip" && expect_same_as_reference "$work/$1.zip"; }
case_prefixed() {
  "build_$1" "$work/$1.p.zip"
  cat "$work/prefix.bin" "$work/$1.p.zip" >"$work/$1.setup.exe"
  expect_same_as_reference "$work/$1.setup.exe"
}
case_adjusted() {
  "build_$1" "$work/$1.a.zip"
  cat "$work/prefix.bin" "$work/$1.a.zip" >"$work/$1.adjusted.exe"
  zip -qA "$work/$1.adjusted.exe" 2>/dev/null || {
    echo "zip -A refuses this archive; offsets adjusted by make_archive.py"
    mk adjust "$work/$1.adjusted.exe" "$work/prefix.bin"
  }
  expect_same_as_reference "$work/$1.adjusted.exe"
}
for b in "${builders[@]}"; do
  run_case "real_tools.$b" case_plain "$b"
  run_case "real_tools.$b.behind_prefix" case_prefixed "$b"
  run_case "real_tools.$b.behind_prefix_adjusted" case_adjusted "$b"
done
