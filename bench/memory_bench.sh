#!/usr/bin/env bash
# Memory benchmark: peak resident memory of movaro-transfer copying rows of large
# values, and of the window's run beside movaro-transfer's on the same copy.
#
#   bench/memory_bench.sh [BUILD_DIR] [ROWS]
#
# 1. Large values: a table of 40 rows, each with a 10 MB text value (10,485,760
#    characters), copied SQLite->SQLite, MariaDB->PostgreSQL and
#    PostgreSQL->MariaDB by movaro-transfer, each row stored on its own and in
#    batches of 10 rows (100 MB per batch). Prints each run's peak resident memory
#    (GNU time) beside the bound: 64 MiB plus six times the largest value.
# 2. Window against movaro-transfer: an SQLite->SQLite copy of ROWS rows (default
#    1,000,000) with a text column, the per-row log lines on, run by
#    movaro-transfer and by bench_window (the main window offscreen: the saved
#    configuration restored, the run through the window's runner into its log
#    view), interleaved, three times each. Prints the median peak of each and the
#    window's excess, whose bound is 64 MiB.
#
# BUILD_DIR holds built movaro-transfer and bench_window targets (default: build).
# The script starts its own MariaDB and PostgreSQL test servers under
# BUILD_DIR/memory-bench (tools/test-servers.sh) and stops them at the end.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rows=${2:-1000000}
exe=$build/src/app/movaro-transfer
window=$build/bench/bench_window
for f in "$exe" "$window"; do
  [ -x "$f" ] || { echo "memory_bench: $f not found: build movaro-transfer and bench_window first" >&2; exit 1; }
done
for tool in sqlite3 mariadb psql /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "memory_bench: $tool is missing" >&2; exit 1; }
done

work=$build/memory-bench
rm -rf "$work"
mkdir -p "$work"
. "$root/bench/benchservers.sh"

value=10485760   # characters of each large value
big_rows=40
echo "Building the tables ($big_rows rows of $value characters; $rows small rows)..."
src_db=$work/source.db
dst_db=$work/target.db
sqlite3 "$src_db" > /dev/null <<SQL
PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;
CREATE TABLE big (id INTEGER PRIMARY KEY, body TEXT);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $big_rows)
INSERT INTO big SELECT i, substr(i || replace(hex(zeroblob($value / 2)), '0', 'x'), 1, $value) FROM n;
CREATE TABLE many (id INTEGER PRIMARY KEY, name VARCHAR(40), note VARCHAR(60));
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows)
INSERT INTO many SELECT i, 'customer number ' || i, 'Žltý kôň úpel ďábelské ódy č. ' || i FROM n;
SQL
sqlite3 "$dst_db" "CREATE TABLE big (id INTEGER PRIMARY KEY, body TEXT); CREATE TABLE many (id INTEGER PRIMARY KEY, name VARCHAR(40), note VARCHAR(60));"
my "$MYSQL_DATABASE" -e "CREATE TABLE big (id INT PRIMARY KEY, body LONGTEXT);
  INSERT INTO big SELECT seq, LEFT(CONCAT(seq, REPEAT('x', $value)), $value) FROM seq_1_to_$big_rows;"
my "$MYSQL_DATABASE2" -e "CREATE TABLE big (id INT PRIMARY KEY, body LONGTEXT);"
pg -c "CREATE TABLE big (id integer PRIMARY KEY, body text);
       CREATE TABLE big_source (id integer PRIMARY KEY, body text);
       INSERT INTO big_source SELECT i, left(i || repeat('x', $value), $value) FROM generate_series(1, $big_rows) i;"

{
  printf '\xEF\xBB\xBF'
  printf 'SQLite source;;SQLITE;;;;%s;\r\n' "$src_db"
  printf 'SQLite target;;SQLITE;;;;%s;\r\n' "$dst_db"
  printf 'MariaDB;%s:%s;MYSQL;%s;%s;;;\r\n' "$MYSQL_HOST" "$MYSQL_PORT" "$MYSQL_USER" "$MYSQL_PASSWORD"
  printf 'PostgreSQL;%s:%s;POSTGRES;%s;%s;;;\r\n' "$PG_HOST" "$PG_PORT" "$PG_USER" "$PG_PASSWORD"
} > "$work/RepConn.ini"

# config NAME SRC_SERVER SRC_DB SRC_TABLE DST_SERVER DST_DB DST_TABLE FIELD...: a configuration folder
config() {
  local d=$work/cfg-$1 f
  mkdir -p "$d"
  cp "$work/RepConn.ini" "$d/"
  printf 'ServerNameSrc=%s\r\nServerNameDst=%s\r\nDbNameSrc=%s\r\nDbNameDst=%s\r\nTblFromSqlSrc=N\r\nTblFromSqlDst=N\r\nTableSrc=%s\r\nTableDst=%s\r\n' \
    "$2" "$5" "$3" "$6" "$4" "$7" > "$d/RepCfg.ini"
  shift 7
  : > "$d/RepJoinFldSrc.ini"
  for f in "$@"; do
    printf '%s [ftUnknown] >> %s [ftUnknown]\r\n' "$f" "$f" >> "$d/RepJoinFldSrc.ini"
  done
  : > "$d/RepFldSrc.ini"; : > "$d/RepFldDst.ini"; : > "$d/RepSqlSrc.ini"; : > "$d/RepSqlDst.ini"
  echo "$d"
}

# peak COMMAND...: runs it under GNU time; prints its peak resident memory in KiB
peak() {
  /usr/bin/time -f '%M' -o "$work/rss" "$@" > "$work/out.txt" 2> "$work/err.txt" \
    || { echo "memory_bench: failed: $*" >&2; cat "$work/err.txt" >&2; exit 1; }
  tail -1 "$work/rss"
}
mib() { echo $(( $1 / 1024 )); }
median() { printf '%s\n' "$@" | sort -n | sed -n 2p; }

# ---------------------------------------------------------------- 1. large values
bound_kib=$(( 64 * 1024 + 6 * value / 1024 ))
echo
echo "1. $big_rows rows of a $((value / 1048576)) MiB value: movaro-transfer's peak resident memory (bound $(mib $bound_kib) MiB)"
cfg_ss=$(config sqlite "SQLite source" source big "SQLite target" target big id body)
cfg_mp=$(config my-pg MariaDB "$MYSQL_DATABASE" big PostgreSQL "$PG_DATABASE" big id body)
cfg_pm=$(config pg-my PostgreSQL "$PG_DATABASE" big_source MariaDB "$MYSQL_DATABASE2" big id body)
worst=0
for every in 0 10; do
  for copy in "SQLite->SQLite:$cfg_ss:sqlite3 $dst_db 'DELETE FROM big'" \
              "MariaDB->PostgreSQL:$cfg_mp:pg -c 'TRUNCATE big'" \
              "PostgreSQL->MariaDB:$cfg_pm:my $MYSQL_DATABASE2 -e 'TRUNCATE big'"; do
    IFS=: read -r name dir clear <<< "$copy"
    eval "$clear"
    kib=$(peak "$exe" --quiet --commit-every "$every" "$dir")
    (( kib > worst )) && worst=$kib
    mode=$([ "$every" = 0 ] && echo "each row on its own" || echo "batches of $every rows")
    verdict=$([ "$kib" -le "$bound_kib" ] && echo "within the bound" || echo "ABOVE THE BOUND")
    printf '  %-22s %-22s peak RSS %5d MiB  %s\n' "$name" "$mode" "$(mib "$kib")" "$verdict"
  done
done
stored=$(sqlite3 "$dst_db" "SELECT count(*) || ' rows, ' || sum(length(body)) || ' characters' FROM big")
echo "  (SQLite target after the last copy: $stored)"

# ---------------------------------------------------------------- 2. window against movaro-transfer
echo
echo "2. $rows rows with the per-row log: the window's peak beside movaro-transfer's (bound: 64 MiB more)"
cfg_many=$(config many "SQLite source" source many "SQLite target" target many id name note)
printf 'CommitEvery=10000\r\n' >> "$cfg_many/RepCfg.ini"  # the window runs the configuration's setting
declare -a cli win
for round in 1 2 3; do
  sqlite3 "$dst_db" "DELETE FROM many"
  cli+=("$(peak "$exe" --quiet --commit-every 10000 "$cfg_many")")
  sqlite3 "$dst_db" "DELETE FROM many"
  win+=("$(peak "$window" "$cfg_many")")
  printf '  round %d: movaro-transfer %5d MiB   window %5d MiB   (%s)\n' "$round" "$(mib "${cli[-1]}")" "$(mib "${win[-1]}")" \
    "$(tail -1 "$work/out.txt")"
done
c=$(median "${cli[@]}"); w=$(median "${win[@]}")
printf '  median: movaro-transfer %d MiB, window %d MiB, excess %d MiB (bound 64 MiB)\n' "$(mib "$c")" "$(mib "$w")" "$(mib $(( w - c )))"
