# A signed setup program lists, tests and extracts like the unsigned one.
case_signed() {
  local s=$work/signed
  mkdir -p "$s"
  build_zip_deflate "$s/payload.zip"
  cat "$win_cli" "$s/payload.zip" >"$s/setup.exe"
  zip -qA "$s/setup.exe"
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$s/key.pem" -out "$s/cert.pem" \
    -days 2 -subj "/CN=Parcelo Test" 2>/dev/null
  osslsigncode sign -certs "$s/cert.pem" -key "$s/key.pem" -in "$s/setup.exe" \
    -out "$s/signed.exe" >/dev/null
  cmp -s "$s/setup.exe" "$s/signed.exe" && fail "signing changed nothing"
  local f cmd
  for f in setup signed; do
    for cmd in list test; do "$cli" $cmd "$s/$f.exe" >"$s/$f.$cmd"; done
    "$cli" extract "$s/$f.exe" "$s/$f.x"
  done
  diff "$s/setup.list" "$s/signed.list" || fail "listings differ"
  diff "$s/setup.test" "$s/signed.test" || fail "test reports differ"
  diff -r "$s/setup.x" "$s/signed.x" || fail "extracted files differ"
  diff -r "$src" "$s/signed.x" || fail "extracted files differ from the sources"
  osslsigncode verify -CAfile "$s/cert.pem" -in "$s/signed.exe" >"$s/verify" 2>&1 ||
    fail "verify rejects the signed file: $(cat "$s/verify")"
}
if [ -f "$win_cli" ]; then
  run_case signed_setup case_signed
else
  skip_case signed_setup "no PE stub: $win_cli is not built"
fi
