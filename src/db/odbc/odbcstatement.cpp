/*
 * Runs SQL on one ODBC statement handle and turns its results into values. prepare() or run()
 * first calls the session's beforeStatement() so other open cursors can be read into memory, then
 * bind() copies each parameter value into a buffer owned by params_ and binds it. describeResult()
 * fills cols_ and fields_ through mapOdbcType(), and next() hands out rows from buffered_ before
 * fetching more from the server, with readColumn() choosing an SQLGetData C type from each
 * column's type code. Every failure throws DbError, carrying the session's where() text, the
 * driver's diagnostics and the SQL.
 */
#include "db/odbc/odbcstatement.h"
#include "db/codepage.h"
#include "db/fieldtype.h"
#include "db/odbc/odbcsession.h"
#include <QRegularExpression>
#include <charconv>
#include <cstring>

namespace movaro::db::odbc {

namespace {

// Marks a describedTypes_ slot that SQLDescribeParam has not yet been asked about.
constexpr SQLSMALLINT kNotDescribed = 0;
// Stored when SQLDescribeParam failed, so the driver is asked only once per parameter; bind() then
// falls back to SQL_VARCHAR for a NULL.
constexpr SQLSMALLINT kNoDescription = -9999;
constexpr qsizetype kLongText = 4000;     // characters; longer text goes as a long type
constexpr qsizetype kLongBinary = 8000;   // bytes

// "1.5", ".5", "-0.50", "1E+2" as the canonical text of a decimal with `scale`
// digits after the point ("1.5000" for scale 4).
QString canonicalDecimal(QString t, int scale)
{
    // Only a plain sign, integer part and fraction are rewritten. Leading zeros go but one digit
    // is kept ("007" becomes "7"), and the fraction is padded to `scale` but never cut. With scale
    // 4, ".5" becomes "0.5000". A negative zero loses its sign: with scale 2, "-0.00" gives
    // "0.00", while "-0.50" stays "-0.50".
    t = t.trimmed();
    static const QRegularExpression re(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    auto m = re.match(t);
    if (!m.hasMatch())
        return t;  // exponent forms and others: kept as the driver gave them
    QString ip = m.captured(2), fp = m.captured(3);
    while (ip.size() > 1 && ip.startsWith(QLatin1Char('0')))
        ip.remove(0, 1);
    if (ip.isEmpty())
        ip = QStringLiteral("0");
    if (fp.size() < scale)
        fp += QString(scale - fp.size(), QLatin1Char('0'));
    QString r = fp.isEmpty() ? ip : ip + QLatin1Char('.') + fp;
    bool zero = !r.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return (m.captured(1) == QLatin1String("-") && !zero) ? QLatin1Char('-') + r : r;
}

// Accepts "h:mm", "hh:mm:ss" and "hh:mm:ss.fraction". The fraction is right-padded and cut to six
// digits, so "10:30:15.25" gives 250000 microseconds. *ok is true only when hours are below 24 and
// minutes and seconds below 60, so "25:00:00" matches but reports false, and "100:00:00" does not
// match at all.
TimeOfDay parseTime(const QString& t, bool* ok)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d+))?)?\\s*$"));
    auto m = re.match(t);
    *ok = false;
    if (!m.hasMatch())
        return {};
    const int us = m.captured(4).isEmpty() ? 0 : QString(m.captured(4) + QStringLiteral("00000")).left(6).toInt();
    const int h = m.captured(1).toInt(), mi = m.captured(2).toInt(), s = m.captured(3).toInt();
    *ok = h < 24 && mi < 60 && s < 60;
    return TimeOfDay::of(h, mi, s, us);
}

// Removes only spaces, not tabs or other whitespace, from the end of CHAR and WCHAR column values.
QString trimTrailingBlanks(QString s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    s.truncate(n);
    return s;
}

// Resizes the buffer to exactly sizeof(T) and copies the value's bytes. bind() later uses that
// size as the indicator for fixed-size C types.
template <typename T>
void store(std::vector<char>& buf, const T& v)
{
    buf.resize(sizeof(T));
    std::memcpy(buf.data(), &v, sizeof(T));
}

} // namespace

OdbcStatement::OdbcStatement(std::shared_ptr<OdbcSession> session) : s_(std::move(session))
{
    // A failed allocation reports the connection handle's diagnostics, because there is no
    // statement handle to ask.
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_STMT, s_->handle(), &h_)))
        s_->fail(SQL_HANDLE_DBC, s_->handle(), QStringLiteral("cannot allocate a statement"));
    // Registering lets the session cancel this statement from interrupt() and buffer its cursor
    // before another statement starts.
    s_->attach(this);
}

OdbcStatement::~OdbcStatement()
{
    // The cursor is closed and the statement detached before the handle is freed, so the session
    // never reaches a freed handle through its list.
    closeResult();
    s_->detach(this);
    if (h_ != SQL_NULL_HSTMT)
        SQLFreeHandle(SQL_HANDLE_STMT, h_);
}

void OdbcStatement::fail(const QString& doing) const
{
    // SQL longer than 300 characters is cut to its first 300 plus "..." to keep messages short.
    QString sql = sql_.size() > 300 ? sql_.left(300) + QStringLiteral("...") : sql_;
    throw DbError(QStringLiteral("%1: %2: %3\nStatement: %4")
                      .arg(s_->where(), doing, diagnosticText(SQL_HANDLE_STMT, h_), sql));
}

void OdbcStatement::prepare(const QString& sql)
{
    sql_ = sql;
    // Must precede SQLPrepare: on a one-active-result driver, another statement's open cursor
    // would make the prepare fail.
    s_->beforeStatement(this);
    // In the wide case the length passed is the count of UTF-16 code units. In the narrow case it
    // is the UTF-8 byte count, and `utf8` keeps those bytes alive during the call.
    QByteArray utf8 = s_->wideApi() ? QByteArray() : sql.toUtf8();
    SQLRETURN r = s_->wideApi() ? SQLPrepareW(h_, const_cast<SQLWCHAR*>(wide(sql)), SQLINTEGER(sql.size()))
                             : SQLPrepare(h_, reinterpret_cast<SQLCHAR*>(utf8.data()), SQLINTEGER(utf8.size()));
    if (!succeeded(r))
        fail(QStringLiteral("cannot prepare the statement"));
    SQLSMALLINT n = 0;
    if (!succeeded(SQLNumParams(h_, &n)))
        n = SQLSMALLINT(sql.count(QLatin1Char('?')));  // a driver that cannot tell
    paramCount_ = n;
    // Every slot starts as not asked; describedParamType() fills slots on demand.
    describedTypes_.assign(size_t(n), kNotDescribed);
    prepared_ = true;
}

qint64 OdbcStatement::run(const Row& params, const QString& sql)
{
    // The previous result's cursor must be closed before the handle can execute again.
    closeResult();
    // An empty `sql` reruns the text already held in sql_.
    if (!sql.isEmpty())
        sql_ = sql;
    s_->beforeStatement(this);
    bind(params);
    QByteArray utf8 = (prepared_ || s_->wideApi()) ? QByteArray() : sql_.toUtf8();
    SQLRETURN r = prepared_      ? SQLExecute(h_)
                  : s_->wideApi() ? SQLExecDirectW(h_, const_cast<SQLWCHAR*>(wide(sql_)), SQLINTEGER(sql_.size()))
                               : SQLExecDirect(h_, reinterpret_cast<SQLCHAR*>(utf8.data()), SQLINTEGER(utf8.size()));
    // SQL_NO_DATA is not an error here; for example, a searched UPDATE or DELETE that matches no
    // rows returns it, and the count is then 0.
    if (!succeeded(r) && r != SQL_NO_DATA)
        fail(QStringLiteral("the statement failed"));
    SQLLEN count = -1;
    if (r != SQL_NO_DATA)
        SQLRowCount(h_, &count);
    else
        count = 0;
    describeResult();
    // A statement that yields no columns (an INSERT, say) leaves no cursor open.
    open_ = !cols_.empty();
    return qint64(count);
}

void OdbcStatement::bind(const Row& values)
{
    // The count is checked only for prepared statements. Direct SQL leaves the driver to report a
    // mismatch.
    if (prepared_ && int(values.size()) != paramCount_)
        throw DbError(QStringLiteral("%1: the statement has %2 parameters but %3 values were given\nStatement: %4")
                          .arg(s_->where()).arg(paramCount_).arg(values.size()).arg(sql_));
    // Clears the previous run's bindings, which point into the old params_ buffers that are about
    // to be replaced.
    SQLFreeStmt(h_, SQL_RESET_PARAMS);
    // params_ owns the data and indicator storage that SQLBindParameter points to, so it must stay
    // untouched until the statement has executed.
    params_.assign(values.size(), Param{});
    for (size_t i = 0; i < values.size(); ++i) {
        const Value& v = values[i];
        Param& p = params_[i];
        // The narrow branch sends UTF-8 with a trailing NUL in the buffer. The indicator carries
        // the byte length without it. The declared size is never below 1, even for an empty
        // string.
        auto asText = [&](const QString& text) {
            if (!s_->wideApi()) {
                QByteArray b = text.toUtf8();
                p.cType = SQL_C_CHAR;
                p.sqlType = b.size() > kLongBinary ? SQL_LONGVARCHAR : SQL_VARCHAR;
                p.size = SQLULEN(qMax<qsizetype>(1, b.size()));
                p.data.assign(b.constData(), b.constData() + b.size() + 1);
                p.indicator = SQLLEN(b.size());
                return;
            }
            p.cType = SQL_C_WCHAR;
            p.sqlType = text.size() > kLongText ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
            p.size = SQLULEN(qMax<qsizetype>(1, text.size()));
            // Copies size+1 UTF-16 units so the buffer ends in a NUL. The indicator gives the
            // length in bytes, without the terminator.
            p.data.resize(size_t(text.size() + 1) * sizeof(SQLWCHAR));
            std::memcpy(p.data.data(), text.utf16(), size_t(text.size() + 1) * sizeof(SQLWCHAR));
            p.indicator = SQLLEN(text.size() * qsizetype(sizeof(SQLWCHAR)));
        };
        switch (v.kind()) {
        case Value::Kind::Null: {
            // The column's own type where the driver can tell it: SQL Server will
            // not turn a NULL text into a binary column.
            SQLSMALLINT t = describedParamType(int(i));
            // SQL_NULL_DATA in the indicator makes the data buffer irrelevant, but it still holds
            // one byte so the pointer is valid.
            p.cType = SQL_C_CHAR;
            p.sqlType = t == kNoDescription ? SQL_VARCHAR : t;
            p.size = 1;
            p.data.assign(1, 0);
            p.indicator = SQL_NULL_DATA;
            // A described binary type needs a binary C type as well, or the driver would still try
            // a text-to-binary conversion.
            if (p.sqlType == SQL_BINARY || p.sqlType == SQL_VARBINARY || p.sqlType == SQL_LONGVARBINARY)
                p.cType = SQL_C_BINARY;
            break;
        }
        case Value::Kind::Int:
            p.cType = SQL_C_SBIGINT;
            p.sqlType = SQL_BIGINT;
            // 19 digits covers the largest signed 64-bit value, 9223372036854775807.
            p.size = 19;
            store(p.data, SQLBIGINT(v.toInt64()));
            break;
        case Value::Kind::Double:
            p.cType = SQL_C_DOUBLE;
            p.sqlType = SQL_DOUBLE;
            p.size = 15;
            store(p.data, v.toDouble());
            break;
        case Value::Kind::Bool:
            p.cType = SQL_C_BIT;
            p.sqlType = SQL_BIT;
            p.size = 1;
            store(p.data, static_cast<unsigned char>(v.toBool() ? 1 : 0));
            break;
        case Value::Kind::Date: {
            QDate d = v.toDate();
            SQL_DATE_STRUCT ds{SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()), SQLUSMALLINT(d.day())};
            p.cType = SQL_C_TYPE_DATE;
            p.sqlType = SQL_TYPE_DATE;
            p.size = 10;
            store(p.data, ds);
            break;
        }
        case Value::Kind::DateTime: {
            const Timestamp dt = v.toTimestamp();
            // Values carrying a time-zone offset are bound as text instead of a timestamp struct,
            // which has no offset field.
            if (dt.zoned) {
                asText(v.toText());  // the server reads the offset from the text
                break;
            }
            const QDate d = dt.date;
            const TimeOfDay t = dt.time;
            SQL_TIMESTAMP_STRUCT ts{SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()), SQLUSMALLINT(d.day()),
                                    SQLUSMALLINT(t.hour()), SQLUSMALLINT(t.minute()), SQLUSMALLINT(t.second()),
                                    SQLUINTEGER(t.microsecond()) * 1000u};
            p.cType = SQL_C_TYPE_TIMESTAMP;
            p.sqlType = SQL_TYPE_TIMESTAMP;
            // Three digits suit every engine's time stamp; finer ones only when the
            // value has them.
            p.digits = t.microsecond() % 1000 ? 6 : 3;
            // "yyyy-mm-dd hh:mm:ss." is 20 characters, so the size is 23 or 26.
            p.size = 20 + p.digits;
            store(p.data, ts);
            break;
        }
        case Value::Kind::Binary: {
            QByteArray b = v.toBytes();
            p.cType = SQL_C_BINARY;
            p.sqlType = b.size() > kLongBinary ? SQL_LONGVARBINARY : SQL_VARBINARY;
            p.size = SQLULEN(qMax<qsizetype>(1, b.size()));
            p.data.assign(b.constData(), b.constData() + b.size());
            // An empty value still gets one byte so the buffer pointer is non-null. The indicator
            // stays 0, which sends zero bytes.
            if (p.data.empty())
                p.data.push_back(0);
            p.indicator = SQLLEN(b.size());
            break;
        }
        default:
            // Text, exact decimals, currency and times go as text: the server
            // converts them exactly, whatever the column's precision and scale.
            asText(v.toText());
            break;
        }
        // Only fixed-size C types get their indicator from the buffer size. Text and binary
        // already hold their real lengths, which may be 0 for empty values, and NULL keeps
        // SQL_NULL_DATA.
        if (p.indicator == 0 && p.cType != SQL_C_WCHAR && p.cType != SQL_C_BINARY && p.cType != SQL_C_CHAR)
            p.indicator = SQLLEN(p.data.size());
        SQLRETURN r = SQLBindParameter(h_, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, p.cType, p.sqlType, p.size, p.digits,
                                       p.data.data(), SQLLEN(p.data.size()), &p.indicator);
        if (!succeeded(r))
            fail(QStringLiteral("cannot bind parameter %1").arg(i + 1));
    }
}

// Turns the internal "not available" marker into 0 for callers.
SQLSMALLINT OdbcStatement::paramSqlType(int i)
{
    SQLSMALLINT t = describedParamType(i);
    return t == kNoDescription ? 0 : t;
}

SQLSMALLINT OdbcStatement::describedParamType(int i)
{
    // Unprepared statements, and indexes past the described count, are reported as not available
    // without asking the driver.
    if (!prepared_ || size_t(i) >= describedTypes_.size())
        return kNoDescription;
    if (describedTypes_[size_t(i)] == kNotDescribed) {
        SQLSMALLINT type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        describedTypes_[size_t(i)] = succeeded(SQLDescribeParam(h_, SQLUSMALLINT(i + 1), &type, &size, &digits, &nullable))
                                         ? type
                                         : kNoDescription;
    }
    return describedTypes_[size_t(i)];
}

void OdbcStatement::describeResult()
{
    cols_.clear();
    fields_.clear();
    SQLSMALLINT n = 0;
    // A failed count or a count of zero both leave the statement with no columns.
    if (!succeeded(SQLNumResultCols(h_, &n)) || n <= 0)
        return;
    for (SQLSMALLINT i = 1; i <= n; ++i) {
        SQLWCHAR name[512];
        SQLCHAR narrowName[1024];
        SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
        SQLULEN size = 0;
        SQLRETURN r = s_->wideApi() ? SQLDescribeColW(h_, SQLUSMALLINT(i), name, SQLSMALLINT(std::size(name)), &nameLen,
                                                   &type, &size, &digits, &nullable)
                                 : SQLDescribeCol(h_, SQLUSMALLINT(i), narrowName, SQLSMALLINT(sizeof narrowName),
                                                  &nameLen, &type, &size, &digits, &nullable);
        if (!succeeded(r))
            fail(QStringLiteral("cannot describe result column %1").arg(i));
        Column c;
        c.info.sqlType = type;
        c.info.size = size;
        c.info.digits = digits;
        SQLLEN flag = 0;
        // These attributes always use the wide call, whatever wideApi() says. When a call fails,
        // the default of false is kept.
        if (succeeded(SQLColAttributeW(h_, SQLUSMALLINT(i), SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &flag)))
            c.info.isUnsigned = flag == SQL_TRUE;
        flag = 0;
        if (succeeded(SQLColAttributeW(h_, SQLUSMALLINT(i), SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0, nullptr, &flag)))
            c.info.autoIncrement = flag == SQL_TRUE;
        SQLWCHAR typeName[128] = {};
        SQLSMALLINT typeNameLen = 0;
        if (succeeded(SQLColAttributeW(h_, SQLUSMALLINT(i), SQL_DESC_TYPE_NAME, typeName, sizeof typeName,
                                       &typeNameLen, nullptr)))
            c.info.typeName = fromWide(typeName, qMin<qsizetype>(typeNameLen / qsizetype(sizeof(SQLWCHAR)), 127));
        OdbcTypeMapping m = mapOdbcType(c.info, s_->flavour());
        c.fieldType = m.fieldType;
        // Only fixed-length text columns are padded by the engine, so only they are trimmed when
        // read.
        c.trim = type == SQL_CHAR || type == SQL_WCHAR;
        FieldDef f;
        // The driver reports the full name length even when the name was truncated, so the length
        // is capped at the buffer size minus its terminator.
        f.name = s_->wideApi() ? fromWide(name, qMin<qsizetype>(nameLen, qsizetype(std::size(name)) - 1))
                            : QString::fromUtf8(reinterpret_cast<const char*>(narrowName),
                                                qMin<qsizetype>(nameLen, qsizetype(sizeof narrowName) - 1));
        f.type = m.fieldType;
        f.size = m.size;
        f.precision = m.precision;
        f.scale = m.scale;
        f.required = nullable == SQL_NO_NULLS;
        f.nativeType = c.info.typeName;
        // A sized type gets its size, as in "nvarchar(50)". Decimals other than currency get
        // precision and scale, as in "decimal(10,2)". Currency keeps the bare name, for example
        // "money".
        if (m.size && !isDecimalType(m.fieldType))
            f.nativeType += QStringLiteral("(%1)").arg(m.size);
        else if (isDecimalType(m.fieldType) && m.fieldType != ftCurrency)
            f.nativeType += QStringLiteral("(%1,%2)").arg(m.precision).arg(m.scale);
        cols_.push_back(c);
        fields_ << f;
    }
}

bool OdbcStatement::next(Row& row)
{
    // Rows read ahead by bufferRest() are handed out first, in fetch order.
    if (!buffered_.empty()) {
        row = std::move(buffered_.front());
        buffered_.pop_front();
        return true;
    }
    // Once the buffered rows run out, one false is returned and the flag is reset. The cursor is
    // already closed by then, so later calls also see open_ false.
    if (bufferedAll_) {
        bufferedAll_ = false;
        return false;
    }
    if (!open_)
        return false;
    return fetchFromServer(row);
}

bool OdbcStatement::fetchFromServer(Row& row)
{
    SQLRETURN r = SQLFetch(h_);
    if (r == SQL_NO_DATA) {
        closeResult();
        return false;
    }
    if (!succeeded(r)) {
        // The diagnostics are read before closing the cursor, because SQLCloseCursor would replace
        // the statement's diagnostic records.
        QString text = diagnosticText(SQL_HANDLE_STMT, h_);
        closeResult();
        throw DbError(QStringLiteral("%1: fetching a row failed: %2\nStatement: %3").arg(s_->where(), text, sql_));
    }
    row.resize(cols_.size());
    // Columns are read in ascending order, which SQLGetData requires on many drivers.
    for (size_t i = 0; i < cols_.size(); ++i)
        row[i] = readColumn(int(i));
    return true;
}

void OdbcStatement::bufferRest()
{
    Row r;
    // Fetches until fetchFromServer() sees SQL_NO_DATA and closes the cursor, so the server side
    // is freed before another statement runs.
    while (open_ && fetchFromServer(r))
        buffered_.push_back(r);
    bufferedAll_ = true;
}

void OdbcStatement::closeResult()
{
    if (open_) {
        // The return code is ignored so that this never throws. Clearing open_ makes repeated
        // calls harmless.
        SQLCloseCursor(h_);
        open_ = false;
    }
}

Value OdbcStatement::readColumn(int i)
{
    const Column& c = cols_[size_t(i)];
    const SQLUSMALLINT col = SQLUSMALLINT(i + 1);
    SQLLEN ind = 0;
    // Returns false for a NULL value. The read value lands in `target`, and any driver error
    // throws.
    auto getFixed = [&](SQLSMALLINT cType, void* target, SQLLEN size) {
        SQLRETURN r = SQLGetData(h_, col, cType, target, size, &ind);
        if (!succeeded(r))
            fail(QStringLiteral("cannot read column %1 (%2)").arg(i + 1).arg(fields_[i].name));
        return ind != SQL_NULL_DATA;
    };
    auto getText = [&](bool* isNull) {
        *isNull = false;
        if (!s_->wideApi()) {
            // UTF-8 in pieces; decoded once at the end so no character is split.
            QByteArray bytes;
            char buf[16384];
            for (;;) {
                SQLRETURN r = SQLGetData(h_, col, SQL_C_CHAR, buf, sizeof buf, &ind);
                if (r == SQL_NO_DATA)
                    break;
                if (!succeeded(r))
                    fail(QStringLiteral("cannot read column %1 (%2)").arg(i + 1).arg(fields_[i].name));
                if (ind == SQL_NULL_DATA) {
                    *isNull = true;
                    return QString();
                }
                // One byte of each piece is the driver's NUL terminator. A piece that reports
                // SQL_NO_TOTAL, or more than fits, therefore filled 16383 bytes.
                qsizetype room = qsizetype(sizeof buf) - 1;
                bytes.append(buf, (ind == SQL_NO_TOTAL || ind > room) ? room : qsizetype(ind));
                // SQL_SUCCESS_WITH_INFO means the data was truncated and more remains; SQL_SUCCESS
                // means this was the last piece.
                if (r == SQL_SUCCESS)
                    break;
            }
            return fromUtf8Value(bytes);
        }
        QString out;
        SQLWCHAR buf[4096];
        for (;;) {
            SQLRETURN r = SQLGetData(h_, col, SQL_C_WCHAR, buf, sizeof buf, &ind);
            if (r == SQL_NO_DATA)
                break;
            if (!succeeded(r))
                fail(QStringLiteral("cannot read column %1 (%2)").arg(i + 1).arg(fields_[i].name));
            if (ind == SQL_NULL_DATA) {
                *isNull = true;
                return out;
            }
            qsizetype room = qsizetype(std::size(buf)) - 1;
            // The indicator is in bytes, so it is divided into UTF-16 units. A full buffer gives
            // 4095 units, one being kept for the terminator.
            qsizetype got = (ind == SQL_NO_TOTAL || ind / qsizetype(sizeof(SQLWCHAR)) > room)
                                ? room
                                : ind / qsizetype(sizeof(SQLWCHAR));
            out += fromWide(buf, got);
            if (r == SQL_SUCCESS)
                break;
        }
        return out;
    };

    switch (c.fieldType) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftShortint: case ftByte:
    case ftLongWord: case ftLargeint: {
        // An unsigned BIGINT is read unsigned. Values above the qint64 maximum, such as
        // 18446744073709551615, become exact decimal text.
        if (c.info.isUnsigned && c.info.sqlType == SQL_BIGINT) {
            SQLUBIGINT u = 0;
            if (!getFixed(SQL_C_UBIGINT, &u, sizeof u))
                return {};
            return u > SQLUBIGINT(std::numeric_limits<qint64>::max()) ? Value::fromDecimalText(QString::number(u))
                                                                       : Value(qint64(u));
        }
        SQLBIGINT v = 0;
        return getFixed(SQL_C_SBIGINT, &v, sizeof v) ? Value(qint64(v)) : Value();
    }
    case ftBoolean: {
        unsigned char b = 0;
        return getFixed(SQL_C_BIT, &b, sizeof b) ? Value(b != 0) : Value();
    }
    case ftFloat: {
        double d = 0;
        return getFixed(SQL_C_DOUBLE, &d, sizeof d) ? Value(d) : Value();
    }
    case ftSingle: {
        float f = 0;
        if (!getFixed(SQL_C_FLOAT, &f, sizeof f))
            return {};
        char buf[32];
        // std::to_chars gives the shortest digits that round-trip the float, so 0.1f becomes 0.1
        // as a double and not 0.100000001490116.
        auto r = std::to_chars(buf, buf + sizeof buf, f);  // the float's own digits
        return Value(std::strtod(std::string(buf, r.ptr).c_str(), nullptr));
    }
    case ftBCD: case ftFMTBcd: case ftCurrency: {
        bool isNull = false;
        // Decimals are read as text, so no digits are lost to floating point. canonicalDecimal()
        // then pads them to the column's scale.
        QString t = getText(&isNull);
        if (isNull)
            return {};
        if (c.fieldType == ftCurrency) {
            Currency cur;
            // If the currency text does not parse, the value falls through to an exact decimal.
            if (Currency::fromText(t, &cur))
                return Value(cur);
        }
        return Value::fromDecimalText(canonicalDecimal(t, c.info.digits));
    }
    case ftDate: {
        SQL_DATE_STRUCT d{};
        return getFixed(SQL_C_TYPE_DATE, &d, sizeof d) ? Value(QDate(d.year, d.month, d.day)) : Value();
    }
    case ftTimeStamp: case ftDateTime: case ftOraTimeStamp: {
        SQL_TIMESTAMP_STRUCT t{};
        if (!getFixed(SQL_C_TYPE_TIMESTAMP, &t, sizeof t))
            return {};
        return Value(Timestamp::naive(QDate(t.year, t.month, t.day),
                                      TimeOfDay::of(t.hour, t.minute, t.second, int(t.fraction / 1000u))));
    }
    case ftTime: {
        bool isNull = false;
        QString t = getText(&isNull);
        if (isNull)
            return {};
        bool ok = false;
        TimeOfDay time = parseTime(t, &ok);
        return ok ? Value(time) : Value(t);  // MySQL durations beyond a day stay text
    }
    case ftTimeStampOffset: {
        bool isNull = false;
        QString t = getText(&isNull);
        if (isNull)
            return {};
        // The text keeps the server's offset, and the conversion turns it into a timestamp with
        // offset.
        return Value(t).convertedTo(ftTimeStampOffset);
    }
    case ftBytes: case ftVarBytes: case ftBlob: case ftOraBlob: case ftGraphic: {
        QByteArray out;
        char buf[32768];
        for (;;) {
            SQLRETURN r = SQLGetData(h_, col, SQL_C_BINARY, buf, sizeof buf, &ind);
            if (r == SQL_NO_DATA)
                break;
            if (!succeeded(r))
                fail(QStringLiteral("cannot read column %1 (%2)").arg(i + 1).arg(fields_[i].name));
            if (ind == SQL_NULL_DATA)
                return {};
            // Binary data has no terminator, so a piece that reports SQL_NO_TOTAL or more than
            // fits filled the whole 32768-byte buffer.
            qsizetype got = (ind == SQL_NO_TOTAL || ind > SQLLEN(sizeof buf)) ? qsizetype(sizeof buf) : qsizetype(ind);
            out.append(buf, got);
            if (r == SQL_SUCCESS)
                break;
        }
        return Value(out);
    }
    default: {
        bool isNull = false;
        QString t = getText(&isNull);
        if (isNull)
            return {};
        return Value(c.trim ? trimTrailingBlanks(t) : t);
    }
    }
}

} // namespace movaro::db::odbc
