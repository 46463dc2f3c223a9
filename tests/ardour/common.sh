# Shared set-up for the Ardour host tests: a private HOME, a private copy of the bundle and a fresh scan.
# Sourced by scan.sh and session.sh with the built bundle's path as $1. Exits 77 (skipped) without Ardour.
set -euo pipefail

bundle_src="${1:?built bundle expected}"
ardour_lib=/usr/lib/ardour7
scanner="$ardour_lib/ardour-vst3-scanner"
if [ ! -x "$scanner" ] || ! command -v ardour7-lua >/dev/null; then
  echo "Ardour 7 is not installed: skipped"
  exit 77
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Every Ardour process keeps its configuration and scan cache under HOME: isolate each run.
export HOME="$work/home"
mkdir -p "$HOME"
unset DISPLAY
mkdir -p "$work/vst3"
cp -r "$bundle_src" "$work/vst3/"
bundle="$work/vst3/$(basename "$bundle_src")"

# A cache entry only counts when it is newer, by whole seconds, than the module: scan in a later second.
sleep 1.1
LD_LIBRARY_PATH="$ardour_lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" timeout 120 "$scanner" -f "$bundle" \
  > "$work/scan.log" 2>&1 || true
cache_file="$(ls "$HOME"/.cache/ardour7/vst/*.v3i 2>/dev/null | head -1 || true)"
if [ -z "$cache_file" ]; then
  cat "$work/scan.log"
  echo "FAIL: the scanner wrote no cache entry"
  exit 1
fi
