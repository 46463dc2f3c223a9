# shellcheck shell=bash
# Shared by install.sh and uninstall.sh (sourced from the checkout's top folder, with the script's options):
# who asked (owner.sh) and which VST3 folder is meant.
#
# Options: (none) the per-user folder ~/.vst3; --system the system-wide folder /usr/local/lib/vst3;
# --prefix DIR the folder DIR/lib/vst3 (packages: --prefix /usr with DESTDIR). Hosts look only in ~/.vst3,
# /usr/local/lib/vst3 and /usr/lib/vst3. Sets prefix, vst3_dir (with DESTDIR), host_dir (where hosts see it,
# without DESTDIR), host_looks_there, remove_command and can_write. The caller sets verb ("Installs", "Removes").

script="$(basename "$0")"
usage() {
  echo "usage: bash tools/$script [--system | --prefix DIR]"
  echo "${verb:-Handles} Spanwright2.vst3 ..."
  echo "  (no option)    for you alone: in your ~/.vst3 (run by root: the checkout owner's)"
  echo "  --system       for every user: in /usr/local/lib/vst3 (asks sudo to write there)"
  echo "  --prefix DIR   in DIR/lib/vst3 (packages: --prefix /usr, with DESTDIR to stage)"
  echo "  -h, --help     this help"
}
bad_option() {
  echo "$script: $1" >&2
  echo "(bash tools/$script --help lists the options)" >&2
  exit 2
}

# Whether the person who asked may create or change the folder $1 (its nearest existing parent counts).
can_write() {
  local d="$1"
  while [ ! -e "$d" ]; do d="$(dirname "$d")"; done
  as_user test -w "$d"
}

prefix=""
options=("$@")
while [ $# -gt 0 ]; do
  case "$1" in
    --system) prefix=/usr/local ;;
    --prefix)
      case "${2:-}" in
        ""|-*) bad_option "--prefix needs a folder, for example: --prefix /opt/sw" ;;
      esac
      prefix="$2"; shift ;;
    --prefix=*)
      prefix="${1#--prefix=}"
      [ -n "$prefix" ] || bad_option "--prefix needs a folder, for example: --prefix /opt/sw" ;;
    -h|--help) usage; exit 0 ;;
    *) bad_option "unknown option: $1" ;;
  esac
  shift
done
case "$prefix" in
  ""|/*) ;;
  *) bad_option "--prefix needs an absolute folder (starting with /), not $prefix" ;;
esac
source tools/owner.sh "${options[@]}"

case "$prefix" in
  "") host_dir="$user_home/.vst3" ;;
  /) host_dir="/lib/vst3" ;;
  /*) prefix="${prefix%/}"; host_dir="$prefix/lib/vst3" ;;
esac
vst3_dir="${DESTDIR:-}$host_dir"

# The standard folders, compared as the system resolves them (/lib is /usr/lib on Debian).
host_looks_there=0
resolved="$(realpath -m "$host_dir")"
for d in "$user_home/.vst3" /usr/local/lib/vst3 /usr/lib/vst3; do
  [ "$resolved" != "$(realpath -m "$d")" ] || host_looks_there=1
done
case "$(realpath -m "${prefix:-/nowhere}")" in
  /usr/local) remove_command="bash tools/uninstall.sh --system" ;;
  *) remove_command="bash tools/uninstall.sh${prefix:+ --prefix $prefix}" ;;
esac
