#!/usr/bin/env bash
# Builds and runs the whole test suite; the optional argument names the preset (release, asan). Run by root in
# a checkout that another user owns (through sudo, or su), only the packages are installed as root: the build
# and the tests run as the checkout's owner (owner.sh), whose build files stay theirs.
# Two knobs run a small part (the install test uses them to try this command cheaply): SPANWRIGHT_BUILD_TARGET
# builds that one target instead of everything, SPANWRIGHT_TEST_REGEX runs only the tests whose names match.
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-release}" in
  -h|--help)
    echo "usage: bash tools/test.sh [release | asan]"
    echo "Installs what the tests need, builds the suite in build/PRESET and runs it."
    echo "  release   the build we ship (the default)"
    echo "  asan      built with AddressSanitizer and UndefinedBehaviorSanitizer"
    exit 0 ;;
  release|asan) preset="${1:-release}" ;;
  *) echo "test.sh: unknown preset: $1 (bash tools/test.sh --help lists them)" >&2; exit 2 ;;
esac
[ $# -le 1 ] || { echo "test.sh: one preset at most (bash tools/test.sh --help lists them)" >&2; exit 2; }
source tools/owner.sh

failed() { echo "FAILED: $1 (the lines above say why)." >&2; exit 1; }
hand_back
bash tools/deps.sh test
as_user cmake --preset "$preset" || failed "configuring the tests (build/$preset)"
build_args=()
[ -z "${SPANWRIGHT_BUILD_TARGET:-}" ] || build_args=(--target "$SPANWRIGHT_BUILD_TARGET")
as_user cmake --build --preset "$preset" "${build_args[@]}" || failed "building the tests (build/$preset)"
test_args=()
[ -z "${SPANWRIGHT_TEST_REGEX:-}" ] || test_args=(-R "$SPANWRIGHT_TEST_REGEX")
as_user ctest --preset "$preset" "${test_args[@]}" || failed "testing: some tests failed (build/$preset)"
