#!/usr/bin/env bash
# The window's speed beside movaro-transfer's on the same copy: SQLite->SQLite,
# the transfer benchmark's table, batches of 10000 rows, the per-row log on
# (movaro-transfer writing it to a file, the window into its log view).
#
#   bench/window_speed.sh ROWS BUILD_DIR [BUILD_DIR...]
#
# Each BUILD_DIR holds movaro-transfer (src/app or the folder itself) and
# bench_window (bench/ or the folder itself); give two to compare builds. The
# runs are interleaved (every build and both programs in each round), three
# rounds; it prints each round and the medians in seconds. Needs sqlite3 only.
set -euo pipefail

rows=${1:?rows}
shift
[ $# -ge 1 ] || { echo "usage: window_speed.sh ROWS BUILD_DIR [BUILD_DIR...]" >&2; exit 2; }
find_exe() { if [ -x "$1/$2/$3" ]; then echo "$1/$2/$3"; else echo "$1/$3"; fi; }
work=$(mktemp -d /tmp/window-speed.XXXXXX)
trap 'rm -rf "$work"' EXIT

cols='id INTEGER PRIMARY KEY, big BIGINT, ascii VARCHAR(40), sk VARCHAR(60), amount DECIMAL(12,2), ratio DOUBLE, stamp DATETIME, maybe INTEGER'
sqlite3 "$work/source.db" > /dev/null <<SQL
PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;
CREATE TABLE big ($cols);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows)
INSERT INTO big
SELECT i, i * 1000003, 'customer number ' || i, 'Žltý kôň úpel ďábelské ódy č. ' || i,
       printf('%.2f', i * 7.31), i / 7.0,
       datetime('2020-01-01 08:00:00', '+' || (i * 7919 % 100000000) || ' seconds'),
       CASE WHEN i % 10 = 0 THEN NULL ELSE i % 1000 END
FROM n;
SQL
sqlite3 "$work/target.db" "CREATE TABLE big ($cols);"
cfg=$work/cfg
mkdir -p "$cfg"
{
  printf '\xEF\xBB\xBF'
  printf 'SQLite source;;SQLITE;;;;%s;\r\n' "$work/source.db"
  printf 'SQLite target;;SQLITE;;;;%s;\r\n' "$work/target.db"
} > "$cfg/RepConn.ini"
printf 'ServerNameSrc=SQLite source\r\nServerNameDst=SQLite target\r\nDbNameSrc=source\r\nDbNameDst=target\r\nTblFromSqlSrc=N\r\nTblFromSqlDst=N\r\nTableSrc=big\r\nTableDst=big\r\nCommitEvery=10000\r\n' > "$cfg/RepCfg.ini"
: > "$cfg/RepJoinFldSrc.ini"
for f in id big ascii sk amount ratio stamp maybe; do
  printf '%s [ftUnknown] >> %s [ftUnknown]\r\n' "$f" "$f" >> "$cfg/RepJoinFldSrc.ini"
done
: > "$cfg/RepFldSrc.ini"; : > "$cfg/RepFldDst.ini"; : > "$cfg/RepSqlSrc.ini"; : > "$cfg/RepSqlDst.ini"

# timed NAME COMMAND...: seconds the command took, after emptying the target
timed() {
  sqlite3 "$work/target.db" "DELETE FROM big"
  local t0 t1
  t0=$(date +%s.%N)
  "$@" > "$work/out.txt" 2> "$work/err.txt" || { echo "window_speed: failed: $*" >&2; cat "$work/err.txt" >&2; exit 1; }
  t1=$(date +%s.%N)
  local n
  n=$(sqlite3 "$work/target.db" "SELECT COUNT(*) FROM big")
  [ "$n" = "$rows" ] || { echo "window_speed: $n rows stored, not $rows: $*" >&2; exit 1; }
  echo "$t1 - $t0" | bc
}
median() { printf '%s\n' "$@" | sort -n | sed -n 2p; }

declare -A times
for round in 1 2 3; do
  line="round $round:"
  for b in "$@"; do
    cli=$(find_exe "$b" src/app movaro-transfer)
    win=$(find_exe "$b" bench bench_window)
    c=$(timed sh -c "'$cli' --quiet --commit-every 10000 '$cfg' > '$work/log.txt'")
    w=$(timed "$win" "$cfg")
    times[$b,cli]+="$c "
    times[$b,win]+="$w "
    line+=$(printf '  %s: cli %.2f s, window %.2f s;' "$(basename "$b")" "$c" "$w")
  done
  echo "$line"
done
echo "Medians of three, $rows rows SQLite->SQLite, batches of 10000, row log on:"
for b in "$@"; do
  # shellcheck disable=SC2086
  c=$(median ${times[$b,cli]}); w=$(median ${times[$b,win]})
  printf '  %-30s movaro-transfer %6.2f s   window %6.2f s   window/cli %.2f\n' "$b" "$c" "$w" "$(echo "$w / $c" | bc -l)"
done
