/*
 * TXLSWriter streams BIFF records to a file one after another. Each record starts with a
 * little-endian id and length. Cell records add two position words and three attribute bytes,
 * built by SetCellAtribut. Every write goes through write, which throws XlsFileError on a short
 * write, so the file ends at the last complete write. Callers must emit BOF, CODEPAGE and
 * DIMENSIONS first, then cells, then EOF, then call close. WriteField chooses the record for a
 * value from the field type via cellKindOf.
 */
#include "grid/xlswriter.h"
#include "db/codepage.h"
#include "db/dberror.h"
#include "db/fieldtype.h"
#include <cmath>
#include <QtEndian>
#include <cstring>

namespace movaro {

namespace {

constexpr quint16 kBOF = 0x0809, kCodePage = 0x0042, kDimensions = 0x0000, kEOF = 0x000A;
constexpr quint16 kLabel = 0x0004, kInteger = 0x0002, kNumber = 0x0003;
// The LABEL record stores the text length in one byte.
constexpr int kMaxTextBytes = 255;

enum class CellKind { Text, Integer, Number, Empty };

// The listed types are decided before the general predicates, so ftBoolean and ftVariant become
// text.
CellKind cellKindOf(int type)
{
    using namespace db;
    switch (type) {
    case ftSmallint: case ftWord: case ftShortint: case ftByte:
        return CellKind::Integer;
    case ftFloat: case ftBCD: case ftCurrency: case ftFMTBcd: case ftExtended: case ftSingle:
        return CellKind::Number;
    case ftBoolean: case ftVariant:
        return CellKind::Text;
    default:
        if (isTextType(type) || isIntegerType(type) || isDateTimeType(type))
            return CellKind::Text;
        return CellKind::Empty;  // binary data and the platform's object kinds
    }
}

} // namespace

void SetCellAtribut(const TSetOfAtribut& value, quint8* FAtribut, int i)
{
    // Byte 1 is always written as 0.
    quint8 bytes[3] = {0, 0, 0};
    if (value.contains(acHidden))
        bytes[0] |= 0x80;
    if (value.contains(acLocked))
        bytes[0] |= 0x40;
    if (value.contains(acShaded))
        bytes[2] |= 0x80;
    if (value.contains(acBottomBorder))
        bytes[2] |= 0x40;
    if (value.contains(acTopBorder))
        bytes[2] |= 0x20;
    if (value.contains(acRightBorder))
        bytes[2] |= 0x10;
    if (value.contains(acLeftBorder))
        bytes[2] |= 0x08;
    // Only one alignment is applied, by priority: left, then center, right and fill.
    if (value.contains(acLeft))
        bytes[2] |= 1;
    else if (value.contains(acCenter))
        bytes[2] |= 2;
    else if (value.contains(acRight))
        bytes[2] |= 3;
    else if (value.contains(acFill))
        bytes[2] |= 4;
    // At most three bytes are written. cellHeader passes 2, which fills all three.
    for (int b = 0; b <= i && b < 3; ++b)
        FAtribut[b] = bytes[b];
}

TXLSWriter::TXLSWriter(const QString& vFileName) : fileName_(vFileName), fstream(vFileName)
{
    // Truncate empties an existing file, so no old records remain past the new end.
    if (!fstream.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw XlsFileError(QStringLiteral("Cannot create the file \"%1\": %2").arg(vFileName, fstream.errorString()));
}

TXLSWriter::~TXLSWriter()
{
    // Errors at this point are not reported; only close() reports them.
    fstream.close();
}

void TXLSWriter::fail(const QString& what) const
{
    throw XlsFileError(QStringLiteral("Cannot %1 the file \"%2\": %3").arg(what, fileName_, fstream.errorString()));
}

void TXLSWriter::write(const char* data, qint64 size)
{
    if (fstream.write(data, size) != size)
        fail(QStringLiteral("write"));
}

void TXLSWriter::WriteWord(quint16 w)
{
    char b[2];
    // Written little-endian whatever the host's byte order.
    qToLittleEndian(w, b);
    write(b, 2);
}

void TXLSWriter::recordHeader(quint16 id, quint16 length)
{
    char b[4];
    qToLittleEndian(id, b);
    qToLittleEndian(length, b + 2);
    write(b, 4);
}

void TXLSWriter::WriteBOF()
{
    // Length 6 covers the three words that follow.
    recordHeader(kBOF, 6);
    WriteWord(0x0000);  // version
    WriteWord(0x0010);  // worksheet
    WriteWord(0x0000);
}

void TXLSWriter::WriteCodePage()
{
    recordHeader(kCodePage, 2);
    // Matches the encoding CellStr uses through toCp1250.
    WriteWord(1250);
}

void TXLSWriter::WriteDimension()
{
    // Length 8 covers four words: first row, maxRows, first column, maxCols.
    recordHeader(kDimensions, 8);
    WriteWord(0);
    WriteWord(maxRows);
    WriteWord(0);
    WriteWord(maxCols);
}

void TXLSWriter::WriteEOF()
{
    recordHeader(kEOF, 0);
}

void TXLSWriter::cellHeader(quint16 id, quint16 length, quint16 vCol, quint16 vRow, const TSetOfAtribut& a)
{
    // 4 bytes of record header, 2 for each position word and 3 attribute bytes make 11.
    char b[11];
    qToLittleEndian(id, b);
    qToLittleEndian(length, b + 2);
    qToLittleEndian(vCol, b + 4);
    qToLittleEndian(vRow, b + 6);
    SetCellAtribut(a, reinterpret_cast<quint8*>(b + 8), 2);
    write(b, sizeof b);
}

void TXLSWriter::CellStr(quint16 vCol, quint16 vRow, const QString& aValue, const TSetOfAtribut& vAtribut)
{
    // One byte per character in code page 1250, so the cut never splits one. Twice
    // the limit in UTF-16 units always holds 255 characters, so a long memo is
    // not converted whole.
    QByteArray text = db::toCp1250(aValue.left(2 * kMaxTextBytes)).left(kMaxTextBytes);
    // The length counts 7 bytes of position and attributes, the length byte and the text. "abc"
    // gives 11, or 15 bytes on disk with the header.
    cellHeader(kLabel, quint16(8 + text.size()), vCol, vRow, vAtribut);
    char n = char(quint8(text.size()));
    write(&n, 1);
    writeBytes(text);
}

void TXLSWriter::CellWord(quint16 vCol, quint16 vRow, quint16 aValue, const TSetOfAtribut& vAtribut)
{
    // 7 bytes of position and attributes plus the 2-byte value.
    cellHeader(kInteger, 9, vCol, vRow, vAtribut);
    WriteWord(aValue);
}

void TXLSWriter::CellDouble(quint16 vCol, quint16 vRow, double aValue, const TSetOfAtribut& vAtribut)
{
    // 7 bytes of position and attributes plus the 8-byte double.
    cellHeader(kNumber, 15, vCol, vRow, vAtribut);
    quint64 bits;
    // memcpy takes the double's bit pattern as an integer so it can be written little-endian.
    std::memcpy(&bits, &aValue, sizeof bits);
    char b[8];
    qToLittleEndian(bits, b);
    write(b, 8);
}

void TXLSWriter::WriteField(quint16 vCol, quint16 vRow, const db::FieldDef& field, const db::Value& value)
{
    CellKind kind = cellKindOf(field.type);
    if (kind == CellKind::Empty) {
        // Binary fields still get a LABEL, with no text.
        CellStr(vCol, vRow, QString());
        return;
    }
    // A NULL number stays an empty cell: a 0 in its place would count in sums
    // and averages.
    if (value.isNull() || kind == CellKind::Text) {
        CellStr(vCol, vRow, value.toText());
        return;
    }
    // A value a loosely typed engine stored against its column's type is kept as
    // its text rather than lost.
    try {
        if (kind == CellKind::Integer) {
            qint64 v = value.toInt64();
            // The INTEGER record holds 0..65535 only; outside that a NUMBER keeps the value.
            if (v >= 0 && v <= 0xFFFF)
                CellWord(vCol, vRow, quint16(v));
            else
                CellDouble(vCol, vRow, double(v));
        } else {
            // A NUMBER record may not hold NaN or an infinity: those go as text.
            const double d = value.toDouble();
            if (std::isfinite(d))
                CellDouble(vCol, vRow, d);
            else
                CellStr(vCol, vRow, value.toText());
        }
    } catch (const db::DbError&) {
        CellStr(vCol, vRow, value.toText());
    }
}

void TXLSWriter::close()
{
    if (!fstream.isOpen())
        return;
    // A flush failure is reported before closing. An error that appears only at close is checked
    // afterwards.
    if (!fstream.flush())
        fail(QStringLiteral("write"));
    fstream.close();
    if (fstream.error() != QFileDevice::NoError)
        fail(QStringLiteral("close"));
}

} // namespace movaro
