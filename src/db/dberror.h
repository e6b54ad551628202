#pragma once
#include <QString>
#include <stdexcept>

namespace movaro::db {

// Where a failed store happened, as far as the engine tells: rows are counted
// from 1 among the rows given to one bulk writer (or the one row of a single
// insert); 0 when unknown. A batch that failed as a whole names its first and
// last rows instead of one row.
struct StoreSite {
    qint64 row = 0;
    qint64 firstRow = 0, lastRow = 0;
    QString column;  // the target column the engine named; empty when it did not
    int value = -1;  // the statement parameter (from 0) whose value could not be sent
};

// Every failure of the data-access layer: the text names what failed (server,
// file, table, field, row) and carries the engine's own message.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    DbError(const QString& text, StoreSite site) : DbError(text) { site_ = std::move(site); }
    const QString& text() const { return text_; }
    const StoreSite& site() const { return site_; }
private:
    QString text_;
    StoreSite site_;
};

} // namespace movaro::db
