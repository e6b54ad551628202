#pragma once
// Query: a data set over a connection and a statement. Rows come from the server
// in packets as the cursor or a grid asks for them; recordCount() counts the rows
// fetched so far. Inserted, edited and deleted rows are written to the table the
// statement reads ("select * from T", or the single FROM table of a typed SELECT).
#include "db/connection.h"
#include "db/dataset.h"
#include "db/packetloader.h"
#include "db/rowcounter.h"
#include <optional>

class QObject;

namespace movaro::db {

class Query : public DataSet {
public:
    explicit Query(Connection* connection = nullptr);
    ~Query() override;

    void setConnection(Connection* c);
    Connection* connection() const { return connection_; }

    void setSQL(const QString& text);  // closes the query
    const QString& sql() const { return sql_; }

    // What open() learns on the server before reading rows: the table rows are
    // written to, its key, and the statement's cursor.
    struct Opened {
        QString updateTable;
        std::optional<QStringList> keyColumns;
        std::unique_ptr<Cursor> cursor;
    };
    // Runs a query's statement on `session`, as open() does, on whatever thread
    // holds the session alone (the window runs it on a worker). `where` names the
    // connection in the error of an empty statement.
    static Opened runStatement(DriverConnection& session, const QString& sql, const QString& where);
    // Opens on what runStatement() gave for this query's statement on the
    // connection's session; the rows come from its cursor as from open().
    void openOnCursor(Opened ran);

    // Runs a statement that returns no rows on the connection.
    qint64 execSQL();

    void setPacketSize(int rows) { packetSize_ = rows > 0 ? rows : 1; }
    int packetSize() const { return packetSize_; }

    // The table rows are written to; empty when the statement has no single table.
    QString updateTable() const { return updateTable_; }
    // Parses "select ... from T [where|order|group|...]" for its single table; empty
    // for joins, subselects and unions.
    static QString tableOfSelect(const QString& sql);
    // "SELECT COUNT(*) FROM (<sql>) movaro_rows": the rows a statement gives,
    // counted by the engine (a trailing ";" dropped).
    static QString countStatement(const QString& sql);

    bool canFetchMore() const override { return cursor_ != nullptr || loader_.pending(); }
    // Ends the statement without fetching the rest (an open statement can hold a
    // read lock on what it reads); the rows fetched so far stay.
    void releaseCursor();
    void connectionDestroyed() override { connection_ = nullptr; }
    // Takes over a background fetch that is under way (its packet is this call's);
    // otherwise fetches the next packet here.
    void fetchMore() override;

    // The next packet is fetched on a thread of its own while this one goes on;
    // its rows are added when the event loop of the query's thread hands them
    // over, or at once when it was read ahead. Packets of a statement since
    // closed or reopened are dropped.
    bool fetchMoreInBackground() override;
    void readAheadInBackground() override;
    bool fetchingInBackground() const override { return loader_.pending() && addOnArrival_; }
    void waitForBackgroundFetch() override { loader_.wait(); }

    // A statement over one table is counted on a session of its own (same
    // parameters and start statements as the query's connection).
    qint64 totalRowCount() const override;
    void countInBackground() override;

protected:
    void doOpen() override;
    void doClose() override;
    void doInsertRow(Row& values, const std::vector<bool>& assigned) override;
    void doUpdateRow(const Row& oldValues, const Row& newValues, const std::vector<bool>& changed) override;
    void doDeleteRow(const Row& values) override;

private:
    // The row's key values (or all its comparable values) for a change made on `s`.
    void locator(DriverConnection& s, const Row& values, QStringList* cols, Row* vals);
    void requireTable(const char* what) const;
    // Adds the background packet's rows; throws its failure.
    void takePacket();
    // Adds a fetched packet, closes an ended cursor and raises a failure after the rows before it.
    void addPacket(PacketLoader::Packet p);
    void packetArrived(quint64 generation);
    void startLoad(bool addOnArrival);
    // Adds the background packet and reads the next one ahead; a failure goes to
    // the views (FetchFailed).
    void addPacket();
    void counted(quint64 generation, qint64 rows);
    // Stops what runs in the background for the statement now open.
    void stopBackgroundWork();

    Connection* connection_ = nullptr;
    QString sql_;
    static constexpr qint64 kPacketBytes = 16 * 1024 * 1024;
    int packetSize_ = 50;
    std::unique_ptr<Cursor> cursor_;
    Opened ran_;  // openOnCursor's, until doOpen takes it
    QString updateTable_;
    std::optional<QStringList> keyColumns_;  // unset: not known yet
    // Background work. Each open statement has its own generation: news from a
    // thread about an earlier one is dropped.
    quint64 generation_ = 0;
    PacketLoader loader_;
    bool addOnArrival_ = false;  // the packet on its way was asked for, not read ahead
    bool packetReady_ = false;   // the packet read ahead is in
    RowCounter counter_;
    bool countAsked_ = false;
    qint64 counted_ = -1;      // the engine's count of the open statement's rows
    qint64 countAdjust_ = 0;   // rows inserted less rows deleted here since then
    // Receives the threads' news on the query's thread (declared last: it goes
    // first, and the news still queued for it with it).
    std::unique_ptr<QObject> mailbox_;
};

} // namespace movaro::db
