#pragma once
#include <QString>
#include <stdexcept>

namespace movaro::db {

// Every failure of the data-access layer: the text names what failed (server,
// file, table, field, row) and carries the engine's own message.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }
private:
    QString text_;
};

} // namespace movaro::db
