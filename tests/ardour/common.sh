# Shared set-up for the Ardour host tests: a private HOME, a private copy of the bundle and a fresh scan.
# Sourced by scan.sh and session.sh with either the built bundle's path, or "--install <build folder>" to
# install the bundle into the private HOME's ~/.vst3 as users do. Exits 77 (skipped) without Ardour.
set -euo pipefail

install_from=""
if [ "${1:-}" = "--install" ]; then
  install_from="${2:?build folder expected}"
else
  bundle_src="${1:?built bundle expected}"
fi
scanner="$(dpkg -L ardour 2>/dev/null | grep '/ardour-vst3-scanner$' | head -1 || true)"
scanner="${scanner:-/usr/lib/ardour7/ardour-vst3-scanner}"
ardour_lib="$(dirname "$scanner")"  # the scanner is not wrapped: it needs Ardour's private libraries
if [ ! -x "$scanner" ] || ! command -v ardour7-lua >/dev/null; then
  echo "Ardour 7 is not installed: install the ardour package (skipped)"
  exit 77
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Every Ardour process keeps its configuration and scan cache under HOME: isolate each run.
export HOME="$work/home"
mkdir -p "$HOME"
unset DISPLAY
if [ -n "$install_from" ]; then
  "${CMAKE_COMMAND:-cmake}" --install "$install_from" > "$work/install.log"
  bundle="$HOME/.vst3/Spanwright2.vst3"
  [ -f "$bundle/Contents/x86_64-linux/Spanwright2.so" ] || { cat "$work/install.log"; echo "FAIL: not installed"; exit 1; }
else
  mkdir -p "$work/vst3"
  cp -r "$bundle_src" "$work/vst3/"
  bundle="$work/vst3/$(basename "$bundle_src")"
fi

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
