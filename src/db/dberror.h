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
    enum class Kind {
        Refused,      // the engine answered with an error: the request was not carried out
        Lost,         // the connection broke before the answer came
        TimedOut,     // the server did not answer within the session's timeout
        Interrupted,  // interrupt() ended the wait
    };

    explicit DbError(const QString& text, Kind kind = Kind::Refused)
        : std::runtime_error(text.toStdString()), text_(text), kind_(kind) {}
    DbError(const QString& text, StoreSite site, Kind kind = Kind::Refused) : DbError(text, kind) { site_ = std::move(site); }
    // The same error, placed at `site`.
    DbError withSite(StoreSite site) const
    {
        DbError e(*this);
        e.site_ = std::move(site);
        return e;
    }
    const QString& text() const { return text_; }
    Kind kind() const { return kind_; }
    const StoreSite& site() const { return site_; }
    // The request may or may not have been carried out: its answer never came.
    bool answerMissing() const { return kind_ != Kind::Refused; }
private:
    QString text_;
    Kind kind_;
    StoreSite site_;
};

// A message as a person can read it wherever it goes (a message box, a C string
// on a terminal): control characters other than tab and line ends, which a
// corrupt file can put into names, are written as \xNN instead of cutting or
// garbling the text after them.
inline QString readableText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0x7F)
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

} // namespace movaro::db
