#pragma once
// One session with a PostgreSQL server over libpq.
#include "db/streamingsession.h"
#include "db/pg/pgtypes.h"
#include <deque>

namespace movaro::db::pg {

class PgConnection;

// Streams a result in libpq's single-row mode. While it streams, the session can
// run nothing else, so any other statement on the session first reads the rest
// of the result into memory (settle()).
class PgCursor : public StreamingCursor {
public:
    // `first` is the first result of the statement (a row, or the end of an empty
    // result); the cursor owns it.
    PgCursor(PgConnection* connection, PGresult* first, bool mayCancel);
    ~PgCursor() override;
    const FieldDefs& fields() const override { return fields_; }
    bool fetch(Row& row) override;

    void settle() override;
    void abandon() override;
    bool streaming() const { return streaming_; }

private:
    bool fetchFromServer(Row& row);
    void convert(PGresult* result, Row& row) const;
    void finish(bool cancel);

    PgConnection* connection_;
    PGresult* pending_;  // a row not yet handed out
    bool streaming_;     // rows still to come from the server
    bool mayCancel_;
    bool abandoned_ = false;
    std::vector<ColumnInfo> columns_;
    FieldDefs fields_;
    std::deque<Row> buffered_;
};

class PgConnection : public StreamingSession {
public:
    explicit PgConnection(const ParamList& params);
    ~PgConnection() override;

    std::unique_ptr<Cursor> query(const QString& sql, const Row& params = {}) override;
    qint64 execute(const QString& sql, const Row& params = {}) override;
    std::unique_ptr<Cursor> queryReadOnly(const QString& sql) override;
    std::unique_ptr<PreparedStatement> prepare(const QString& sql) override;
    void beginTransaction() override;
    void commit() override;
    void rollback() override;
    QString quoteIdentifier(const QString& name) const override;
    QStringList primaryKey(const QString& table) override;
    FieldDefs tableFields(const QString& table) override;
    qint64 updateRow(const QString& table, const QStringList& setColumns, const Row& setValues,
                     const QStringList& whereColumns, const Row& whereValues) override;
    qint64 deleteRow(const QString& table, const QStringList& whereColumns, const Row& whereValues) override;
    std::unique_ptr<BulkWriter> bulkInsert(const QString& table, const QStringList& columns,
                                           const FieldDefs& columnTypes) override;

    // --- for the cursor, statements and bulk writer of this session
    PGconn* handle() const { return conn_; }
    bool singleByte() const { return singleByte_; }
    [[noreturn]] void failWith(const QString& message) const;
    [[noreturn]] void fail() const;                          // the session's last error
    [[noreturn]] void failResult(PGresult* result) const;    // clears `result`
    // The text of a failed result: the message with its detail, hint and (unless
    // `withContext` is false) context, each once.
    static QString resultMessage(const PGresult* result, bool withContext = true);
    // Checks a finished statement's result; throws (and clears it) on error.
    PGresult* check(PGresult* result) const;
    // "?" marks as $1, $2, ...; the number of marks in `count`.
    static QString numberedParams(const QString& sql, int* count = nullptr);
    QString nextStatementName() { return QStringLiteral("movaro_%1").arg(++statementCounter_); }

protected:
    void resultEnded() override { endReadOnlyTransaction(); }
    bool streamsInCallerTransaction() const override { return streamsInCallerTransaction_; }

private:
    PGresult* run(const QString& sql, const Row& params);
    std::unique_ptr<Cursor> openCursor(const QString& sql, const Row& params, bool extended, bool mayCancel);
    void endReadOnlyTransaction();
    void discardResults();

    PGconn* conn_ = nullptr;
    QString server_;
    bool singleByte_ = false;
    bool streamsInCallerTransaction_ = false;
    bool readOnlyTransaction_ = false;  // begun by queryReadOnly(), ends with its cursor
    int statementCounter_ = 0;
};

// Parameter values in the form libpq takes them: text, with NULL as a null pointer.
struct PgParams {
    std::vector<QByteArray> storage;
    std::vector<const char*> values;
    explicit PgParams(const Row& params);
};

} // namespace movaro::db::pg
