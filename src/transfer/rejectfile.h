#pragma once
// The reject file of a run that skips bad rows: CSV with a header, UTF-8, one line
// per skipped row with its source row number, the mapping entry and the error,
// then the values the row was to store, so it can be read, mended and loaded again.
#include "db/driver.h"
#include <QFile>
#include <QString>
#include <QStringList>

namespace movaro {

class RejectFile {
public:
    // Creates (or empties) the file and writes the header: source_row,
    // mapping_entry, error, then the target columns. Throws db::DbError naming
    // the file when it cannot be written.
    RejectFile(const QString& path, const QStringList& columns);

    // One skipped row; written through at once, so a run that ends badly keeps
    // every line. Throws db::DbError naming the file when writing fails.
    void write(qint64 sourceRow, const QString& entry, const QString& error, const db::Row& values);

    qint64 rows() const { return rows_; }
    const QString& path() const { return path_; }

    // One CSV field: NULL is an empty field, empty text a quoted one ("");
    // binary is written as \x and its bytes in hex.
    static QString field(const db::Value& v);
    static QString quoted(const QString& text);

private:
    void put(const QString& line);

    QString path_;
    QFile file_;
    qint64 rows_ = 0;
};

} // namespace movaro
