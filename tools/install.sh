#!/usr/bin/env bash
# Builds the plug-in alone (no tests, no benchmarks, in build/install) and installs Spanwright2.vst3 for the
# person who asked: into their ~/.vst3, or with --system (/usr/local) or --prefix DIR into the system-wide
# folder <prefix>/lib/vst3 for every user. Packages come first (deps.sh build). Run by root in a checkout that
# another user owns (through sudo, or su), only packages and a system folder are handled as root: the build
# and a per-user install run as the checkout's owner (owner.sh). tools/uninstall.sh takes the same options.
set -euo pipefail
cd "$(dirname "$0")/.."
verb=Installs
source tools/where.sh

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
step() {  # step WHAT RUNNER COMMAND...: runs the command, its output kept in the log and shown only when it fails
  local what="$1" runner="$2"
  shift 2
  if ! "$runner" "$@" > "$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "FAILED: $what ($*); the lines above are the end of its output." >&2
    exit 1
  fi
}

hand_back
bash tools/deps.sh build

echo "Building Spanwright2 (build/install)..."
step "configuring the plug-in" as_user cmake --preset install
step "building the plug-in" as_user cmake --build --preset install

if [ -z "$prefix" ]; then
  step "installing the plug-in into $vst3_dir" as_user cmake --install build/install
  echo
  echo "Spanwright2.vst3 is installed for $user_name in $vst3_dir/Spanwright2.vst3"
  if [ "$(id -u "$user_name")" -eq 0 ]; then
    echo "(Hosts look there only when run by root; bash tools/install.sh --system installs it for every user.)"
  fi
else
  if can_write "$vst3_dir"; then
    step "installing the plug-in into $vst3_dir" as_user cmake --install build/install --prefix "$prefix"
  elif as_root true; then
    step "installing the plug-in into $vst3_dir" as_root cmake --install build/install --prefix "$prefix"
    # The install lists its files in the build folder: keep that file the user's as well.
    as_root chown "$user_name:" build/install/install_manifest.txt
  else
    echo "$user_name cannot write to $vst3_dir, and cannot become root here. As root, run:" >&2
    echo >&2
    echo "    cmake --install $(pwd)/build/install --prefix $prefix" >&2
    exit 1
  fi
  echo
  echo "Spanwright2.vst3 is installed for every user of this machine in $vst3_dir/Spanwright2.vst3"
fi
if [ "$host_looks_there" -eq 1 ]; then
  echo "Next: let your host look for new plug-ins (Ardour: Window > Plugin Manager > Discover New/Updated);"
else
  echo "Hosts look for VST3 plug-ins only in ~/.vst3, /usr/local/lib/vst3 and /usr/lib/vst3: add $host_dir"
  echo "to your host's VST3 search path (Ardour: Edit > Preferences > Plugins > VST, Additional VST3 Path),"
  echo "then let it look for new plug-ins (Ardour: Window > Plugin Manager > Discover New/Updated);"
fi
echo "Spanwright2 is listed as a VST3 effect by Ombrelune. To remove it: $remove_command"
