#!/usr/bin/env bash
# Re-fetches the editor's typeface, Poppins Medium, from its npm package and checks it against the
# copy committed in resources/. The build never runs this: it uses the committed file. Run by hand
# (needs npm) to confirm where the font came from, or with --install to overwrite the committed copy.
set -euo pipefail
pkg="@expo-google-fonts/poppins@0.4.1"
member="package/500Medium/Poppins_500Medium.ttf"
licence="package/LICENSE_FONT"
want_sha256="8d909883de81344e0fbcfef30e931872e92d9aeecdf85b6dcf6e0b28c078e98e"
here="$(cd "$(dirname "$0")/.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

(cd "$tmp" && npm pack --silent "$pkg" >/dev/null)
tar -xzf "$tmp"/*.tgz -C "$tmp" "$member" "$licence"
got="$(sha256sum "$tmp/$member" | cut -d' ' -f1)"
if [ "$got" != "$want_sha256" ]; then
  echo "fetched font has sha256 $got, expected $want_sha256" >&2
  exit 1
fi
if [ "${1:-}" = "--install" ]; then
  cp "$tmp/$member" "$here/resources/Poppins-Medium.ttf"
  cp "$tmp/$licence" "$here/resources/OFL.txt"
  echo "installed Poppins-Medium.ttf and OFL.txt into resources/"
elif cmp -s "$tmp/$member" "$here/resources/Poppins-Medium.ttf" && cmp -s "$tmp/$licence" "$here/resources/OFL.txt"; then
  echo "resources/Poppins-Medium.ttf and resources/OFL.txt match $pkg"
else
  echo "committed font or licence differs from $pkg (run with --install to replace)" >&2
  exit 1
fi
