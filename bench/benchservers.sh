# Sourced by the benchmark scripts: starts the test servers under "$work/servers"
# (stopped again when the script exits), reads their settings, and gives the two
# client shorthands my and pg. Needs $root and $work.
"$root/tools/test-servers.sh" start "$work/servers" >/dev/null
trap '"$root/tools/test-servers.sh" stop "$work/servers" >/dev/null 2>&1 || true' EXIT
# shellcheck disable=SC1091
. "$work/servers/env.sh"
my() { mariadb --no-defaults -h "$MYSQL_HOST" -P "$MYSQL_PORT" -u "$MYSQL_USER" -p"$MYSQL_PASSWORD" "$@"; }
pg() { PGPASSWORD=$PG_PASSWORD psql -X -q -v ON_ERROR_STOP=1 -h "$PG_HOST" -p "$PG_PORT" -U "$PG_USER" -d "$PG_DATABASE" "$@"; }
