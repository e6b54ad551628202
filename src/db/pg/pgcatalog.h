#pragma once
// Catalogue statements of PostgreSQL for the workbench's lists.

namespace movaro::db::pg {

// The table list of the connected database: base tables outside the system
// schemas, one per row in the column "Table_name", sorted. A table outside the
// current schema comes with its schema ("sales.orders"), so that
// "select * from " and the listed name opens it.
inline constexpr const char* kTableListSql =
    "SELECT CASE WHEN table_schema = current_schema() THEN table_name "
    "ELSE table_schema || '.' || table_name END AS \"Table_name\" "
    "FROM information_schema.tables "
    "WHERE table_type = 'BASE TABLE' AND table_schema NOT IN ('pg_catalog', 'information_schema') "
    "AND table_schema NOT LIKE 'pg\\_temp\\_%' AND table_schema NOT LIKE 'pg\\_toast%' "
    "ORDER BY table_schema <> current_schema(), 1";

} // namespace movaro::db::pg
