#!/usr/bin/env bash
# tools/install.sh and tools/uninstall.sh as people run them, on a scratch copy of the checkout with a scratch
# HOME: a user's own install, an install through sudo (the user who typed sudo gets it, and keeps their
# checkout), staged system-wide and package installs, uninstalls, and the messages for what cannot be done.
# The plug-in is built once, by the first install; every later case reuses that build.
# Usage: install_test.sh <source folder>. Exits 77 (skipped) when no user without root rights is available.
set -euo pipefail
src="$(cd "${1:?source folder expected}" && pwd)"

work="$(mktemp -d)"
chmod 755 "$work"
user=""
cleanup() {
  [ -z "$user" ] || [ "$user" = "$(id -un)" ] || userdel "$user" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The person installing: a throwaway account when the test runs as root, else whoever runs the test.
home="$work/home"
mkdir -p "$home" "$work/roothome" "$work/src"
if [ "$(id -u)" -eq 0 ]; then
  command -v useradd >/dev/null || { echo "no useradd to make a user without root rights: skipped"; exit 77; }
  user="swtest$$"
  useradd -M -U -d "$home" -s /bin/bash "$user" || { echo "useradd failed: skipped"; exit 77; }
  chown "$user:" "$home"
else
  user="$(id -un)"
fi
tar -C "$src" --exclude=./build --exclude=./.git --exclude=./node_modules -cf - . | tar -C "$work/src" -xf -
[ "$(id -u)" -ne 0 ] || chown -R "$user:" "$work/src"

# A PATH without sudo, as on a minimal system.
mkdir "$work/bin"
for f in /usr/local/bin/* /usr/bin/* /bin/* /usr/sbin/* /sbin/*; do
  [ "$(basename "$f")" = sudo ] || ln -sf "$f" "$work/bin/" 2>/dev/null || true
done
# Staging folders for system-wide and package installs, as a packager has them.
mkdir -p "$work/stage" "$work/pkg"
[ "$(id -u)" -ne 0 ] || chown "$user:" "$work/stage" "$work/pkg"
# A system folder the user may not write to.
mkdir -p "$work/locked"
chmod 555 "$work/locked"

as_user() {  # as the user, in the checkout, with only the given environment
  local run=(env -i "HOME=$home" "PATH=$PATH" LANG=C.UTF-8)
  [ "$(id -u)" -ne 0 ] || run=(runuser -u "$user" -- "${run[@]}")
  (cd "$work/src" && "${run[@]}" "$@")
}
as_sudo() {  # as root would run it after the user typed sudo
  (cd "$work/src" && env -i "HOME=$work/roothome" "PATH=$PATH" LANG=C.UTF-8 "SUDO_USER=$user" \
     "SUDO_UID=$(id -u "$user")" "SUDO_GID=$(id -g "$user")" "$@")
}

fail=0
problem() { echo "FAIL: $*"; fail=1; }
user_bundle="$home/.vst3/Spanwright2.vst3"

owned_by_user() {
  local stray
  stray="$(find "$@" ! -user "$user" | head -3)"
  [ -z "$stray" ] || problem "not owned by $user: $stray"
}
expect_bundle() {  # the installed bundle is complete, readable by everyone and exports only the entry points
  local b="$1"
  [ -f "$b/Contents/x86_64-linux/Spanwright2.so" ] || { problem "no bundle at $b"; return; }
  local want got
  want="$( (echo Contents/Info.plist; echo Contents/x86_64-linux/Spanwright2.so
            cd "$src/resources" && ls *.png *.ttf OFL.txt | sed 's|^|Contents/Resources/|') | sort)"
  got="$(cd "$b" && find . -type f | sed 's|^\./||' | sort)"
  [ "$want" = "$got" ] || problem "files in $b: $(diff <(echo "$want") <(echo "$got") | grep '^[<>]' | tr '\n' ' ')"
  [ -z "$(find "$b" -type f ! -perm 644)" ] || problem "files in $b are not rw-r--r--"
  [ -z "$(find "$b" -type d ! -perm 755)" ] || problem "folders in $b are not rwxr-xr-x"
  bash "$src/tests/vst3/exports.sh" "$b" > "$work/exports.log" || problem "$(tail -1 "$work/exports.log")"
}

# --- what each case checks after its command ---
check_user_install() {
  expect_bundle "$user_bundle"
  owned_by_user "$home/.vst3" "$work/src"
  # Only the plug-in was built, and the test and benchmark libraries were never looked for.
  local cache="$work/src/build/install/CMakeCache.txt"
  grep -qs '^SPANWRIGHT_TESTS:BOOL=OFF' "$cache" || problem "the install build has the tests on"
  ! grep -qsE '^(GTest_DIR|GTEST_INCLUDE_DIR|benchmark_DIR)[:=]' "$cache" || problem "the install build looked for GTest or benchmark"
  local built
  built="$(cd "$work/src/build/install" 2>/dev/null && find . -type f \( -name '*.so' -o -perm -u+x \) ! -path '*/CMakeFiles/*' || true)"
  [ "$built" = "./Spanwright2.vst3/Contents/x86_64-linux/Spanwright2.so" ] || problem "the install built more than the plug-in: $built"
}
check_sudo_uninstall() { [ ! -e "$user_bundle" ] || problem "$user_bundle is still there"; }
check_sudo_install() {
  expect_bundle "$user_bundle"
  owned_by_user "$home/.vst3" "$work/src"
  [ ! -e "$work/roothome/.vst3" ] || problem "installed into root's HOME"
}
check_system() { expect_bundle "$work/stage/usr/local/lib/vst3/Spanwright2.vst3"; }
check_package() { expect_bundle "$work/pkg/usr/lib/vst3/Spanwright2.vst3"; }
check_user_uninstall() { [ ! -e "$home/.vst3" ] || problem "left behind: $(find "$home/.vst3" | head -3)"; }
check_system_uninstall() { [ ! -e "$work/stage/usr/local/lib/vst3" ] || problem "left behind: $(find "$work/stage/usr/local/lib/vst3")"; }
check_package_uninstall() { [ -z "$(find "$work/pkg" -type f)" ] || problem "left behind: $(find "$work/pkg" -type f)"; }
check_nothing_locked() { [ -z "$(ls -A "$work/locked")" ] || problem "wrote into the locked folder"; }
check_nothing() { :; }
# An install run as root by an earlier version left its build files owned by root.
root_leftovers() { mkdir -p "$work/src/build/release"; touch "$work/src/build/release/CMakeCache.txt"; }

# name | runner | command | exit status | text the output must hold | check [| set-up before]
cases=(
  "user's own install|as_user|bash tools/install.sh|0|installed for $user in $user_bundle|check_user_install"
  "uninstall through sudo|as_sudo|bash tools/uninstall.sh|0|Removed $user_bundle|check_sudo_uninstall"
  "install through sudo|as_sudo|bash tools/install.sh|0|installed for $user in $user_bundle|check_sudo_install|root_leftovers"
  "system-wide, staged|as_user|env DESTDIR=$work/stage bash tools/install.sh --system|0|for every user of this machine in $work/stage/usr/local/lib/vst3/Spanwright2.vst3|check_system"
  "package, staged by cmake|as_user|env DESTDIR=$work/pkg cmake --install build/install --prefix /usr|0|Installed: $work/pkg/usr/lib/vst3/Spanwright2.vst3|check_package"
  "user's own uninstall|as_user|bash tools/uninstall.sh|0|Removed $user_bundle|check_user_uninstall"
  "system-wide uninstall|as_user|env DESTDIR=$work/stage bash tools/uninstall.sh --system|0|Removed|check_system_uninstall"
  "package uninstall|as_user|env DESTDIR=$work/pkg bash tools/uninstall.sh --prefix /usr|0|Removed|check_package_uninstall"
  "no sudo, a package missing|as_user|env PATH=$work/bin SPANWRIGHT_EXTRA_PACKAGES=spanwright-missing-package bash tools/install.sh|1|    apt-get install --no-install-recommends spanwright-missing-package|check_nothing"
  "no sudo, system folder locked|as_user|env PATH=$work/bin bash tools/install.sh --prefix $work/locked|1|    cmake --install $work/src/build/install --prefix $work/locked|check_nothing_locked"
)

for row in "${cases[@]}"; do
  IFS='|' read -r name runner command status text check setup <<< "$row"
  if [ "$runner" = as_sudo ] && [ "$(id -u)" -ne 0 ]; then
    echo "--- $name: skipped (needs root)"
    continue
  fi
  echo "--- $name: $command"
  [ -z "$setup" ] || "$setup"
  got=0
  read -r -a argv <<< "$command"
  "$runner" "${argv[@]}" > "$work/out.log" 2>&1 || got=$?
  sed 's/^/    | /' "$work/out.log"
  [ "$got" = "$status" ] || problem "$name: exit status $got, expected $status"
  grep -qF -- "$text" "$work/out.log" || problem "$name: the output does not say: $text"
  "$check"
done
exit $fail
