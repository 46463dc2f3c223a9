#!/usr/bin/env bash
# Builds and runs the whole test suite; the optional argument names the preset (release, asan).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
bash tools/deps.sh test
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset"
