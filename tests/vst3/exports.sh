#!/usr/bin/env bash
# The shipped module makes exactly its entry points visible, so that plug-ins loaded into one host cannot
# interpose each other's symbols. Usage: exports.sh <bundle>
set -euo pipefail
so="$1/Contents/x86_64-linux/$(basename "$1" .vst3).so"
[ -f "$so" ] || { echo "FAIL: no module at $so"; exit 1; }
[ -f "$1/Contents/Info.plist" ] || { echo "FAIL: no Info.plist"; exit 1; }
[ -d "$1/Contents/Resources" ] || { echo "FAIL: no Resources folder"; exit 1; }
grep -q "<string>com.Ombrelune.vst3.Spanwright2</string>" "$1/Contents/Info.plist" \
  || { echo "FAIL: Info.plist does not declare com.Ombrelune.vst3.Spanwright2"; exit 1; }
got="$(nm -D --defined-only "$so" | awk '{print $3}' | sort | tr '\n' ' ')"
want="GetPluginFactory ModuleEntry ModuleExit bundleEntry bundleExit "
echo "exported: $got"
[ "$got" = "$want" ] || { echo "FAIL: expected exactly: $want"; exit 1; }
