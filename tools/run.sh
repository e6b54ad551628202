#!/usr/bin/env bash
# Installs what is missing, builds, and starts Movaro. Without a configured
# catalogue it starts on the SQLite demo (tools/make-demo.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
"$root/tools/build.sh"
build=${MOVARO_BUILD_DIR:-$root/build}
exec "$build/src/app/movaro" "$@"
