#pragma once
// One attachment to a Firebird/InterBase database, shared by the connection and
// by the cursors and statements made from it, so that a cursor that outlives a
// commit (or its connection object) still has its attachment and transaction.
#include "db/firebird/firebirdapi.h"
#include "db/callwatch.h"
#include "db/dberror.h"
#include "db/sessiontimeouts.h"
#include <QHash>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

namespace movaro::db::firebird {

// A transaction that cursors may share. When its last holder lets go it ends:
// committed, or rolled back when it was marked so.
class FbTransaction {
public:
    // `readOnly`: the engine refuses any write made in it.
    FbTransaction(Firebird::IAttachment* att, const QString& where, bool readOnly = false);
    ~FbTransaction();
    FbTransaction(const FbTransaction&) = delete;
    FbTransaction& operator=(const FbTransaction&) = delete;

    Firebird::ITransaction* handle() const { return tx_; }
    // Makes the work so far permanent and keeps the transaction (and its open
    // cursors) going.
    void commitRetaining();
    void rollbackRetaining();
    void commit();
    void rollback();
    // What happens when the last holder lets go.
    void rollbackAtEnd() { rollbackAtEnd_ = true; }

private:
    Firebird::ITransaction* tx_ = nullptr;
    QString where_;
    bool rollbackAtEnd_ = false;
};

// What the system tables say about one column of a table or view.
struct FbDeclaredColumn {
    int charSet = -1;
    int precision = 0;
    int charLength = 0;
    bool primaryKey = false;
};

struct FbConnectParams {
    QString host;      // empty: embedded, the file is opened in this process
    int port = 0;
    QString database;  // file path or alias
    QString user;
    QString password;
    QString role;
    bool create = false;     // create the database file (CreateDatabase=Yes)
    int createDialect = 3;   // dialect of a new database
    int pageSize = 0;
    SessionTimeouts timeouts;
};

// Lost when the status says the connection to the server broke, else Refused.
DbError::Kind fbErrorKind(Firebird::IStatus* status);

class FbSession : public std::enable_shared_from_this<FbSession> {
public:
    static std::shared_ptr<FbSession> open(const FbConnectParams& p);
    ~FbSession();
    FbSession(const FbSession&) = delete;
    FbSession& operator=(const FbSession&) = delete;

    Firebird::IAttachment* attachment() const { return att_; }
    int dialect() const { return dialect_; }
    int engineMajorVersion() const { return engineMajor_; }
    // "server 127.0.0.1:3050, database /data/stock.fdb" or "database file ... (embedded)".
    const QString& where() const { return where_; }

    // The transaction a statement runs in: the explicit one while beginTransaction()
    // is in force, otherwise the session's own autocommit transaction.
    std::shared_ptr<FbTransaction> currentTransaction();
    // A transaction of its own that only reads, for one cursor.
    std::shared_ptr<FbTransaction> readOnlyTransaction();
    bool inExplicitTransaction() const { return explicit_ != nullptr; }
    // After a statement ran outside an explicit transaction: make it permanent.
    void autoCommit();

    void beginTransaction();
    void commit();
    void rollback();

    // Declared character set, precision and key membership of a table's
    // columns, by column name; cached until the next DDL statement.
    const QHash<QString, FbDeclaredColumn>& declaredColumns(const QString& relation);
    void metadataChanged() { declared_.clear(); }
    QStringList primaryKey(const QString& relation);

    // Turns an engine failure into an error that names the server and database.
    [[noreturn]] void fail(const Firebird::FbException& e, const QString& doing) const;
    // `e` again with the kind and words of a timeout or interrupt that cut the
    // session off.
    [[noreturn]] void rethrow(const DbError& e) const;
    // The kind and text of an error with status `s`, after a timeout or interrupt.
    DbError::Kind errorKind(Firebird::IStatus* s) const;
    QString watchedText(const QString& text) const;

    // Marks a call that waits for the server (see CallWatch).
    CallWatch::Scope call() { return CallWatch::Scope(*watch_); }
    void interrupt() { watch_->interrupt(); }
    void rowReceived() { rowsReceived_.fetch_add(1, std::memory_order_relaxed); }
    qint64 rowsReceived() const { return rowsReceived_.load(std::memory_order_relaxed); }

private:
    FbSession() = default;
    Firebird::IAttachment* att_ = nullptr;
    std::unique_ptr<CallWatch> watch_;
    int dialect_ = 3;
    int engineMajor_ = 3;
    QString where_;
    std::shared_ptr<FbTransaction> auto_;
    std::shared_ptr<FbTransaction> explicit_;
    QHash<QString, QHash<QString, FbDeclaredColumn>> declared_;
    std::atomic<qint64> rowsReceived_{0};
};

// "server 127.0.0.1:3050, database /data/x.fdb" (or the embedded form).
QString describeFbTarget(const FbConnectParams& p);

} // namespace movaro::db::firebird
