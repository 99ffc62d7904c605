#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in a window.
# Arguments go to the game (for example --level Easy:1 or --storage DIR).
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh || { echo "dependency install failed"; exit 1; }
bash scripts/build.sh build -DHOPHOME_TESTS=OFF -DHOPHOME_BENCH=OFF -DHOPHOME_WERROR=OFF || exit 1
exec build/src/host/hophome "$@"
