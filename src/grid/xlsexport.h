#pragma once
// Exports the visible rows of a data set into an .xls file, and opens such a file.
#include <QString>
#include <QStringList>
#include <functional>

namespace movaro::db { class DataSet; }

namespace movaro {

// What an export put into the file. A sheet holds the header and 16,383 data
// rows in 256 columns; what does not fit is left out and counted here, so that
// the caller can tell the user.
struct XlsExportResult {
    int rowsWritten = 0;        // data rows, without the header
    bool rowsLeftOut = false;   // the data set had more rows than the sheet holds
    int columnsLeftOut = 0;     // chosen fields beyond the 256th column
};

// All fields, headed by their display labels. `displayLabels` gives the label
// of field i; a missing or empty entry means the field name.
// The data set's cursor does not move.
// Throws XlsFileError (file) or db::DbError (data set); after an error the file
// ends where writing stopped.
XlsExportResult DataSetToXLS(db::DataSet& ds, const QString& fname, const QStringList& displayLabels = {});

// The fields chosen in `sWithCols` (lines "name=A"; names without regard to
// case; any other value or a missing name leaves the field out), packed into
// adjacent columns under framed header cells: the field name when
// `bSetOriginFieldName` is true, else the display label.
XlsExportResult DataSetWithColsToXLS(db::DataSet& ds, const QString& fname, const QString& sWithCols,
                                     bool bSetOriginFieldName, const QStringList& displayLabels = {});

// Opens the file with the program the desktop associates with it, through
// `opener` (the interface's prompter in the program). Returns what `opener` says.
bool OpenXLSFileName(const QString& fname, const std::function<bool(const QString&)>& opener);

} // namespace movaro
