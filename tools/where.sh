# shellcheck shell=bash
# Shared by install.sh and uninstall.sh: who asked, and which VST3 folder is theirs.
#
# Through sudo the person who asked is the user who typed sudo: only packages (and a system folder) need
# root; everything in their checkout and their ~/.vst3 is done as them (runuser), so nothing there ends up
# owned by root. Otherwise it is whoever runs the script, and root only through sudo.
#
# Options: (none) the per-user folder ~/.vst3; --system the system-wide folder /usr/local/lib/vst3;
# --prefix DIR the system-wide folder DIR/lib/vst3 (packages: --prefix /usr with DESTDIR). Sets prefix,
# vst3_dir (with DESTDIR) and the helpers as_user, as_root and can_write.

if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "${SUDO_USER}" != root ]; then
  user_name="$SUDO_USER"
  user_home="$(getent passwd "$user_name" | cut -d: -f6)"
  [ -n "$user_home" ] || { echo "sudo was typed by $user_name, who has no entry in the user database" >&2; exit 1; }
  as_user() { runuser -u "$user_name" -- env HOME="$user_home" "$@"; }
else
  user_name="$(id -un)"
  user_home="${HOME:?HOME is not set}"
  as_user() { "$@"; }
fi
if [ "$(id -u)" -eq 0 ]; then
  as_root() { "$@"; }
elif command -v sudo >/dev/null; then
  as_root() { sudo "$@"; }
else
  as_root() { return 126; }
fi

# Whether the person who asked may create or change the folder $1 (its nearest existing parent counts).
can_write() {
  local d="$1"
  while [ ! -e "$d" ]; do d="$(dirname "$d")"; done
  as_user test -w "$d"
}

prefix=""
while [ $# -gt 0 ]; do
  case "$1" in
    --system) prefix=/usr/local ;;
    --prefix) prefix="${2:?--prefix needs a folder}"; shift ;;
    --prefix=*) prefix="${1#--prefix=}" ;;
    -h|--help) echo "usage: $0 [--system | --prefix DIR]"; exit 0 ;;
    *) echo "usage: $0 [--system | --prefix DIR]" >&2; exit 2 ;;
  esac
  shift
done
case "$prefix" in
  "") vst3_dir="${DESTDIR:-}$user_home/.vst3" ;;
  /) vst3_dir="${DESTDIR:-}/lib/vst3" ;;
  /*) prefix="${prefix%/}"; vst3_dir="${DESTDIR:-}$prefix/lib/vst3" ;;
  *) echo "--prefix needs an absolute folder, not $prefix" >&2; exit 2 ;;
esac
