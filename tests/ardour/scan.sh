#!/usr/bin/env bash
# Ardour's VST3 scanner accepts the bundle: one plug-in with the product's name, vendor, category, version,
# class identifier and 2 in / 2 out, no aux or MIDI ports. Usage: scan.sh <built bundle>
source "$(dirname "$0")/common.sh"
cat "$cache_file"

fail=0
expect() {
  if ! grep -q "$1=\"$2\"" "$cache_file"; then
    echo "FAIL: $1 should be \"$2\""
    fail=1
  fi
}
expect uid F2AEE70D00DE4F4E4F6D627261757774
expect name Spanwright2
expect vendor Ombrelune
expect category "Fx|Spatial"
expect version 1.0.5
expect sdk-version "VST 3.7.2"
expect n_inputs 2
expect n_outputs 2
expect n_aux_inputs 0
expect n_aux_outputs 0
expect n_midi_inputs 0
expect n_midi_outputs 0
[ "$(grep -c '<VST3Info ' "$cache_file")" -eq 1 ] || { echo "FAIL: exactly one class expected"; fail=1; }
exit $fail
