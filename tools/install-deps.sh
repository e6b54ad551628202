#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Movaro needs.
# Idempotent: packages already installed are skipped, and apt is not touched when
# nothing is missing. Run as root (or with sudo available).
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libgmock-dev
  # engine client libraries
  libsqlite3-dev sqlite3
  libmariadb-dev firebird-dev libpq-dev unixodbc-dev unixodbc
  # running the window without a display, screenshots
  xvfb xauth imagemagick fonts-dejavu-core
  # test servers and ODBC drivers for the tests
  mariadb-server mariadb-client postgresql postgresql-client
  firebird3.0-server firebird3.0-utils
  tdsodbc odbc-mariadb libsqliteodbc
  # reading our .xls files back with a real reader
  python3-xlrd
  # reading the built user guides back with a real PDF reader (pdftotext)
  poppler-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# tdsodbc registers its ODBC driver only when debconf lets it; the "MSSQL"
# driver asks for it by the name "FreeTDS".
register_freetds() {
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  if command -v odbcinst >/dev/null 2>&1 && [ -f /usr/share/tdsodbc/odbcinst.ini ] \
      && ! odbcinst -q -d -n FreeTDS >/dev/null 2>&1; then
    $sudo odbcinst -i -d -f /usr/share/tdsodbc/odbcinst.ini >/dev/null 2>&1 || true
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  register_freetds
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
# The server packages start their system services on install; the tests run their
# own servers on their own ports, so the system ones are not needed.
for svc in mariadb postgresql firebird3.0; do
  $SUDO systemctl stop "$svc" >/dev/null 2>&1 || $SUDO service "$svc" stop >/dev/null 2>&1 || true
done
register_freetds
