// The ODBC bulk path: rows are sent in batches through parameter arrays
// (SQL_ATTR_PARAMSET_SIZE), one execution for a whole batch; a driver that does
// not take arrays gets one execution per row.
#include "db/fieldtype.h"
#include "db/odbc/odbcconnection.h"
#include "db/odbc/odbcstatement.h"
#include "db/valuepreview.h"
#include <cstring>

namespace movaro::db::odbc {

namespace {

// A batch is flushed at 500 rows; kMaxBatchBytes bounds both the rows held (a quarter of it, 4
// MiB, as counted by memoryBytes) and the parameter arrays of one execution (16 MiB).
constexpr size_t kBatchRows = 500;
constexpr size_t kMaxBatchBytes = 16 * 1024 * 1024;

// Queues rows in pending_ and sends them through one prepared INSERT; a batch goes as a single
// execution over parameter arrays when the driver kept a paramset size of 2, otherwise each row
// goes through st_.run. written_ counts rows already sent and numbers rows in error messages.
class OdbcBulkWriter : public BulkWriter {
public:
    OdbcBulkWriter(std::shared_ptr<OdbcSession> s, const QString& sql, const FieldDefs& types)
        : s_(std::move(s)), st_(s_), types_(types)
    {
        st_.prepare(sql);
        columns_ = st_.paramCount();
        // Drivers without arrays refuse the attribute (or keep it at 1).
        arrays_ = succeeded(SQLSetStmtAttr(st_.handle(), SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(2)), 0));
        if (arrays_) {
            SQLULEN got = 0;
            SQLGetStmtAttr(st_.handle(), SQL_ATTR_PARAMSET_SIZE, &got, 0, nullptr);
            arrays_ = got == 2;
        }
        // Whatever the probe found, the statement goes back to one parameter set so that
        // single-row executions are not taken as arrays.
        SQLSetStmtAttr(st_.handle(), SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
    }

    bool usesArrays() const { return arrays_; }

    void addRow(const Row& values) override
    {
        if (int(values.size()) != columns_)
            throw DbError(QStringLiteral("%1: a row has %2 values for %3 columns\nStatement: %4")
                              .arg(s_->where()).arg(values.size()).arg(columns_).arg(st_.sql()));
        pending_.push_back(values);
        pendingBytes_ += memoryBytes(values);
        // Rows of large values are sent a few at a time, not held for a whole batch.
        if (pending_.size() >= kBatchRows || pendingBytes_ >= qint64(kMaxBatchBytes) / 4)
            flush();
    }

    void flush() override
    {
        if (pending_.empty())
            return;
        std::vector<Row> rows;
        // Taking the rows out first leaves pending_ empty whatever the sending does, and
        // pendingBytes_ restarts from zero with it.
        rows.swap(pending_);
        pendingBytes_ = 0;
        // A single row gains nothing from arrays; runArray returning false means nothing was sent,
        // so the whole batch goes row by row instead.
        if (!arrays_ || rows.size() == 1 || !runArray(rows)) {
            for (const Row& r : rows)
                st_.run(r);
        }
        written_ += rows.size();
    }

private:
    // The binding of one column across a batch: buf holds n slots of elem bytes each, ind one byte
    // length or SQL_NULL_DATA per row, and size and digits are the column size and decimal digits
    // handed to SQLBindParameter.
    struct Column {
        SQLSMALLINT cType = SQL_C_CHAR, sqlType = SQL_VARCHAR, digits = 0;
        SQLULEN size = 1;
        size_t elem = 1;
        std::vector<char> buf;
        std::vector<SQLLEN> ind;
    };

    // Binds each column as one array and runs the batch. False (nothing sent)
    // when the batch would need too much memory for the arrays.
    bool runArray(const std::vector<Row>& rows)
    {
        const size_t n = rows.size();
        std::vector<Column> cols(static_cast<size_t>(columns_));
        size_t total = 0;
        for (int c = 0; c < columns_; ++c) {
            Column& col = cols[size_t(c)];
            chooseType(rows, c, col);
            // For example, a wide-text column whose longest value has 4000 characters takes (4000
            // + 1) × 2 = 8002 bytes a row, 4,001,000 for 500 rows.
            total += col.elem * n;
        }
        // Refusing before any binding leaves the statement untouched, so flush can still send the
        // rows one by one.
        if (total > kMaxBatchBytes)
            return false;
        for (int c = 0; c < columns_; ++c) {
            Column& col = cols[size_t(c)];
            // Zeroed buffers give the text slots their terminator, since fill copies only the
            // value's own bytes.
            col.buf.assign(col.elem * n, 0);
            col.ind.assign(n, 0);
            for (size_t r = 0; r < n; ++r)
                fill(col, r, rows[r][size_t(c)]);
        }
        s_->beforeStatement(&st_);
        SQLHSTMT h = st_.handle();
        SQLFreeStmt(h, SQL_RESET_PARAMS);
        // Status starts as unused so rows the driver never reaches are not read as failed.
        std::vector<SQLUSMALLINT> status(n, SQL_PARAM_UNUSED);
        SQLULEN processed = 0;
        // Column-wise binding puts parameter c of row r at buf + r × elem, the layout fill writes
        // and the stride passed as the buffer length below.
        SQLSetStmtAttr(h, SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0);
        SQLSetStmtAttr(h, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(n)), 0);
        SQLSetStmtAttr(h, SQL_ATTR_PARAM_STATUS_PTR, status.data(), 0);
        SQLSetStmtAttr(h, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
        for (int c = 0; c < columns_; ++c) {
            Column& col = cols[size_t(c)];
            if (!succeeded(SQLBindParameter(h, SQLUSMALLINT(c + 1), SQL_PARAM_INPUT, col.cType, col.sqlType, col.size,
                                            col.digits, col.buf.data(), SQLLEN(col.elem), col.ind.data()))) {
                // reset restores the single-row attributes before the error is reported.
                reset();
                st_.fail(QStringLiteral("cannot bind column %1 of the batch").arg(c + 1));
            }
        }
        SQLRETURN r = SQLExecute(h);
        if (!succeeded(r) && r != SQL_NO_DATA) {
            // bad stays n when no row's status shows an error, and the message then names the
            // whole batch. With 1000 rows written before and the third failing, it reads row 3 of
            // the batch (row 1003 written).
            size_t bad = n;
            for (size_t i = 0; i < n; ++i)
                if (status[i] == SQL_PARAM_ERROR) {
                    bad = i;
                    break;
                }
            // The diagnostics are read before reset, because its SQLFreeStmt calls would clear
            // them.
            QString text = diagnosticText(SQL_HANDLE_STMT, h);
            reset();
            QString which = bad < n ? QStringLiteral("row %1 of the batch (row %2 written)").arg(bad + 1).arg(written_ + bad + 1)
                                    : QStringLiteral("a batch of %1 rows").arg(n);
            throw DbError(QStringLiteral("%1: inserting %2 failed: %3\nStatement: %4").arg(s_->where(), which, text, st_.sql()));
        }
        // Some drivers report a row's failure only in its status.
        for (size_t i = 0; i < n && i < processed; ++i)
            if (status[i] == SQL_PARAM_ERROR) {
                QString text = diagnosticText(SQL_HANDLE_STMT, h);
                reset();
                throw DbError(QStringLiteral("%1: inserting row %2 of the batch (row %3 written) failed: %4\nStatement: %5")
                                  .arg(s_->where()).arg(i + 1).arg(written_ + i + 1).arg(text, st_.sql()));
            }
        SQLMoreResults(h);
        // reset also clears the status and processed pointers, which point into this call's locals
        // and must not outlive it.
        reset();
        return true;
    }

    // Brings the statement back to single-row use: cursor closed, parameters unbound, paramset
    // size 1, no status or processed arrays.
    void reset()
    {
        SQLHSTMT h = st_.handle();
        SQLFreeStmt(h, SQL_CLOSE);
        SQLFreeStmt(h, SQL_RESET_PARAMS);
        SQLSetStmtAttr(h, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
        SQLSetStmtAttr(h, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
        SQLSetStmtAttr(h, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
    }

    // One C type per column for the whole batch, from the kinds of its values.
    void chooseType(const std::vector<Row>& rows, int c, Column& col)
    {
        // Nulls decide no type and add to no length. The first test that holds wins, so ints mixed
        // with doubles go as double, and a zoned timestamp or any other mix goes as text.
        bool any = false, allInt = true, allNum = true, allBool = true, allDate = true, allStamp = true,
             allBinary = true;
        // longest is in bytes for binary values and in UTF-16 characters for text, at least 1.
        qsizetype longest = 1;
        for (const Row& row : rows) {
            const Value& v = row[size_t(c)];
            if (v.isNull())
                continue;
            any = true;
            auto k = v.kind();
            allInt &= k == Value::Kind::Int;
            allNum &= k == Value::Kind::Int || k == Value::Kind::Double;
            allBool &= k == Value::Kind::Bool;
            allDate &= k == Value::Kind::Date;
            allStamp &= k == Value::Kind::DateTime && !v.toTimestamp().zoned;
            allBinary &= k == Value::Kind::Binary;
            longest = qMax(longest, k == Value::Kind::Binary ? v.toBytes().size() : v.toText().size());
        }
        // An all-null column takes the statement's described parameter type; where that is 0, the
        // given field types decide binary or not, and every slot needs just one byte.
        if (!any) {
            SQLSMALLINT t = st_.paramSqlType(c);
            bool binary = t == SQL_BINARY || t == SQL_VARBINARY || t == SQL_LONGVARBINARY
                          || (t == 0 && c < types_.size() && isBinaryType(types_[c].type));
            col.cType = binary ? SQL_C_BINARY : SQL_C_CHAR;
            col.sqlType = t ? t : (binary ? SQL_VARBINARY : SQL_VARCHAR);
            col.size = 1;
            col.elem = 1;
            return;
        }
        if (allInt) {
            col.cType = SQL_C_SBIGINT; col.sqlType = SQL_BIGINT; col.size = 19; col.elem = sizeof(SQLBIGINT);
        } else if (allNum) {
            col.cType = SQL_C_DOUBLE; col.sqlType = SQL_DOUBLE; col.size = 15; col.elem = sizeof(double);
        } else if (allBool) {
            col.cType = SQL_C_BIT; col.sqlType = SQL_BIT; col.size = 1; col.elem = 1;
        } else if (allDate) {
            col.cType = SQL_C_TYPE_DATE; col.sqlType = SQL_TYPE_DATE; col.size = 10; col.elem = sizeof(SQL_DATE_STRUCT);
        } else if (allStamp) {
            col.cType = SQL_C_TYPE_TIMESTAMP; col.sqlType = SQL_TYPE_TIMESTAMP; col.size = 23; col.digits = 3;
            col.elem = sizeof(SQL_TIMESTAMP_STRUCT);
        } else if (allBinary) {
            col.cType = SQL_C_BINARY;
            // Over 8000 bytes goes as long binary, as a 9000-byte value would.
            col.sqlType = longest > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY;
            col.size = SQLULEN(longest);
            col.elem = size_t(longest);
        } else if (!s_->wideApi()) {
            // UTF-8 is measured in encoded bytes, not characters: "é" is 1 character but 2 bytes;
            // one byte more holds the terminator.
            qsizetype bytes = 1;
            for (const Row& row : rows)
                if (!row[size_t(c)].isNull())
                    bytes = qMax(bytes, row[size_t(c)].toText().toUtf8().size());
            col.cType = SQL_C_CHAR;
            col.sqlType = bytes > 8000 ? SQL_LONGVARCHAR : SQL_VARCHAR;
            col.size = SQLULEN(bytes);
            col.elem = size_t(bytes + 1);
        } else {
            col.cType = SQL_C_WCHAR;
            // Over 4000 characters goes as long wide text; each slot holds longest + 1 UTF-16
            // units.
            col.sqlType = longest > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
            col.size = SQLULEN(longest);
            col.elem = size_t(longest + 1) * sizeof(SQLWCHAR);
        }
    }

    // Writes row r's value into its slot in the C type chooseType picked and records its byte
    // length in ind; a null only sets SQL_NULL_DATA.
    static void fill(Column& col, size_t r, const Value& v)
    {
        char* slot = col.buf.data() + r * col.elem;
        if (v.isNull()) {
            col.ind[r] = SQL_NULL_DATA;
            return;
        }
        switch (col.cType) {
        case SQL_C_SBIGINT: {
            SQLBIGINT x = v.toInt64();
            std::memcpy(slot, &x, sizeof x);
            col.ind[r] = sizeof x;
            break;
        }
        case SQL_C_DOUBLE: {
            double x = v.toDouble();
            std::memcpy(slot, &x, sizeof x);
            col.ind[r] = sizeof x;
            break;
        }
        case SQL_C_BIT:
            *slot = v.toBool() ? 1 : 0;
            col.ind[r] = 1;
            break;
        case SQL_C_TYPE_DATE: {
            QDate d = v.toDate();
            SQL_DATE_STRUCT x{SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()), SQLUSMALLINT(d.day())};
            std::memcpy(slot, &x, sizeof x);
            col.ind[r] = sizeof x;
            break;
        }
        case SQL_C_TYPE_TIMESTAMP: {
            const Timestamp dt = v.toTimestamp();
            const QDate d = dt.date;
            const TimeOfDay t = dt.time;
            // The fraction is sent in nanoseconds: 123456 microseconds give 123456000.
            SQL_TIMESTAMP_STRUCT x{SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()), SQLUSMALLINT(d.day()),
                                   SQLUSMALLINT(t.hour()), SQLUSMALLINT(t.minute()), SQLUSMALLINT(t.second()),
                                   SQLUINTEGER(t.microsecond()) * 1000u};
            std::memcpy(slot, &x, sizeof x);
            col.ind[r] = sizeof x;
            break;
        }
        case SQL_C_BINARY: {
            QByteArray b = v.toBytes();
            // The value fits because elem was sized from the longest value of the batch.
            std::memcpy(slot, b.constData(), size_t(b.size()));
            col.ind[r] = SQLLEN(b.size());
            break;
        }
        case SQL_C_CHAR: {
            QByteArray b = v.toText().toUtf8();
            std::memcpy(slot, b.constData(), size_t(b.size()));
            col.ind[r] = SQLLEN(b.size());
            break;
        }
        // This branch is SQL_C_WCHAR: the UTF-16 units are copied as they are, and the length
        // counts bytes, 2 per unit.
        default: {
            QString t = v.toText();
            std::memcpy(slot, t.utf16(), size_t(t.size()) * sizeof(SQLWCHAR));
            col.ind[r] = SQLLEN(t.size() * qsizetype(sizeof(SQLWCHAR)));
            break;
        }
        }
    }

    std::shared_ptr<OdbcSession> s_;
    OdbcStatement st_;
    FieldDefs types_;
    int columns_ = 0;
    bool arrays_ = false;
    qint64 pendingBytes_ = 0;
    std::vector<Row> pending_;
    size_t written_ = 0;
};

} // namespace

// Builds INSERT INTO table (columns) VALUES (?, ...) with quoted names and one marker per column;
// columnTypes only guide the binding of batches whose column is all null.
std::unique_ptr<BulkWriter> OdbcConnection::bulkInsert(const QString& table, const QStringList& columns,
                                                       const FieldDefs& columnTypes)
{
    QStringList cols, marks;
    for (const QString& c : columns) {
        cols << quoteIdentifier(c);
        marks << QStringLiteral("?");
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quoteIdentifier(table), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    return std::make_unique<OdbcBulkWriter>(s_, sql, columnTypes);
}

} // namespace movaro::db::odbc
