#pragma once
// One ODBC connection handle, shared by the connection object and the cursors and
// statements made from it.
#include "db/driver.h"
#include "db/odbc/odbcapi.h"
#include "db/odbc/odbctypes.h"
#include <QList>
#include <memory>
#include <mutex>

namespace movaro::db::odbc {

class OdbcStatement;

class OdbcSession : public std::enable_shared_from_this<OdbcSession> {
public:
    static std::shared_ptr<OdbcSession> open(const ParamList& params);
    ~OdbcSession();
    OdbcSession(const OdbcSession&) = delete;
    OdbcSession& operator=(const OdbcSession&) = delete;

    SQLHDBC handle() const { return dbc_; }
    // "ODBC (MSSQL), server host:1433, database stock" for messages.
    const QString& where() const { return where_; }
    OdbcFlavour flavour() const { return flavour_; }
    const QString& dbmsName() const { return dbms_; }  // "Microsoft SQL Server", "MariaDB", "SQLite"
    QChar quoteChar() const { return quote_; }
    // Wide-character functions and SQL_C_WCHAR data, or UTF-8 through the narrow ones.
    bool wideApi() const { return wide_; }
    bool inTransaction() const { return inTransaction_; }

    // A driver that allows one active result per connection (SQL Server through
    // FreeTDS) would refuse a new statement while a cursor still has rows: the
    // open cursors read their rest into memory first.
    void beforeStatement(const OdbcStatement* starting);

    void beginTransaction();
    void commit();
    void rollback();

    void attach(OdbcStatement* st);
    void detach(OdbcStatement* st);
    // From another thread: SQLCancel on the session's statements.
    void interrupt();

    [[noreturn]] void fail(SQLSMALLINT handleType, SQLHANDLE h, const QString& doing) const;

private:
    OdbcSession() = default;
    void endTransaction(SQLSMALLINT how);
    void bufferOpenCursors(const OdbcStatement* except);

    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool connected_ = false;
    QString where_;
    OdbcFlavour flavour_ = OdbcFlavour::Generic;
    QString dbms_;
    QChar quote_ = QLatin1Char('"');
    bool wide_ = true;
    bool oneActiveResult_ = false;
    bool cursorsCloseOnCommit_ = false;
    bool inTransaction_ = false;
    std::mutex statementsMutex_;  // interrupt() reads the list from another thread
    QList<OdbcStatement*> statements_;
};

} // namespace movaro::db::odbc
