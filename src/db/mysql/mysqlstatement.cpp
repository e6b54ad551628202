/*
 * Binds values to server-side prepared statements and inserts rows into a table, either with one
 * execution per row or with MariaDB's column-wise parameter arrays. MysqlStatement prepares its
 * SQL on the session when it is built and registers with the session. It turns each server error
 * into a DbError whose site holds the row and column parsed from the message. MysqlBulkWriter owns
 * one prepared INSERT and gathers rows until a batch limit; flush() then picks array binding or
 * per-row execute() from the server's capabilities and maps error rows onto the whole run.
 * Negative zero doubles are refused on every path, and zoned date-times are sent as their UTC
 * wall-clock time.
 */
#include "db/mysql/mysqlstatement.h"
#include "db/valuepreview.h"
#include <QRegularExpression>
#include <optional>
#include <cmath>
#include <cstring>

namespace movaro::db::mysql {

namespace {

// A batch is flushed at whichever limit comes first: 1000 rows, or 8 MiB as estimated by
// memoryBytes. For example, 300 rows of 32 KiB text already pass the byte limit.
constexpr int kBatchRows = 1000;
constexpr qint64 kBatchBytes = 8 * 1024 * 1024;  // as held in memory: text counts twice

// MariaDB stores -0.0 as 0: refused rather than changed.
double storableDouble(double d)
{
    // Comparing with 0 is true for both +0.0 and -0.0, so signbit tells them apart; any other
    // value, NaN included, passes through.
    if (d == 0 && std::signbit(d))
        throw DbError(QStringLiteral("MariaDB stores -0 as 0"));
    return d;
}

MYSQL_TIME toMysqlTime(const Value& v, enum_mysql_timestamp_type type)
{
    MYSQL_TIME t;
    // Zeroing first leaves the unused half (the time for DATE, the date for TIME) and every other
    // field, the sign included, at zero.
    std::memset(&t, 0, sizeof t);
    t.time_type = type;
    // MySQL has no zoned type: a zoned value is stored as its UTC time.
    const Timestamp ts = v.toTimestamp().toUtcWallClock();
    if (type != MYSQL_TIMESTAMP_TIME) {
        t.year = unsigned(ts.date.year());
        t.month = unsigned(ts.date.month());
        t.day = unsigned(ts.date.day());
    }
    if (type != MYSQL_TIMESTAMP_DATE) {
        t.hour = unsigned(ts.time.hour());
        t.minute = unsigned(ts.time.minute());
        t.second = unsigned(ts.time.second());
        t.second_part = static_cast<unsigned long>(ts.time.microsecond());
    }
    return t;
}

// Owns the buffers that one execution's MYSQL_BINDs point into.
struct ParamBinding {
    std::vector<MYSQL_BIND> binds;
    std::vector<qint64> ints;
    std::vector<double> doubles;
    std::vector<QByteArray> bytes;
    std::vector<MYSQL_TIME> times;
    std::vector<unsigned long> lengths;

    // Each value vector is reserved to the parameter count before any push_back, so the addresses
    // stored in buffer and length never move while later parameters are added. Without the
    // reserve, a reallocation would leave earlier binds pointing at freed memory.
    explicit ParamBinding(const Row& params)
    {
        const size_t n = params.size();
        binds.resize(n);
        // Unset MYSQL_BIND fields must read as zero; a NULL parameter is marked only by its
        // MYSQL_TYPE_NULL buffer type.
        std::memset(binds.data(), 0, n * sizeof(MYSQL_BIND));
        ints.reserve(n); doubles.reserve(n); bytes.reserve(n); times.reserve(n); lengths.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            MYSQL_BIND& b = binds[i];
            const Value& v = params[i];
            switch (v.kind()) {
            case Value::Kind::Null:
                b.buffer_type = MYSQL_TYPE_NULL;
                break;
            case Value::Kind::Int:
            case Value::Kind::Bool:
                ints.push_back(v.toInt64());
                b.buffer_type = MYSQL_TYPE_LONGLONG;
                b.buffer = &ints.back();
                break;
            case Value::Kind::Double:
                // storableDouble throws here for -0.0, but execute() checks that case first so
                // that it can report the parameter's index.
                doubles.push_back(storableDouble(v.toDouble()));
                b.buffer_type = MYSQL_TYPE_DOUBLE;
                b.buffer = &doubles.back();
                break;
            case Value::Kind::Date:
                times.push_back(toMysqlTime(v, MYSQL_TIMESTAMP_DATE));
                b.buffer_type = MYSQL_TYPE_DATE;
                b.buffer = &times.back();
                break;
            case Value::Kind::Time:
                times.push_back(toMysqlTime(v, MYSQL_TIMESTAMP_TIME));
                b.buffer_type = MYSQL_TYPE_TIME;
                b.buffer = &times.back();
                break;
            case Value::Kind::DateTime:
                times.push_back(toMysqlTime(v, MYSQL_TIMESTAMP_DATETIME));
                b.buffer_type = MYSQL_TYPE_DATETIME;
                b.buffer = &times.back();
                break;
            default: {
                const bool binary = v.kind() == Value::Kind::Binary;
                bytes.push_back(binary ? v.toBytes() : sendText(v));
                lengths.push_back(static_cast<unsigned long>(bytes.back().size()));
                // Binary values go as BLOB bytes, and Decimal and Currency as text typed
                // NEWDECIMAL. Every other remaining kind goes as its sendText bytes typed STRING.
                b.buffer_type = binary ? MYSQL_TYPE_BLOB
                                : (v.kind() == Value::Kind::Decimal || v.kind() == Value::Kind::Currency)
                                    ? MYSQL_TYPE_NEWDECIMAL
                                    : MYSQL_TYPE_STRING;
                b.buffer = const_cast<char*>(bytes.back().constData());
                b.buffer_length = lengths.back();
                b.length = &lengths.back();
                break;
            }
            }
        }
    }
};

} // namespace

QByteArray sendText(const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Bool: return v.toBool() ? QByteArray("1") : QByteArray("0");
    case Value::Kind::Double: return Value::doubleText(v.toDouble()).toLatin1();
    // MySQL has no zoned type: a zoned value is stored as its UTC time.
    case Value::Kind::DateTime: return v.toTimestamp().toUtcWallClock().toText().toLatin1();
    case Value::Kind::Binary: return v.toBytes();
    // Decimal, text, Date and Time values fall here, sent as the UTF-8 of their toText form.
    default: return v.toText().toUtf8();
    }
}

// ---------------------------------------------------------------- statement

MysqlStatement::MysqlStatement(MysqlConnection* connection, const QString& sql) : connection_(connection), sql_(sql)
{
    stmt_ = mysql_stmt_init(connection_->handle());
    if (!stmt_)
        connection_->fail();
    const QByteArray text = sql.toUtf8();
    // The object returned by call() lives to the end of the constructor, so it spans the prepare.
    auto waiting = connection_->call();
    if (mysql_stmt_prepare(stmt_, text.constData(), static_cast<unsigned long>(text.size()))) {
        // The message and code are read before mysql_stmt_close frees the handle they come from.
        // failCode then throws, so the statement never registers with the session.
        QString message = QString::fromUtf8(mysql_stmt_error(stmt_));
        const unsigned code = mysql_stmt_errno(stmt_);
        mysql_stmt_close(stmt_);
        stmt_ = nullptr;
        connection_->failCode(code, message);
    }
    paramCount_ = int(mysql_stmt_param_count(stmt_));
    // Registering lets the session close() this statement when the session closes; close()
    // unregisters it.
    connection_->statementOpened(this);
}

MysqlStatement::~MysqlStatement() { close(); }

void MysqlStatement::close()
{
    // Both steps are guarded, so a close() from the session followed by the destructor runs each
    // step once only. After that, execute() reports the session as closed.
    if (stmt_) {
        mysql_stmt_close(stmt_);
        stmt_ = nullptr;
    }
    if (connection_) {
        connection_->statementClosed(this);
        connection_ = nullptr;
    }
}

void MysqlStatement::fail() const
{
    // "Data too long for column 'c' at row 3": the row counts within this
    // execution (an array of rows for the bulk path); the caller knows which
    // rows those are, so the position leaves the text and goes into the site.
    QString message = QString::fromUtf8(mysql_stmt_error(stmt_));
    StoreSite site;
    // For example, "Data too long for column 'c' at row 3" gives site.row 3, site.column "c" and
    // the text "Data too long for column 'c'". A message without these parts leaves those site
    // fields unset.
    static const QRegularExpression atRow(QStringLiteral(" at row (\\d+)$"));
    if (auto m = atRow.match(message); m.hasMatch()) {
        site.row = m.captured(1).toLongLong();
        message.chop(m.capturedLength());
    }
    static const QRegularExpression column(QStringLiteral("column '([^']*)'"));
    if (auto m = column.match(message); m.hasMatch())
        site.column = m.captured(1);
    try {
        // failCode always throws; catching its DbError is how the parsed site gets added.
        connection_->failCode(mysql_stmt_errno(stmt_), message);
    } catch (const DbError& e) {
        throw e.withSite(site);
    }
}

qint64 MysqlStatement::execute(const Row& params)
{
    if (!stmt_)
        throw DbError(QStringLiteral("The MySQL session of this prepared statement is closed: %1").arg(sql_.left(200)));
    if (int(params.size()) != paramCount_)
        connection_->failWith(QStringLiteral("the statement has %1 parameters but %2 values were given: %3")
                                  .arg(paramCount_).arg(params.size()).arg(sql_.left(200)));
    connection_->claim();
    std::optional<ParamBinding> binding;
    // Negative zero is checked before binding so that site.value can name the parameter's index;
    // MysqlBulkWriter::flush turns that index into a column name.
    for (size_t i = 0; i < params.size() && !binding; ++i) {
        if (params[i].kind() == Value::Kind::Double && params[i].toDouble() == 0 && std::signbit(params[i].toDouble())) {
            StoreSite site;
            site.value = int(i);
            try {
                connection_->failWith(QStringLiteral("MariaDB stores -0 as 0"));
            } catch (const DbError& e) {
                throw e.withSite(site);
            }
        }
    }
    // binding lives until execute returns, which keeps the buffers the binds point into valid
    // through mysql_stmt_execute.
    binding.emplace(params);
    // A statement without ? marks is executed without binding.
    if (paramCount_ && mysql_stmt_bind_param(stmt_, binding->binds.data()))
        fail();
    auto waiting = connection_->call();
    if (mysql_stmt_execute(stmt_))
        fail();
    qint64 affected = qint64(mysql_stmt_affected_rows(stmt_));
    // A statement that yields a result set has its rows read and dropped, which frees the handle
    // for the next execution; it reports 0 affected rows.
    if (mysql_stmt_field_count(stmt_) > 0) {
        mysql_stmt_store_result(stmt_);
        mysql_stmt_free_result(stmt_);
        affected = 0;
    }
    return affected;
}

// ---------------------------------------------------------------- bulk writer

MysqlBulkWriter::MysqlBulkWriter(MysqlConnection* connection, const QString& table, const QStringList& columns,
                                 const FieldDefs& columnTypes)
    : connection_(connection), table_(table), columns_(columns), kinds_(size_t(columns.size()), BindKind::Unknown)
{
    // For table t and columns a and b this prepares INSERT INTO t (a, b) VALUES (?, ?), with each
    // name passed through quoteIdentifier.
    QStringList cols, marks;
    for (const QString& c : columns) {
        cols << connection_->quoteIdentifier(c);
        marks << QStringLiteral("?");
    }
    statement_ = std::make_unique<MysqlStatement>(
        connection_, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(connection_->quoteIdentifier(table), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    // Declared types are used only when there is one per column. Otherwise every kind stays
    // Unknown, and bindKindOf infers it from each batch.
    if (columnTypes.size() == columns.size()) {
        for (int i = 0; i < columnTypes.size(); ++i) {
            const int t = columnTypes[i].type;
            // Booleans bind as integers. Any type that is not integer, float or binary (decimals
            // and dates included) binds as text.
            kinds_[size_t(i)] = isIntegerType(t) || t == ftBoolean ? BindKind::Int
                              : isFloatType(t)                     ? BindKind::Double
                              : isBinaryType(t)                    ? BindKind::Binary
                                                                   : BindKind::Text;
        }
    }
}

MysqlBulkWriter::~MysqlBulkWriter()
{
    // Rows not flushed are dropped: the caller decides whether a batch counts.
}

void MysqlBulkWriter::addRow(const Row& values)
{
    // A row of the wrong width fails before it is queued, so every pending row has one value per
    // column.
    if (values.size() != size_t(columns_.size()))
        connection_->failWith(QStringLiteral("table %1: a row of %2 values for %3 columns").arg(table_).arg(values.size()).arg(columns_.size()));
    rows_.push_back(values);
    pendingBytes_ += memoryBytes(values);  // counted without converting the text
    // Reaching the row limit flushes at once, so a batch never exceeds 1000 rows; the byte limit
    // may be passed by the last row added.
    if (int(rows_.size()) >= kBatchRows || pendingBytes_ >= kBatchBytes)
        flush();
}

bool MysqlBulkWriter::bulkSupported() const
{
    // MariaDB 10.2 and later take arrays of parameters (COM_STMT_BULK_EXECUTE);
    // MySQL servers do not.
    unsigned long extended = 0;
    // When the capabilities cannot be read, the writer falls back to one execution per row.
    if (mariadb_get_infov(connection_->handle(), MARIADB_CONNECTION_EXTENDED_SERVER_CAPABILITIES, &extended))
        return false;
    // The extended capabilities are the upper 32 bits of the 64-bit flag, so the flag is shifted
    // down before it is tested.
    return extended & (MARIADB_CLIENT_STMT_BULK_OPERATIONS >> 32);
}

MysqlBulkWriter::BindKind MysqlBulkWriter::bindKindOf(int column) const
{
    if (kinds_[size_t(column)] != BindKind::Unknown)
        return kinds_[size_t(column)];
    // Without a declared type, the first non-NULL value in the pending rows decides the kind. For
    // example, NULL, 2.5 gives Double, and a column that is all NULL binds as text.
    for (const Row& r : rows_) {
        switch (r[size_t(column)].kind()) {
        case Value::Kind::Null: continue;
        case Value::Kind::Int:
        case Value::Kind::Bool: return BindKind::Int;
        case Value::Kind::Double: return BindKind::Double;
        case Value::Kind::Binary: return BindKind::Binary;
        default: return BindKind::Text;
        }
    }
    return BindKind::Text;
}

void MysqlBulkWriter::flush()
{
    if (rows_.empty())
        return;
    connection_->claim();
    try {
        // The server is asked per batch, and asked again in the error path below.
        if (bulkSupported()) {
            sendArray();
        } else {
            for (const Row& r : rows_) {
                statement_->execute(r);
                // Counting after each success leaves rowsSent_ at the number of rows that went
                // through when one fails.
                ++rowsSent_;
            }
        }
    } catch (const DbError& e) {
        StoreSite site = e.site();
        // first and last number this batch's rows within the whole run, counting from 1.
        const qint64 first = rowsSent_ + 1, last = rowsSent_ + qint64(rows_.size());
        // Example with 2000 rows already sent: on the per-row path, a failure on the third row
        // finds rowsSent_ at 2002 and reports row 2003. On the array path, rowsSent_ stays at 2000
        // and the server's "at row 3" becomes 2003.
        if (!bulkSupported())
            site.row = rowsSent_ + 1;  // one row per execution: the one that failed
        else if (site.row > 0)
            site.row += rowsSent_;
        // site.value is the parameter index that execute() sets for a negative zero; it names the
        // column when the server message did not.
        if (site.column.isEmpty() && site.value >= 0 && site.value < columns_.size())
            site.column = columns_[site.value];
        site.firstRow = first;
        site.lastRow = last;
        // The failed batch is dropped, so a later flush does not send it again.
        rows_.clear();
        pendingBytes_ = 0;
        // When no row is known, the text gains the batch range, for example "(inserting rows 2001
        // to 3000 into t)".
        throw DbError(site.row ? e.text() : QStringLiteral("%1 (inserting rows %2 to %3 into %4)").arg(e.text()).arg(first).arg(last).arg(table_),
                      site, e.kind());
    }
    rows_.clear();
    pendingBytes_ = 0;
}

void MysqlBulkWriter::sendArray()
{
    const size_t nRows = rows_.size(), nCols = size_t(columns_.size());
    // The binds and every array below must outlive mysql_stmt_execute; they all end with this
    // function.
    std::vector<MYSQL_BIND> binds(nCols);
    std::memset(binds.data(), 0, nCols * sizeof(MYSQL_BIND));
    // Column-wise arrays: one value array, length array and indicator array per column.
    std::vector<std::vector<qint64>> ints(nCols);
    std::vector<std::vector<double>> doubles(nCols);
    std::vector<std::vector<QByteArray>> bytes(nCols);
    std::vector<std::vector<char*>> pointers(nCols);
    std::vector<std::vector<unsigned long>> lengths(nCols);
    std::vector<std::vector<char>> indicators(nCols);
    for (size_t c = 0; c < nCols; ++c) {
        const BindKind kind = bindKindOf(int(c));
        MYSQL_BIND& b = binds[c];
        // Each column gets one indicator per row. A NULL row still fills its value slot with 0 or
        // an empty value, and the indicator overrides it.
        indicators[c].resize(nRows);
        for (size_t r = 0; r < nRows; ++r)
            indicators[c][r] = rows_[r][c].isNull() ? STMT_INDICATOR_NULL : STMT_INDICATOR_NONE;
        b.u.indicator = indicators[c].data();
        try {
            switch (kind) {
            case BindKind::Int:
                ints[c].resize(nRows);
                for (size_t r = 0; r < nRows; ++r)
                    ints[c][r] = rows_[r][c].isNull() ? 0 : rows_[r][c].toInt64();
                b.buffer_type = MYSQL_TYPE_LONGLONG;
                b.buffer = ints[c].data();
                break;
            case BindKind::Double:
                doubles[c].resize(nRows);
                for (size_t r = 0; r < nRows; ++r) {
                    doubles[c][r] = rows_[r][c].isNull() ? 0.0 : rows_[r][c].toDouble();
                    // A negative zero in row r stops the whole batch before anything is sent; the
                    // site holds the row within the batch (r + 1) and the column.
                    if (doubles[c][r] == 0 && std::signbit(doubles[c][r])) {
                        StoreSite site;
                        site.row = qint64(r) + 1;
                        site.column = columns_[int(c)];
                        try {
                            connection_->failWith(QStringLiteral("MariaDB stores -0 as 0"));
                        } catch (const DbError& e) {
                            throw e.withSite(site);
                        }
                    }
                }
                b.buffer_type = MYSQL_TYPE_DOUBLE;
                b.buffer = doubles[c].data();
                break;
            default:
                bytes[c].resize(nRows);
                pointers[c].resize(nRows);
                lengths[c].resize(nRows);
                for (size_t r = 0; r < nRows; ++r) {
                    const Value& v = rows_[r][c];
                    // A NULL leaves an empty QByteArray, whose pointer and zero length still fill
                    // the slot.
                    if (!v.isNull())
                        bytes[c][r] = kind == BindKind::Binary ? v.toBytes() : sendText(v);
                    pointers[c][r] = const_cast<char*>(bytes[c][r].constData());
                    lengths[c][r] = static_cast<unsigned long>(bytes[c][r].size());
                }
                // Decimals go as STRING text here, since the bulk kinds have no decimal case.
                b.buffer_type = kind == BindKind::Binary ? MYSQL_TYPE_BLOB : MYSQL_TYPE_STRING;
                // For strings and blobs, buffer points to the array of per-row pointers and length
                // to the array of per-row lengths.
                b.buffer = pointers[c].data();
                b.length = lengths[c].data();
                break;
            }
        } catch (const DbError& e) {
            // An error that already names a row (the negative zero above) passes through
            // unchanged. Any other error raised while converting this column gets the column name
            // in its text and site.
            if (e.site().row)
                throw;
            StoreSite site;
            site.column = columns_[int(c)];
            try {
                connection_->failWith(QStringLiteral("column %1: %2").arg(columns_[int(c)], e.text()));
            } catch (const DbError& again) {
                throw again.withSite(site);
            }
        }
    }
    // With the array size set, one execute sends all nRows rows from the column arrays.
    unsigned int arraySize = unsigned(nRows);
    MYSQL_STMT* st = statement_->handle();
    if (mysql_stmt_attr_set(st, STMT_ATTR_ARRAY_SIZE, &arraySize))
        statement_->fail();
    if (mysql_stmt_bind_param(st, binds.data()))
        statement_->fail();
    auto waiting = connection_->call();
    const int rc = mysql_stmt_execute(st);
    // The array size is reset to 0 whether or not execute succeeded, so later per-row execute()
    // calls on the same statement bind single values again.
    unsigned int noArray = 0;
    mysql_stmt_attr_set(st, STMT_ATTR_ARRAY_SIZE, &noArray);
    if (rc)
        statement_->fail();
    // rowsSent_ grows only after success, so on a failure flush() adds the rows sent before this
    // batch to the server's row number.
    rowsSent_ += qint64(nRows);
}

} // namespace movaro::db::mysql
