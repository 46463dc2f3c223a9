#!/usr/bin/env bash
# tools/install.sh, tools/uninstall.sh and tools/test.sh as people run them, on a scratch copy of the checkout
# with a scratch HOME: a user's own install, runs by root in the user's checkout (through sudo, and without
# sudo as `su -c` gives it) each followed by the user's own next command, staged system-wide and package
# installs, a packager's plain build, uninstalls, folders hosts do not search, the help and option errors, and
# the messages for what cannot be done (no sudo, sudo refusing). The plug-in is built once, by the first
# install; every later case reuses that build. tools/test.sh runs a tiny part of the suite (its two knobs).
# Usage: install_test.sh <source folder>. Exits 77 (skipped) when no user without root rights is available.
set -euo pipefail
src="$(cd "${1:?source folder expected}" && pwd)"

work="$(mktemp -d)"
chmod 755 "$work"
user=""
sudoers_file=""
cleanup() {
  [ -z "$sudoers_file" ] || rm -f "$sudoers_file"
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
mkdir -p "$work/stage" "$work/pkg" "$work/opt"
[ "$(id -u)" -ne 0 ] || chown "$user:" "$work/stage" "$work/pkg" "$work/opt"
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
as_root_login() {  # as root without sudo, as `su -c` or a root login runs it: nothing says who asked
  (cd "$work/src" && env -i "HOME=$work/roothome" "PATH=$PATH" LANG=C.UTF-8 "$@")
}
# The smallest run of the test command: the bundle alone, and the one test that reads its exports.
quick_test="env SPANWRIGHT_BUILD_TARGET=Spanwright2_vst3 SPANWRIGHT_TEST_REGEX=^vst3_bundle_exports$ bash tools/test.sh"

fail=0
problem() { echo "FAIL: $*"; fail=1; }
says() { grep -qE -- "$1" "$work/out.log" || problem "the output does not say: $1"; }
never_says() { ! grep -qE -- "$1" "$work/out.log" || problem "the output says: $(grep -E -- "$1" "$work/out.log" | head -1)"; }
user_bundle="$home/.vst3/Spanwright2.vst3"

owned_by_user() {
  local stray
  stray="$(find "$@" ! -user "$user" | head -3 || true)"  # head may close the pipe early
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
only_plugin_built() {
  local built
  built="$(cd "$work/src/build/install" 2>/dev/null && find . -type f \( -name '*.so' -o -perm -u+x \) ! -path '*/CMakeFiles/*' || true)"
  [ "$built" = "./Spanwright2.vst3/Contents/x86_64-linux/Spanwright2.so" ] || problem "the install built more than the plug-in: $built"
}
check_user_install() {
  expect_bundle "$user_bundle"
  owned_by_user "$home/.vst3" "$work/src"
  # Only the plug-in was built, and the test and benchmark libraries were never looked for.
  local cache="$work/src/build/install/CMakeCache.txt"
  grep -qs '^SPANWRIGHT_TESTS:BOOL=OFF' "$cache" || problem "the install build has the tests on"
  ! grep -qsE '^(GTest_DIR|GTEST_INCLUDE_DIR|benchmark_DIR)[:=]' "$cache" || problem "the install build looked for GTest or benchmark"
  only_plugin_built
}
# A distribution's build helper runs the default target: still the plug-in alone.
check_plain_build() { only_plugin_built; owned_by_user "$work/src"; }
check_test_run() { owned_by_user "$work/src"; says "100% tests passed"; }
check_sudo_uninstall() { [ ! -e "$user_bundle" ] || problem "$user_bundle is still there"; }
check_sudo_install() {
  expect_bundle "$user_bundle"
  owned_by_user "$home/.vst3" "$work/src"
  [ ! -e "$work/roothome/.vst3" ] || problem "installed into root's HOME"
}
check_system() {
  expect_bundle "$work/stage/usr/local/lib/vst3/Spanwright2.vst3"
  # The README's spelling of the way back, and no word of search paths for a folder hosts search.
  says "To remove it: bash tools/uninstall\.sh --system$"
  never_says "search path"
}
# A folder of one's own: hosts must be told where it is.
own_prefix="$work/opt/sw"
check_own_prefix() {
  expect_bundle "$own_prefix/lib/vst3/Spanwright2.vst3"
  says "VST3 search path"
  says "Ardour: .*VST3 Path"
  never_says "^Next: let your host look"
  says "To remove it: bash tools/uninstall\.sh --prefix $own_prefix$"
}
check_own_prefix_uninstall() {
  [ ! -e "$own_prefix/lib" ] || problem "left behind: $(find "$own_prefix/lib" | tr '\n' ' ')"
  [ -d "$own_prefix" ] || problem "removed the prefix $own_prefix itself, which the user named"
}
check_package() { expect_bundle "$work/pkg/usr/lib/vst3/Spanwright2.vst3"; }
check_user_uninstall() { [ ! -e "$home/.vst3" ] || problem "left behind: $(find "$home/.vst3" | head -3)"; }
check_system_uninstall() { [ ! -e "$work/stage/usr/local/lib/vst3" ] || problem "left behind: $(find "$work/stage/usr/local/lib/vst3")"; }
check_package_uninstall() { [ -z "$(find "$work/pkg" -type f)" ] || problem "left behind: $(find "$work/pkg" -type f)"; }
check_nothing_locked() { [ -z "$(ls -A "$work/locked")" ] || problem "wrote into the locked folder"; }
check_nothing() { :; }
# sudo's refusal is told as what it is, and the line for root to type follows.
check_sudo_refused() {
  never_says "apt's output"
  says "^    apt-get update && apt-get install --no-install-recommends spanwright-missing-package$"
}
# The help names every option with what it does; errors name the option, never a script line.
check_help() {
  local option
  for option in --system "--prefix DIR" "-h, --help"; do says "^ +$option +[a-z]"; done
}
# A failure says what failed in words, never the name of a shell function.
check_failure_words() { never_says "as_user|as_root|step|hand_back"; }
check_build_moved_in() { check_failure_words; mv "$work/src/build/install/CMakeCache.txt.ours" "$work/src/build/install/CMakeCache.txt"; }
check_option_error() { never_says "line [0-9]+|where\.sh|owner\.sh"; says "--help"; }

# --- set-ups: what earlier runs as root left behind ---
leave_root_file() {  # root takes over the file $1 (a copy of it, or an empty one), as a run as root leaves it
  local f="$work/src/$1"
  mkdir -p "$(dirname "$f")"
  if [ -e "$f" ]; then cp "$f" "$f.root" && mv "$f.root" "$f"; else touch "$f"; fi
  [ "$(id -u)" -ne 0 ] || chown root: "$f" "$(dirname "$f")"
}
root_leftovers() { leave_root_file build/release/CMakeCache.txt; }
root_install_leftovers() { leave_root_file build/install/CMakeCache.txt; }
# A build folder brought over from another checkout: its cache names another source folder.
build_moved_in() {
  local cache="$work/src/build/install/CMakeCache.txt"
  mv "$cache" "$cache.ours"
  echo "CMAKE_HOME_DIRECTORY:INTERNAL=$work/another-checkout" > "$cache"
  [ "$(id -u)" -ne 0 ] || chown "$user:" "$cache"
}
# A user who may not use sudo: sudo says so at once instead of asking for a password first.
not_in_sudoers() {
  sudoers_file="/etc/sudoers.d/$user"
  echo "Defaults:$user !authenticate, !mail_no_user, !mail_badpass" > "$sudoers_file"
  chmod 440 "$sudoers_file"
}

# name | runner | command | exit status | text the output must hold | check [| set-up before]
cases=(
  "user's own install|as_user|bash tools/install.sh|0|installed for $user in $user_bundle|check_user_install"
  "a packager's plain build|as_user|cmake --build build/install|0||check_plain_build"
  "a build folder from elsewhere|as_user|bash tools/install.sh|1|FAILED: configuring the plug-in|check_build_moved_in|build_moved_in"
  "the user's own install, root's files left|as_user|bash tools/install.sh|1|    chown -R $user: $work/src/build|check_failure_words|root_install_leftovers"
  "uninstall through sudo|as_sudo|bash tools/uninstall.sh|0|Removed $user_bundle|check_sudo_uninstall"
  "install through sudo|as_sudo|bash tools/install.sh|0|installed for $user in $user_bundle|check_sudo_install|root_leftovers"
  "tests through sudo, after a run as root|as_sudo|$quick_test|0|tests passed|check_test_run|root_leftovers"
  "the user's own tests next|as_user|$quick_test|0|tests passed|check_test_run"
  "install by root without sudo|as_root_login|bash tools/install.sh|0|installed for $user in $user_bundle|check_sudo_install|root_install_leftovers"
  "the user's own install next|as_user|bash tools/install.sh|0|installed for $user in $user_bundle|check_user_install"
  "tests by root without sudo|as_root_login|$quick_test|0|tests passed|check_test_run|root_leftovers"
  "the user's own tests after that|as_user|$quick_test|0|tests passed|check_test_run"
  "system-wide, staged|as_user|env DESTDIR=$work/stage bash tools/install.sh --system|0|for every user of this machine in $work/stage/usr/local/lib/vst3/Spanwright2.vst3|check_system"
  "package, staged by cmake|as_user|env DESTDIR=$work/pkg cmake --install build/install --prefix /usr|0|Installed: $work/pkg/usr/lib/vst3/Spanwright2.vst3|check_package"
  "user's own uninstall|as_user|bash tools/uninstall.sh|0|Removed $user_bundle|check_user_uninstall"
  "system-wide uninstall|as_user|env DESTDIR=$work/stage bash tools/uninstall.sh --system|0|Removed|check_system_uninstall"
  "package uninstall|as_user|env DESTDIR=$work/pkg bash tools/uninstall.sh --prefix /usr|0|Removed|check_package_uninstall"
  "no sudo, a package missing|as_user|env PATH=$work/bin SPANWRIGHT_EXTRA_PACKAGES=spanwright-missing-package bash tools/install.sh|1|    apt-get update && apt-get install --no-install-recommends spanwright-missing-package|check_nothing"
  "not in sudoers, a package missing|as_user|env SPANWRIGHT_EXTRA_PACKAGES=spanwright-missing-package bash tools/install.sh|1|$user is not in the sudoers file|check_sudo_refused|not_in_sudoers"
  "a folder hosts do not search|as_user|bash tools/install.sh --prefix $own_prefix|0|in $own_prefix/lib/vst3/Spanwright2.vst3|check_own_prefix"
  "its uninstall|as_user|bash tools/uninstall.sh --prefix $own_prefix|0|Removed|check_own_prefix_uninstall"
  "install help|as_user|bash tools/install.sh --help|0|install.sh|check_help"
  "uninstall help|as_user|bash tools/uninstall.sh -h|0|uninstall.sh|check_help"
  "--prefix without a folder|as_user|bash tools/install.sh --prefix|2|--prefix needs a folder|check_option_error"
  "--prefix followed by an option|as_user|bash tools/uninstall.sh --prefix --system|2|--prefix needs a folder|check_option_error"
  "a relative prefix|as_user|bash tools/install.sh --prefix opt|2|absolute|check_option_error"
  "an unknown option|as_user|bash tools/uninstall.sh --sytem|2|--sytem|check_option_error"
  "an unknown preset|as_user|bash tools/test.sh relase|2|relase|check_option_error"
  "no sudo, system folder locked|as_user|env PATH=$work/bin bash tools/install.sh --prefix $work/locked|1|    cmake --install $work/src/build/install --prefix $work/locked|check_nothing_locked"
)

for row in "${cases[@]}"; do
  IFS='|' read -r name runner command status text check setup <<< "$row"
  if { [ "$runner" != as_user ] || [ "$setup" = not_in_sudoers ] || [ "$setup" = root_install_leftovers ]; } &&
     [ "$(id -u)" -ne 0 ]; then
    echo "--- $name: skipped (needs root)"
    continue
  fi
  if [ "$setup" = not_in_sudoers ] && { ! command -v sudo >/dev/null || [ ! -d /etc/sudoers.d ]; }; then
    echo "--- $name: skipped (needs the package sudo)"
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
