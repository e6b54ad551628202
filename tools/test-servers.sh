#!/usr/bin/env bash
# Starts and stops the database servers the server tests run against: MariaDB,
# PostgreSQL and a Firebird server, each started by hand on 127.0.0.1 on its own
# port, with all its data under DIR, so nothing touches the system's own services.
#
#   tools/test-servers.sh start DIR   # stops leftovers in DIR, starts all, writes DIR/env.sh
#   tools/test-servers.sh stop DIR    # stops what DIR's process-id files name
#
# DIR/env.sh holds KEY=VALUE lines (ports, users, passwords, databases) that the
# tests read through movaro::test::testServerSetting("KEY").
# Start exits non-zero, with the server's log on stderr, when a server cannot start:
# a server test must fail then, never pass by skipping.
set -euo pipefail

MYSQL_PORT=${MOVARO_MYSQL_PORT:-33061}
PG_PORT=${MOVARO_PG_PORT:-54331}
FB_PORT=${MOVARO_FB_PORT:-30551}

MYSQL_USER=movaro
MYSQL_PASSWORD='movaro-My-1'
MYSQL_DATABASE=movaro_test
MYSQL_DATABASE2=movaro_test2

PG_USER=movaro
PG_PASSWORD='movaro-Pg-1'
PG_DATABASE=movaro_test

FB_USER=SYSDBA
FB_PASSWORD='movfb1'          # Srp allows longer, but keep it within 8 for Legacy_Auth too
FB_TEST_USER=MOVARO
FB_TEST_PASSWORD='movaro1'

die() { echo "test-servers: $*" >&2; exit 1; }

# Waits up to $2 seconds (tenths) for command $1 to succeed.
wait_for() {
  local cmd=$1 tenths=$(( $2 * 10 )) i
  for (( i = 0; i < tenths; i++ )); do
    if eval "$cmd" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}

# Kills the process whose id is in file $1 (if it still runs) and waits for it,
# at most $2 seconds (default 10) before it is killed outright.
stop_pid_file() {
  local f=$1 tenths=$(( ${2:-10} * 10 )) pid i
  [ -f "$f" ] || return 0
  pid=$(tr -dc '0-9' <"$f")
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    for (( i = 0; i < tenths; i++ )); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then kill -9 "$pid" 2>/dev/null || true; fi
  fi
  rm -f "$f"
}

port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# The first free port from $1 on: other build folders on the same machine may run
# their own test servers at the same time; the tests read the ports from env.sh.
free_port() {
  local p
  for (( p = $1; p < $1 + 20; p++ )); do
    if port_free "$p"; then echo "$p"; return 0; fi
  done
  die "no free port in $1..$(( $1 + 19 )) on 127.0.0.1"
}

# ---------------------------------------------------------------- MariaDB
start_mariadb() {
  local d=$DIR/mariadb
  rm -rf "$d"; mkdir -p "$d/data"
  port_free "$MYSQL_PORT" || die "MariaDB: port $MYSQL_PORT on 127.0.0.1 is already in use"
  mariadb-install-db --no-defaults --datadir="$d/data" --user=root \
      --auth-root-authentication-method=normal --skip-test-db >"$d/install.log" 2>&1 \
    || { cat "$d/install.log" >&2; die "MariaDB: mariadb-install-db failed"; }
  mariadbd --no-defaults --datadir="$d/data" --socket="$d/mysqld.sock" --port="$MYSQL_PORT" \
      --bind-address=127.0.0.1 --user=root --pid-file="$d/mariadbd.pid" \
      --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
      --innodb-flush-log-at-trx-commit=0 --innodb-buffer-pool-size=64M \
      --skip-log-bin --log-error="$d/error.log" >/dev/null 2>&1 &
  echo $! >"$d/mariadbd.pid"
  if ! wait_for "mariadb-admin --no-defaults --socket='$d/mysqld.sock' -uroot ping" 30; then
    cat "$d/error.log" >&2 || true
    die "MariaDB did not start on 127.0.0.1:$MYSQL_PORT (log: $d/error.log)"
  fi
  mariadb --no-defaults --socket="$d/mysqld.sock" -uroot <<SQL || die "MariaDB: setting up the test user failed"
CREATE DATABASE $MYSQL_DATABASE CHARACTER SET utf8mb4;
CREATE DATABASE $MYSQL_DATABASE2 CHARACTER SET utf8mb4;
CREATE USER '$MYSQL_USER'@'%' IDENTIFIED BY '$MYSQL_PASSWORD';
CREATE USER '$MYSQL_USER'@'localhost' IDENTIFIED BY '$MYSQL_PASSWORD';
GRANT ALL ON *.* TO '$MYSQL_USER'@'%';
GRANT ALL ON *.* TO '$MYSQL_USER'@'localhost';
FLUSH PRIVILEGES;
SQL
  cat >>"$ENV_FILE" <<EOF
MYSQL_HOST=127.0.0.1
MYSQL_PORT=$MYSQL_PORT
MYSQL_USER=$MYSQL_USER
MYSQL_PASSWORD='$MYSQL_PASSWORD'
MYSQL_DATABASE=$MYSQL_DATABASE
MYSQL_DATABASE2=$MYSQL_DATABASE2
MYSQL_SOCKET=$d/mysqld.sock
EOF
}

stop_mariadb() {
  local d=$DIR/mariadb
  [ -d "$d" ] || return 0
  # mariadbd rewrites its pid file with its own id, the same process we started.
  stop_pid_file "$d/mariadbd.pid"
}

# ---------------------------------------------------------------- PostgreSQL
pg_bin() {
  local b
  for b in /usr/lib/postgresql/*/bin; do [ -x "$b/pg_ctl" ] && { echo "$b"; return; }; done
  dirname "$(command -v pg_ctl)"
}

start_postgres() {
  local d=$DIR/pg bin
  bin=$(pg_bin)
  rm -rf "$d"; mkdir -p "$d"
  port_free "$PG_PORT" || die "PostgreSQL: port $PG_PORT on 127.0.0.1 is already in use"
  chmod o+x "$DIR"
  printf '%s\n' "$PG_PASSWORD" >"$d/pwfile"
  chown -R postgres: "$d"; chmod 700 "$d"
  su postgres -s /bin/sh -c "'$bin/initdb' -D '$d/data' -U postgres --pwfile='$d/pwfile' -E UTF8 \
      --locale=C.UTF-8 --auth-local=trust --auth-host=scram-sha-256 --no-sync" >"$d/initdb.log" 2>&1 \
    || { cat "$d/initdb.log" >&2; die "PostgreSQL: initdb failed"; }
  rm -f "$d/pwfile"
  if ! su postgres -s /bin/sh -c "'$bin/pg_ctl' -D '$d/data' -l '$d/server.log' -w -t 30 start \
      -o \"-p $PG_PORT -k '$d' -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off\"" \
      >"$d/pg_ctl.log" 2>&1; then
    cat "$d/pg_ctl.log" "$d/server.log" >&2 || true
    die "PostgreSQL did not start on 127.0.0.1:$PG_PORT (log: $d/server.log)"
  fi
  su postgres -s /bin/sh -c "psql -X -q -v ON_ERROR_STOP=1 -h '$d' -p $PG_PORT -U postgres -d postgres" <<SQL \
    || die "PostgreSQL: setting up the test user failed"
CREATE ROLE $PG_USER LOGIN SUPERUSER PASSWORD '$PG_PASSWORD';
CREATE DATABASE $PG_DATABASE OWNER $PG_USER ENCODING 'UTF8' TEMPLATE template0;
SQL
  cat >>"$ENV_FILE" <<EOF
PG_HOST=127.0.0.1
PG_PORT=$PG_PORT
PG_USER=$PG_USER
PG_PASSWORD='$PG_PASSWORD'
PG_DATABASE=$PG_DATABASE
PG_SOCKET_DIR=$d
EOF
}

stop_postgres() {
  local d=$DIR/pg
  [ -f "$d/data/postmaster.pid" ] || return 0
  # The first line of postmaster.pid is the postmaster's process id; a fast
  # shutdown (SIGINT) ends its children too.
  local pid i
  pid=$(head -n1 "$d/data/postmaster.pid" | tr -dc '0-9')
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -INT "$pid" 2>/dev/null || true
    for (( i = 0; i < 100; i++ )); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then kill -9 "$pid" 2>/dev/null || true; fi
  fi
}

# ---------------------------------------------------------------- Firebird
fb_lib_dir() { echo /usr/lib/x86_64-linux-gnu/firebird/3.0; }

start_firebird() {
  local d=$DIR/firebird lib
  lib=$(fb_lib_dir)
  rm -rf "$d"; mkdir -p "$d/lock" "$d/tmp"
  port_free "$FB_PORT" || die "Firebird: port $FB_PORT on 127.0.0.1 is already in use"
  # The server reads its configuration from $FIREBIRD; everything else it needs
  # (messages, plugins) is linked from the package's folder. The character-set
  # module is copied: when it is reached through a link from another root the
  # engine loads it but then reports every set it holds (WIN1250 and the rest)
  # as "not installed".
  for f in firebird.msg plugins plugins.conf UDF lib include; do
    [ -e "$lib/$f" ] && ln -s "$lib/$f" "$d/$f"
  done
  cp -rL "$lib/intl" "$d/intl"
  cp /var/lib/firebird/3.0/system/security3.fdb "$d/security3.fdb"
  cat >"$d/firebird.conf" <<EOF
RemoteBindAddress = 127.0.0.1
RemoteServicePort = $FB_PORT
SecurityDatabase = $d/security3.fdb
AuthServer = Srp, Legacy_Auth
AuthClient = Srp, Legacy_Auth
UserManager = Srp
WireCrypt = Enabled
UdfAccess = None
EOF
  cat >"$d/databases.conf" <<EOF
security.db = $d/security3.fdb
EOF
  export FIREBIRD=$d FIREBIRD_LOCK=$d/lock FIREBIRD_TMP=$d/tmp
  # Set the SYSDBA password in our own copy of the security database, opened
  # directly (embedded) before the server runs.
  isql-fb -q -user SYSDBA "$d/security3.fdb" >"$d/setup.log" 2>&1 <<SQL \
    || { cat "$d/setup.log" >&2; die "Firebird: setting the SYSDBA password failed"; }
CREATE OR ALTER USER SYSDBA PASSWORD '$FB_PASSWORD' USING PLUGIN Srp;
CREATE OR ALTER USER $FB_TEST_USER PASSWORD '$FB_TEST_PASSWORD' USING PLUGIN Srp;
COMMIT;
SQL
  /usr/sbin/firebird >"$d/server.out" 2>&1 &
  echo $! >"$d/firebird.pid"
  if ! wait_for "(exec 3<>/dev/tcp/127.0.0.1/$FB_PORT)" 30; then
    cat "$d/server.out" "$d/firebird.log" >&2 2>/dev/null || true
    die "Firebird did not start on 127.0.0.1:$FB_PORT"
  fi
  isql-fb -q -user "$FB_USER" -password "$FB_PASSWORD" >"$d/create.log" 2>&1 <<SQL \
    || { cat "$d/create.log" >&2; die "Firebird: creating the test database failed"; }
CREATE DATABASE '127.0.0.1/$FB_PORT:$d/movaro_test.fdb' DEFAULT CHARACTER SET UTF8;
GRANT RDB\$ADMIN TO $FB_TEST_USER;
COMMIT;
SQL
  grep -qiE 'error|failed' "$d/create.log" && { cat "$d/create.log" >&2; die "Firebird: creating the test database failed"; }
  unset FIREBIRD FIREBIRD_LOCK FIREBIRD_TMP
  cat >>"$ENV_FILE" <<EOF
FB_HOST=127.0.0.1
FB_PORT=$FB_PORT
FB_USER=$FB_USER
FB_PASSWORD='$FB_PASSWORD'
FB_TEST_USER=$FB_TEST_USER
FB_TEST_PASSWORD='$FB_TEST_PASSWORD'
FB_DATABASE=$d/movaro_test.fdb
FB_DIR=$d
EOF
}

stop_firebird() {
  local d=$DIR/firebird
  [ -d "$d" ] || return 0
  # After a test run the server can take ten seconds and more to end on SIGTERM;
  # its databases are thrown away at the next start anyway.
  stop_pid_file "$d/firebird.pid" 2
}

stop_all() {
  stop_firebird || true
  stop_postgres || true
  stop_mariadb || true
  rm -f "$DIR/env.sh"
}

# ---------------------------------------------------------------- main
[ $# -eq 2 ] || die "usage: $0 start|stop DIR"
cmd=$1
mkdir -p "$2"
DIR=$(cd "$2" && pwd)

case "$cmd" in
  start)
    [ "$(id -u)" -eq 0 ] || die "must run as root (PostgreSQL is started as the postgres user)"
    # The servers come from Debian's packages; install them when one is missing.
    if ! command -v mariadbd >/dev/null || ! command -v isql-fb >/dev/null || [ ! -x /usr/sbin/firebird ] \
       || ! ls /usr/lib/postgresql/*/bin/pg_ctl >/dev/null 2>&1; then
      "$(dirname "$0")/install-deps.sh" || die "installing the database server packages failed"
    fi
    stop_all
    # Each start function appends its lines; env.sh appears only when all are up.
    # Any failure stops what did start, so a failed start leaves nothing running.
    ENV_FILE=$DIR/env.sh.part
    : >"$ENV_FILE"
    trap 'rc=$?; if [ $rc -ne 0 ]; then stop_all; rm -f "$ENV_FILE"; echo "test-servers: start failed" >&2; fi' EXIT
    MYSQL_PORT=$(free_port "$MYSQL_PORT")
    start_mariadb
    PG_PORT=$(free_port "$PG_PORT")
    start_postgres
    FB_PORT=$(free_port "$FB_PORT")
    start_firebird
    mv "$ENV_FILE" "$DIR/env.sh"
    trap - EXIT
    echo "test servers running (MariaDB $MYSQL_PORT, PostgreSQL $PG_PORT, Firebird $FB_PORT); settings in $DIR/env.sh"
    ;;
  stop)
    stop_all
    ;;
  *) die "usage: $0 start|stop DIR" ;;
esac
