#!/usr/bin/env bash
# Creates the SQLite demo in DIR: a source database with a table of 5,000 rows
# (many column types, NULLs, Slovak text, dates, decimals, a blob), an empty target
# table, and a catalogue "RepConn.ini" naming both databases.
set -euo pipefail
dir=${1:?usage: make-demo.sh DIR}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
src="$dir/demo_source.db"
dst="$dir/demo_target.db"
rm -f "$src" "$dst"

# Both tables have the same columns.
columns='
  id          INTEGER PRIMARY KEY,
  name        VARCHAR(60) NOT NULL,
  city        VARCHAR(40),
  born        DATE,
  registered  DATETIME,
  balance     DECIMAL(12,2),
  rating      DOUBLE,
  visits      SMALLINT,
  big_number  BIGINT,
  active      BOOLEAN,
  note        TEXT,
  photo       BLOB
'

{ echo "CREATE TABLE customers (${columns});"; cat <<'SQL'
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000),
first(k, v) AS (VALUES (0,'Ján'),(1,'Mária'),(2,'Ľubomír'),(3,'Žofia'),(4,'Štefan'),(5,'Anežka'),(6,'Ďurko'),(7,'Eva')),
last(k, v) AS (VALUES (0,'Novák'),(1,'Kováčová'),(2,'Horváth'),(3,'Šťastný'),(4,'Čierna'),(5,'Ťažký'),(6,'Nagy')),
town(k, v) AS (VALUES (0,'Bratislava'),(1,'Košice'),(2,'Žilina'),(3,'Banská Bystrica'),(4,'Prešov'),(5,'Nitra'),(6,'Trenčín'),(7,NULL))
INSERT INTO customers
SELECT i,
       (SELECT v FROM first WHERE k = i % 8) || ' ' || (SELECT v FROM last WHERE k = i % 7),
       (SELECT v FROM town WHERE k = i % 8),
       CASE WHEN i % 11 = 0 THEN NULL ELSE date('1950-01-01', '+' || (i * 37 % 20000) || ' days') END,
       datetime('2020-01-01 08:00:00', '+' || (i * 7919 % 100000000) || ' seconds'),
       CASE WHEN i % 13 = 0 THEN NULL ELSE printf('%.2f', (i * 7.31) - 1000) END,
       CASE WHEN i % 17 = 0 THEN NULL ELSE i / 7.0 END,
       i % 300,
       i * 1000003,
       i % 2,
       CASE WHEN i % 5 = 0 THEN 'Poznámka č. ' || i || ': „úvodzovky“ a €' ELSE NULL END,
       CASE WHEN i % 50 = 0 THEN randomblob(64) ELSE NULL END
FROM n;
SQL
} | sqlite3 "$src"

echo "CREATE TABLE customers_copy (${columns});" | sqlite3 "$dst"

printf '\xEF\xBB\xBF' > "$dir/RepConn.ini"
printf 'Demo Source;;SQLITE;;;Utf8;%s;\r\n' "$src" >> "$dir/RepConn.ini"
printf 'Demo Target;;SQLITE;;;Utf8;%s;\r\n' "$dst" >> "$dir/RepConn.ini"
echo "Demo catalogue written to $dir/RepConn.ini"

# A saved configuration of the demo (Open in the window, or movaro-transfer DIR):
# every column of customers mapped by name onto customers_copy.
fields='id [ftInteger]
name [ftWideString]
city [ftWideString]
born [ftDate]
registered [ftDateTime]
balance [ftFMTBcd]
rating [ftFloat]
visits [ftSmallint]
big_number [ftLargeint]
active [ftBoolean]
note [ftWideMemo]
photo [ftBlob]'
crlf() { sed 's/$/\r/'; }
printf 'ServerNameSrc=Demo Source\nServerNameDst=Demo Target\nDbNameSrc=demo_source\nDbNameDst=demo_target\nTblFromSqlSrc=N\nTblFromSqlDst=N\nTableSrc=customers\nTableDst=customers_copy\n' | crlf > "$dir/RepCfg.ini"
printf '%s\n' "$fields" | sed 's/^\(.*\)$/\1 >> \1/' | crlf > "$dir/RepJoinFldSrc.ini"
: > "$dir/RepFldSrc.ini"; : > "$dir/RepFldDst.ini"; : > "$dir/RepSqlSrc.ini"; : > "$dir/RepSqlDst.ini"
echo "Demo configuration (customers -> customers_copy) written to $dir/RepCfg.ini"
