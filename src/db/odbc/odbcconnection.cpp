/*
 * Implements the ODBC connection on top of a shared OdbcSession. Each query, execute or prepare
 * builds its own OdbcStatement on that session. Cursors and prepared statements own their
 * statement until they are destroyed. Identifier quoting follows the session's quote character and
 * flavour. The catalogue reads call the session's beforeStatement before their own result starts,
 * then go through SQLPrimaryKeys or SQLColumns in the wide or narrow API the session chose. Engine
 * is derived from the DBMS name the driver reports and picks engine-specific SQL for strict writes
 * and single-row updates and deletes. Any other engine falls back to DriverConnection.
 */
#include "db/odbc/odbcconnection.h"
#include "db/odbc/odbcstatement.h"
#include <QRegularExpression>
#include <QSet>

namespace movaro::db::odbc {

namespace {

// Reads rows as they are asked for (SQLFetch); see OdbcSession::beforeStatement
// for the one case where the rest of a result is read ahead into memory.
class OdbcCursor : public Cursor {
public:
    explicit OdbcCursor(std::unique_ptr<OdbcStatement> st) : st_(std::move(st)) {}
    const FieldDefs& fields() const override { return st_->fields(); }
    bool fetch(Row& row) override { return st_->next(row); }

private:
    // Owned here so the statement, and with it the open result, lives exactly as long as the
    // cursor that reads from it.
    std::unique_ptr<OdbcStatement> st_;
};

class OdbcPrepared : public PreparedStatement {
public:
    explicit OdbcPrepared(std::unique_ptr<OdbcStatement> st) : st_(std::move(st)) {}
    int paramCount() const override { return st_->paramCount(); }
    qint64 execute(const Row& params) override
    {
        // closeResult follows every run, so the next execute on the same prepared statement starts
        // without this run's result still open.
        qint64 n = st_->run(params);
        st_->closeResult();
        return n;
    }

private:
    std::unique_ptr<OdbcStatement> st_;
};

// Words the engines behind ODBC reserve that a column is likely to be called.
bool isReserved(const QString& name)
{
    // Built once, on first use, as a function-local static. The lookup upper-cases the name, so
    // "order", "Order" and "ORDER" all count as reserved.
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w : {"ADD", "ALL", "ALTER", "AND", "AS", "ASC", "BETWEEN", "BY", "CASE", "CHECK", "COLUMN",
                              "COMMENT", "CREATE", "CURRENT", "DATE", "DEFAULT", "DELETE", "DESC", "DISTINCT",
                              "DROP", "ELSE", "END", "EXISTS", "FILE", "FOR", "FROM", "FULL", "GROUP", "HAVING",
                              "IN", "INDEX", "INSERT", "INTO", "IS", "JOIN", "KEY", "LEFT", "LEVEL", "LIKE",
                              "LIMIT", "NOT", "NULL", "NUMBER", "OF", "ON", "OPTION", "OR", "ORDER", "PERCENT",
                              "PRIMARY", "RANGE", "RIGHT", "ROW", "ROWS", "SELECT", "SET", "SIZE", "TABLE", "THEN",
                              "TIME", "TIMESTAMP", "TO", "TOP", "UNION", "UNIQUE", "UPDATE", "USER", "VALUES", "VIEW",
                              "WHEN", "WHERE", "WITH"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words.contains(name.toUpper());
}

} // namespace

std::unique_ptr<Cursor> OdbcConnection::query(const QString& sql, const Row& params)
{
    auto st = std::make_unique<OdbcStatement>(s_);
    // With parameters the SQL is prepared first. Without them run gets the text itself. The
    // statement then moves into the cursor, which keeps it until the rows are read.
    if (!params.empty())
        st->prepare(sql);
    st->run(params, sql);
    return std::make_unique<OdbcCursor>(std::move(st));
}

qint64 OdbcConnection::execute(const QString& sql, const Row& params)
{
    // A stack statement whose result is closed before it leaves scope. The method returns whatever
    // run reports.
    OdbcStatement st(s_);
    if (!params.empty())
        st.prepare(sql);
    qint64 n = st.run(params, sql);
    st.closeResult();
    return n;
}

std::unique_ptr<PreparedStatement> OdbcConnection::prepare(const QString& sql)
{
    // Prepared once here and run later through OdbcPrepared::execute, once for each set of
    // parameters.
    auto st = std::make_unique<OdbcStatement>(s_);
    st->prepare(sql);
    return std::make_unique<OdbcPrepared>(std::move(st));
}

QString OdbcConnection::forceQuoteIdentifier(const QString& name) const
{
    QChar q = s_->quoteChar();
    if (q == QLatin1Char(' '))
        return name;  // the driver has no quoting
    QString n = name;
    // A quote character inside the name is doubled. With q = '"', a"b becomes "a""b".
    n.replace(q, QString(2, q));
    return q + n + q;
}

QString OdbcConnection::quoteIdentifier(const QString& name) const
{
    // Oracle allows only an all-upper name starting with a letter to stay bare: ORDERS stays as it
    // is, while Orders is quoted. Elsewhere letters of either case, digits, _ and $ pass, after a
    // leading letter or _.
    static const QRegularExpression upper(QStringLiteral("^[A-Z][A-Z0-9_$#]*$"));
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    bool needs = s_->flavour() == OdbcFlavour::Oracle ? !upper.match(name).hasMatch() : !plain.match(name).hasMatch();
    // Reserved words are quoted even when the pattern matches. With a double-quote driver, ORDER
    // becomes "ORDER".
    return (needs || isReserved(name)) ? forceQuoteIdentifier(name) : name;
}

namespace {
// "schema.table" as the catalogue functions want it: the schema empty when the name has none.
std::pair<QString, QString> schemaAndName(const QString& table)
{
    // Without a dot the schema is empty, and the catalogue calls then pass a null schema pointer.
    // With several dots, everything before the last dot is the schema: "a.b.c" gives ("a.b", "c").
    if (!table.contains(QLatin1Char('.')))
        return {QString(), table};
    return {table.section(QLatin1Char('.'), 0, -2), table.section(QLatin1Char('.'), -1)};
}
} // namespace

QStringList OdbcConnection::primaryKey(const QString& table)
{
    OdbcStatement st(s_);
    const auto [schema, name] = schemaAndName(table);
    // Called before this statement opens its result, so that on a one-active-result driver the
    // other open cursors are read into memory first.
    s_->beforeStatement(&st);
    // The UTF-8 copies must outlive the narrow call, because their data pointers are handed to it.
    QByteArray schema8 = schema.toUtf8(), name8 = name.toUtf8();
    // Lengths are in UTF-16 units for the wide call and in bytes for the narrow one.
    SQLRETURN r = s_->wideApi()
                      ? SQLPrimaryKeysW(st.handle(), nullptr, 0,
                                        schema.isEmpty() ? nullptr : const_cast<SQLWCHAR*>(wide(schema)),
                                        SQLSMALLINT(schema.size()), const_cast<SQLWCHAR*>(wide(name)),
                                        SQLSMALLINT(name.size()))
                      : SQLPrimaryKeys(st.handle(), nullptr, 0,
                                       schema.isEmpty() ? nullptr : reinterpret_cast<SQLCHAR*>(schema8.data()),
                                       SQLSMALLINT(schema8.size()), reinterpret_cast<SQLCHAR*>(name8.data()),
                                       SQLSMALLINT(name8.size()));
    // st.fail reports the failure with the table's name in the message.
    if (!succeeded(r))
        st.fail(QStringLiteral("cannot read the primary key of %1").arg(table));
    QList<QPair<int, QString>> key;
    // Per ODBC, column 4 of this result is COLUMN_NAME and column 5 is KEY_SEQ. The 1024-byte
    // buffer holds 511 wide characters or 1023 bytes, plus a terminator.
    char col[1024];
    SQLLEN colInd = 0;
    SQLSMALLINT seq = 0;
    SQLLEN seqInd = 0;
    const SQLSMALLINT textType = s_->wideApi() ? SQL_C_WCHAR : SQL_C_CHAR;
    while (succeeded(SQLFetch(st.handle()))) {
        // A row whose name cannot be read, or is NULL, is skipped.
        if (!succeeded(SQLGetData(st.handle(), 4, textType, col, sizeof col, &colInd)) || colInd == SQL_NULL_DATA)
            continue;
        SQLGetData(st.handle(), 5, SQL_C_SSHORT, &seq, sizeof seq, &seqInd);
        // colInd counts bytes, so it is halved for 2-byte SQLWCHAR and capped at the buffer. For
        // example, colInd 40 gives 20 characters, and a longer name is cut.
        QString n = s_->wideApi() ? fromWide(reinterpret_cast<SQLWCHAR*>(col), qMin<qsizetype>(colInd / 2, 511))
                               : QString::fromUtf8(col, qMin<qsizetype>(colInd, 1023));
        key.append({seq, n});
    }
    SQLCloseCursor(st.handle());
    // Sorting by KEY_SEQ returns a composite key in key order rather than in the order the driver
    // lists the rows.
    std::sort(key.begin(), key.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList out;
    for (const auto& k : key)
        out << k.second;
    return out;
}

FieldDefs OdbcConnection::tableFields(const QString& table)
{
    // Starts from the base class's description. The catalogue only adds not-null and default
    // facts, so when SQLColumns fails this list is returned unchanged.
    FieldDefs fields = DriverConnection::tableFields(table);
    OdbcStatement st(s_);
    const auto [schema, name] = schemaAndName(table);
    s_->beforeStatement(&st);
    QByteArray schema8 = schema.toUtf8(), name8 = name.toUtf8();
    SQLRETURN r = s_->wideApi()
                      ? SQLColumnsW(st.handle(), nullptr, 0,
                                    schema.isEmpty() ? nullptr : const_cast<SQLWCHAR*>(wide(schema)),
                                    SQLSMALLINT(schema.size()), const_cast<SQLWCHAR*>(wide(name)),
                                    SQLSMALLINT(name.size()), nullptr, 0)
                      : SQLColumns(st.handle(), nullptr, 0,
                                   schema.isEmpty() ? nullptr : reinterpret_cast<SQLCHAR*>(schema8.data()),
                                   SQLSMALLINT(schema8.size()), reinterpret_cast<SQLCHAR*>(name8.data()),
                                   SQLSMALLINT(name8.size()), nullptr, 0);
    if (!succeeded(r))
        return fields;  // the result's own description stands
    QHash<QString, ColumnFacts> facts;
    char col[1024], def[64];
    SQLLEN colInd = 0, defInd = 0, nullableInd = 0;
    SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
    const SQLSMALLINT textType = s_->wideApi() ? SQL_C_WCHAR : SQL_C_CHAR;
    while (succeeded(SQLFetch(st.handle()))) {
        if (!succeeded(SQLGetData(st.handle(), 4, textType, col, sizeof col, &colInd)) || colInd == SQL_NULL_DATA)
            continue;
        // Column 11 is NULLABLE and column 13 is COLUMN_DEF in the SQLColumns result.
        SQLGetData(st.handle(), 11, SQL_C_SSHORT, &nullable, sizeof nullable, &nullableInd);
        // Only whether a default is there counts; a long one is cut, not lost.
        const SQLRETURN d = SQLGetData(st.handle(), 13, SQL_C_CHAR, def, sizeof def, &defInd);
        // Some drivers (SQLite's) give the text NULL for a column without one.
        const QByteArray given = succeeded(d) && defInd > 0 ? QByteArray(def, int(qMin<SQLLEN>(defInd, sizeof def - 1))).trimmed()
                                                            : QByteArray();
        // A default written as NULL in any case counts as none. For example, " null " trims and
        // upper-cases to NULL and gives false, while "0" gives true.
        const bool hasDefault = !given.isEmpty() && given.toUpper() != "NULL";
        const QString n = s_->wideApi() ? fromWide(reinterpret_cast<SQLWCHAR*>(col), qMin<qsizetype>(colInd / 2, 511))
                                        : QString::fromUtf8(col, qMin<qsizetype>(colInd, 1023));
        // Keyed by the name the catalogue gives. The first flag is true only for SQL_NO_NULLS, so
        // SQL_NULLABLE_UNKNOWN is stored like nullable.
        facts.insert(n, {nullable == SQL_NO_NULLS, hasDefault});
    }
    SQLCloseCursor(st.handle());
    applyColumnFacts(fields, facts);
    return fields;
}

std::unique_ptr<Cursor> OdbcConnection::queryReadOnly(const QString& sql)
{
    // ODBC's read-only access mode is only a hint most drivers ignore: the one
    // guarantee here is that a second statement (a SQL Server batch) never runs.
    refuseSeveralStatements(sql, engine() == Engine::MySql);
    return query(sql);
}

void OdbcConnection::setStrictWrites()
{
    switch (engine()) {
    case Engine::MySql:
        // Appends STRICT_ALL_TABLES to the session's current modes. NULLIF turns an empty list
        // into NULL, which CONCAT_WS skips, so '' becomes 'STRICT_ALL_TABLES' and 'ANSI' becomes
        // 'ANSI,STRICT_ALL_TABLES'.
        execute(QStringLiteral("SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'STRICT_ALL_TABLES')"));
        break;
    case Engine::SqlServer:
        // Without it a value too long for its column is cut without an error.
        execute(QStringLiteral("SET ANSI_WARNINGS ON"));
        break;
    // Oracle, SQLite and other engines get no setting.
    default:
        break;
    }
}

OdbcConnection::Engine OdbcConnection::engine() const
{
    // A case-insensitive substring test, checked from SQL Server down, so "Microsoft SQL Server"
    // and "MariaDB" both match. It runs on each call rather than being stored.
    const QString& d = s_->dbmsName();
    if (d.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive))
        return Engine::SqlServer;
    if (d.contains(QLatin1String("Oracle"), Qt::CaseInsensitive))
        return Engine::Oracle;
    if (d.contains(QLatin1String("MySQL"), Qt::CaseInsensitive) || d.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive))
        return Engine::MySql;
    if (d.contains(QLatin1String("SQLite"), Qt::CaseInsensitive))
        return Engine::Sqlite;
    return Engine::Other;
}

qint64 OdbcConnection::updateRow(const QString& table, const QStringList& setColumns, const Row& setValues,
                                 const QStringList& whereColumns, const Row& whereValues)
{
    const QString set = assignments(setColumns);
    // params starts with the SET values, because the SET placeholders come first in the text.
    // locatorClause receives params for the WHERE part.
    Row params = setValues;
    const QString t = quoteIdentifier(table);
    const QString where = locatorClause(*this, whereColumns, whereValues, &params);
    switch (engine()) {
    case Engine::SqlServer:
        return execute(QStringLiteral("UPDATE TOP (1) %1 SET %2 WHERE %3").arg(t, set, where), params);
    case Engine::Oracle:
        // The WHERE clause is parenthesised so that an OR inside it cannot bind to ROWNUM = 1.
        return execute(QStringLiteral("UPDATE %1 SET %2 WHERE (%3) AND ROWNUM = 1").arg(t, set, where), params);
    case Engine::MySql:
        return execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 LIMIT 1").arg(t, set, where), params);
    case Engine::Sqlite:
        // The subquery picks a single rowid. %1 appears twice, and both take the same quoted
        // table.
        return execute(QStringLiteral("UPDATE %1 SET %2 WHERE rowid IN (SELECT rowid FROM %1 WHERE %3 LIMIT 1)")
                           .arg(t, set, where),
                       params);
    case Engine::Other:
        break;
    }
    // Other engines use the base class's generic statement.
    return DriverConnection::updateRow(table, setColumns, setValues, whereColumns, whereValues);
}

qint64 OdbcConnection::deleteRow(const QString& table, const QStringList& whereColumns, const Row& whereValues)
{
    // Only the WHERE values go into params here.
    Row params;
    const QString t = quoteIdentifier(table);
    const QString where = locatorClause(*this, whereColumns, whereValues, &params);
    switch (engine()) {
    case Engine::SqlServer:
        return execute(QStringLiteral("DELETE TOP (1) FROM %1 WHERE %2").arg(t, where), params);
    case Engine::Oracle:
        // Parenthesised for the same reason as in updateRow: an OR in the locator must not escape
        // ROWNUM = 1.
        return execute(QStringLiteral("DELETE FROM %1 WHERE (%2) AND ROWNUM = 1").arg(t, where), params);
    case Engine::MySql:
        return execute(QStringLiteral("DELETE FROM %1 WHERE %2 LIMIT 1").arg(t, where), params);
    case Engine::Sqlite:
        return execute(QStringLiteral("DELETE FROM %1 WHERE rowid IN (SELECT rowid FROM %1 WHERE %2 LIMIT 1)").arg(t, where),
                       params);
    case Engine::Other:
        break;
    }
    return DriverConnection::deleteRow(table, whereColumns, whereValues);
}

} // namespace movaro::db::odbc
