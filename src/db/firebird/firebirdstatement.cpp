/*
 * Prepares, binds, runs and reads one SQL statement through the Firebird object API for an
 * FbSession it shares. The constructor prepares the text in the session's current transaction and
 * builds the output and input message layouts: types not decoded natively become short text, zoned
 * times switch to their extended form, and each column gets a FieldDef from mapFirebirdType,
 * optionally with declared details from the session's table cache. run() writes a Row into the
 * input buffer and then either opens a cursor for a select or executes, keeping the transaction so
 * blobs are read in it. next() decodes rows from the output buffer, including the single output
 * row of an executed statement. Prepare, run and fetch are marked as server waits, and engine
 * errors become DbError naming the server, database and statement.
 */
#include "db/firebird/firebirdstatement.h"
#include "db/codepage.h"
#include "db/fieldtype.h"
#include <QRegularExpression>
#include <QStringDecoder>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ibase.h>

namespace movaro::db::firebird {

using namespace Firebird;

namespace {

// daysTo and addDays against this date convert between QDate and ISC_DATE in both directions.
const QDate kIscEpoch(1858, 11, 17);  // day 0 of ISC_DATE
// The widest a text parameter slot is grown to in bind().
constexpr unsigned kMaxVarchar = 32765;
// Segment size for blob reads and writes, and the size of readBlob's stack buffer.
constexpr unsigned kBlobSegment = 32768;

using Int128 = __int128;

// Writes the magnitude in decimal, pads with leading zeros so a digit stands before the point,
// inserts the point, then the sign: v = -5 with digits 2 goes "5", "005", "0.05", "-0.05". The
// magnitude is taken as unsigned so the most negative value does not overflow.
QString scaledToText(Int128 v, int digits)
{
    bool neg = v < 0;
    unsigned __int128 a = neg ? -static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
    std::string s;
    do {
        s.insert(s.begin(), char('0' + int(a % 10)));
        a /= 10;
    } while (a);
    if (digits > 0) {
        while (int(s.size()) <= digits)
            s.insert(s.begin(), '0');
        s.insert(s.size() - size_t(digits), 1, '.');
    }
    if (neg)
        s.insert(s.begin(), '-');
    return QString::fromLatin1(s.data(), int(s.size()));
}

// Decimal text (optionally with an exponent) to an integer scaled by 10^digits,
// rounding half away from zero. False when it is not a number or too large.
bool textToScaled(const QString& text, int digits, Int128* out)
{
    // Captures the sign, the digits before the point, the digits after it and the exponent.
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?\\d+))?\\s*$"));
    auto m = re.match(text);
    // A lone sign or point, with no digit on either side, is not a number.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return false;
    QString digitsText = m.captured(2) + m.captured(3);
    // point is where the decimal point falls in digitsText once the exponent is applied; keep is
    // how many leading digits form the scaled integer. "12.345" with digits 2: digitsText "12345",
    // point 2, keep 4.
    int point = int(m.captured(2).size()) + m.captured(4).toInt();  // digits before the point
    int keep = point + digits;                                       // digits that stay
    if (keep > 60)
        return false;
    Int128 v = 0;
    // Checking v against limit / 10 before each multiply keeps v * 10 + d within the 128-bit
    // range.
    const Int128 limit = (static_cast<Int128>(1) << 126);
    for (int i = 0; i < keep; ++i) {
        // Positions past the text are zeros, as a positive exponent needs: "1.5e2" with digits 0
        // gives digitsText "15", keep 3, v 150.
        int d = i < digitsText.size() ? digitsText.at(i).digitValue() : 0;
        if (i >= 0 && v > limit / 10)
            return false;
        v = v * 10 + d;
    }
    // Rounds on the first dropped digit, before the sign is applied, so halves round away from
    // zero: "12.345" gives 1234, then 1235, meaning 12.35.
    if (keep >= 0 && keep < digitsText.size() && digitsText.at(keep).digitValue() >= 5)
        ++v;
    // With keep negative the first digit lies at least two places below the unit, so the value
    // rounds to 0.
    if (keep < 0)
        v = 0;
    *out = m.captured(1) == QLatin1String("-") ? -v : v;
    return true;
}

QString utf8OrCp1250(const QByteArray& bytes)
{
    // Text stored without a character set comes back byte for byte; it is UTF-8
    // when written by a Unicode program, otherwise most likely Windows-1250.
    bool bad = false;
    QString s = fromUtf8Value(bytes, &bad);
    return bad ? fromCp1250(bytes) : s;
}

// CHAR values come padded with spaces to the declared length; only spaces are removed.
QString trimTrailingBlanks(QString s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    s.truncate(n);
    return s;
}

bool isTextType(unsigned t) { return t == SQL_TEXT || t == SQL_VARYING; }

// The engine types this layer does not read natively come as text.
bool readAsText(unsigned t) { return t == kSqlDec16 || t == kSqlDec34 || t == kSqlInt128; }

// ISC_TIME counts ten-thousandths of a second (100 microseconds).
TimeOfDay timeOf(ISC_TIME t) { return TimeOfDay{qint64(t) * 100}; }

// A time of day in ISC_TIME units; DbError when it has digits finer than the
// ten-thousandth of a second Firebird keeps, which would be lost.
ISC_TIME iscTimeOf(TimeOfDay t)
{
    // 12:00:00.1234 becomes 432001234; 12:00:00.123456 throws because usec % 100 is 56.
    if (t.usec % 100)
        throw DbError(QStringLiteral("Firebird keeps times to the ten-thousandth of a second; %1 would lose its last digits")
                          .arg(t.toText()));
    return ISC_TIME(t.usec / 100);
}
QDate dateOf(ISC_DATE d) { return kIscEpoch.addDays(d); }

} // namespace

// ---------------------------------------------------------------- prepare

FbStatement::FbStatement(std::shared_ptr<FbSession> session, const QString& sql, int options)
    : session_(std::move(session)), sql_(sql)
{
    // UTF-8 because the session attaches with the UTF8 connection character set.
    QByteArray text = sql.toUtf8();
    auto waiting = session_->call();
    try {
        FbStatus st;
        // Prepared in the session's current transaction with its dialect; prefetching the metadata
        // lets the describe calls below answer from the prepared statement.
        st_ = session_->attachment()->prepare(&st, session_->currentTransaction()->handle(), unsigned(text.size()),
                                              text.constData(), unsigned(session_->dialect()),
                                              IStatement::PREPARE_PREFETCH_METADATA);
        type_ = st_->getType(&st);
    } catch (const FbException& e) {
        fail(e, QStringLiteral("cannot prepare the statement"));
    }
    // The session starts and ends transactions itself, so SQL that would do so is refused before
    // anything is described.
    if (type_ == isc_info_sql_stmt_start_trans || type_ == isc_info_sql_stmt_commit
        || type_ == isc_info_sql_stmt_rollback) {
        close();
        throw DbError(QStringLiteral("Firebird, %1: transaction statements are not run as SQL; the connection "
                                     "starts, commits and rolls back its transactions itself: %2")
                          .arg(session_->where(), sql_));
    }
    // Output first: it may query the session's table cache, which runs statements of its own.
    describeOutput(options);
    describeInput();
}

// The cursor is closed, then the statement freed; free releases the interface on success, and
// release() is the fallback when it throws.
FbStatement::~FbStatement()
{
    close();
    FbStatus st;
    try {
        if (st_)
            st_->free(&st);
        st_ = nullptr;
    } catch (const FbException&) {
    }
    if (st_)
        st_->release();
    if (outMeta_)
        outMeta_->release();
    if (inMeta_)
        inMeta_->release();
    if (stmtInMeta_)
        stmtInMeta_->release();
}

void FbStatement::fail(const FbException& e, const QString& doing) const
{
    // Long statement text is cut to 300 characters so messages stay readable.
    QString sql = sql_.size() > 300 ? sql_.left(300) + QStringLiteral("...") : sql_;
    throw DbError(QStringLiteral("Firebird, %1: %2: %3\nStatement: %4")
                      .arg(session_->where(), doing, session_->watchedText(fbErrorText(e.getStatus())), sql),
                  session_->errorKind(e.getStatus()));
}

bool FbStatement::isSelect() const
{
    return type_ == isc_info_sql_stmt_select || type_ == isc_info_sql_stmt_select_for_upd;
}

bool FbStatement::isDdl() const { return type_ == isc_info_sql_stmt_ddl; }

void FbStatement::describeOutput(int options)
{
    try {
        FbStatus st;
        IMessageMetadata* meta = st_->getOutputMetadata(&st);
        unsigned n = meta->getCount(&st);
        // No output columns: outMeta_ stays null and run() passes no output message.
        if (n == 0) {
            meta->release();
            return;
        }
        // The builder starts from the engine's layout, so only the columns changed below differ
        // from it.
        IMetadataBuilder* b = meta->getBuilder(&st);
        out_.resize(n);
        for (unsigned i = 0; i < n; ++i) {
            Out& o = out_[i];
            // Clearing the lowest bit, the nullable flag of SQL type codes, leaves the base type.
            o.info.sqlType = meta->getType(&st, i) & ~1u;
            o.info.subType = meta->getSubType(&st, i);
            o.info.length = meta->getLength(&st, i);
            o.info.scale = meta->getScale(&st, i);
            o.info.charSet = meta->getCharSet(&st, i);
            o.type = o.info.sqlType;
            // Types in readAsText() arrive as 64-byte ASCII text that decode() turns into exact
            // decimal values.
            if (readAsText(o.type)) {
                o.type = SQL_VARYING;
                b->setType(&st, i, SQL_VARYING);
                b->setLength(&st, i, 64);
                b->setCharSet(&st, i, 2);  // ASCII
                b->setScale(&st, i, 0);
            } else if (o.type == kSqlTimeTz || o.type == kSqlTimestampTz) {
                // The extended forms carry the offset in minutes, so no time-zone
                // database is needed on this side.
                o.type = o.type == kSqlTimeTz ? kSqlTimeTzEx : kSqlTimestampTzEx;
                b->setType(&st, i, o.type);
            }
            // Only padded CHAR text is trimmed; CHAR in the octets set is binary and keeps every
            // byte.
            o.trim = o.type == SQL_TEXT && o.info.charSet != unsigned(kCharSetOctets);

            FieldDef f;
            QString alias = QString::fromUtf8(meta->getAlias(&st, i));
            QString field = QString::fromUtf8(meta->getField(&st, i));
            QString relation = QString::fromUtf8(meta->getRelation(&st, i));
            f.name = alias.isEmpty() ? field : alias;
            f.required = !meta->isNullable(&st, i);
            // Only columns that come straight from a user table are looked up: expressions have no
            // relation or field, and system relations (RDB$, MON$, SEC$) are skipped.
            if ((options & DescribeFromTables) && !relation.isEmpty() && !field.isEmpty()
                && !relation.startsWith(QLatin1String("RDB$")) && !relation.startsWith(QLatin1String("MON$"))
                && !relation.startsWith(QLatin1String("SEC$"))) {
                const auto& declared = session_->declaredColumns(relation);
                auto it = declared.find(field);
                if (it != declared.end()) {
                    o.info.declaredCharSet = it->charSet;
                    o.info.precision = it->precision;
                    o.info.charLength = it->charLength;
                    f.primaryKey = it->primaryKey;
                }
            }
            // The mapping sees the declared character set, precision and length when the lookup
            // found them, else only the engine's metadata.
            FbTypeMapping m = mapFirebirdType(o.info, session_->dialect());
            f.type = m.fieldType;
            f.size = m.size;
            f.precision = m.precision;
            f.scale = m.scale;
            f.nativeType = m.nativeType;
            fields_ << f;
        }
        // Offsets and lengths come from the rebuilt layout, since changed types move later
        // columns.
        outMeta_ = b->getMetadata(&st);
        b->release();
        meta->release();
        for (unsigned i = 0; i < n; ++i) {
            out_[i].offset = outMeta_->getOffset(&st, i);
            out_[i].nullOffset = outMeta_->getNullOffset(&st, i);
            out_[i].length = outMeta_->getLength(&st, i);
        }
        // One zeroed buffer receives every fetched row.
        outBuf_.assign(outMeta_->getMessageLength(&st), 0);
    } catch (const FbException& e) {
        fail(e, QStringLiteral("cannot describe the result"));
    }
}

void FbStatement::describeInput()
{
    try {
        FbStatus st;
        // Kept so buildInputMessage() can rebuild the layout from it whenever bind() widens a
        // slot.
        stmtInMeta_ = st_->getInputMetadata(&st);
        unsigned n = stmtInMeta_->getCount(&st);
        params_.resize(n);
        for (unsigned i = 0; i < n; ++i) {
            In& p = params_[i];
            p.type = stmtInMeta_->getType(&st, i) & ~1u;
            p.subType = stmtInMeta_->getSubType(&st, i);
            p.scale = stmtInMeta_->getScale(&st, i);
            p.charSet = stmtInMeta_->getCharSet(&st, i);
            p.length = stmtInMeta_->getLength(&st, i);
            switch (p.type) {
            // Types bindOne() writes in their own binary form keep it.
            case SQL_SHORT: case SQL_LONG: case SQL_INT64: case SQL_FLOAT: case SQL_DOUBLE: case SQL_D_FLOAT:
            case SQL_BOOLEAN: case SQL_TYPE_DATE: case SQL_TYPE_TIME: case SQL_TIMESTAMP: case SQL_BLOB:
                p.msgType = p.type;
                break;
            case SQL_TEXT:
            case SQL_VARYING:
                p.msgType = SQL_VARYING;  // the engine pads CHAR itself
                break;
            default:
                // NULL-typed parameters ("? IS NULL") and engine types read as text
                // (time zones, INT128, DECFLOAT) are sent as text the engine converts.
                p.msgType = SQL_VARYING;
                p.charSet = kCharSetUtf8;
                p.length = 64;
                p.scale = 0;
                break;
            }
        }
        // Without parameters inMeta_ stays null and inBuf_ empty, so run() passes no input
        // message.
        if (n)
            buildInputMessage();
    } catch (const FbException& e) {
        fail(e, QStringLiteral("cannot describe the parameters"));
    }
}

// Text parameters are always rewritten, since bind() may have widened their length; others only
// when their message type differs from the engine's.
void FbStatement::buildInputMessage()
{
    FbStatus st;
    IMetadataBuilder* b = stmtInMeta_->getBuilder(&st);
    for (unsigned i = 0; i < params_.size(); ++i) {
        const In& p = params_[i];
        if (p.msgType != p.type || isTextType(p.type)) {
            b->setType(&st, i, p.msgType);
            b->setLength(&st, i, p.length);
            b->setCharSet(&st, i, p.charSet);
            b->setScale(&st, i, 0);
        }
    }
    // A rebuild from bind() replaces the earlier layout.
    if (inMeta_)
        inMeta_->release();
    inMeta_ = b->getMetadata(&st);
    b->release();
    // Offsets are read again because a widened slot shifts every later one; the zeroed buffer
    // means all values must be written again, which bind() does.
    for (unsigned i = 0; i < params_.size(); ++i) {
        params_[i].offset = inMeta_->getOffset(&st, i);
        params_[i].nullOffset = inMeta_->getNullOffset(&st, i);
    }
    inBuf_.assign(inMeta_->getMessageLength(&st), 0);
}

// ---------------------------------------------------------------- binding

namespace {
// The same bytes are measured in bind() and written in bindOne(): raw for binary values, UTF-8 for
// everything else.
QByteArray textBytes(const Value& v)
{
    return v.kind() == Value::Kind::Binary ? v.toBytes() : v.toText().toUtf8();
}
} // namespace

void FbStatement::bind(const Row& params, ITransaction* tx)
{
    // The count must match exactly; an empty Row only fits a statement without parameters.
    if (params.size() != params_.size())
        throw DbError(QStringLiteral("Firebird, %1: the statement has %2 parameters but %3 values were given\nStatement: %4")
                          .arg(session_->where()).arg(params_.size()).arg(params.size()).arg(sql_));
    // A text longer than its parameter's slot widens the slot: the engine then
    // judges the length against the column and reports a truncation itself.
    bool rebuild = false;
    for (size_t i = 0; i < params_.size(); ++i) {
        In& p = params_[i];
        if (p.msgType != SQL_VARYING || params[i].isNull())
            continue;
        // Null values and non-text slots never need widening.
        unsigned need = unsigned(textBytes(params[i]).size());
        if (need > p.length) {
            if (need > kMaxVarchar)
                throw DbError(QStringLiteral("Firebird, %1: the value of %2 is %3 bytes long; the longest text a "
                                             "parameter can take is %4 bytes\nStatement: %5")
                                  .arg(session_->where(), paramName(int(i))).arg(need).arg(kMaxVarchar).arg(sql_));
            // Grows to at least double the old length, capped at kMaxVarchar: a 10-byte slot
            // becomes 20 for a 15-byte value and 50 for a 50-byte one.
            p.length = qMin(kMaxVarchar, qMax(need, p.length * 2));
            rebuild = true;
        }
    }
    // One rebuild covers every widened slot.
    if (rebuild) {
        try {
            buildInputMessage();
        } catch (const FbException& e) {
            fail(e, QStringLiteral("cannot describe the parameters"));
        }
    }
    for (size_t i = 0; i < params_.size(); ++i)
        bindOne(int(i), params[i], tx);
}

void FbStatement::bindOne(int i, const Value& v, ITransaction* tx)
{
    const In& p = params_[size_t(i)];
    unsigned char* slot = inBuf_.data() + p.offset;
    auto* nullFlag = reinterpret_cast<short*>(inBuf_.data() + p.nullOffset);
    *nullFlag = v.isNull() ? -1 : 0;
    if (v.isNull())
        return;
    auto rangeError = [&] {
        return DbError(QStringLiteral("Firebird, %1: the value %2 does not fit %3\nStatement: %4")
                           .arg(session_->where(), v.toText(), paramName(i), sql_));
    };
    try {
        switch (p.msgType) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            Int128 scaled;
            // Only a plain integer into an unscaled column skips the text path; decimals, text,
            // doubles and any scaled column go through textToScaled() with -scale digits. Text
            // "12.345" into NUMERIC(9,2) (scale -2) becomes 1235.
            if (p.scale == 0 && v.kind() != Value::Kind::Decimal && v.kind() != Value::Kind::Text
                && v.kind() != Value::Kind::Double) {
                scaled = v.toInt64();
            } else {
                QString text = v.kind() == Value::Kind::Double ? QString::number(v.toDouble(), 'f', -p.scale)
                                                                : v.toText();
                // A boolean goes over as 1 or 0, since its text is not a number.
                if (v.kind() == Value::Kind::Bool)
                    text = QString::number(v.toInt64());
                if (!textToScaled(text, -p.scale, &scaled))
                    throw DbError(QStringLiteral("'%1' is not a valid number").arg(text));
            }
            // Checked against the slot's width so an oversized value throws rangeError() instead
            // of being cut off.
            if (p.msgType == SQL_SHORT) {
                if (scaled < -32768 || scaled > 32767) throw rangeError();
                qint16 x = qint16(scaled);
                std::memcpy(slot, &x, sizeof x);
            } else if (p.msgType == SQL_LONG) {
                if (scaled < INT32_MIN || scaled > INT32_MAX) throw rangeError();
                qint32 x = qint32(scaled);
                std::memcpy(slot, &x, sizeof x);
            } else {
                if (scaled < INT64_MIN || scaled > INT64_MAX) throw rangeError();
                qint64 x = qint64(scaled);
                std::memcpy(slot, &x, sizeof x);
            }
            break;
        }
        case SQL_FLOAT: {
            // Narrowed to single precision, losing digits a float cannot hold.
            float x = float(v.toDouble());
            std::memcpy(slot, &x, sizeof x);
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double x = v.toDouble();
            std::memcpy(slot, &x, sizeof x);
            break;
        }
        case SQL_BOOLEAN:
            *slot = v.toBool() ? FB_TRUE : FB_FALSE;
            break;
        case SQL_TYPE_DATE: {
            // Days since kIscEpoch, so 1858-11-18 is 1.
            ISC_DATE d = ISC_DATE(kIscEpoch.daysTo(v.toDate()));
            std::memcpy(slot, &d, sizeof d);
            break;
        }
        case SQL_TYPE_TIME: {
            // iscTimeOf() throws when the time has digits below a ten-thousandth of a second.
            ISC_TIME t = iscTimeOf(v.toTimeOfDay());
            std::memcpy(slot, &t, sizeof t);
            break;
        }
        case SQL_TIMESTAMP: {
            // A zoned value goes into a time stamp without a zone as its UTC time.
            const Timestamp dt = v.toTimestamp().toUtcWallClock();
            ISC_TIMESTAMP ts;
            ts.timestamp_date = ISC_DATE(kIscEpoch.daysTo(dt.date));
            ts.timestamp_time = iscTimeOf(dt.time);
            std::memcpy(slot, &ts, sizeof ts);
            break;
        }
        // Two-byte length, then the bytes; bind() has already widened the slot to fit them.
        case SQL_VARYING: {
            QByteArray b = textBytes(v);
            ISC_USHORT len = ISC_USHORT(b.size());
            std::memcpy(slot, &len, sizeof len);
            std::memcpy(slot + sizeof len, b.constData(), size_t(b.size()));
            break;
        }
        case SQL_BLOB: {
            // A text blob gets UTF-8 converted by the engine into the column's set; binary values
            // and other subtypes are stored byte for byte.
            bool text = p.subType == isc_blob_text && v.kind() != Value::Kind::Binary;
            ISC_QUAD id = writeBlob(text ? v.toText().toUtf8() : v.toBytes(), text, p.charSet, tx);
            std::memcpy(slot, &id, sizeof id);
            break;
        }
        default:
            throw DbError(QStringLiteral("values of this type (SQL type %1) cannot be sent").arg(p.type));
        }
    } catch (const DbError& e) {
        // The site records which parameter failed. Errors that already name the target, from
        // fail() or rangeError(), only gain the site; bare conversion errors get the target,
        // parameter name and statement added.
        StoreSite site;
        site.value = int(i);
        if (e.text().startsWith(QLatin1String("Firebird, ")))
            throw e.withSite(site);
        throw DbError(QStringLiteral("Firebird, %1: %2: %3\nStatement: %4")
                          .arg(session_->where(), paramName(i), e.text(), sql_), site);
    }
}

// The blob is created in the statement's transaction; the returned id goes into the parameter
// slot.
ISC_QUAD FbStatement::writeBlob(const QByteArray& data, bool text, unsigned charSet, ITransaction* tx)
{
    ISC_QUAD id{};
    FbStatus st;
    IBlob* blob = nullptr;
    try {
        if (text) {
            // Written as UTF-8; the engine converts to the column's own set.
            const unsigned char bpb[] = {isc_bpb_version1,
                                         isc_bpb_source_type, 1, isc_blob_text,
                                         isc_bpb_source_interp, 1, kCharSetUtf8,
                                         isc_bpb_target_type, 1, isc_blob_text,
                                         isc_bpb_target_interp, 1, (unsigned char)charSet};
            blob = session_->attachment()->createBlob(&st, tx, &id, sizeof bpb, bpb);
        } else {
            blob = session_->attachment()->createBlob(&st, tx, &id, 0, nullptr);
        }
        // Written in kBlobSegment chunks; empty data writes no segment and leaves an empty blob.
        for (qsizetype pos = 0; pos < data.size(); pos += kBlobSegment) {
            unsigned n = unsigned(qMin<qsizetype>(kBlobSegment, data.size() - pos));
            blob->putSegment(&st, n, data.constData() + pos);
        }
        blob->close(&st);  // releases on success
        blob = nullptr;
    } catch (const FbException& e) {
        // The blob is released only when close() did not get to release it.
        if (blob)
            blob->release();
        fail(e, QStringLiteral("cannot write a blob"));
    }
    return id;
}

QByteArray FbStatement::readBlob(const ISC_QUAD& idIn, ITransaction* tx) const
{
    // Copied because openBlob takes a non-const id.
    ISC_QUAD id = idIn;
    QByteArray data;
    FbStatus st;
    IBlob* blob = nullptr;
    try {
        blob = session_->attachment()->openBlob(&st, tx, &id, 0, nullptr);
        char buf[kBlobSegment];
        for (;;) {
            unsigned got = 0;
            // RESULT_SEGMENT means the buffer held only part of a longer segment; both that and
            // RESULT_OK append, and any other result ends the loop.
            int r = blob->getSegment(&st, sizeof buf, buf, &got);
            if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT)
                data.append(buf, int(got));
            else
                break;
        }
        blob->close(&st);
        blob = nullptr;
    } catch (const FbException& e) {
        if (blob)
            blob->release();
        fail(e, QStringLiteral("cannot read a blob"));
    }
    return data;
}

// ---------------------------------------------------------------- running

qint64 FbStatement::run(const Row& params, ITransaction* tx, bool keepOutput)
{
    // Any cursor from an earlier run is closed first so the statement can be run again.
    close();
    // Bound before the call scope starts, so blob writes during binding are not part of the
    // watched wait.
    bind(params, tx);
    auto waiting = session_->call();
    try {
        FbStatus st;
        if (isSelect()) {
            // execute() on a select opens the cursor and closes it at once, returning 0; open()
            // keeps it for next().
            rs_ = st_->openCursor(&st, tx, inMeta_, inBuf_.empty() ? nullptr : inBuf_.data(), outMeta_, 0);
            tx_ = tx;
            if (!keepOutput)
                close();
            return 0;
        }
        // A non-select with output columns returns one row into outBuf_; singleton_ lets next()
        // hand it out once, only when called through open().
        bool out = outMeta_ != nullptr;
        st_->execute(&st, tx, inMeta_, inBuf_.empty() ? nullptr : inBuf_.data(), out ? outMeta_ : nullptr,
                     out ? outBuf_.data() : nullptr);
        singleton_ = out && keepOutput;
        tx_ = tx;
    } catch (const FbException& e) {
        fail(e, QStringLiteral("the statement failed"));
    }
    // DDL can change tables, so the session's column cache is dropped.
    if (isDdl())
        session_->metadataChanged();
    return affectedRows();
}

qint64 FbStatement::execute(const Row& params, ITransaction* tx) { return run(params, tx, false); }

void FbStatement::open(const Row& params, ITransaction* tx) { run(params, tx, true); }

bool FbStatement::next(Row& row)
{
    // The row an executed statement returned comes out once and no fetch is made.
    if (singleton_) {
        singleton_ = false;
        row.resize(out_.size());
        for (size_t i = 0; i < out_.size(); ++i)
            row[i] = decode(out_[i], tx_);
        return true;
    }
    // Without a cursor, after execute(), close() or the last row, there is nothing more.
    if (!rs_)
        return false;
    int r = 0;
    try {
        auto waiting = session_->call();
        FbStatus st;
        // RESULT_OK means a row arrived; any other result ends the data, and the cursor is closed.
        r = rs_->fetchNext(&st, outBuf_.data());
    } catch (const FbException& e) {
        // Closed before the error is thrown, so a failed fetch leaves no cursor behind.
        close();
        fail(e, QStringLiteral("fetching a row failed"));
    }
    if (r != IStatus::RESULT_OK) {
        close();
        return false;
    }
    session_->rowReceived();
    row.resize(out_.size());
    for (size_t i = 0; i < out_.size(); ++i)
        row[i] = decode(out_[i], tx_);
    return true;
}

void FbStatement::close()
{
    // Also drops a singleton row not yet read.
    singleton_ = false;
    if (!rs_)
        return;
    try {
        FbStatus st;
        rs_->close(&st);  // releases on success
        rs_ = nullptr;
    } catch (const FbException&) {
        // The transaction may have ended under it; the handle is released below.
    }
    if (rs_)
        rs_->release();
    rs_ = nullptr;
}

qint64 FbStatement::affectedRows()
{
    // The reply holds the item byte and a two-byte length, then clauses of a tag byte, a two-byte
    // little-endian length and a little-endian count; p skips the three-byte header.
    const unsigned char items[] = {isc_info_sql_records, isc_info_end};
    unsigned char buf[128] = {};
    try {
        FbStatus st;
        st_->getInfo(&st, sizeof items, items, sizeof buf, buf);
    } catch (const FbException&) {
        return -1;
    }
    if (buf[0] != isc_info_sql_records)
        return -1;
    qint64 total = 0;
    const unsigned char* p = buf + 3;
    const unsigned char* end = buf + sizeof buf;
    // Stops at the end marker or the end of the buffer.
    while (p < end && *p != isc_info_end) {
        unsigned char tag = *p++;
        int len = p[0] | (p[1] << 8);
        p += 2;
        qint64 v = 0;
        for (int k = 0; k < len && k < 8; ++k)
            v |= qint64(p[k]) << (8 * k);
        // Only insert, update and delete counts are summed; -1 above means the counts could not be
        // read.
        if (tag == isc_info_req_insert_count || tag == isc_info_req_update_count || tag == isc_info_req_delete_count)
            total += v;
        p += len;
    }
    return total;
}

// ---------------------------------------------------------------- reading

Value FbStatement::decode(const Out& o, ITransaction* tx) const
{
    const unsigned char* slot = outBuf_.data() + o.offset;
    short nullFlag;
    // A nonzero null flag gives a null Value.
    std::memcpy(&nullFlag, outBuf_.data() + o.nullOffset, sizeof nullFlag);
    if (nullFlag)
        return {};
    // digits counts places after the point: scale -2 gives 2, so SQL_LONG 1235 decodes as decimal
    // 12.35.
    int digits = -o.info.scale;
    switch (o.type) {
    case SQL_SHORT: {
        qint16 x;
        std::memcpy(&x, slot, sizeof x);
        return digits > 0 ? Value::fromDecimalText(scaledToText(x, digits)) : Value(qint64(x));
    }
    case SQL_LONG: {
        qint32 x;
        std::memcpy(&x, slot, sizeof x);
        return digits > 0 ? Value::fromDecimalText(scaledToText(x, digits)) : Value(qint64(x));
    }
    case SQL_INT64: {
        qint64 x;
        std::memcpy(&x, slot, sizeof x);
        return digits > 0 ? Value::fromDecimalText(scaledToText(x, digits)) : Value(x);
    }
    case SQL_FLOAT: {
        float x;
        std::memcpy(&x, slot, sizeof x);
        return Value::fromFloat(x);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double x;
        std::memcpy(&x, slot, sizeof x);
        if (digits > 0 && std::isfinite(x))  // dialect-1 NUMERIC kept in a double
            return Value::fromDecimalText(QString::number(x, 'f', digits));
        return Value(x);
    }
    case SQL_BOOLEAN:
        return Value(*slot != 0);
    case SQL_TYPE_DATE: {
        ISC_DATE d;
        std::memcpy(&d, slot, sizeof d);
        return Value(dateOf(d));
    }
    case SQL_TYPE_TIME: {
        ISC_TIME t;
        std::memcpy(&t, slot, sizeof t);
        return Value(timeOf(t));
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, slot, sizeof ts);
        return Value(Timestamp::naive(dateOf(ts.timestamp_date), timeOf(ts.timestamp_time)));
    }
    case kSqlTimestampTzEx: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, slot, sizeof ts);
        qint16 offset;
        // The offset, in minutes, sits after the time stamp and the two-byte zone field.
        std::memcpy(&offset, slot + sizeof ts + 2, sizeof offset);
        // The instant comes in UTC; the value shows the wall clock at its offset.
        const Timestamp utc = Timestamp::naive(dateOf(ts.timestamp_date), timeOf(ts.timestamp_time));
        // Adds the offset to the UTC instant: 23:30 UTC on one day at +120 minutes becomes 01:30
        // the next day, with the offset kept as 7200 seconds.
        const qint64 wall = utc.wallKey() + qint64(offset) * 60 * 1000000;
        return Value(Timestamp::withOffset(QDate::fromJulianDay(wall / TimeOfDay::kUsecPerDay),
                                           TimeOfDay{wall % TimeOfDay::kUsecPerDay}, offset * 60));
    }
    case kSqlTimeTzEx: {
        ISC_TIME t;
        std::memcpy(&t, slot, sizeof t);
        qint16 offset;
        std::memcpy(&offset, slot + sizeof t + 2, sizeof offset);
        // The same shift wrapped into one day: 23:30 UTC at +120 gives 01:30, and 00:30 at -60
        // gives -30 minutes, which the line below turns into 23:30.
        qint64 us = (timeOf(t).usec + qint64(offset) * 60000000) % TimeOfDay::kUsecPerDay;
        return Value(TimeOfDay{us < 0 ? us + TimeOfDay::kUsecPerDay : us});
    }
    case SQL_TEXT:
    case SQL_VARYING: {
        QByteArray bytes;
        // CHAR fills its full declared length; VARCHAR starts with a two-byte length.
        if (o.type == SQL_TEXT) {
            bytes = QByteArray(reinterpret_cast<const char*>(slot), int(o.length));
        } else {
            ISC_USHORT len;
            std::memcpy(&len, slot, sizeof len);
            bytes = QByteArray(reinterpret_cast<const char*>(slot + sizeof len), int(len));
        }
        if (readAsText(o.info.sqlType)) {
            Int128 exact;
            QString t = QString::fromLatin1(bytes).trimmed();
            // INT128 and DECFLOAT come as text; keep them exact.
            if (t.contains(QLatin1Char('E'), Qt::CaseInsensitive)) {
                int digitsAfter = 0;
                QString mant = t.section(QRegularExpression(QStringLiteral("[eE]")), 0, 0);
                int exp = t.section(QRegularExpression(QStringLiteral("[eE]")), 1).toInt();
                if (mant.contains(QLatin1Char('.')))
                    digitsAfter = int(mant.size() - mant.indexOf(QLatin1Char('.')) - 1);
                int scale = qMax(0, digitsAfter - exp);
                if (textToScaled(t, scale, &exact))
                    return Value::fromDecimalText(scaledToText(exact, scale));
                return Value(t.toDouble());  // Infinity, NaN
            }
            // Text without an exponent is already plain decimal.
            return Value::fromDecimalText(t);
        }
        // The octets set is binary and comes back as bytes.
        if (int(o.info.charSet) == kCharSetOctets)
            return Value(bytes);
        QString s = int(o.info.charSet) == kCharSetNone ? utf8OrCp1250(bytes) : fromUtf8Value(bytes);
        return Value(o.trim ? trimTrailingBlanks(s) : s);
    }
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, slot, sizeof id);
        QByteArray data = readBlob(id, tx);
        if (o.info.subType != isc_blob_text)
            return Value(data);
        // The character set declared in the table, when known, wins over the one the result
        // reports, so a NONE column's text goes through the UTF-8 or Windows-1250 guess.
        int cs = o.info.declaredCharSet >= 0 ? o.info.declaredCharSet : int(o.info.charSet);
        return Value(cs == kCharSetNone ? utf8OrCp1250(data) : fromUtf8Value(data));
    }
    default:
        return {};  // arrays and the NULL literal
    }
}

} // namespace movaro::db::firebird
