#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite (unit, widget and
# server tests; CTest starts and stops the database servers around the server tests).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
"$root/tools/build.sh"
build=${MOVARO_BUILD_DIR:-$root/build}
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
