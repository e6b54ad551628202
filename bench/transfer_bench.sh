#!/usr/bin/env bash
# Transfer benchmark: copies a table of ROWS rows (default 1,000,000) with
# movaro-transfer for SQLite->SQLite, MariaDB->MariaDB, MariaDB->PostgreSQL and
# SQLite->PostgreSQL, in commit-batch mode and in per-row mode (on 10,000 rows),
# and times what a user would do instead: INSERT ... SELECT inside one server (the
# limit), mysqldump | mysql, and pgloader. Prints rows per second, the ratios, and
# movaro-transfer's peak resident memory at 100,000 rows and at ROWS rows.
#
#   bench/transfer_bench.sh [BUILD_DIR] [ROWS]
#
# BUILD_DIR holds a built movaro-transfer (default: build). The script starts its
# own MariaDB, PostgreSQL and Firebird test servers under BUILD_DIR/transfer-bench
# (tools/test-servers.sh) and stops them at the end. Needs sqlite3, the mariadb
# and psql clients, mariadb-dump, pgloader and GNU time (tools/install-deps.sh
# installs all but pgloader: apt-get install pgloader).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rows=${2:-1000000}
batch=${MOVARO_BENCH_BATCH:-10000}
perrow=10000
mid=100000
(( rows < mid )) && mid=$rows
(( rows < perrow )) && perrow=$rows
exe=$build/src/app/movaro-transfer
[ -x "$exe" ] || { echo "transfer_bench: $exe not found: build the movaro-transfer target first" >&2; exit 1; }
for tool in sqlite3 mariadb mariadb-dump psql pgloader /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "transfer_bench: $tool is missing" >&2; exit 1; }
done

work=$build/transfer-bench
rm -rf "$work"
mkdir -p "$work"
. "$root/bench/benchservers.sh"
now() { date +%s.%N; }
rate() { awk -v n="$1" -v s="$2" 'BEGIN { printf "%.0f", n / s }'; }

# ---------------------------------------------------------------- source data
echo "Building the source tables ($rows rows; $mid and $perrow for the smaller runs)..."
src_db=$work/source.db
dst_db=$work/target.db
# integer key, 64-bit integer, ASCII and Slovak text, decimal(12,2), double,
# date-time, and an integer column with 10% NULLs
sqlite_cols='id INTEGER PRIMARY KEY, big BIGINT, ascii VARCHAR(40), sk VARCHAR(60), amount DECIMAL(12,2), ratio DOUBLE, stamp DATETIME, maybe INTEGER'
my_cols='id INT PRIMARY KEY, big BIGINT, ascii VARCHAR(40), sk VARCHAR(60), amount DECIMAL(12,2), ratio DOUBLE, stamp DATETIME, maybe INT'
pg_cols='id integer PRIMARY KEY, big bigint, ascii varchar(40), sk varchar(60), amount numeric(12,2), ratio double precision, stamp timestamp, maybe integer'
sqlite3 "$src_db" > /dev/null <<SQL
PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;
CREATE TABLE big ($sqlite_cols);
CREATE TABLE mid ($sqlite_cols);
CREATE TABLE small ($sqlite_cols);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows)
INSERT INTO big
SELECT i, i * 1000003, 'customer number ' || i, 'Žltý kôň úpel ďábelské ódy č. ' || i,
       printf('%.2f', i * 7.31), i / 7.0,
       datetime('2020-01-01 08:00:00', '+' || (i * 7919 % 100000000) || ' seconds'),
       CASE WHEN i % 10 = 0 THEN NULL ELSE i % 1000 END
FROM n;
INSERT INTO mid SELECT * FROM big WHERE id <= $mid;
INSERT INTO small SELECT * FROM big WHERE id <= $perrow;
SQL
sqlite3 "$dst_db" "CREATE TABLE big ($sqlite_cols); CREATE TABLE mid ($sqlite_cols); CREATE TABLE small ($sqlite_cols);"

my "$MYSQL_DATABASE" <<SQL
CREATE TABLE big ($my_cols); CREATE TABLE mid ($my_cols); CREATE TABLE small ($my_cols);
INSERT INTO big
SELECT seq, seq * 1000003, CONCAT('customer number ', seq), CONCAT('Žltý kôň úpel ďábelské ódy č. ', seq),
       ROUND(seq * 7.31, 2), seq / 7.0,
       TIMESTAMPADD(SECOND, seq * 7919 % 100000000, '2020-01-01 08:00:00'),
       CASE WHEN seq % 10 = 0 THEN NULL ELSE seq % 1000 END
FROM seq_1_to_$rows;
INSERT INTO mid SELECT * FROM big WHERE id <= $mid;
INSERT INTO small SELECT * FROM big WHERE id <= $perrow;
SQL
my "$MYSQL_DATABASE2" -e "CREATE TABLE big ($my_cols); CREATE TABLE mid ($my_cols); CREATE TABLE small ($my_cols);"
pg -c "CREATE TABLE big ($pg_cols); CREATE TABLE mid ($pg_cols); CREATE TABLE small ($pg_cols);
       CREATE TABLE pg_source ($pg_cols);"
# A PostgreSQL copy of the source, for the in-server limit of copies into PostgreSQL.
my "$MYSQL_DATABASE" --batch --raw --skip-column-names -e "SELECT * FROM big" |
  sed 's/\tNULL$/\t\\N/' | pg -c "COPY pg_source FROM STDIN"

# ---------------------------------------------------------------- catalogue and configurations
{
  printf '\xEF\xBB\xBF'
  printf 'SQLite source;;SQLITE;;;;%s;\r\n' "$src_db"
  printf 'SQLite target;;SQLITE;;;;%s;\r\n' "$dst_db"
  printf 'MariaDB;%s:%s;MYSQL;%s;%s;;;\r\n' "$MYSQL_HOST" "$MYSQL_PORT" "$MYSQL_USER" "$MYSQL_PASSWORD"
  printf 'PostgreSQL;%s:%s;POSTGRES;%s;%s;;;\r\n' "$PG_HOST" "$PG_PORT" "$PG_USER" "$PG_PASSWORD"
} > "$work/RepConn.ini"

# config NAME SRC_SERVER SRC_DB DST_SERVER DST_DB TABLE: a configuration folder for one copy
config() {
  local d=$work/cfg-$1
  mkdir -p "$d"
  cp "$work/RepConn.ini" "$d/"
  printf 'ServerNameSrc=%s\r\nServerNameDst=%s\r\nDbNameSrc=%s\r\nDbNameDst=%s\r\nTblFromSqlSrc=N\r\nTblFromSqlDst=N\r\nTableSrc=%s\r\nTableDst=%s\r\n' \
    "$2" "$4" "$3" "$5" "$6" "$6" > "$d/RepCfg.ini"
  local f
  : > "$d/RepJoinFldSrc.ini"
  for f in id big ascii sk amount ratio stamp maybe; do
    printf '%s [ftUnknown] >> %s [ftUnknown]\r\n' "$f" "$f" >> "$d/RepJoinFldSrc.ini"
  done
  : > "$d/RepFldSrc.ini"; : > "$d/RepFldDst.ini"; : > "$d/RepSqlSrc.ini"; : > "$d/RepSqlDst.ini"
  echo "$d"
}

# ---------------------------------------------------------------- timing helpers
declare -A RATE RSS
# movaro NAME CONFIG_DIR ROWS COMMIT_EVERY CLEAR_COMMAND [OPTION...]: one run of movaro-transfer
# (its log lines, one per row and text column here, go to a file)
movaro() {
  local name=$1 dir=$2 n=$3 every=$4 clear=$5 t0 t1
  shift 5
  eval "$clear"
  t0=$(now)
  /usr/bin/time -f '%M' -o "$work/rss" "$exe" --quiet --commit-every "$every" "$@" "$dir" > "$work/log-$name.txt" 2> "$work/err-$name.txt" \
    || { echo "movaro-transfer failed ($name):" >&2; cat "$work/err-$name.txt" >&2; exit 1; }
  t1=$(now)
  RATE[$name]=$(rate "$n" "$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')")
  RSS[$name]=$(tail -1 "$work/rss")
  printf '  %-34s %10s rows/s   peak RSS %6d MiB\n' "$name" "${RATE[$name]}" $(( RSS[$name] / 1024 ))
}
# other NAME ROWS COMMAND...: one run of a comparison
other() {
  local name=$1 n=$2 t0 t1
  shift 2
  t0=$(now)
  "$@" > "$work/log-$name.txt" 2>&1 || { echo "$name failed:" >&2; tail -20 "$work/log-$name.txt" >&2; exit 1; }
  t1=$(now)
  RATE[$name]=$(rate "$n" "$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')")
  printf '  %-34s %10s rows/s\n' "$name" "${RATE[$name]}"
}
ratio() { awk -v a="${RATE[$1]}" -v b="${RATE[$2]}" 'BEGIN { printf "%.2f", a / b }'; }

sqlite_clear() { sqlite3 "$dst_db" "DELETE FROM $1;"; }
my_clear() { my "$MYSQL_DATABASE2" -e "TRUNCATE TABLE $1"; }
pg_clear() { pg -c "TRUNCATE $1"; }
count_sqlite() { sqlite3 "$dst_db" "SELECT COUNT(*) FROM $1"; }
count_my() { my "$MYSQL_DATABASE2" --skip-column-names -e "SELECT COUNT(*) FROM $1"; }
count_pg() { pg -At -c "SELECT COUNT(*) FROM $1"; }
check() { # check NAME EXPECTED ACTUAL
  [ "$2" = "$3" ] || { echo "transfer_bench: $1 stored $3 rows, expected $2" >&2; exit 1; }
}

# pair KEY SRC_SERVER SRC_DB DST_SERVER DST_DB CLEAR COUNT
pair() {
  local key=$1 ss=$2 sd=$3 ds=$4 dd=$5 clear=$6 count=$7
  movaro "$key batch, $rows rows" "$(config "$key-big" "$ss" "$sd" "$ds" "$dd" big)" "$rows" "$batch" "$clear big"
  check "$key batch" "$rows" "$($count big)"
  movaro "$key batch, no row log" "$work/cfg-$key-big" "$rows" "$batch" "$clear big" --no-row-log
  check "$key batch, no row log" "$rows" "$($count big)"
  movaro "$key batch, $mid rows" "$(config "$key-mid" "$ss" "$sd" "$ds" "$dd" mid)" "$mid" "$batch" "$clear mid"
  check "$key batch mid" "$mid" "$($count mid)"
  movaro "$key per row, $perrow rows" "$(config "$key-small" "$ss" "$sd" "$ds" "$dd" small)" "$perrow" 0 "$clear small"
  check "$key per row" "$perrow" "$($count small)"
}

echo
echo "SQLite -> SQLite"
pair "SQLite->SQLite" "SQLite source" source "SQLite target" target sqlite_clear count_sqlite
sqlite_clear big
other "SQLite INSERT...SELECT" "$rows" sqlite3 "$dst_db" "ATTACH '$src_db' AS s; INSERT INTO big SELECT * FROM s.big;"

echo
echo "MariaDB -> MariaDB"
pair "MariaDB->MariaDB" MariaDB "$MYSQL_DATABASE" MariaDB "$MYSQL_DATABASE2" my_clear count_my
my_clear big
other "MariaDB INSERT...SELECT" "$rows" my -e "INSERT INTO $MYSQL_DATABASE2.big SELECT * FROM $MYSQL_DATABASE.big"
my_clear big
other "mysqldump | mysql" "$rows" bash -c "mariadb-dump --no-defaults -h '$MYSQL_HOST' -P '$MYSQL_PORT' -u '$MYSQL_USER' -p'$MYSQL_PASSWORD' \
  '$MYSQL_DATABASE' big | mariadb --no-defaults -h '$MYSQL_HOST' -P '$MYSQL_PORT' -u '$MYSQL_USER' -p'$MYSQL_PASSWORD' '$MYSQL_DATABASE2'"
check "mysqldump | mysql" "$rows" "$(count_my big)"

echo
echo "MariaDB -> PostgreSQL"
pair "MariaDB->PostgreSQL" MariaDB "$MYSQL_DATABASE" PostgreSQL "$PG_DATABASE" pg_clear count_pg
pg_clear big
other "PostgreSQL INSERT...SELECT" "$rows" pg -c "INSERT INTO big SELECT * FROM pg_source"
cat > "$work/mysql.load" <<LOAD
LOAD DATABASE
  FROM mysql://$MYSQL_USER:$MYSQL_PASSWORD@$MYSQL_HOST:$MYSQL_PORT/$MYSQL_DATABASE
  INTO pgsql://$PG_USER:$PG_PASSWORD@$PG_HOST:$PG_PORT/$PG_DATABASE
  WITH include drop, create tables, create indexes
  INCLUDING ONLY TABLE NAMES MATCHING 'big'
  ALTER SCHEMA '$MYSQL_DATABASE' RENAME TO 'from_mysql';
LOAD
other "pgloader MariaDB->PostgreSQL" "$rows" pgloader --no-ssl-cert-verification "$work/mysql.load"
check "pgloader MariaDB" "$rows" "$(count_pg from_mysql.big)"

echo
echo "SQLite -> PostgreSQL"
pair "SQLite->PostgreSQL" "SQLite source" source PostgreSQL "$PG_DATABASE" pg_clear count_pg
pg -c "CREATE SCHEMA from_sqlite"
cat > "$work/sqlite.load" <<LOAD
LOAD DATABASE
  FROM sqlite://$src_db
  INTO pgsql://$PG_USER:$PG_PASSWORD@$PG_HOST:$PG_PORT/$PG_DATABASE
  WITH include drop, create tables, create indexes
  INCLUDING ONLY TABLE NAMES LIKE 'big'
  SET search_path TO 'from_sqlite';
LOAD
other "pgloader SQLite->PostgreSQL" "$rows" pgloader --no-ssl-cert-verification "$work/sqlite.load"
check "pgloader SQLite" "$rows" "$(count_pg from_sqlite.big)"

# ---------------------------------------------------------------- summary
echo
echo "Summary (batch mode commits every $batch rows; ratio > 1 means movaro-transfer is faster)"
printf '  %-22s %12s %12s %12s   %s\n' "copy" "batch rows/s" "no row log" "per-row" "ratios in batch mode (without the row log)"
line() { printf '  %-22s %12s %12s %12s   %s\n' "$1" "${RATE[$1 batch, $rows rows]}" "${RATE[$1 batch, no row log]}" "${RATE[$1 per row, $perrow rows]}" "$2"; }
# both KEY COMPARISON: the ratio with the row log, and without it in brackets
both() { echo "$(ratio "$1 batch, $rows rows" "$2") ($(ratio "$1 batch, no row log" "$2"))"; }
line "SQLite->SQLite" "in-server $(both "SQLite->SQLite" "SQLite INSERT...SELECT")"
line "MariaDB->MariaDB" "in-server $(both "MariaDB->MariaDB" "MariaDB INSERT...SELECT"), mysqldump|mysql $(both "MariaDB->MariaDB" "mysqldump | mysql")"
line "MariaDB->PostgreSQL" "in-server $(both "MariaDB->PostgreSQL" "PostgreSQL INSERT...SELECT"), pgloader $(both "MariaDB->PostgreSQL" "pgloader MariaDB->PostgreSQL")"
line "SQLite->PostgreSQL" "in-server $(both "SQLite->PostgreSQL" "PostgreSQL INSERT...SELECT"), pgloader $(both "SQLite->PostgreSQL" "pgloader SQLite->PostgreSQL")"
echo
echo "Peak resident memory of movaro-transfer (batch mode), $mid rows -> $rows rows:"
for key in "SQLite->SQLite" "MariaDB->MariaDB" "MariaDB->PostgreSQL" "SQLite->PostgreSQL"; do
  printf '  %-22s %6d MiB -> %6d MiB\n' "$key" $(( RSS[$key batch, $mid rows] / 1024 )) $(( RSS[$key batch, $rows rows] / 1024 ))
done
