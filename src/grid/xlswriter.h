#pragma once
// TXLSWriter: writes the records of a one-sheet .xls file (BIFF cell records
// behind a BOF, CODEPAGE and DIMENSIONS) straight to a file, record by record.
#include "db/fielddef.h"
#include "db/value.h"
#include <QFile>
#include <QString>
#include <initializer_list>
#include <stdexcept>

namespace movaro {

// A file the writer could not create or write; the text names the file.
class XlsFileError : public std::runtime_error {
public:
    explicit XlsFileError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }
private:
    QString text_;
};

// What one sheet of this format holds: readers refuse or drop cells beyond
// row 16,383 or column 255 (0-based).
inline constexpr int kXlsSheetRows = 16384;
inline constexpr int kXlsSheetColumns = 256;

// Cell attributes, in the order of their bits.
enum TAtributCell {
    acHidden, acLocked, acShaded, acBottomBorder, acTopBorder, acRightBorder, acLeftBorder,
    acLeft, acCenter, acRight, acFill
};

class TSetOfAtribut {
public:
    constexpr TSetOfAtribut() = default;
    constexpr TSetOfAtribut(std::initializer_list<TAtributCell> members)
    {
        for (TAtributCell m : members)
            bits_ |= quint16(1u << m);
    }
    constexpr bool contains(TAtributCell m) const { return bits_ & (1u << m); }
    constexpr bool operator==(const TSetOfAtribut&) const = default;
private:
    quint16 bits_ = 0;
};

// The thin frame on all four sides of the header cells of a column export.
inline constexpr TSetOfAtribut kFramedCell{acBottomBorder, acTopBorder, acRightBorder, acLeftBorder};

// Clears bytes 0..i of `FAtribut` and fills them from `value`: byte 0 hidden and
// locked, byte 1 nothing, byte 2 shading, borders and the horizontal alignment.
void SetCellAtribut(const TSetOfAtribut& value, quint8* FAtribut, int i);

class TXLSWriter {
public:
    // Creates the file, or empties an existing one. Throws XlsFileError.
    explicit TXLSWriter(const QString& vFileName);
    ~TXLSWriter();
    TXLSWriter(const TXLSWriter&) = delete;
    TXLSWriter& operator=(const TXLSWriter&) = delete;

    quint16 maxCols = 100;    // column limit written into DIMENSIONS
    quint16 maxRows = 0xFFFF; // row limit written into DIMENSIONS; bound of the exporters' rows

    void WriteWord(quint16 w);
    void WriteBOF();
    void WriteCodePage();
    void WriteDimension();
    void WriteEOF();

    // One LABEL, INTEGER or NUMBER record. `vCol` goes into the record's row
    // position and `vRow` into its column position: callers pass the sheet row
    // first. Text is written in code page 1250, cut at 255 bytes.
    void CellStr(quint16 vCol, quint16 vRow, const QString& aValue, const TSetOfAtribut& vAtribut = {});
    void CellWord(quint16 vCol, quint16 vRow, quint16 aValue, const TSetOfAtribut& vAtribut = {});
    void CellDouble(quint16 vCol, quint16 vRow, double aValue, const TSetOfAtribut& vAtribut = {});

    // The cell for one field value, by the field's type: small integers as
    // INTEGER (negative ones as NUMBER, which keeps their sign), floating and
    // decimal numbers as NUMBER, binary data as an empty LABEL, everything else
    // (NULL included) as its text in a LABEL.
    void WriteField(quint16 vCol, quint16 vRow, const db::FieldDef& field, const db::Value& value);

    // Flushes and closes the file; throws XlsFileError when the data did not all
    // reach it (a full disk). The destructor closes without reporting.
    void close();

    const QString& fileName() const { return fileName_; }

private:
    void write(const char* data, qint64 size);
    void writeBytes(const QByteArray& b) { write(b.constData(), b.size()); }
    void recordHeader(quint16 id, quint16 length);
    void cellHeader(quint16 id, quint16 length, quint16 vCol, quint16 vRow, const TSetOfAtribut& a);
    [[noreturn]] void fail(const QString& what) const;

    QString fileName_;
    QFile fstream;
};

} // namespace movaro
