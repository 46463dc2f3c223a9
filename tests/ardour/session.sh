#!/usr/bin/env bash
# Ardour's headless session host loads the bundle, checks parameters and latency, sets Width and saves; the
# saved parameter values outside the plug-in's own state are then overwritten, so that the reload can only
# find Width again through the plug-in's state.
# Usage: session.sh <built bundle> | session.sh --install <build folder> (found in ~/.vst3 as users have it)
source "$(dirname "$0")/common.sh"
script="$(cd "$(dirname "$0")" && pwd)/session.lua"
[ -n "$install_from" ] || export VST3_PATH="$work/vst3"
session="$work/session"

run_phase() {
  # 0 ok, 1 Lua error, 9 Ardour fatal, 139 crash
  local status=0
  (cd "$work" && timeout ${ARDOUR_TIMEOUT:-240} ardour7-lua "$script" "$session" "$1") > "$work/$1.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    cat "$work/$1.log"; echo "exit status $status"
    echo "FAIL: phase $1"
    exit 1
  fi
  grep -E '^(PLUGIN|PARAM|LATENCY|PRESET|WIDTH|SAVED|RESTORED)' "$work/$1.log"
}

# Width as the plug-in's own saved state holds it: the first double of the component's 60 bytes, which
# Ardour keeps at byte 48 of the base64 chunk in the session file.
chunk_width() {
  grep -o '<chunk>[^<]*</chunk>' "$1" | head -1 | sed 's/<[^>]*>//g' | base64 -d | od -An -t f8 -j 48 -N 8 | tr -d ' '
}

run_phase create
[ "$(chunk_width "$session/preset.ardour")" = "100" ] || { echo "FAIL: Width not at its default after loading the preset"; exit 1; }
[ "$(chunk_width "$session/spanwright.ardour")" = "150" ] || { echo "FAIL: plug-in state does not hold Width 150"; exit 1; }
state_file="$session/spanwright.ardour"
grep -q '<Port id="0" value="150"/>' "$state_file" || { echo "FAIL: Width not saved as 150"; exit 1; }
sed -i -e 's|<Port id="0" value="150"/>|<Port id="0" value="42"/>|' \
       -e 's|\(<Controllable name="Width"[^>]*\) value="150"|\1 value="42"|' "$state_file"
run_phase reload
