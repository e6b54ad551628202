/*
 * Writes a data set to a one-sheet .xls file through TXLSWriter. Both exporters follow the same
 * order: they choose fields, trim them to the sheet's columns with fitColumns and open the writer.
 * They then write BOF, CODEPAGE and DIMENSIONS through beginSheet, the header cells in row 0 and
 * the data rows through writeRows, then EOF, and finally call close. close is the step that
 * reports a flush or close failure. Rows are read through rowExists and rowAt, which fetch more
 * records as needed without moving the cursor.
 */
#include "grid/xlsexport.h"
#include "db/dataset.h"
#include "grid/xlswriter.h"
#include <QRegularExpression>
#include <algorithm>

namespace movaro {

namespace {

QString displayLabel(const db::DataSet& ds, const QStringList& labels, int field)
{
    // QStringList::value returns an empty string for an index beyond the list, so both a missing
    // and an empty label fall back to the field name.
    QString l = labels.value(field);
    return l.isEmpty() ? ds.fields()[field].name : l;
}

// Which fields "name=value" lines choose: the first line of a name counts.
std::vector<bool> chosenFields(const db::DataSet& ds, const QString& sWithCols)
{
    QHash<QString, QString> values;
    // "\r\n" is tried first, so a Windows line break splits once and yields no empty line.
    for (const QString& line : sWithCols.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines without "=" or with "=" first, and so an empty name, are skipped.
        if (eq <= 0)
            continue;
        QString name = line.left(eq).toCaseFolded();
        if (!values.contains(name))
            values.insert(name, line.mid(eq + 1));
    }
    std::vector<bool> chosen(size_t(ds.fieldCount()));
    for (int i = 0; i < ds.fieldCount(); ++i)
        chosen[size_t(i)] = values.value(ds.fields()[i].name.toCaseFolded()) == QLatin1String("A");
    return chosen;
}

// Keeps the first chosen fields that fit the sheet's columns; counts the rest.
int fitColumns(std::vector<bool>& chosen)
{
    int columns = 0, leftOut = 0;
    for (size_t f = 0; f < chosen.size(); ++f) {
        if (!chosen[f])
            continue;
        // Example: 300 chosen fields keep the first 256 and report 44 left out.
        if (columns < kXlsSheetColumns) {
            ++columns;
        } else {
            chosen[f] = false;
            ++leftOut;
        }
    }
    return leftOut;
}

bool rowExists(db::DataSet& ds, int i)
{
    // This fetches until row i is loaded or the data set has nothing more to fetch.
    while (i >= ds.recordCount() && ds.canFetchMore())
        ds.fetchMore();
    return i < ds.recordCount();
}

// Writes the visible rows, the chosen fields of each at consecutive columns from
// row 1 on. Rows are read by position so that the cursor, and the grid that
// follows it, stay where the user left them.
void writeRows(TXLSWriter& w, db::DataSet& ds, const std::vector<bool>& chosen, XlsExportResult* result)
{
    const db::FieldDefs& fields = ds.fields();
    // Row 0 holds the header, so at most 16,383 data rows fit. With the default maxRows of 0xFFFF
    // the sheet bound decides.
    const int limit = std::min(int(w.maxRows), kXlsSheetRows - 1);
    int i = 0;
    for (; i < limit && rowExists(ds, i); ++i) {
        const db::Row& row = ds.rowAt(i);
        quint16 col = 0;
        for (int f = 0; f < int(fields.size()); ++f) {
            if (!chosen[size_t(f)])
                continue;
            // A row with fewer values than fields gets NULL for the missing ones.
            static const db::Value null;
            w.WriteField(quint16(i + 1), col++, fields[f], size_t(f) < row.size() ? row[size_t(f)] : null);
        }
    }
    result->rowsWritten = i;
    // rowsLeftOut is set only when the limit was reached, and it probes for one more row, which
    // may fetch more records.
    result->rowsLeftOut = i == limit && rowExists(ds, i);
}

void beginSheet(TXLSWriter& w, const db::DataSet& ds)
{
    // DIMENSIONS must cover every field. With 150 fields maxCols becomes 151; with 400 it is
    // capped at 256. Up to 100 fields keep the default.
    if (ds.fieldCount() > w.maxCols)
        w.maxCols = quint16(std::min(ds.fieldCount() + 1, kXlsSheetColumns));
    w.WriteBOF();
    w.WriteCodePage();
    w.WriteDimension();
}

} // namespace

XlsExportResult DataSetToXLS(db::DataSet& ds, const QString& fname, const QStringList& displayLabels)
{
    XlsExportResult result;
    std::vector<bool> chosen(size_t(ds.fieldCount()), true);
    result.columnsLeftOut = fitColumns(chosen);
    TXLSWriter w(fname);
    beginSheet(w, ds);
    for (int i = 0; i < ds.fieldCount(); ++i)
        if (chosen[size_t(i)])
            w.CellStr(0, quint16(i), displayLabel(ds, displayLabels, i));
    writeRows(w, ds, chosen, &result);
    w.WriteEOF();
    w.close();
    return result;
}

XlsExportResult DataSetWithColsToXLS(db::DataSet& ds, const QString& fname, const QString& sWithCols,
                                     bool bSetOriginFieldName, const QStringList& displayLabels)
{
    XlsExportResult result;
    std::vector<bool> chosen = chosenFields(ds, sWithCols);
    result.columnsLeftOut = fitColumns(chosen);
    TXLSWriter w(fname);
    beginSheet(w, ds);
    quint16 col = 0;
    for (int i = 0; i < ds.fieldCount(); ++i) {
        if (!chosen[size_t(i)])
            continue;
        QString header = bSetOriginFieldName ? ds.fields()[i].name : displayLabel(ds, displayLabels, i);
        // col advances only for chosen fields, keeping headers packed over their data columns.
        w.CellStr(0, col++, header, kFramedCell);
    }
    writeRows(w, ds, chosen, &result);
    w.WriteEOF();
    w.close();
    return result;
}

bool OpenXLSFileName(const QString& fname, const std::function<bool(const QString&)>& opener)
{
    // With no opener the file is not opened and false is returned.
    return opener ? opener(fname) : false;
}

} // namespace movaro
