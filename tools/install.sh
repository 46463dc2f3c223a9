#!/usr/bin/env bash
# Builds the plug-in alone (no tests, no benchmarks, in build/install) and installs Spanwright2.vst3 for the
# person who asked: into their ~/.vst3, or with --system (/usr/local) or --prefix DIR into the system-wide
# folder <prefix>/lib/vst3 for every user. Packages come first (deps.sh build). Through sudo, only packages
# and a system folder are handled as root: the build and a per-user install run as the user who typed sudo.
# tools/uninstall.sh takes the same options and removes it again.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/where.sh

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
step() {  # runs "$@", its output kept in the log and shown only when it fails
  if ! "$@" > "$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "FAILED: $*" >&2
    exit 1
  fi
}

if [ "$user_name" != "$(id -un)" ]; then
  owner="$(stat -c %U .)"
  if [ "$owner" != "$user_name" ]; then
    echo "This checkout ($(pwd)) belongs to $owner, not to $user_name, who typed sudo." >&2
    echo "Run the install as $owner: bash tools/install.sh" >&2
    exit 1
  fi
  # An earlier install run as root may have left build files owned by root: give them back.
  if [ -d build ] && [ -n "$(find build ! -user "$user_name" -print -quit)" ]; then
    chown -R "$user_name:" build
  fi
fi

bash tools/deps.sh build

echo "Building Spanwright2 (build/install)..."
step as_user cmake --preset install
step as_user cmake --build --preset install

if [ -z "$prefix" ]; then
  step as_user cmake --install build/install
  echo
  echo "Spanwright2.vst3 is installed for $user_name in $vst3_dir/Spanwright2.vst3"
  if [ "$(id -u "$user_name")" -eq 0 ]; then
    echo "(Hosts look there only when run by root; bash tools/install.sh --system installs it for every user.)"
  fi
else
  if can_write "$vst3_dir"; then
    step as_user cmake --install build/install --prefix "$prefix"
  elif as_root true; then
    step as_root cmake --install build/install --prefix "$prefix"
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
echo "Next: let your host look for new plug-ins (Ardour: Window > Plugin Manager > Discover New/Updated);"
echo "Spanwright2 is listed as a VST3 effect by Ombrelune. To remove it: bash tools/uninstall.sh${prefix:+ --prefix $prefix}"
