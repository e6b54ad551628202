/*
 * Runs prepared statements and COPY batches over a PgConnection. PgStatement prepares its SQL once
 * under a name the connection hands out and runs it with text parameters. It registers with the
 * connection, which can detach it through close() when the session ends, and it deallocates the
 * name when destroyed. PgCopyWriter encodes rows in COPY text form with appendCopyRow and sends
 * each batch when it reaches 5000 rows or 8 MiB. It turns server errors into a site that names the
 * row and column.
 */
#include "db/pg/pgstatement.h"
#include <QRegularExpression>

namespace movaro::db::pg {

namespace {
// Both limits are checked after each row is added, so a batch can pass 8 MiB by as much as its
// last row.
constexpr qint64 kBatchRows = 5000;
constexpr qint64 kBatchBytes = 8 * 1024 * 1024;
} // namespace

// ---------------------------------------------------------------- statement

PgStatement::PgStatement(PgConnection* connection, const QString& sql) : connection_(connection), sql_(sql)
{
    name_ = connection_->nextStatementName().toUtf8();
    // numberedParams also sets paramCount_, which execute compares with the number of values it is
    // given.
    const QByteArray text = PgConnection::numberedParams(sql, &paramCount_).toUtf8();
    // Parameter types are left to the server, which takes them from where each
    // mark stands (the column it is compared with or inserted into).
    auto waiting = connection_->call();
    PQclear(connection_->check(PQprepare(connection_->handle(), name_.constData(), text.constData(), 0, nullptr)));
    // The statement is registered only after the prepare call, so the connection can later close
    // it.
    connection_->statementOpened(this);
}

PgStatement::~PgStatement()
{
    // In a failed transaction the server refuses every command until rollback, so DEALLOCATE is
    // skipped. Errors are swallowed because a destructor must not throw.
    if (connection_ && PQtransactionStatus(connection_->handle()) != PQTRANS_INERROR) {
        try {
            connection_->claim();
            PQclear(PQexec(connection_->handle(), ("DEALLOCATE " + name_).constData()));
        } catch (const DbError&) {
        }
    }
    close();
}

// Can be called more than once. Afterwards connection_ is null, so execute throws and the
// destructor skips DEALLOCATE.
void PgStatement::close()
{
    if (connection_) {
        connection_->statementClosed(this);
        connection_ = nullptr;
    }
}

qint64 PgStatement::execute(const Row& params)
{
    if (!connection_)
        throw DbError(QStringLiteral("The PostgreSQL session of this prepared statement is closed: %1").arg(sql_.left(200)));
    if (int(params.size()) != paramCount_)
        connection_->failWith(QStringLiteral("the statement has %1 parameters but %2 values were given: %3")
                                  .arg(paramCount_).arg(params.size()).arg(sql_.left(200)));
    connection_->claim();
    // p owns the strings that p.values points to, so it must outlive PQexecPrepared. Every
    // parameter and the result use text format (0).
    PgParams p(params);
    auto waiting = connection_->call();
    PGresult* r = connection_->check(
        PQexecPrepared(connection_->handle(), name_.constData(), paramCount_, p.values.data(), nullptr, nullptr, 0));
    // PQcmdTuples gives the count from the command tag, "3" for "INSERT 0 3". It gives an empty
    // string when there is no count, which becomes 0.
    qint64 affected = QByteArray(PQcmdTuples(r)).toLongLong();
    PQclear(r);
    return affected;
}

// ---------------------------------------------------------------- COPY

namespace {

// Bytes COPY's text form writes as an escape (NUL cannot be stored at all).
struct CopyEscapes {
    // Indexed by the unsigned byte value.
    bool special[256] = {};
    constexpr CopyEscapes()
    {
        for (unsigned char c : {'\\', '\t', '\n', '\r', '\0'})
            special[c] = true;
    }
};
constexpr CopyEscapes kCopyEscapes;

// Appends `text` escaped, run by run rather than byte by byte; false at a NUL.
bool appendCopyText(QByteArray& out, QByteArrayView text)
{
    // Each run of plain bytes is appended in one call. For example, "a<TAB>b" becomes a,
    // backslash, t, b. On a NUL, out already holds the bytes before it.
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* q = p;
        while (q < end && !kCopyEscapes.special[static_cast<unsigned char>(*q)])
            ++q;
        out.append(p, q - p);
        if (q == end)
            break;
        switch (*q) {
        case '\\': out.append("\\\\", 2); break;
        case '\t': out.append("\\t", 2); break;
        case '\n': out.append("\\n", 2); break;
        case '\r': out.append("\\r", 2); break;
        default: return false;
        }
        p = q + 1;
    }
    return true;
}

} // namespace

void appendCopyRow(QByteArray& out, const Row& values)
{
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += '\t';
        const Value& v = values[i];
        // \N marks NULL, so a literal backslash in text must be escaped as \\.
        if (v.isNull()) {
            out += "\\N";
            continue;
        }
        // Text goes straight to UTF-8: the one scan for escapes also finds a NUL,
        // which the value's own text form then reports.
        const bool plainText = v.kind() == Value::Kind::Text;
        if (!appendCopyText(out, plainText ? v.toText().toUtf8() : sendText(v))) {
            // For text holding U+0000, sendText throws its own error, which quotes the value. The
            // throw below covers any value that sendText lets through.
            sendText(v);
            throw DbError(QStringLiteral("PostgreSQL cannot store text that holds the character U+0000"));
        }
    }
    out += '\n';
}

PgCopyWriter::PgCopyWriter(PgConnection* connection, const QString& table, const QStringList& columns, const FieldDefs&)
    : connection_(connection), table_(table), columnCount_(int(columns.size()))
{
    QStringList cols;
    for (const QString& c : columns)
        cols << connection_->quoteIdentifier(c);
    // The columns are listed in the order of `columns`, and each row's values must follow that
    // order. With the names as quoteIdentifier returns them, this reads like "COPY orders (id,
    // name) FROM STDIN".
    copySql_ = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(connection_->quoteIdentifier(table), cols.join(QStringLiteral(", "))).toUtf8();
}

void PgCopyWriter::addRow(const Row& values)
{
    if (int(values.size()) != columnCount_)
        connection_->failWith(QStringLiteral("table %1: a row of %2 values for %3 columns").arg(table_).arg(values.size()).arg(columnCount_));
    try {
        appendCopyRow(data_, values);
    } catch (const DbError& e) {
        StoreSite site;
        // The row number counts from 1 across all batches. With 10000 rows sent and 3 in this
        // batch, the failing row is 10004.
        site.row = rowsSent_ + rowsInBatch_ + 1;
        try {
            connection_->failWith(e.text());
        } catch (const DbError& again) {
            throw again.withSite(site);
        }
    }
    // A row counts only once it has been encoded.
    ++rowsInBatch_;
    if (rowsInBatch_ >= kBatchRows || data_.size() >= kBatchBytes)
        flush();
}

void PgCopyWriter::flush()
{
    if (!rowsInBatch_)
        return;
    connection_->claim();
    PGconn* conn = connection_->handle();
    // The batch and its count are taken before the COPY starts, so a failure past this point does
    // not leave these rows to be sent again.
    QByteArray data = std::exchange(data_, {});
    const qint64 first = rowsSent_ + 1, last = rowsSent_ + rowsInBatch_;
    rowsInBatch_ = 0;
    auto waiting = connection_->call();
    PGresult* r = PQexec(conn, copySql_.constData());
    // Any status other than COPY_IN means the server refused the COPY command itself.
    if (PQresultStatus(r) != PGRES_COPY_IN)
        connection_->failResult(r);
    PQclear(r);
    if (PQputCopyData(conn, data.constData(), int(data.size())) != 1 || PQputCopyEnd(conn, nullptr) != 1)
        connection_->fail();
    QString error;
    StoreSite site;
    // Every result is drained so the connection is ready for the next command. Only the first
    // error is kept.
    while ((r = PQgetResult(conn))) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK && error.isEmpty()) {
            // The context names the line of the batch and the column, "COPY t, line 3,
            // column b: ...": they become the row and column of the site, and the
            // context is not repeated.
            const QString context = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_CONTEXT));
            static const QRegularExpression where(QStringLiteral("^COPY .*?, line (\\d+)(?:, column ([^:]+))?"));
            const auto m = where.match(context);
            error = PgConnection::resultMessage(r, !m.hasMatch());
            if (m.hasMatch()) {
                site.row = first - 1 + m.captured(1).toLongLong();
                site.column = m.captured(2);
            }
            if (const char* column = PQresultErrorField(r, PG_DIAG_COLUMN_NAME); column && site.column.isEmpty())
                site.column = QString::fromUtf8(column);
        }
        PQclear(r);
    }
    if (!error.isEmpty()) {
        site.firstRow = first;
        site.lastRow = last;
        try {
            // With no row known, the message names the batch's range, for example "rows 5001 to
            // 10000 sent to t in this batch were not stored".
            connection_->failWith(site.row ? error
                                           : QStringLiteral("%1; rows %2 to %3 sent to %4 in this batch were not stored")
                                                 .arg(error).arg(first).arg(last).arg(table_));
        } catch (const DbError& e) {
            throw e.withSite(site);
        }
    }
    // Reached only when no result reported an error.
    rowsSent_ = last;
    // The next batch is built in the same memory, unless a batch of large values
    // made it big.
    if (data.capacity() <= 2 * kBatchBytes) {
        data.resize(0);
        data_ = std::move(data);
    }
}

} // namespace movaro::db::pg
