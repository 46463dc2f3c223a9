#!/usr/bin/env bash
# Installs the Debian packages a step needs: "build" (what the plug-in alone needs: compilers and the
# libraries it links) or "test" (build plus the test and benchmark libraries and the tools the suite drives:
# Ardour, Xvfb, and sudo, which the install test has refuse a user). Says which packages are missing and
# installs them as root or through sudo; where neither is possible (or sudo refuses) it prints the apt-get
# line for an administrator and stops. Used by install.sh and test.sh.
# SPANWRIGHT_EXTRA_PACKAGES adds package names to the list (the install test uses it to see the message
# for a package that is missing).
set -euo pipefail
build_pkgs=(cmake ninja-build g++ pkg-config libstb-dev libpixman-1-dev libx11-dev)
test_pkgs=("${build_pkgs[@]}" libgtest-dev libgmock-dev libbenchmark-dev ardour xvfb sudo)
case "${1:-build}" in
  build) pkgs=("${build_pkgs[@]}") ;;
  test)  pkgs=("${test_pkgs[@]}") ;;
  *) echo "usage: $0 build|test" >&2; exit 2 ;;
esac
read -r -a extra <<< "${SPANWRIGHT_EXTRA_PACKAGES:-}"
pkgs+=("${extra[@]}")

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# A minimal system may have empty package lists: the line refreshes them first, as the install below does.
apt_line="apt-get update && apt-get install --no-install-recommends ${missing[*]}"
echo "Spanwright2 needs these Debian packages, which are not installed: ${missing[*]}"
give_up() {
  echo "$1" >&2
  echo "To install them, run as root (or ask your administrator to):" >&2
  echo >&2
  echo "    $apt_line" >&2
  echo >&2
  echo "then run this command again." >&2
  exit 1
}
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || give_up "This account cannot install packages: it is not root and sudo is not installed."
  SUDO=(sudo)
  echo "Installing them through sudo (it may ask for your password)."
  # sudo answers for itself first, in its own words: a refusal (not in the sudoers file, a wrong password)
  # is then told apart from apt's failure.
  sudo true || give_up "sudo did not let $(id -un) act as root (sudo's own words are above): nothing was installed."
else
  echo "Installing them."
fi
# apt's own progress goes into a log that is shown only when something goes wrong.
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if ! "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive sh -c \
       'apt-get update -qq && apt-get install -y -qq -o Dpkg::Use-Pty=0 --no-install-recommends "$@"' \
     sh "${missing[@]}" > "$log" 2>&1; then
  tail -n 15 "$log" >&2
  give_up "Installing the packages failed (the lines above are the end of apt's output)."
fi
echo "Installed: ${missing[*]}"
