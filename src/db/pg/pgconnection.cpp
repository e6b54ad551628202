/*
 * Implements a libpq session and its streaming cursor. Statements without rows go through run()
 * and check(), which turn a failed result into a DbError through failResult() and failWith().
 * Queries go through openCursor(), which switches to single-row mode, runs any leading statements
 * and hands the first row-returning result to a PgCursor. The cursor pulls rows one at a time;
 * finish() drains the rest, cancelling first when allowed, then detaches with cursorFinished().
 */
#include "db/pg/pgconnection.h"
#include "db/pg/pgstatement.h"
#include "db/serveraddress.h"
#include "db/sessiontimeouts.h"
#include "db/sqlplaceholders.h"
#include <QRegularExpression>
#include <QSet>
#include <sys/socket.h>
#include <thread>

namespace movaro::db::pg {

namespace {

// Words PostgreSQL reserves (and type-like words that cannot name a column
// unquoted everywhere): an identifier spelled like one needs double quotes.
const QSet<QString>& reservedWords()
{
    // Built once, on first use; C++ runs the initialisation of a function-local static only once,
    // even across threads.
    static const QSet<QString> words = [] {
        const char* list[] = {
            "all", "analyse", "analyze", "and", "any", "array", "as", "asc", "asymmetric", "authorization", "between",
            "bigint", "binary", "bit", "boolean", "both", "case", "cast", "char", "character", "check", "coalesce",
            "collate", "collation", "column", "concurrently", "constraint", "create", "cross", "current_catalog",
            "current_date", "current_role", "current_schema", "current_time", "current_timestamp", "current_user",
            "dec", "decimal", "default", "deferrable", "desc", "distinct", "do", "else", "end", "except", "exists",
            "extract", "false", "fetch", "float", "for", "foreign", "freeze", "from", "full", "grant", "greatest",
            "group", "grouping", "having", "ilike", "in", "initially", "inner", "inout", "int", "integer", "intersect",
            "interval", "into", "is", "isnull", "join", "lateral", "leading", "least", "left", "like", "limit",
            "localtime", "localtimestamp", "national", "natural", "nchar", "none", "normalize", "not", "notnull",
            "null", "nullif", "numeric", "offset", "on", "only", "or", "order", "out", "outer", "overlaps", "overlay",
            "placing", "position", "precision", "primary", "real", "references", "returning", "right", "row", "select",
            "session_user", "setof", "similar", "smallint", "some", "substring", "symmetric", "system_user", "table",
            "tablesample", "then", "time", "timestamp", "to", "trailing", "treat", "trim", "true", "union", "unique",
            "user", "using", "values", "varchar", "variadic", "verbose", "when", "where", "window", "with"};
        QSet<QString> s;
        for (const char* w : list)
            s.insert(QLatin1String(w));
        return s;
    }();
    return words;
}

// The lazy .*? stops at the first "failed: ", so "connection to server at H failed: timeout
// expired" becomes "timeout expired"; other messages are only trimmed.
QString trimmedMessage(const char* text)
{
    QString m = QString::fromUtf8(text).trimmed();
    // libpq starts connection errors with the address, which the message names already.
    static const QRegularExpression prefix(QStringLiteral("^connection to server (at|on) .*? failed: "));
    m.remove(prefix);
    return m;
}

} // namespace

// ---------------------------------------------------------------- parameters

PgParams::PgParams(const Row& params)
{
    // storage is reserved for every value, so push_back never reallocates it while values collects
    // pointers to its elements' data.
    storage.reserve(params.size());
    values.reserve(params.size());
    for (const Value& v : params) {
        if (v.isNull()) {
            // libpq reads a null pointer among the values as SQL NULL.
            values.push_back(nullptr);
        } else {
            storage.push_back(sendText(v));
            values.push_back(storage.back().constData());
        }
    }
}

// ---------------------------------------------------------------- cursor

PgCursor::PgCursor(PgConnection* connection, PGresult* first, bool mayCancel)
    : connection_(connection), pending_(nullptr), streaming_(connection != nullptr), mayCancel_(mayCancel)
{
    // A null first result gives a cursor with no columns and no rows, as openCursor() returns when
    // no statement produced rows.
    if (!first)
        return;
    const bool singleByte = connection_ && connection_->singleByte();
    const int n = PQnfields(first);
    columns_.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        columns_.push_back(describeColumn(first, i, singleByte));
        fields_ << columns_.back().def;
    }
    // A single-tuple result holds the first row, kept in pending_ until fetch(); any other status
    // is the end of a result with no rows.
    if (PQresultStatus(first) == PGRES_SINGLE_TUPLE) {
        pending_ = first;
        if (connection_)
            connection_->rowReceived();
    }
    else
        PQclear(first);  // the end of an empty result
    // With no row to hand out the result is already over, so finish() drains what follows and
    // releases the session now.
    if (!pending_ && connection_)
        finish(false);
}

// The unread row is freed first; finish(true) then cancels the rest when mayCancel_ allows and
// drains it.
PgCursor::~PgCursor()
{
    if (pending_)
        PQclear(pending_);
    try {
        finish(true);
    } catch (const DbError&) {
        // The rows were not wanted any more; an error in the rest does not matter.
    }
}

// A single-row result holds its row at index 0; a NULL field becomes a default Value, any other is
// converted by columnValue() from its text and length.
void PgCursor::convert(PGresult* r, Row& row) const
{
    row.resize(columns_.size());
    for (int i = 0; i < int(columns_.size()); ++i)
        row[size_t(i)] = PQgetisnull(r, 0, i) ? Value()
                                              : columnValue(columns_[size_t(i)], PQgetvalue(r, 0, i), PQgetlength(r, 0, i));
}

// Drains every result left on the session, including statements after this one in the same text,
// then detaches. connection_ is cleared before cursorFinished() and failWith(), so a second call
// returns at once; errors are ignored when cancelling, because a cancelled query ends in one.
void PgCursor::finish(bool cancel)
{
    if (!connection_)
        return;
    PgConnection* c = connection_;
    QString error;
    if (streaming_) {
        auto waiting = c->call();
        PGconn* conn = c->handle();
        // Outside a transaction block a cancelled query harms nothing and saves
        // reading the rest; inside one it would abort the transaction.
        if (cancel && mayCancel_) {
            // The cancel request's own outcome is ignored; the drain below runs whether or not it
            // reached the server.
            if (PGcancel* k = PQgetCancel(conn)) {
                char buf[256];
                PQcancel(k, buf, sizeof buf);
                PQfreeCancel(k);
            }
        }
        while (PGresult* r = PQgetResult(conn)) {
            if (PQresultStatus(r) == PGRES_SINGLE_TUPLE)
                c->rowReceived();
            if (PQresultStatus(r) == PGRES_FATAL_ERROR && error.isEmpty() && !cancel)
                error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            PQclear(r);
        }
        streaming_ = false;
    }
    connection_ = nullptr;
    c->cursorFinished(this);
    if (!error.isEmpty())
        c->failWith(error);
}

// The call() guard lives only in this inner block, around the blocking PQgetResult(); the row is
// converted after it ends.
bool PgCursor::fetchFromServer(Row& row)
{
    if (!streaming_)
        return false;
    PGresult* r;
    {
        auto waiting = connection_->call();
        r = PQgetResult(connection_->handle());
    }
    // A null result means no results are left; clearing streaming_ first makes finish() skip the
    // drain and only detach.
    if (!r) {
        streaming_ = false;
        finish(false);
        return false;
    }
    switch (PQresultStatus(r)) {
    case PGRES_SINGLE_TUPLE:
        connection_->rowReceived();
        convert(r, row);
        PQclear(r);
        return true;
    case PGRES_TUPLES_OK:
        // The end of this result; statements after it in the same text still run.
        PQclear(r);
        finish(false);
        return false;
    // connection_ is saved before finish() clears it, and an error from draining is dropped so the
    // statement's own message is thrown.
    default: {
        QString message = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        PgConnection* c = connection_;
        try {
            finish(false);
        } catch (const DbError&) {
        }
        c->failWith(message);
    }
    }
}

// The held first row comes first, then rows settle() buffered, and only then the abandoned check,
// so rows already read are still delivered.
bool PgCursor::fetch(Row& row)
{
    if (pending_) {
        convert(pending_, row);
        PQclear(pending_);
        pending_ = nullptr;
        return true;
    }
    if (!buffered_.empty()) {
        row = std::move(buffered_.front());
        buffered_.pop_front();
        return true;
    }
    if (abandoned_)
        throw DbError(QStringLiteral("The PostgreSQL session was closed while its rows were being read"));
    if (!connection_)
        return false;
    return fetchFromServer(row);
}

// The held row enters the buffer before the rest, keeping fetch() order; the loop stops once
// finish() clears connection_.
void PgCursor::settle()
{
    if (pending_) {
        Row row;
        convert(pending_, row);
        PQclear(pending_);
        pending_ = nullptr;
        buffered_.push_back(std::move(row));
    }
    Row row;
    while (connection_ && fetchFromServer(row))
        buffered_.push_back(std::move(row));
}

// abandoned_ is set only when rows were still coming, so a later fetch throws only if the result
// was cut short.
void PgCursor::abandon()
{
    abandoned_ = streaming_;
    try {
        finish(true);
    } catch (const DbError&) {
    }
}

// ---------------------------------------------------------------- connection

PgConnection::PgConnection(const ParamList& params) : StreamingSession(params)
{
    // server_ prefixes every error message; 5432 is added only to that text, while an empty port
    // is left to libpq's default.
    const ServerAddress address = serverAddressOf(params);
    server_ = describeServerAddress(address);
    if (!address.port)
        server_ += QStringLiteral(":5432");

    QString database = paramValue(params, QStringLiteral("Database"));
    // Before a database is chosen (listing the databases) the maintenance one.
    if (database.isEmpty())
        database = QStringLiteral("postgres");
    // These arrays must outlive PQconnectdbParams(), which receives only pointers to their data.
    const QByteArray host = address.host.toUtf8(), port = address.port ? QByteArray::number(address.port) : QByteArray(),
                     user = paramValue(params, QStringLiteral("User_Name")).toUtf8(),
                     password = paramValue(params, QStringLiteral("Password")).toUtf8(), db = database.toUtf8();
    std::vector<const char*> keys, values;
    // An empty value adds no keyword at all, so libpq falls back to its own default for that
    // setting.
    auto add = [&](const char* k, const QByteArray& v) {
        if (!v.isEmpty()) {
            keys.push_back(k);
            values.push_back(v.constData());
        }
    };
    SessionTimeouts timeouts;
    try {
        timeouts = sessionTimeouts(params);
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("PostgreSQL server %1: %2").arg(server_, e.text()));
    }
    // connect_timeout takes the login count as it is, while tcp_user_timeout is in milliseconds,
    // hence the factor: a count of 30 becomes "30000".
    const QByteArray loginTimeout = QByteArray::number(qint64(timeouts.login.count())),
                     // Data the server's host does not acknowledge within it ends the connection.
                     userTimeout = QByteArray::number(qint64(timeouts.write.count()) * 1000),
                     keepIdle = QByteArray::number(kKeepaliveIdleSeconds),
                     keepInterval = QByteArray::number(kKeepaliveIntervalSeconds),
                     keepCount = QByteArray::number(kKeepaliveProbes);
    static const QByteArray encoding("UTF8"), on("1"), app("Movaro"),
        // ISO dates, money without a locale's symbols, floats exact to the last digit.
        options("-c DateStyle=ISO,YMD -c lc_monetary=C -c extra_float_digits=3 -c IntervalStyle=postgres");
    add("host", host);
    add("port", port);
    add("user", user);
    add("password", password);
    add("dbname", db);
    add("client_encoding", encoding);
    add("connect_timeout", loginTimeout);
    add("keepalives", on);
    add("keepalives_idle", keepIdle);
    add("keepalives_interval", keepInterval);
    add("keepalives_count", keepCount);
    add("tcp_user_timeout", userTimeout);
    add("application_name", app);
    add("options", options);
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // expand_dbname 0: a database name is only a name, never a connection string.
    conn_ = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!conn_)
        throw DbError(QStringLiteral("PostgreSQL server %1: out of memory").arg(server_));
    // The error text is read before PQfinish() frees the connection that holds it.
    if (PQstatus(conn_) != CONNECTION_OK) {
        QString message = trimmedMessage(PQerrorMessage(conn_));
        PQfinish(conn_);
        conn_ = nullptr;
        throw DbError(QStringLiteral("PostgreSQL server %1: %2").arg(server_, message));
    }
    // Notices (a DROP ... IF EXISTS that had nothing to drop) are not errors and
    // have no reader here; libpq would print them on stderr.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    singleByte_ = isSingleByteEncoding(QByteArray(PQparameterStatus(conn_, "server_encoding")));
    PGconn* conn = conn_;
    // The watch gets the read timeout and two actions: a cancel that returns at once because it
    // runs detached, and a shutdown of the socket captured when the connection opened.
    setWatch(std::make_unique<CallWatch>(
        timeouts.read,
        CallWatch::Actions{[conn] {
                               // PQcancel waits for the server to take the request: on a
                               // thread of its own, so a silent server blocks nothing.
                               if (PGcancel* k = PQgetCancel(conn))
                                   std::thread([k] {
                                       char buf[256];
                                       PQcancel(k, buf, sizeof buf);
                                       PQfreeCancel(k);
                                   }).detach();
                           },
                           [fd = PQsocket(conn_)] { ::shutdown(fd, SHUT_RDWR); }}));
}

PgConnection::~PgConnection()
{
    closeSession();
    if (conn_)
        PQfinish(conn_);
}

// A BAD status means the connection is gone; a watch may replace that kind by its own verdict.
// Non-refusal messages have their line breaks collapsed. Always throws.
void PgConnection::failWith(const QString& message) const
{
    const bool lost = conn_ && PQstatus(conn_) == CONNECTION_BAD;
    const CallWatch* w = watch();
    const DbError::Kind kind = w ? w->verdict(lost ? DbError::Kind::Lost : DbError::Kind::Refused) : DbError::Kind::Refused;
    // libpq spreads a lost connection over three indented lines.
    QString text = kind == DbError::Kind::Refused ? message : message.simplified();
    if (w)
        text = w->explain(text);
    throw DbError(QStringLiteral("PostgreSQL server %1: %2").arg(server_, text), kind);
}

void PgConnection::fail() const { failWith(trimmedMessage(PQerrorMessage(conn_))); }

// Primary "column x does not exist" with hint H gives "column x does not exist Hint: H"; without a
// primary field libpq's whole message is used.
QString PgConnection::resultMessage(const PGresult* r, bool withContext)
{
    const char* primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
    if (!primary)
        return QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    QString m = QString::fromUtf8(primary).trimmed();
    if (const char* detail = PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL))
        m += QStringLiteral(" (%1)").arg(QString::fromUtf8(detail).trimmed());
    if (const char* hint = PQresultErrorField(r, PG_DIAG_MESSAGE_HINT))
        m += QStringLiteral(" Hint: %1").arg(QString::fromUtf8(hint).trimmed());
    if (const char* context = withContext ? PQresultErrorField(r, PG_DIAG_CONTEXT) : nullptr)
        m += QStringLiteral(" Context: %1").arg(QString::fromUtf8(context).trimmed());
    return m;
}

// The column name is read before PQclear(); with no message fail() reports the session's error
// instead, and failWith()'s DbError is rethrown with the column attached.
void PgConnection::failResult(PGresult* result) const
{
    QString message = result ? resultMessage(result) : QString();
    StoreSite site;
    if (result) {
        if (const char* column = PQresultErrorField(result, PG_DIAG_COLUMN_NAME))
            site.column = QString::fromUtf8(column);
        PQclear(result);
    }
    if (message.isEmpty())
        fail();
    try {
        failWith(message);
    } catch (const DbError& e) {
        throw e.withSite(site);
    }
}

// Success statuses return the result for the caller to clear; every other status throws, and
// failResult() clears it.
PGresult* PgConnection::check(PGresult* r) const
{
    switch (PQresultStatus(r)) {
    case PGRES_COMMAND_OK:
    case PGRES_TUPLES_OK:
    case PGRES_EMPTY_QUERY:
        return r;
    // The session sits in COPY mode and would take no further statement, so discardResults() ends
    // and drains it first; const_cast is needed because check() is const.
    case PGRES_COPY_IN:
    case PGRES_COPY_OUT:
        PQclear(r);
        const_cast<PgConnection*>(this)->discardResults();
        failWith(QStringLiteral("COPY to or from the client is not available through a statement; "
                                "the transfer's bulk mode uses it by itself"));
    default:
        failResult(r);
    }
}

void PgConnection::discardResults()
{
    // Ending the copy with an error message makes the server abort it; then each remaining result
    // is read and freed so the session is idle again.
    PQputCopyEnd(conn_, "not supported");  // harmless outside COPY
    while (PGresult* r = PQgetResult(conn_))
        PQclear(r);
}

// Example: "a = ? AND b = ?" becomes "a = $1 AND b = $2" with count 2; a text without marks comes
// back unchanged.
QString PgConnection::numberedParams(const QString& sql, int* count)
{
    const QList<qsizetype> marks = parameterMarks(sql, SqlDialect::Postgres);
    if (count)
        *count = int(marks.size());
    if (marks.isEmpty())
        return sql;
    return replaceParameterMarks(sql, marks, [](int i) { return QStringLiteral("$%1").arg(i + 1); });
}

// The mark count is checked before anything is sent; values go as text with no types, lengths or
// formats, and the result comes back in text format.
PGresult* PgConnection::run(const QString& sql, const Row& params)
{
    claim();
    auto waiting = call();
    if (params.empty()) {
        // Without parameters a text may hold several statements.
        return check(PQexec(conn_, sql.toUtf8().constData()));
    }
    int count = 0;
    const QByteArray text = numberedParams(sql, &count).toUtf8();
    if (size_t(count) != params.size())
        failWith(QStringLiteral("the statement has %1 parameter marks but %2 values were given: %3")
                     .arg(count).arg(params.size()).arg(sql.left(200)));
    PgParams p(params);
    return check(PQexecParams(conn_, text.constData(), count, nullptr, p.values.data(), nullptr, nullptr, 0));
}

std::unique_ptr<Cursor> PgConnection::query(const QString& sql, const Row& params)
{
    claim();
    return openCursor(sql, params, false, PQtransactionStatus(conn_) == PQTRANS_IDLE);
}

// Only with no transaction open does this begin its own read-only one; while the cursor streams it
// stays open for resultEnded() to end, and any error rolls it back before rethrowing.
std::unique_ptr<Cursor> PgConnection::queryReadOnly(const QString& sql)
{
    refuseSeveralStatements(sql);
    claim();
    const bool own = PQtransactionStatus(conn_) == PQTRANS_IDLE;
    if (own) {
        execute(QStringLiteral("BEGIN TRANSACTION READ ONLY"));
        readOnlyTransaction_ = true;
    }
    try {
        // The extended protocol takes one statement only, whatever the text holds.
        auto cursor = openCursor(sql, {}, true, own);
        if (!streaming())
            endReadOnlyTransaction();  // no rows streaming: nothing keeps it open
        return cursor;
    } catch (const DbError&) {
        endReadOnlyTransaction();
        throw;
    }
}

// The flag is cleared before ROLLBACK runs, so a call reached meanwhile returns at once and the
// rollback runs only once.
void PgConnection::endReadOnlyTransaction()
{
    if (!readOnlyTransaction_)
        return;
    readOnlyTransaction_ = false;
    try {
        execute(QStringLiteral("ROLLBACK"));  // it wrote nothing
    } catch (const DbError&) {
        // A broken session has no transaction left to end.
    }
}

// The simple protocol allows several statements but no parameters; parameters or `extended` force
// PQsendQueryParams(), which takes one statement.
std::unique_ptr<Cursor> PgConnection::openCursor(const QString& sql, const Row& params, bool extended, bool mayCancel)
{
    auto waiting = call();
    int sent;
    if (params.empty() && !extended) {
        sent = PQsendQuery(conn_, sql.toUtf8().constData());
    } else {
        int count = 0;
        const QByteArray text = numberedParams(sql, &count).toUtf8();
        if (size_t(count) != params.size())
            failWith(QStringLiteral("the statement has %1 parameter marks but %2 values were given: %3")
                         .arg(count).arg(params.size()).arg(sql.left(200)));
        PgParams p(params);
        sent = PQsendQueryParams(conn_, text.constData(), count, nullptr, p.values.data(), nullptr, nullptr, 0);
    }
    if (!sent)
        fail();
    // Single-row mode must be set right after sending and before the first PQgetResult(), or libpq
    // delivers the whole result at once.
    PQsetSingleRowMode(conn_);
    // Statements before the first one that returns rows (SET ...; SELECT ...) only run.
    while (PGresult* r = PQgetResult(conn_)) {
        switch (PQresultStatus(r)) {
        case PGRES_SINGLE_TUPLE:
        case PGRES_TUPLES_OK: {
            // The first result with rows becomes the cursor, which owns r; statements after it
            // stay unread on the session until the cursor finishes.
            auto cursor = std::make_unique<PgCursor>(this, r, mayCancel);
            if (cursor->streaming()) {
                // A cursor that may be cancelled streams outside any transaction of the caller's.
                streamsInCallerTransaction_ = !mayCancel;
                cursorStarted(cursor.get());
            }
            return cursor;
        }
        case PGRES_COMMAND_OK:
        case PGRES_EMPTY_QUERY:
            PQclear(r);
            break;
        default: {
            QString message = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            PQclear(r);
            discardResults();
            failWith(message);
        }
        }
    }
    return std::make_unique<PgCursor>(nullptr, nullptr, false);
}

// PQcmdTuples() gives the count after a tag such as "UPDATE 3" ("3"), and an empty string for
// commands without one, which toLongLong() turns into 0.
qint64 PgConnection::execute(const QString& sql, const Row& params)
{
    PGresult* r = run(sql, params);
    qint64 affected = QByteArray(PQcmdTuples(r)).toLongLong();
    PQclear(r);
    return affected;
}

std::unique_ptr<PreparedStatement> PgConnection::prepare(const QString& sql)
{
    claim();
    return std::make_unique<PgStatement>(this, sql);
}

// After BEGIN the session is no longer idle, so query() opens cursors that may not be cancelled.
void PgConnection::beginTransaction() { execute(QStringLiteral("BEGIN")); }
void PgConnection::commit() { execute(QStringLiteral("COMMIT")); }
void PgConnection::rollback() { execute(QStringLiteral("ROLLBACK")); }

// "sales.Orders" splits into two parts quoted one by one, leaving sales bare and force-quoting
// Orders; more dots, an empty part or a double quote fail the plain pattern and force-quote the
// whole name.
QString PgConnection::quoteIdentifier(const QString& name) const
{
    // Lower case only: PostgreSQL folds unquoted names to lower case, so any
    // capital needs quotes to keep it.
    static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_$]*$"));
    const QStringList parts = name.split(QLatin1Char('.'));
    if (parts.size() == 2 && !parts[0].isEmpty() && !parts[1].isEmpty() && !name.contains(QLatin1Char('"')))
        return quoteIdentifier(parts[0]) + QLatin1Char('.') + quoteIdentifier(parts[1]);
    if (plain.match(name).hasMatch() && !reservedWords().contains(name))
        return name;
    return forceQuoteIdentifier(name);
}

// to_regclass() resolves the quoted name as the server would and yields NULL for an unknown table,
// so the query returns no rows and no facts are collected.
FieldDefs PgConnection::tableFields(const QString& table)
{
    FieldDefs fields = DriverConnection::tableFields(table);
    // A result does not say NOT NULL; identity and generated columns fill
    // themselves like a default.
    auto cursor = query(QStringLiteral("SELECT attname, attnotnull, atthasdef OR attidentity <> '' OR attgenerated <> '' "
                                       "FROM pg_attribute WHERE attrelid = to_regclass(?) AND attnum > 0 AND NOT attisdropped"),
                        {Value(table.startsWith(QLatin1Char('"')) ? table : quoteIdentifier(table))});
    QHash<QString, ColumnFacts> facts;
    Row row;
    while (cursor->fetch(row))
        facts.insert(row[0].toText(), {row[1].toBool(), row[2].toBool()});
    applyColumnFacts(fields, facts);
    return fields;
}

// Key columns come back in their order within the index, not in table order; a table without a
// primary key, or an unknown one, gives an empty list.
QStringList PgConnection::primaryKey(const QString& table)
{
    auto cursor = query(QStringLiteral(
                            "SELECT a.attname FROM pg_index i "
                            "JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey) "
                            "WHERE i.indrelid = to_regclass(?) AND i.indisprimary "
                            "ORDER BY array_position(i.indkey::int2[], a.attnum)"),
                        {Value(table.startsWith(QLatin1Char('"')) ? table : quoteIdentifier(table))});
    QStringList key;
    Row row;
    while (cursor->fetch(row))
        key << row[0].toText();
    return key;
}

// Both statements pick one physical row (its table and ctid) among the rows the
// locator matches, so that of two identical rows only one changes.
qint64 PgConnection::updateRow(const QString& table, const QStringList& setColumns, const Row& setValues,
                               const QStringList& whereColumns, const Row& whereValues)
{
    // setValues come first in params and locatorClause() appends the locator's values after them,
    // matching the order of the marks in SET and then WHERE.
    const QString sets = assignments(setColumns);
    Row params = setValues;
    const QString where = locatorClause(*this, whereColumns, whereValues, &params);
    const QString t = quoteIdentifier(table);
    // tableoid is compared as well as ctid, since rows of different tables under an inherited or
    // partitioned parent can share a ctid.
    return execute(QStringLiteral("UPDATE %1 SET %2 WHERE (tableoid, ctid) = (SELECT tableoid, ctid FROM %1 WHERE %3 LIMIT 1)")
                       .arg(t, sets, where),
                   params);
}

qint64 PgConnection::deleteRow(const QString& table, const QStringList& whereColumns, const Row& whereValues)
{
    Row params;
    const QString where = locatorClause(*this, whereColumns, whereValues, &params);
    const QString t = quoteIdentifier(table);
    return execute(QStringLiteral("DELETE FROM %1 WHERE (tableoid, ctid) = (SELECT tableoid, ctid FROM %1 WHERE %2 LIMIT 1)")
                       .arg(t, where),
                   params);
}

std::unique_ptr<BulkWriter> PgConnection::bulkInsert(const QString& table, const QStringList& columns,
                                                     const FieldDefs& columnTypes)
{
    claim();
    return std::make_unique<PgCopyWriter>(this, table, columns, columnTypes);
}

} // namespace movaro::db::pg
