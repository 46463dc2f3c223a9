#!/usr/bin/env bash
# Builds the shipping configuration and installs the plug-in for the current user.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh build
cmake --preset release
cmake --build --preset release
cmake --install build/release
