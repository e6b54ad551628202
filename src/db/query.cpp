#include "db/query.h"
#include "db/valuepreview.h"
#include <QObject>
#include <QRegularExpression>
#include <algorithm>

namespace movaro::db {

Query::Query(Connection* connection) : mailbox_(std::make_unique<QObject>()) { setConnection(connection); }

Query::~Query()
{
    close();
    stopBackgroundWork();
    if (connection_)
        connection_->detach(this);
}

void Query::setConnection(Connection* c)
{
    close();
    if (connection_)
        connection_->detach(this);
    connection_ = c;
    if (connection_)
        connection_->attach(this);
}

void Query::setSQL(const QString& text)
{
    close();
    sql_ = text;
}

qint64 Query::execSQL()
{
    if (!connection_)
        throw DbError(QStringLiteral("The statement has no connection"));
    return connection_->session().execute(sql_);
}

namespace {

// The table of a single-table SELECT as written; `quoted` tells whether the
// statement quoted it.
QString selectTable(const QString& sql, bool* quoted)
{
    *quoted = false;
    // select <list> from <one table> [alias] [where|group|order|having|limit ...]
    static const QRegularExpression re(
        QStringLiteral("^\\s*select\\s+(?:distinct\\s+)?.+?\\s+from\\s+"
                       "(\"(?:[^\"]|\"\")+\"|`[^`]+`|\\[[^\\]]+\\]|[A-Za-z0-9_$#.]+)"
                       "(?:\\s+(?:as\\s+)?(?!where\\b|group\\b|order\\b|having\\b|limit\\b|rows\\b|fetch\\b|for\\b|offset\\b)[A-Za-z_][A-Za-z0-9_]*)?"
                       "\\s*(?:(?:where|group|order|having|limit|rows|fetch|for|offset)\\b.*)?;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    auto m = re.match(sql);
    if (!m.hasMatch())
        return {};
    QString t = m.captured(1);
    // A join, a sub-select, a union or a list of tables has no single table to write to.
    static const QRegularExpression multi(QStringLiteral("\\b(join|union|intersect|except)\\b|\\(\\s*select\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression fromWord(QStringLiteral("\\bfrom\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression clauseWord(QStringLiteral("\\b(where|order|group|having)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QString fromList = sql.mid(m.capturedStart(1)).section(clauseWord, 0, 0);
    if (multi.match(sql).hasMatch() || sql.count(fromWord) != 1 || fromList.contains(QLatin1Char(',')))
        return {};
    if ((t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"'))) ||
        (t.startsWith(QLatin1Char('`')) && t.endsWith(QLatin1Char('`'))) ||
        (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))) {
        t = t.mid(1, t.size() - 2);
        t.replace(QStringLiteral("\"\""), QStringLiteral("\""));
        *quoted = true;
    }
    return t;
}


// An unquoted name in a statement stands for the spelling the engine folds it
// to (upper case on Firebird, lower case on PostgreSQL): the spelling that the
// engine leaves unquoted.
QString unquotedSpelling(const DriverConnection& s, const QString& t)
{
    if (s.quoteIdentifier(t) == t)
        return t;
    for (const QString& folded : {t.toUpper(), t.toLower()})
        if (s.quoteIdentifier(folded) == folded)
            return folded;
    return t;
}

} // namespace

QString Query::tableOfSelect(const QString& sql)
{
    bool quoted = false;
    return selectTable(sql, &quoted);
}

QString Query::countStatement(const QString& sql)
{
    QString body = sql.trimmed();
    while (body.endsWith(QLatin1Char(';')))
        body.chop(1);
    return QStringLiteral("SELECT COUNT(*) FROM (%1) movaro_rows").arg(body);
}

void Query::doOpen()
{
    if (!connection_)
        throw DbError(QStringLiteral("The query has no connection"));
    ++generation_;
    countAsked_ = false;
    counted_ = -1;
    countAdjust_ = 0;
    DriverConnection& s = connection_->session();
    Opened opened = ran_.cursor ? std::move(ran_) : runStatement(s, sql_, connection_->describe());
    updateTable_ = opened.updateTable;
    keyColumns_ = std::move(opened.keyColumns);
    cursor_ = std::move(opened.cursor);
    setFields(cursor_->fields());
    fetchMore();
}

void Query::openOnCursor(Opened ran)
{
    close();
    ran_ = std::move(ran);
    try {
        open();
    } catch (...) {
        ran_ = Opened();
        throw;
    }
    ran_ = Opened();
}

Query::Opened Query::runStatement(DriverConnection& s, const QString& sql, const QString& where)
{
    if (sql.trimmed().isEmpty())
        throw DbError(QStringLiteral("%1: the query has no statement").arg(where));
    Opened o;
    bool quoted = false;
    o.updateTable = selectTable(sql, &quoted);
    if (!quoted && !o.updateTable.isEmpty())
        o.updateTable = unquotedSpelling(s, o.updateTable);
    // The key is asked before the rows start to stream: asked later, on an engine
    // whose session runs one statement at a time, it would wait for every row.
    if (!o.updateTable.isEmpty()) {
        try {
            o.keyColumns = s.primaryKey(o.updateTable);
        } catch (const DbError&) {
            // Asked again, with its error shown, when a row is changed.
        }
    }
    o.cursor = s.query(sql);
    return o;
}

void Query::doClose()
{
    stopBackgroundWork();
    cursor_.reset();
}

void Query::stopBackgroundWork()
{
    ++generation_;
    // A fetch under way may wait long on the server (a slow statement, a row
    // still being computed): it is interrupted, not waited for.
    if (loader_.running() && connection_)
        connection_->interrupt();
    loader_.take();  // waits: the cursor must not be closed under a fetch
    addOnArrival_ = packetReady_ = false;
    counter_.cancel();
    countAsked_ = false;
    counted_ = -1;
    countAdjust_ = 0;
}

void Query::releaseCursor()
{
    // The packet under way keeps its rows; they are added when it arrives.
    loader_.wait();
    cursor_.reset();
}

void Query::fetchMore()
{
    if (loader_.pending()) {
        takePacket();
        return;
    }
    if (!cursor_)
        return;
    // A packet also ends at kPacketBytes: rows of large values come a few at a
    // time, as the grid scrolls to them, not a packet's worth at once.
    addPacket(PacketLoader::fetchPacket(*cursor_, packetSize_, kPacketBytes));
}

void Query::takePacket()
{
    PacketLoader::Packet p = loader_.take();
    addOnArrival_ = packetReady_ = false;
    addPacket(std::move(p));
}

void Query::addPacket(PacketLoader::Packet p)
{
    if (p.ended)
        cursor_.reset();
    // Rows fetched before a failure are kept: the cursor has gone past them.
    appendFetchedRows(std::move(p.rows));
    if (p.error)
        std::rethrow_exception(p.error);
    if (p.ended)
        notify(DataSetObserver::Event::TotalChanged);
}

bool Query::fetchMoreInBackground()
{
    if (loader_.pending()) {
        if (!packetReady_) {
            addOnArrival_ = true;  // on its way: added when it arrives
            return true;
        }
        addPacket();
        return true;
    }
    if (!cursor_)
        return false;
    startLoad(true);
    return true;
}

void Query::addPacket()
{
    // The views hear of a failure as of one met on the loader's thread.
    try {
        takePacket();
        readAheadInBackground();
    } catch (const DbError& e) {
        reportFetchError(e.text());
    } catch (const std::exception& e) {
        reportFetchError(QString::fromLocal8Bit(e.what()));
    }
}

void Query::readAheadInBackground()
{
    if (!loader_.pending() && cursor_ && active())
        startLoad(false);
}

void Query::startLoad(bool addOnArrival)
{
    addOnArrival_ = addOnArrival;
    packetReady_ = false;
    QObject* mailbox = mailbox_.get();
    const quint64 generation = generation_;
    loader_.start(cursor_.get(), packetSize_, kPacketBytes, [this, mailbox, generation] {
        QMetaObject::invokeMethod(mailbox, [this, generation] { packetArrived(generation); }, Qt::QueuedConnection);
    });
}

void Query::packetArrived(quint64 generation)
{
    if (generation != generation_ || !loader_.pending())
        return;  // a packet of a closed statement, or taken over by fetchMore()
    if (!addOnArrival_) {
        packetReady_ = true;  // read ahead: waits for the view's next request
        return;
    }
    addPacket();
}

void Query::countInBackground()
{
    // Everything fetched: the total is known without asking.
    if (countAsked_ || !active() || !connection_ || !cursor_ || tableOfSelect(sql_).isEmpty())
        return;
    countAsked_ = true;
    QObject* mailbox = mailbox_.get();
    const quint64 generation = generation_;
    counter_.start(connection_->params(), connection_->sessionInit(), sql_, [this, mailbox, generation](qint64 n) {
        QMetaObject::invokeMethod(mailbox, [this, generation, n] { counted(generation, n); }, Qt::QueuedConnection);
    });
}

void Query::counted(quint64 generation, qint64 rows)
{
    if (generation != generation_ || rows < 0)
        return;
    counted_ = rows;
    countAdjust_ = 0;  // edits made before the count are in it
    notify(DataSetObserver::Event::TotalChanged);
}

qint64 Query::totalRowCount() const
{
    if (!active())
        return -1;
    if (!canFetchMore())
        return recordCount();
    // The engine counted the statement's rows; a filter hides some of them.
    if (counted_ < 0 || filterActive())
        return -1;
    return std::max(counted_ + countAdjust_, qint64(recordCount()));
}

void Query::requireTable(const char* what) const
{
    if (updateTable_.isEmpty())
        throw DbError(QStringLiteral("Cannot %1 a row: the statement does not read a single table").arg(QLatin1String(what)));
}

void Query::locator(DriverConnection& s, const Row& values, QStringList* cols, Row* vals)
{
    cols->clear();
    vals->clear();
    if (!keyColumns_)
        keyColumns_ = s.primaryKey(updateTable_);
    const FieldDefs& f = fields();
    if (!keyColumns_->isEmpty()) {
        bool allPresent = true;
        for (const QString& k : *keyColumns_) {
            int i = fieldIndex(k);
            if (i < 0) {
                allPresent = false;
                break;
            }
            *cols << f[i].name;
            vals->push_back(values[size_t(i)]);
        }
        if (allPresent)
            return;
        cols->clear();
        vals->clear();
    }
    // No key: every comparable column; blobs are left out because not every
    // engine can compare them.
    for (int i = 0; i < f.size(); ++i) {
        if (isBinaryType(f[i].type) || f[i].type == ftMemo || f[i].type == ftWideMemo)
            continue;
        *cols << f[i].name;
        vals->push_back(values[size_t(i)]);
    }
}

void Query::doInsertRow(Row& values, const std::vector<bool>& assigned)
{
    requireTable("insert");
    QStringList cols;
    Row vals;
    for (int i = 0; i < fieldCount(); ++i) {
        if (!assigned[size_t(i)])
            continue;
        cols << fields()[i].name;
        vals.push_back(values[size_t(i)]);
    }
    connection_->session().changeOneRow([&](DriverConnection& s) { return s.insertRow(updateTable_, cols, vals); });
    ++countAdjust_;
}

void Query::doUpdateRow(const Row& oldValues, const Row& newValues, const std::vector<bool>& changed)
{
    requireTable("update");
    QStringList setCols, whereCols;
    Row setVals, whereVals;
    for (int i = 0; i < fieldCount(); ++i) {
        if (changed[size_t(i)]) {
            setCols << fields()[i].name;
            setVals.push_back(newValues[size_t(i)]);
        }
    }
    const qint64 n = connection_->session().changeOneRow([&](DriverConnection& s) {
        locator(s, oldValues, &whereCols, &whereVals);
        return s.updateRow(updateTable_, setCols, setVals, whereCols, whereVals);
    });
    if (n == 0)
        throw DbError(QStringLiteral("%1: the row to update was not found in %2 (changed or deleted by someone else?)")
                          .arg(connection_->describe(), updateTable_));
}

void Query::doDeleteRow(const Row& values)
{
    requireTable("delete");
    QStringList whereCols;
    Row whereVals;
    const qint64 n = connection_->session().changeOneRow([&](DriverConnection& s) {
        locator(s, values, &whereCols, &whereVals);
        return s.deleteRow(updateTable_, whereCols, whereVals);
    });
    if (n == 0)
        throw DbError(QStringLiteral("%1: the row to delete was not found in %2 (changed or deleted by someone else?)")
                          .arg(connection_->describe(), updateTable_));
    --countAdjust_;
}

} // namespace movaro::db
