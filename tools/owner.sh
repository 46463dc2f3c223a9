# shellcheck shell=bash
# Shared by install.sh, test.sh and uninstall.sh (sourced from the checkout's top folder): whose work this is,
# and how to do it as them.
#
# A checkout belongs to its owner. When root runs one of these commands in a checkout that another user owns,
# root installs packages (and writes a system folder); configuring, building, testing and a per-user install
# run as the owner (runuser), so that nothing in the checkout ends up owned by root and the owner's own next
# command works. Build files that an earlier run left owned by root are given back first.
# - Through sudo the owner must be the user who typed sudo.
# - Root without sudo (su -c "...", a root login) keeps no record of who asked: the work is done as the
#   checkout's owner, the one whose files are at stake.
# - Root in a checkout that root owns (CI's clone) does everything itself.
# Sets user_name, user_home and the helpers as_user, as_root and hand_back.

command_typed="bash tools/$(basename "$0")${*:+ $*}"
checkout_uid="$(stat -c %u .)"
checkout_owner="$(getent passwd "$checkout_uid" | cut -d: -f1 || true)"

if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  user_name="$SUDO_USER"
  if [ "$checkout_uid" != "$(id -u "$user_name" 2>/dev/null)" ]; then
    echo "This checkout ($(pwd)) belongs to ${checkout_owner:-user id $checkout_uid}, not to $user_name, who typed sudo." >&2
    if [ "$checkout_uid" -eq 0 ]; then
      echo "Run it as root, without sudo: $command_typed" >&2
    else
      echo "Run it as ${checkout_owner:-its owner}: $command_typed" >&2
    fi
    exit 1
  fi
elif [ "$(id -u)" -eq 0 ] && [ "$checkout_uid" -ne 0 ]; then
  if [ -z "$checkout_owner" ]; then
    echo "This checkout ($(pwd)) belongs to user id $checkout_uid, who has no account on this machine." >&2
    echo "Give it to an account first (chown -R NAME: $(pwd)), then, as that account: $command_typed" >&2
    exit 1
  fi
  user_name="$checkout_owner"
  echo "Run by root in a checkout that $user_name owns: packages and system folders as root, the rest as $user_name."
else
  user_name="$(id -un)"
fi

if [ "$user_name" != "$(id -un)" ]; then
  user_home="$(getent passwd "$user_name" | cut -d: -f6 || true)"
  [ -n "$user_home" ] || { echo "$user_name has no home folder in the user database" >&2; exit 1; }
  as_user() { runuser -u "$user_name" -- env HOME="$user_home" USER="$user_name" LOGNAME="$user_name" "$@"; }
else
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

# Build files owned by anyone but the user (left by an earlier run as root) would stop their build: root gives
# them back; the user alone cannot, and is told how.
hand_back() {
  [ -d build ] || return 0
  local stray
  stray="$(find build ! -user "$user_name" -print -quit)"
  [ -n "$stray" ] || return 0
  if [ "$(id -u)" -eq 0 ]; then
    chown -R "$user_name:" build
  else
    echo "Files in $(pwd)/build are not $user_name's ($stray is one): an earlier run as root left them." >&2
    echo "As root, give them back, then run this command again:" >&2
    echo >&2
    echo "    chown -R $user_name: $(pwd)/build" >&2
    exit 1
  fi
}
