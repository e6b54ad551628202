#!/usr/bin/env bash
# Installs what is missing, builds, and starts Movaro. The program keeps its files
# ("RepConn.ini", the configuration and language files) in the executable's folder,
# or in $MOVARO_HOME when that is set. When that folder has no catalogue yet, the
# SQLite demo (two databases and a catalogue naming them) is created there first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
"$root/tools/build.sh" --target movaro
build=${MOVARO_BUILD_DIR:-$root/build}
home=${MOVARO_HOME:-$build/src/app}
if [ ! -f "$home/RepConn.ini" ]; then
  "$root/tools/make-demo.sh" "$home"
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "Movaro needs a graphical display and none was found (DISPLAY is not set); start it under a virtual one with: xvfb-run -a tools/run.sh" >&2
  exit 2
fi
exec "$build/src/app/movaro" "$@"
