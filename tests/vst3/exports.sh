#!/usr/bin/env bash
# The shipped module makes exactly its entry points visible, so that plug-ins loaded into one host cannot
# interpose each other's symbols; its Info.plist names the bundle and its version. Usage: exports.sh <bundle>
set -euo pipefail
so="$1/Contents/x86_64-linux/$(basename "$1" .vst3).so"
[ -f "$so" ] || { echo "FAIL: no module at $so"; exit 1; }
[ -f "$1/Contents/Info.plist" ] || { echo "FAIL: no Info.plist"; exit 1; }
[ -d "$1/Contents/Resources" ] || { echo "FAIL: no Resources folder"; exit 1; }
grep -q "<string>com.Ombrelune.vst3.Spanwright2</string>" "$1/Contents/Info.plist" \
  || { echo "FAIL: Info.plist does not declare com.Ombrelune.vst3.Spanwright2"; exit 1; }
for key in CFBundleShortVersionString CFBundleVersion; do
  grep -A1 "<key>$key</key>" "$1/Contents/Info.plist" | grep -q "<string>1.0.5</string>" \
    || { echo "FAIL: Info.plist does not give $key 1.0.5"; exit 1; }
done
got="$(nm -D --defined-only "$so" | awk '{print $3}' | sort | tr '\n' ' ')"
want="GetPluginFactory ModuleEntry ModuleExit bundleEntry bundleExit "
echo "exported: $got"
[ "$got" = "$want" ] || { echo "FAIL: expected exactly: $want"; exit 1; }
