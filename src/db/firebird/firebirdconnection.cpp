/*
 * Runs SQL for a Firebird connection and answers its quoting and table-metadata questions.
 * Queries, executes and prepared statements each take the session's current transaction when they
 * run, execute an FbStatement against its handle, and then call the session's autoCommit. A plain
 * SELECT skips that call because its rows are still to be fetched. Read-only queries use a
 * separate read-only transaction unless an explicit one is open. Cursors share ownership of their
 * transaction so it stays open while rows are read. Table metadata is built from the driver's
 * field list plus facts read from the RDB$ system tables.
 */
#include "db/firebird/firebirdconnection.h"
#include "db/firebird/firebirdstatement.h"
#include <QRegularExpression>
#include <QSet>

namespace movaro::db::firebird {

namespace {

// Reads rows as they are asked for; the client library prefetches a few hundred
// at a time, so memory stays the same however many rows the result has.
class FbCursor : public Cursor {
public:
    FbCursor(std::unique_ptr<FbStatement> st, std::shared_ptr<FbTransaction> tx)
        : tx_(std::move(tx)), st_(std::move(st)) {}
    const FieldDefs& fields() const override { return st_->fields(); }
    bool fetch(Row& row) override { return st_->next(row); }

private:
    std::shared_ptr<FbTransaction> tx_;  // outlives the statement's cursor
    // Declared after tx_, so it is destroyed first and its cursor closes while the transaction is
    // still held.
    std::unique_ptr<FbStatement> st_;
};

class FbPrepared : public PreparedStatement {
public:
    explicit FbPrepared(std::unique_ptr<FbStatement> st) : st_(std::move(st)) {}
    int paramCount() const override { return st_->paramCount(); }
    // The transaction is looked up on every call, not when the statement was prepared, so each run
    // joins whatever transaction the session has open at that moment.
    qint64 execute(const Row& params) override
    {
        FbSession& s = *st_->session();
        auto tx = s.currentTransaction();
        qint64 n = st_->execute(params, tx->handle());
        s.autoCommit();
        return n;
    }

private:
    std::unique_ptr<FbStatement> st_;
};

// Built once, on the first call. Lookups are exact, so callers must pass the name in upper case to
// get a match.
const QSet<QString>& reservedWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w :
             {"ADD", "ADMIN", "ALL", "ALTER", "AND", "ANY", "AS", "AT", "AVG", "BEGIN", "BETWEEN", "BIGINT",
              "BIT_LENGTH", "BLOB", "BOOLEAN", "BOTH", "BY", "CASE", "CAST", "CHAR", "CHAR_LENGTH", "CHARACTER",
              "CHARACTER_LENGTH", "CHECK", "CLOSE", "COLLATE", "COLUMN", "COMMIT", "CONNECT", "CONSTRAINT", "CORR",
              "COUNT", "COVAR_POP", "COVAR_SAMP", "CREATE", "CROSS", "CURRENT", "CURRENT_CONNECTION", "CURRENT_DATE",
              "CURRENT_ROLE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_TRANSACTION", "CURRENT_USER", "CURSOR",
              "DATE", "DAY", "DEC", "DECIMAL", "DECLARE", "DEFAULT", "DELETE", "DELETING", "DETERMINISTIC",
              "DISCONNECT", "DISTINCT", "DOUBLE", "DROP", "ELSE", "END", "ESCAPE", "EXECUTE", "EXISTS", "EXTERNAL",
              "EXTRACT", "FALSE", "FETCH", "FILTER", "FLOAT", "FOR", "FOREIGN", "FROM", "FULL", "FUNCTION", "GDSCODE",
              "GLOBAL", "GRANT", "GROUP", "HAVING", "HOUR", "IN", "INDEX", "INNER", "INSENSITIVE", "INSERT",
              "INSERTING", "INT", "INTEGER", "INTO", "IS", "JOIN", "LEADING", "LEFT", "LIKE", "LONG", "LOWER", "MAX",
              "MERGE", "MIN", "MINUTE", "MONTH", "NATIONAL", "NATURAL", "NCHAR", "NO", "NOT", "NULL", "NUMERIC",
              "OCTET_LENGTH", "OF", "OFFSET", "ON", "ONLY", "OPEN", "OR", "ORDER", "OUTER", "OVER", "PARAMETER",
              "PLAN", "POSITION", "POST_EVENT", "PRECISION", "PRIMARY", "PROCEDURE", "RDB$DB_KEY",
              "RDB$RECORD_VERSION", "REAL", "RECORD_VERSION", "RECREATE", "RECURSIVE", "REFERENCES", "RELEASE",
              "RETURN", "RETURNING_VALUES", "RETURNS", "REVOKE", "RIGHT", "ROLLBACK", "ROW", "ROW_COUNT", "ROWS",
              "SAVEPOINT", "SCROLL", "SECOND", "SELECT", "SENSITIVE", "SET", "SIMILAR", "SMALLINT", "SOME", "SQLCODE",
              "SQLSTATE", "START", "STDDEV_POP", "STDDEV_SAMP", "SUM", "TABLE", "THEN", "TIME", "TIMESTAMP", "TO",
              "TRAILING", "TRIGGER", "TRIM", "TRUE", "UNION", "UNIQUE", "UNKNOWN", "UPDATE", "UPDATING", "UPPER",
              "USER", "USING", "VALUE", "VALUES", "VAR_POP", "VAR_SAMP", "VARCHAR", "VARIABLE", "VARYING", "VIEW",
              "WHEN", "WHERE", "WHILE", "WITH", "YEAR"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

} // namespace

// The statement is opened inside the current transaction. For a SELECT, autoCommit is deferred
// because rows remain to be fetched. The cursor keeps tx so that transaction outlives the call.
std::unique_ptr<Cursor> FirebirdConnection::query(const QString& sql, const Row& params)
{
    auto tx = s_->currentTransaction();
    auto st = std::make_unique<FbStatement>(s_, sql);
    st->open(params, tx->handle());
    if (!st->isSelect())
        s_->autoCommit();  // EXECUTE PROCEDURE, INSERT ... RETURNING: their one row is already read
    return std::make_unique<FbCursor>(std::move(st), std::move(tx));
}

std::unique_ptr<Cursor> FirebirdConnection::queryReadOnly(const QString& sql)
{
    // The engine prepares one statement only; the check names the second one.
    refuseSeveralStatements(sql);
    // Inside an explicit transaction the read uses that transaction, so it sees the transaction's
    // own uncommitted changes.
    auto tx = s_->inExplicitTransaction() ? s_->currentTransaction() : s_->readOnlyTransaction();
    auto st = std::make_unique<FbStatement>(s_, sql);
    st->open({}, tx->handle());
    return std::make_unique<FbCursor>(std::move(st), std::move(tx));
}

// The statement lives only for this call. The row count it reports is returned after autoCommit.
qint64 FirebirdConnection::execute(const QString& sql, const Row& params)
{
    auto tx = s_->currentTransaction();
    FbStatement st(s_, sql);
    qint64 n = st.execute(params, tx->handle());
    s_->autoCommit();
    return n;
}

std::unique_ptr<PreparedStatement> FirebirdConnection::prepare(const QString& sql)
{
    return std::make_unique<FbPrepared>(std::make_unique<FbStatement>(s_, sql));
}

void FirebirdConnection::beginTransaction() { s_->beginTransaction(); }
void FirebirdConnection::commit() { s_->commit(); }
void FirebirdConnection::rollback() { s_->rollback(); }

// Names already in upper-case plain form that are not reserved pass through unchanged. For
// example, CUSTOMER stays bare, while Customer, ORDER or MY-COL are force-quoted. Dialects below 3
// always get the bare name.
QString FirebirdConnection::quoteIdentifier(const QString& name) const
{
    if (s_->dialect() < 3)
        return name;
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    if (plain.match(name).hasMatch() && !reservedWords().contains(name))
        return name;
    return forceQuoteIdentifier(name);
}

QString FirebirdConnection::forceQuoteIdentifier(const QString& name) const
{
    if (s_->dialect() < 3)
        return name;
    return DriverConnection::forceQuoteIdentifier(name);
}

// The table name is turned into the stored relation name before the system tables are queried. For
// example, "My""T" becomes My"T, and orders becomes ORDERS. A name that is neither quoted nor
// plain is used as given.
FieldDefs FirebirdConnection::tableFields(const QString& table)
{
    FieldDefs fields = DriverConnection::tableFields(table);
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    QString relation = table;
    if (relation.startsWith(QLatin1Char('"')) && relation.endsWith(QLatin1Char('"')) && relation.size() > 1)
        relation = relation.mid(1, relation.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    else if (plain.match(relation).hasMatch())
        relation = relation.toUpper();
    // A before-insert trigger may fill any column (the classic generator
    // pattern): with one, a column left out is not certain to fail.
    auto triggers = query(QStringLiteral("SELECT RDB$TRIGGER_TYPE FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = ? "
                                         "AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0"),
                          {Value(relation)});
    Row row;
    bool filledByTrigger = false;
    while (triggers->fetch(row)) {
        // Odd types fire before; type + 1 holds up to three 2-bit actions from
        // bit 1 on, 1 meaning INSERT.
        const qint64 type = row[0].toInt64();
        // Worked example: type 1 has type + 1 = 2, and (2 >> 1) & 3 = 1 in slot 0, so it is a
        // before-insert trigger. Type 3 gives (4 >> 1) & 3 = 2, an update, which does not count.
        if (type & 1)
            for (int slot = 0; slot < 3; ++slot)
                filledByTrigger |= (((type + 1) >> (1 + 2 * slot)) & 3) == 1;
    }
    auto cursor = query(QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), "
                                       "RF.RDB$DEFAULT_SOURCE IS NOT NULL OR F.RDB$DEFAULT_SOURCE IS NOT NULL "
                                       "OR RF.RDB$IDENTITY_TYPE IS NOT NULL OR F.RDB$COMPUTED_SOURCE IS NOT NULL "
                                       "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                       "WHERE RF.RDB$RELATION_NAME = ?"),
                        {Value(relation)});
    QHash<QString, ColumnFacts> facts;
    while (cursor->fetch(row))
        facts.insert(row[0].toText(), {row[1].toInt64() != 0, row[2].toBool() || filledByTrigger});
    applyColumnFacts(fields, facts);
    return fields;
}

QStringList FirebirdConnection::primaryKey(const QString& table)
{
    QStringList key = s_->primaryKey(table);
    // A name typed without quotes means its upper-case form.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    // This lookup is retried only when the first one found nothing and the name has a plain
    // unquoted form that differs from its upper case. For example, orders is retried as ORDERS.
    if (key.isEmpty() && table != table.toUpper() && plain.match(table).hasMatch())
        key = s_->primaryKey(table.toUpper());
    return key;
}

} // namespace movaro::db::firebird
