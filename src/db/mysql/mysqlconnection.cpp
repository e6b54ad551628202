/*
 * Runs MySQL or MariaDB sessions through the C client library: statements are sent with their
 * parameters inlined as literals, and result sets are handed to cursors that stream rows from the
 * server. A plain query whose result has a FLOAT column goes through a prepared statement with
 * binary binds; every other result comes over the text protocol's streaming result. A cursor made
 * with a connection is registered through cursorStarted and reports back through cursorFinished,
 * and finishing reads or kills whatever rows remain, since the session takes no new statement
 * before its result is over. Blocking calls run inside a call watch given two actions: a KILL
 * QUERY sent from a side session, and a shutdown of the socket. Read-only queries run in a READ
 * ONLY transaction of their own unless the caller's transaction is open.
 */
#include "db/mysql/mysqlconnection.h"
#include "db/mysql/mysqlstatement.h"
#include "db/serveraddress.h"
#include "db/sessiontimeouts.h"
#include "db/sqlplaceholders.h"
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <cstring>
#include <errmsg.h>
#include <mysqld_error.h>
#include <mutex>
#include <optional>
#include <sys/socket.h>
#include <thread>

namespace movaro::db::mysql {

namespace {

// Words MariaDB reserves: an identifier spelled like one needs backquotes.
const QSet<QString>& reservedWords()
{
    // Built once, on the first call; quoteIdentifier compares the lowercased name against these
    // lowercase entries.
    static const QSet<QString> words = [] {
        const char* list[] = {
            "accessible", "add", "all", "alter", "analyze", "and", "as", "asc", "asensitive", "before", "between",
            "bigint", "binary", "blob", "both", "by", "call", "cascade", "case", "change", "char", "character", "check",
            "collate", "column", "condition", "constraint", "continue", "convert", "create", "cross", "current_date",
            "current_role", "current_time", "current_timestamp", "current_user", "cursor", "database", "databases",
            "day_hour", "day_microsecond", "day_minute", "day_second", "dec", "decimal", "declare", "default",
            "delayed", "delete", "delete_domain_id", "desc", "describe", "deterministic", "distinct", "distinctrow",
            "div", "do_domain_ids", "double", "drop", "dual", "each", "else", "elseif", "enclosed", "escaped", "except",
            "exists", "exit", "explain", "false", "fetch", "float", "float4", "float8", "for", "force", "foreign", "from",
            "fulltext", "general", "grant", "group", "having", "high_priority", "hour_microsecond", "hour_minute",
            "hour_second", "if", "ignore", "ignore_domain_ids", "ignore_server_ids", "in", "index", "infile", "inner",
            "inout", "insensitive", "insert", "int", "int1", "int2", "int3", "int4", "int8", "integer", "intersect",
            "interval", "into", "is", "iterate", "join", "key", "keys", "kill", "leading", "leave", "left", "like",
            "limit", "linear", "lines", "load", "localtime", "localtimestamp", "lock", "long", "longblob", "longtext",
            "loop", "low_priority", "master_heartbeat_period", "master_ssl_verify_server_cert", "match", "maxvalue",
            "mediumblob", "mediumint", "mediumtext", "middleint", "minute_microsecond", "minute_second", "mod",
            "modifies", "natural", "not", "no_write_to_binlog", "null", "numeric", "offset", "on", "optimize", "option",
            "optionally", "or", "order", "out", "outer", "outfile", "over", "page_checksum", "parse_vcol_expr",
            "partition", "position", "precision", "primary", "procedure", "purge", "range", "read", "reads",
            "read_write", "real", "recursive", "ref_system_id", "references", "regexp", "release", "rename", "repeat",
            "replace", "require", "resignal", "restrict", "return", "returning", "revoke", "right", "rlike", "rows",
            "row_number", "schema", "schemas", "second_microsecond", "select", "sensitive", "separator", "set", "show",
            "signal", "slow", "smallint", "spatial", "specific", "sql", "sqlexception", "sqlstate", "sqlwarning",
            "sql_big_result", "sql_calc_found_rows", "sql_small_result", "ssl", "starting", "stats_auto_recalc",
            "stats_persistent", "stats_sample_pages", "straight_join", "table", "terminated", "then", "tinyblob",
            "tinyint", "tinytext", "to", "trailing", "trigger", "true", "undo", "union", "unique", "unlock", "unsigned",
            "update", "usage", "use", "using", "utc_date", "utc_time", "utc_timestamp", "values", "varbinary", "varchar",
            "varcharacter", "varying", "when", "where", "while", "window", "with", "write", "xor", "year_month",
            "zerofill"};
        QSet<QString> s;
        for (const char* w : list)
            s.insert(QLatin1String(w));
        return s;
    }();
    return words;
}

void initLibrary()
{
    static std::once_flag once;
    // call_once runs the library's setup a single time, so that sessions opened on several threads
    // do not race in it before mysql_init.
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

} // namespace

// ---------------------------------------------------------------- cursor

MysqlCursor::MysqlCursor(MysqlConnection* connection, MYSQL_RES* result) : connection_(connection), result_(result)
{
    // A null result gives a cursor with no columns whose fetch returns false at once; query hands
    // out such a cursor for statements that return no rows.
    if (!result_)
        return;
    const unsigned n = mysql_num_fields(result_);
    const MYSQL_FIELD* f = mysql_fetch_fields(result_);
    columns_.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        // Each column's description is kept for decoding its values, and its def is published as
        // the cursor's field.
        columns_.push_back(describeColumn(f[i]));
        fields_ << columns_.back().def;
    }
}

MysqlCursor::MysqlCursor(MysqlConnection* connection, MYSQL_STMT* stmt, MYSQL_RES* meta)
    : connection_(connection), result_(nullptr), stmt_(stmt)
{
    const unsigned n = mysql_num_fields(meta);
    const MYSQL_FIELD* f = mysql_fetch_fields(meta);
    columns_.reserve(n);
    binds_.resize(n);
    // Zeroing the binds leaves every member not set below at zero, as the client library expects
    // of a MYSQL_BIND.
    std::memset(binds_.data(), 0, n * sizeof(MYSQL_BIND));
    buffers_.resize(n);
    lengths_.resize(n);
    nulls_.resize(n);
    truncated_.resize(n);
    floats_.resize(n);
    doubles_.resize(n);
    for (unsigned i = 0; i < n; ++i) {
        columns_.push_back(describeColumn(f[i]));
        fields_ << columns_.back().def;
        // The bind points into lengths_, nulls_, truncated_ and the value vectors, so none of them
        // may be resized after this loop or the pointers would dangle.
        MYSQL_BIND& b = binds_[i];
        b.length = &lengths_[i];
        b.is_null = &nulls_[i];
        b.error = &truncated_[i];
        // FLOAT and DOUBLE are bound as binary numbers, so their values arrive in binary form
        // rather than as text.
        if (f[i].type == MYSQL_TYPE_FLOAT) {
            b.buffer_type = MYSQL_TYPE_FLOAT;
            b.buffer = &floats_[i];
        } else if (f[i].type == MYSQL_TYPE_DOUBLE) {
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &doubles_[i];
        } else {
            // Everything else as the text the text protocol would give; a longer
            // value is fetched on its own after the row.
            buffers_[i].resize(64);
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = buffers_[i].data();
            // A value longer than 64 bytes still reports its full length: with 200 bytes,
            // lengths_[i] is 200, and fetchFromStatement reads the column again in full.
            b.buffer_length = 64;
        }
    }
    // meta is owned here from now on and is freed once its field descriptions are copied, so the
    // caller must not free it.
    mysql_free_result(meta);
    if (mysql_stmt_bind_result(stmt_, binds_.data()))
        connection_->failWith(QString::fromUtf8(mysql_stmt_error(stmt_)));
}

MysqlCursor::~MysqlCursor() { finish(); }

bool MysqlCursor::fetchFromStatement(Row& row)
{
    int rc;
    {
        // The watch scope spans only the blocking fetch, so the read timeout counts waiting on the
        // server, not decoding.
        auto waiting = connection_->call();
        rc = mysql_stmt_fetch(stmt_);
    }
    // End of rows: marking the statement done makes finish close it without trying to drain it.
    if (rc == MYSQL_NO_DATA) {
        stmtDone_ = true;
        finish();
        return false;
    }
    // rc 1 is an error: the message and code are copied before finish closes the statement, and
    // the connection pointer is saved first because finish clears connection_.
    if (rc == 1) {
        stmtDone_ = true;
        const QString message = QString::fromUtf8(mysql_stmt_error(stmt_));
        const unsigned code = mysql_stmt_errno(stmt_);
        MysqlConnection* c = connection_;
        finish();
        c->failCode(code, message);
    }
    // MYSQL_DATA_TRUNCATED also reaches here as a row, because a text value longer than its buffer
    // is read whole in the branch below.
    connection_->rowReceived();
    row.resize(columns_.size());
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (nulls_[i]) {
            row[i] = Value();
        } else if (binds_[i].buffer_type == MYSQL_TYPE_FLOAT) {
            row[i] = Value::fromFloat(floats_[i]);
        } else if (binds_[i].buffer_type == MYSQL_TYPE_DOUBLE) {
            row[i] = Value(doubles_[i]);
        } else if (lengths_[i] <= binds_[i].buffer_length) {
            row[i] = columnValue(columns_[i], buffers_[i].constData(), lengths_[i]);
        } else {
            // The column is read again from offset 0 into a buffer of its reported length; a
            // failure throws before the row is used.
            QByteArray whole(qsizetype(lengths_[i]), Qt::Uninitialized);
            MYSQL_BIND b;
            std::memset(&b, 0, sizeof b);
            unsigned long got = 0;
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = whole.data();
            b.buffer_length = lengths_[i];
            b.length = &got;
            auto waiting = connection_->call();
            if (mysql_stmt_fetch_column(stmt_, &b, unsigned(i), 0))
                connection_->failCode(mysql_stmt_errno(stmt_), QString::fromUtf8(mysql_stmt_error(stmt_)));
            row[i] = columnValue(columns_[i], whole.constData(), lengths_[i]);
        }
    }
    return true;
}

void MysqlCursor::finish()
{
    // Freeing an unfinished streaming result reads (and drops) all its rest.
    // A short rest is read; a long one is stopped on the server first, so
    // that closing a grid over a huge table does not wait for every row.
    constexpr int kReadOnClose = 20000;
    // Each part is guarded and clears its pointer once released, so a second finish, such as the
    // destructor's after the end of rows, does nothing.
    if (result_) {
        int n = 0;
        // The watch scope is optional because a cursor without a connection has no watch to hold.
        std::optional<CallWatch::Scope> waiting;
        if (connection_)
            waiting.emplace(*connection_->watch());
        // At most 20000 remaining rows are read; reaching that limit means the rest may be long,
        // so the query is killed on the server before the free reads whatever is left.
        if (connection_ && !mysql_eof(result_)) {
            while (n < kReadOnClose && mysql_fetch_row(result_)) {
                ++n;
                connection_->rowReceived();
            }
            if (n == kReadOnClose)
                connection_->killRunningQuery();
        }
        mysql_free_result(result_);
        waiting.reset();
        result_ = nullptr;
    }
    if (stmt_) {
        MYSQL_STMT* st = std::exchange(stmt_, nullptr);
        int n = 0;
        std::optional<CallWatch::Scope> waiting;
        if (connection_)
            waiting.emplace(*connection_->watch());
        if (connection_ && !stmtDone_) {
            int rc = 0;
            // rc 0 and MYSQL_DATA_TRUNCATED both mean a row arrived; any other code, end of rows
            // or an error, ends the drain.
            while (n < kReadOnClose && ((rc = mysql_stmt_fetch(st)) == 0 || rc == MYSQL_DATA_TRUNCATED)) {
                ++n;
                connection_->rowReceived();
            }
            if (n == kReadOnClose)
                connection_->killRunningQuery();
        }
        stmtDone_ = true;
        mysql_stmt_free_result(st);
        mysql_stmt_close(st);
        waiting.reset();
    }
    // The connection is told this result is over, and clearing connection_ keeps any later call
    // from reporting it again.
    if (connection_) {
        connection_->cursorFinished(this);
        connection_ = nullptr;
    }
}

bool MysqlCursor::fetchFromServer(Row& row)
{
    MYSQL_ROW r;
    {
        auto waiting = connection_->call();
        r = mysql_fetch_row(result_);
    }
    if (!r) {
        if (mysql_errno(connection_->handle()))
            connection_->fail();
        finish();
        return false;
    }
    connection_->rowReceived();
    const unsigned long* lengths = mysql_fetch_lengths(result_);
    row.resize(columns_.size());
    for (size_t i = 0; i < columns_.size(); ++i)
        row[i] = r[i] ? columnValue(columns_[i], r[i], lengths[i]) : Value();
    return true;
}

// Rows collected by settle are served first, then the abandoned state is checked, then the
// statement or the streaming result is read.
bool MysqlCursor::fetch(Row& row)
{
    if (!buffered_.empty()) {
        row = std::move(buffered_.front());
        buffered_.pop_front();
        return true;
    }
    // Only a read past the rows kept before the session closed fails; rows already buffered are
    // still returned.
    if (abandoned_)
        throw DbError(QStringLiteral("The MySQL session was closed while its rows were being read"));
    if (stmt_)
        return fetchFromStatement(row);
    if (!result_)
        return false;
    return fetchFromServer(row);
}

// Reads every remaining row into memory, so the session is free for another statement; fetch then
// serves them in their order. fetchFromStatement and fetchFromServer call finish at the end, which
// clears stmt_ or result_ and stops the loop.
void MysqlCursor::settle()
{
    Row row;
    while ((stmt_ && fetchFromStatement(row)) || (result_ && fetchFromServer(row)))
        buffered_.push_back(std::move(row));
}

void MysqlCursor::abandon()
{
    // abandoned_ is set only when rows were still pending, so a cursor already at its end keeps
    // returning false instead of throwing.
    abandoned_ = result_ != nullptr || stmt_ != nullptr;
    finish();
}

// ---------------------------------------------------------------- connection

MysqlConnection::MysqlConnection(const ParamList& params) : StreamingSession(params)
{
    initLibrary();
    const ServerAddress address = serverAddressOf(params);
    server_ = describeServerAddress(address);
    // A TCP server given without a port is named with the default 3306 appended; a socket path,
    // starting with "/", gets no port.
    if (!address.port && !address.host.startsWith(QLatin1Char('/')))
        server_ += QStringLiteral(":3306");

    SessionTimeouts timeouts;
    try {
        timeouts = sessionTimeouts(params);
    } catch (const DbError& e) {
        // A bad timeout parameter is reported with the server's name in front.
        throw DbError(QStringLiteral("MySQL server %1: %2").arg(server_, e.text()));
    }
    mysql_ = mysql_init(nullptr);
    if (!mysql_)
        throw DbError(QStringLiteral("MySQL server %1: out of memory").arg(server_));
    // The connect timeout covers the server's greeting too. Reads have no timeout
    // of the client's: the call watch below ends a call that waits too long, so
    // the timeout is the same on every engine.
    unsigned timeout = unsigned(timeouts.login.count()), writeTimeout = unsigned(timeouts.write.count());
    mysql_optionsv(mysql_, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    // A write timeout of 0 leaves the client library's own default in place.
    if (writeTimeout)
        mysql_optionsv(mysql_, MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);
    // utf8mb4 carries every Unicode character, including those outside the Basic Multilingual
    // Plane.
    mysql_optionsv(mysql_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    unsigned localInfile = 0;
    // LOAD DATA LOCAL INFILE is switched off for this session.
    mysql_optionsv(mysql_, MYSQL_OPT_LOCAL_INFILE, &localInfile);

    const QByteArray host = address.host.toUtf8(), user = paramValue(params, QStringLiteral("User_Name")).toUtf8(),
                     password = paramValue(params, QStringLiteral("Password")).toUtf8(),
                     database = paramValue(params, QStringLiteral("Database")).toUtf8();
    // A host starting with "/" is the path of the server's socket.
    const bool socket = host.startsWith('/');
    // CLIENT_FOUND_ROWS: an UPDATE reports the rows it matched, so that storing
    // an unchanged row still reports one row.
    if (!mysql_real_connect(mysql_, socket || host.isEmpty() ? nullptr : host.constData(), user.constData(),
                            password.constData(), database.isEmpty() ? nullptr : database.constData(),
                            unsigned(address.port), socket ? host.constData() : nullptr,
                            CLIENT_FOUND_ROWS | CLIENT_MULTI_RESULTS)) {
        // The error text is copied before mysql_close frees the handle that holds it, and mysql_
        // is cleared so it is not closed again.
        QString message = QString::fromUtf8(mysql_error(mysql_));
        mysql_close(mysql_);
        mysql_ = nullptr;
        throw DbError(QStringLiteral("MySQL server %1: %2").arg(server_, message));
    }
    // The socket is kept for the watch's shutdown action; keepalive is set only for TCP, as a
    // socket path needs no network probe.
    socket_ = int(mysql_get_socket(mysql_));
    if (!socket)
        enableKeepalive(socket_);
    // The thread id is read now, because the kill action runs on another thread and must not touch
    // this handle.
    const unsigned long threadId = mysql_thread_id(mysql_);
    ParamList sideParams = params;
    // A short wait for the side session: a server that does not take it at once is
    // cut off anyway.
    sideParams << qMakePair(QStringLiteral("LoginTimeout"), QStringLiteral("2"))
               << qMakePair(QStringLiteral("ReadTimeout"), QStringLiteral("2"));
    // The first action starts a detached thread that opens a side session and sends KILL QUERY for
    // this thread id, ignoring any failure; the second shuts the socket down so a blocked call
    // returns. Both lambdas capture copies, not this, so they do not depend on the connection
    // object.
    setWatch(std::make_unique<CallWatch>(
        timeouts.read,
        CallWatch::Actions{[sideParams, threadId] {
                               // KILL QUERY ends the statement only (the session and its
                               // transaction stay); it has to come from another session.
                               std::thread([sideParams, threadId] {
                                   try {
                                       MysqlConnection side(sideParams);
                                       side.execute(QStringLiteral("KILL QUERY %1").arg(threadId));
                                   } catch (const DbError&) {
                                   }
                               }).detach();
                           },
                           [fd = socket_] { ::shutdown(fd, SHUT_RDWR); }}));
    // Text travels as utf8mb4 both ways; results come in each column's own
    // character set, which tells single-byte columns from Unicode ones, and the
    // cursor decodes them.
    runText(QStringLiteral("SET character_set_results = NULL"));
}

MysqlConnection::~MysqlConnection()
{
    // The session is closed while the handle is still valid, and only then is the handle released.
    closeSession();
    if (mysql_)
        mysql_close(mysql_);
}

void MysqlConnection::fail() const
{
    failCode(mysql_errno(mysql_), QString::fromUtf8(mysql_error(mysql_)));
}

void MysqlConnection::failCode(unsigned code, const QString& message) const
{
    // Only these three client codes count as a lost link; any other code is treated as a refusal
    // by the server.
    const bool lost = code == CR_SERVER_LOST || code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST_EXTENDED;
    // The code is kept so that waitedForStreamingRead can read it after the exception has been
    // caught.
    lastError_ = code;
    const CallWatch* w = watch();
    // When a watch is set, its verdict decides the final kind from the one chosen here; without a
    // watch the kind is always Refused.
    const DbError::Kind kind = w ? w->verdict(lost ? DbError::Kind::Lost : DbError::Kind::Refused) : DbError::Kind::Refused;
    throw DbError(QStringLiteral("MySQL server %1: %2").arg(server_, w ? w->explain(message) : message), kind);
}

void MysqlConnection::killRunningQuery()
{
    // KILL QUERY ends the statement only; the session and its transaction stay.
    // It has to come from another session.
    try {
        // Copies this session's parameters and appends 5-second login and read timeouts for the
        // side session.
        ParamList sideParams = params();
        // A server that does not take the side session at once is not waited for.
        sideParams << qMakePair(QStringLiteral("LoginTimeout"), QStringLiteral("5"))
                   << qMakePair(QStringLiteral("ReadTimeout"), QStringLiteral("5"));
        MysqlConnection side(sideParams);
        // mysql_thread_id names this session's thread on the server, the one KILL QUERY has to
        // target.
        side.execute(QStringLiteral("KILL QUERY %1").arg(mysql_thread_id(mysql_)));
    } catch (const DbError&) {
        // Without it the rest is read to the end: slower, the same result.
    }
}

void MysqlConnection::failWith(const QString& message) const
{
    throw DbError(QStringLiteral("MySQL server %1: %2").arg(server_, message));
}

void MysqlConnection::resultEnded()
{
    // Leftover result sets are read first, since the session takes no COMMIT while results of a
    // CALL remain unread.
    discardMoreResults();
    endReadOnlyTransaction();
}

QStringList MysqlConnection::sideSessionSetup() const
{
    // A streaming read of a table without transactions (MyISAM, Aria) holds its
    // table lock until the last row is sent: a change beside it would wait for
    // ever, so it gives up soon and is made after the rest is read.
    return {QStringLiteral("SET SESSION lock_wait_timeout = 3")};
}

bool MysqlConnection::waitedForStreamingRead(DriverConnection& side, const DbError&) const
{
    // side must be a MysqlConnection, as the static_cast does not check; only a lock wait timeout
    // counts as having waited for the streaming read.
    return static_cast<MysqlConnection&>(side).lastError_ == ER_LOCK_WAIT_TIMEOUT;
}

void MysqlConnection::discardMoreResults()
{
    // A CALL returns its result sets and then a status; all must be read before
    // the session takes the next statement.
    while (mysql_more_results(mysql_)) {
        // mysql_next_result returns 0 when another result follows and a positive value on error,
        // which ends the loop; mysql_use_result gives null for a status and a set otherwise, which
        // is freed unread.
        if (mysql_next_result(mysql_) > 0)
            return;
        if (MYSQL_RES* r = mysql_use_result(mysql_))
            mysql_free_result(r);
    }
}

void MysqlConnection::runText(const QString& sql)
{
    claim();
    auto waiting = call();
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(mysql_, text.constData(), text.size()))
        fail();
    // Rows the statement returns are dropped: freeing a streaming result reads through whatever
    // remains of it.
    if (MYSQL_RES* r = mysql_use_result(mysql_))
        mysql_free_result(r);
    discardMoreResults();
}

QString MysqlConnection::literal(const Value& v) const
{
    switch (v.kind()) {
    case Value::Kind::Null: return QStringLiteral("NULL");
    // Integers need no quoting and are sent as their text.
    case Value::Kind::Int: return v.toText();
    case Value::Kind::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case Value::Kind::Double: {
        double d = v.toDouble();
        if (!std::isfinite(d))
            failWith(QStringLiteral("the value %1 cannot be stored: MySQL has no infinite or NaN numbers").arg(v.toText()));
        return Value::doubleText(d);
    }
    case Value::Kind::Currency:
    case Value::Kind::Decimal: {
        // Only a plain decimal such as -12.50 is sent bare; anything else, such as 1e5, falls
        // through to the quoted text below.
        static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
        QString t = v.toText();
        if (number.match(t).hasMatch())
            return t;
        break;  // not a plain number: quoted below, and the server judges it
    }
    case Value::Kind::Binary: {
        QByteArray b = v.toBytes();
        // Bytes become a hex literal: the bytes 0x01 0xAB give X'01ab'.
        return b.isEmpty() ? QStringLiteral("''") : QStringLiteral("X'%1'").arg(QString::fromLatin1(b.toHex()));
    }
    case Value::Kind::DateTime:
        // MySQL has no zoned type: a zoned value is stored as its UTC time.
        return QLatin1Char('\'') + v.toTimestamp().toUtcWallClock().toText() + QLatin1Char('\'');
    default:
        break;
    }
    const QByteArray text = v.toText().toUtf8();
    // The escaped text takes at most twice the input plus a terminator; mysql_real_escape_string
    // returns the escaped length, and the buffer is cut to it.
    QByteArray escaped(text.size() * 2 + 1, Qt::Uninitialized);
    unsigned long n = mysql_real_escape_string(mysql_, escaped.data(), text.constData(), text.size());
    escaped.truncate(qsizetype(n));
    return QLatin1Char('\'') + QString::fromUtf8(escaped) + QLatin1Char('\'');
}

QString MysqlConnection::inlineParams(const QString& sql, const Row& params) const
{
    if (params.empty())
        return sql;
    // Marks are found by the MySQL rules and must match the values one for one: two marks with
    // three values is refused, quoting the first 200 characters of the statement.
    const QList<qsizetype> marks = parameterMarks(sql, SqlDialect::MySql);
    if (size_t(marks.size()) != params.size())
        failWith(QStringLiteral("the statement has %1 parameter marks but %2 values were given: %3")
                     .arg(marks.size()).arg(params.size()).arg(sql.left(200)));
    // Each mark is replaced by the literal of the value at the same index.
    return replaceParameterMarks(sql, marks, [&](int i) { return literal(params[size_t(i)]); });
}

std::unique_ptr<Cursor> MysqlConnection::floatResultCursor(const QByteArray& text)
{
    // Only a plain query can give such a result; a CALL or SHOW stays on text.
    const QByteArray head = text.trimmed().left(7).toLower();
    // Statements that do not start with select, with, (, values or table fall back to the text
    // protocol.
    if (!head.startsWith("select") && !head.startsWith("with") && !head.startsWith("(") && !head.startsWith("values")
        && !head.startsWith("table"))
        return nullptr;
    MYSQL_STMT* st = mysql_stmt_init(mysql_);
    if (!st)
        return nullptr;
    MYSQL_RES* meta = nullptr;
    bool hasFloat = false;
    // The statement is used only if it prepares, has no ? marks left and yields result metadata; a
    // failed prepare just falls back to the text path.
    if (mysql_stmt_prepare(st, text.constData(), static_cast<unsigned long>(text.size())) == 0
        && mysql_stmt_param_count(st) == 0 && (meta = mysql_stmt_result_metadata(st))) {
        const unsigned n = mysql_num_fields(meta);
        const MYSQL_FIELD* f = mysql_fetch_fields(meta);
        // The scan stops at the first FLOAT column; a result with only DOUBLE columns keeps the
        // text path.
        for (unsigned i = 0; i < n && !hasFloat; ++i)
            hasFloat = f[i].type == MYSQL_TYPE_FLOAT;
    }
    if (!hasFloat) {
        if (meta)
            mysql_free_result(meta);
        mysql_stmt_close(st);
        return nullptr;
    }
    // The code and message are copied before the statement and metadata are released, and then
    // thrown.
    if (mysql_stmt_execute(st)) {
        const QString message = QString::fromUtf8(mysql_stmt_error(st));
        const unsigned code = mysql_stmt_errno(st);
        mysql_free_result(meta);
        mysql_stmt_close(st);
        failCode(code, message);
    }
    // The cursor takes ownership of both st and meta.
    auto cursor = std::make_unique<MysqlCursor>(this, st, meta);
    cursorStarted(cursor.get());
    return cursor;
}

std::unique_ptr<Cursor> MysqlConnection::query(const QString& sql, const Row& params)
{
    claim();
    // Parameters are inlined before the watch starts, so a mismatch in the mark count is thrown
    // without any server call.
    const QByteArray text = inlineParams(sql, params).toUtf8();
    auto waiting = call();
    // A FLOAT result is tried first; a null return means the statement goes over the text protocol
    // below.
    if (auto c = floatResultCursor(text))
        return c;
    if (mysql_real_query(mysql_, text.constData(), text.size()))
        fail();
    // mysql_use_result streams: rows stay with the server until they are fetched, so the session
    // stays busy until the cursor finishes.
    MYSQL_RES* result = mysql_use_result(mysql_);
    if (!result) {
        if (mysql_errno(mysql_))
            fail();
        discardMoreResults();
        // The statement returned no rows: the empty cursor has no connection and is not registered
        // as started.
        return std::make_unique<MysqlCursor>(nullptr, nullptr);
    }
    auto cursor = std::make_unique<MysqlCursor>(this, result);
    cursorStarted(cursor.get());
    return cursor;
}

qint64 MysqlConnection::execute(const QString& sql, const Row& params)
{
    claim();
    const QByteArray text = inlineParams(sql, params).toUtf8();
    auto waiting = call();
    if (mysql_real_query(mysql_, text.constData(), text.size()))
        fail();
    // The affected count is read only when no result set came back, so a SELECT run through
    // execute reports 0.
    qint64 affected = 0;
    if (MYSQL_RES* r = mysql_use_result(mysql_))
        mysql_free_result(r);
    else if (mysql_errno(mysql_))
        fail();
    else
        affected = qint64(mysql_affected_rows(mysql_));
    discardMoreResults();
    return affected;
}

std::unique_ptr<PreparedStatement> MysqlConnection::prepare(const QString& sql)
{
    claim();
    return std::make_unique<MysqlStatement>(this, sql);
}

std::unique_ptr<Cursor> MysqlConnection::queryReadOnly(const QString& sql)
{
    // The session takes one statement per call anyway (no CLIENT_MULTI_STATEMENTS);
    // the check gives a clearer message than the server's syntax error.
    refuseSeveralStatements(sql, true);
    claim();
    // Inside the caller's transaction a START TRANSACTION would commit it.
    if (!inTransaction_) {
        runText(QStringLiteral("START TRANSACTION READ ONLY"));
        // The flag tells endReadOnlyTransaction that a COMMIT is due; it stays off inside the
        // caller's transaction.
        readOnlyTransaction_ = true;
    }
    try {
        auto cursor = query(sql);
        // A streaming cursor keeps the transaction open until resultEnded commits it; any other
        // result ends it at once.
        if (!streaming())
            endReadOnlyTransaction();
        return cursor;
    } catch (const DbError&) {
        endReadOnlyTransaction();
        throw;
    }
}

void MysqlConnection::endReadOnlyTransaction()
{
    if (!readOnlyTransaction_)
        return;
    // Cleared before the COMMIT, so a failed commit does not leave the flag set.
    readOnlyTransaction_ = false;
    try {
        runText(QStringLiteral("COMMIT"));
    } catch (const DbError&) {
        // A broken session has no transaction left to end.
    }
}

void MysqlConnection::setStrictWrites()
{
    // Added to the server's own modes: a value too long or out of range is then an
    // error, not a warning with the value cut (sql_mode '' stores it cut).
    runText(QStringLiteral("SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'STRICT_ALL_TABLES')"));
}

void MysqlConnection::beginTransaction()
{
    runText(QStringLiteral("START TRANSACTION"));
    // Set only after START TRANSACTION succeeded, since runText throws on failure.
    inTransaction_ = true;
}

void MysqlConnection::commit()
{
    claim();
    // Cleared before the commit call, so the flag is off even when the commit fails.
    inTransaction_ = false;
    auto waiting = call();
    if (mysql_commit(mysql_))
        fail();
}

void MysqlConnection::rollback()
{
    claim();
    inTransaction_ = false;
    auto waiting = call();
    if (mysql_rollback(mysql_))
        fail();
}

QString MysqlConnection::forceQuoteIdentifier(const QString& name) const
{
    QString n = name;
    // Backquotes inside the name are doubled: a`b becomes `a``b`.
    n.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + n + QLatin1Char('`');
}

QString MysqlConnection::quoteIdentifier(const QString& name) const
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    // "db.table": each part on its own.
    const QStringList parts = name.split(QLatin1Char('.'));
    // shop.order gives shop.`order`; a name with more dots, or with a part that is not plain, is
    // quoted whole.
    if (parts.size() == 2 && plain.match(parts[0]).hasMatch() && plain.match(parts[1]).hasMatch())
        return quoteIdentifier(parts[0]) + QLatin1Char('.') + quoteIdentifier(parts[1]);
    // A plain name is returned bare only when it is not a reserved word; the check ignores case.
    if (plain.match(name).hasMatch() && !reservedWords().contains(name.toLower()))
        return name;
    return forceQuoteIdentifier(name);
}

QStringList MysqlConnection::primaryKey(const QString& table)
{
    QString schema, name = table;
    // Splits at the first dot unless the name starts with a backquote: shop.items gives schema
    // shop and table items.
    if (int dot = table.indexOf(QLatin1Char('.')); dot > 0 && !table.startsWith(QLatin1Char('`'))) {
        schema = table.left(dot);
        name = table.mid(dot + 1);
    }
    // Surrounding backquotes are removed and doubled ones undone: `my``t` becomes my`t.
    if (name.startsWith(QLatin1Char('`')) && name.endsWith(QLatin1Char('`')))
        name = name.mid(1, name.size() - 2).replace(QStringLiteral("``"), QStringLiteral("`"));
    // Without a schema, the current database is used; the names go as ? values, which query
    // inlines as quoted literals.
    auto cursor = query(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE "
                                       "WHERE TABLE_SCHEMA = %1 AND TABLE_NAME = ? AND CONSTRAINT_NAME = 'PRIMARY' "
                                       "ORDER BY ORDINAL_POSITION")
                            .arg(schema.isEmpty() ? QStringLiteral("DATABASE()") : QStringLiteral("?")),
                        schema.isEmpty() ? Row{Value(name)} : Row{Value(schema), Value(name)});
    QStringList key;
    Row row;
    while (cursor->fetch(row))
        key << row[0].toText();
    return key;
}

qint64 MysqlConnection::insertRow(const QString& table, const QStringList& columns, const Row& values)
{
    // With no columns the statement is INSERT INTO t () VALUES (), which fills every column with
    // its default.
    if (columns.isEmpty())
        return execute(QStringLiteral("INSERT INTO %1 () VALUES ()").arg(quoteIdentifier(table)));
    return DriverConnection::insertRow(table, columns, values);
}

std::unique_ptr<BulkWriter> MysqlConnection::bulkInsert(const QString& table, const QStringList& columns,
                                                        const FieldDefs& columnTypes)
{
    claim();
    return std::make_unique<MysqlBulkWriter>(this, table, columns, columnTypes);
}

} // namespace movaro::db::mysql
