#!/usr/bin/env bash
# Removes the installed Spanwright2.vst3 again: from the ~/.vst3 of the person who asked (run by root in a
# checkout that another user owns, the checkout's owner: owner.sh), or with --system or --prefix DIR from
# <prefix>/lib/vst3, the options given to install.sh. The folders the install made for it go too when empty.
set -euo pipefail
cd "$(dirname "$0")/.."
verb=Removes
source tools/where.sh

bundle="$vst3_dir/Spanwright2.vst3"
if [ ! -e "$bundle" ]; then
  echo "Spanwright2.vst3 is not installed in $vst3_dir: nothing to remove."
  exit 0
fi
if [ -z "$prefix" ] || can_write "$vst3_dir"; then
  remove() { as_user "$@"; }
elif as_root true; then
  remove() { as_root "$@"; }
else
  echo "$user_name cannot write to $vst3_dir, and cannot become root here. As root, run:" >&2
  echo >&2
  echo "    rm -r $bundle" >&2
  exit 1
fi
remove rm -rf "$bundle"
# The VST3 folder goes too when nothing else is left in it, and so does the lib folder that the install made
# under a prefix of its own; /usr/lib and /usr/local/lib are the system's.
remove rmdir "$vst3_dir" 2>/dev/null || true
if [ -n "$prefix" ] && [ ! -e "$vst3_dir" ]; then
  case "$(realpath -m "$prefix")" in
    /usr|/usr/local|/) ;;
    *) remove rmdir "${DESTDIR:-}$prefix/lib" 2>/dev/null || true ;;
  esac
fi
echo "Removed $bundle"
echo "Your host drops Spanwright2 from its list at its next plug-in scan."
