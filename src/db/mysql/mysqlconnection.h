#pragma once
// One session with a MariaDB/MySQL server over libmariadb.
#include "db/streamingsession.h"
#include "db/mysql/mysqltypes.h"
#include <deque>

namespace movaro::db::mysql {

class MysqlConnection;

// Streams a result with mysql_use_result: rows come from the server one by one.
// While it streams, the session can run nothing else, so any other statement on
// the session first reads the rest of the result into memory (settle()).
// A result with FLOAT columns streams through a prepared statement instead: the
// text protocol gives a FLOAT six digits only, the binary one its own bits.
class MysqlCursor : public StreamingCursor {
public:
    MysqlCursor(MysqlConnection* connection, MYSQL_RES* result);
    // Takes over `stmt`, executed, with its result metadata `meta`.
    MysqlCursor(MysqlConnection* connection, MYSQL_STMT* stmt, MYSQL_RES* meta);
    ~MysqlCursor() override;
    const FieldDefs& fields() const override { return fields_; }
    bool fetch(Row& row) override;

    void settle() override;
    void abandon() override;

private:
    bool fetchFromServer(Row& row);
    bool fetchFromStatement(Row& row);
    void finish();

    MysqlConnection* connection_;
    MYSQL_RES* result_;
    // binary protocol
    MYSQL_STMT* stmt_ = nullptr;
    std::vector<MYSQL_BIND> binds_;
    std::vector<QByteArray> buffers_;
    std::vector<unsigned long> lengths_;
    std::vector<my_bool> nulls_, truncated_;
    std::vector<float> floats_;
    std::vector<double> doubles_;
    bool stmtDone_ = false;
    std::vector<ColumnInfo> columns_;
    FieldDefs fields_;
    std::deque<Row> buffered_;
    bool abandoned_ = false;
};

class MysqlConnection : public StreamingSession {
public:
    explicit MysqlConnection(const ParamList& params);
    ~MysqlConnection() override;

    std::unique_ptr<Cursor> query(const QString& sql, const Row& params = {}) override;
    qint64 execute(const QString& sql, const Row& params = {}) override;
    std::unique_ptr<Cursor> queryReadOnly(const QString& sql) override;
    void setStrictWrites() override;
    std::unique_ptr<PreparedStatement> prepare(const QString& sql) override;
    void beginTransaction() override;
    void commit() override;
    void rollback() override;
    QString quoteIdentifier(const QString& name) const override;
    QString forceQuoteIdentifier(const QString& name) const override;
    QStringList primaryKey(const QString& table) override;
    qint64 insertRow(const QString& table, const QStringList& columns, const Row& values) override;
    // Of two identical rows only the one being edited changes.
    QString oneRowLimit() const override { return QStringLiteral(" LIMIT 1"); }
    std::unique_ptr<BulkWriter> bulkInsert(const QString& table, const QStringList& columns,
                                           const FieldDefs& columnTypes) override;

    // --- for the cursor, statements and bulk writer of this session
    MYSQL* handle() const { return mysql_; }
    // DbError "MySQL server host:port: <the client's last error>".
    [[noreturn]] void fail() const;
    [[noreturn]] void failWith(const QString& message) const;
    // The error `code` of the client library with its message: a lost connection,
    // a timeout or an interrupt gets its DbError kind.
    [[noreturn]] void failCode(unsigned code, const QString& message) const;
    const QString& serverText() const { return server_; }
    // The statement with its "?" marks replaced by literals.
    QString inlineParams(const QString& sql, const Row& params) const;
    QString literal(const Value& v) const;
    // Stops this session's running statement from another session.
    void killRunningQuery();

protected:
    void resultEnded() override;
    bool streamsInCallerTransaction() const override { return inTransaction_; }
    QStringList sideSessionSetup() const override;
    bool waitedForStreamingRead(DriverConnection& side, const DbError& e) const override;

private:
    void runText(const QString& sql);
    // The executed statement when `text` gives a result with FLOAT columns (read
    // through the binary protocol); null otherwise, or when it cannot be prepared.
    std::unique_ptr<Cursor> floatResultCursor(const QByteArray& text);
    void discardMoreResults();
    void endReadOnlyTransaction();

    MYSQL* mysql_ = nullptr;
    int socket_ = -1;
    QString server_;
    mutable unsigned lastError_ = 0;    // the client's code of the last failure
    bool inTransaction_ = false;        // between beginTransaction() and commit()/rollback()
    bool readOnlyTransaction_ = false;  // begun by queryReadOnly(), ends with its cursor
};

} // namespace movaro::db::mysql
