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
  if ! (cd "$work" && timeout 240 ardour7-lua "$script" "$session" "$1") > "$work/$1.log" 2>&1; then
    cat "$work/$1.log"
    echo "FAIL: phase $1"
    exit 1
  fi
  grep -E '^(PLUGIN|PARAM|LATENCY|WIDTH|SAVED|RESTORED)' "$work/$1.log"
}

run_phase create
state_file="$session/spanwright.ardour"
grep -q '<Port id="0" value="150"/>' "$state_file" || { echo "FAIL: Width not saved as 150"; exit 1; }
sed -i -e 's|<Port id="0" value="150"/>|<Port id="0" value="42"/>|' \
       -e 's|\(<Controllable name="Width"[^>]*\) value="150"|\1 value="42"|' "$state_file"
run_phase reload
