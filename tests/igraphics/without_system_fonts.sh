#!/usr/bin/env bash
# Runs a test program with no font installed on the system, the way a machine set up only by the install
# command is: /usr/share/fonts is emptied in a private mount namespace, so text can only come from the
# project's own font. Needs root (or the right to make namespaces): exits 77 (skipped) otherwise.
# Usage: without_system_fonts.sh <program> [arguments...]
set -u
[ -d /usr/share/fonts ] || exec "$@"
if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
  echo "cannot hide the system fonts here (needs root and mount namespaces): skipped"
  exit 77
fi
exec unshare -m bash -c 'mount -t tmpfs none /usr/share/fonts || exit 77; exec "$@"' bash "$@"
