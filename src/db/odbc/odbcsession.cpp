/*
 * Opens and owns one ODBC connection handle and the state that every statement on it shares. open
 * builds the connection string and connects with the login and connection timeouts. It then reads
 * from the driver the wide-API choice, the DBMS name and flavour, the quote character, whether
 * only one result may be open, and whether commit closes cursors. Statements join with attach and
 * leave with detach under a mutex. That list lets beforeStatement and the transaction calls read
 * other open results into memory first, and lets interrupt cancel statements. Transactions turn
 * autocommit off until commit or rollback turns it back on.
 */
#include "db/odbc/odbcsession.h"
#include "db/sessiontimeouts.h"
#include "db/odbc/odbcconnectionstring.h"
#include "db/odbc/odbcstatement.h"

namespace movaro::db::odbc {

namespace {

QString infoText(SQLHDBC dbc, SQLUSMALLINT item)
{
    // Holds 255 characters plus a terminator. len is in bytes, so with 2-byte SQLWCHAR a len of 20
    // gives 10 characters. A failing call gives an empty string.
    SQLWCHAR buf[256] = {};
    SQLSMALLINT len = 0;
    if (!succeeded(SQLGetInfoW(dbc, item, buf, sizeof buf, &len)))
        return {};
    return fromWide(buf, qMin<qsizetype>(len / qsizetype(sizeof(SQLWCHAR)), 255));
}

SQLUSMALLINT infoShort(SQLHDBC dbc, SQLUSMALLINT item, SQLUSMALLINT fallback)
{
    SQLUSMALLINT v = 0;
    // fallback stands in when the driver gives no answer. open passes 0 for the activity limit and
    // SQL_CB_PRESERVE for commit behaviour.
    return succeeded(SQLGetInfoW(dbc, item, &v, sizeof v, nullptr)) ? v : fallback;
}

// What a user can do about the usual connection failures.
QString hint(const std::vector<Diagnostic>& diags)
{
    // SQLSTATEs first; MySQL-family drivers report network failures as HY000 with
    // the client library's error number (2002, 2003, 2005) instead.
    for (const Diagnostic& d : diags) {
        // The first diagnostic that matches any rule decides the hint, so the order of the rules
        // matters only within one diagnostic.
        if (d.sqlState == QLatin1String("28000") || d.nativeError == 1045)
            return QStringLiteral(" (check User_Name and Password)");
        if (d.sqlState == QLatin1String("08001") || d.sqlState == QLatin1String("08S01")
            || d.sqlState == QLatin1String("HYT00") || d.nativeError == 2002 || d.nativeError == 2003
            || d.nativeError == 2005)
            return QStringLiteral(" (check the Server address and port, and that the server is running)");
        if (d.sqlState == QLatin1String("IM002") || d.sqlState == QLatin1String("01000")
            || d.sqlState == QLatin1String("IM003"))
            return QStringLiteral(" (check the ODBC driver named by ODBCDriver, or the data source named by "
                                  "DataSource, in odbcinst.ini and odbc.ini)");
        if (d.nativeError == 1049 || d.nativeError == 4060)  // MySQL, SQL Server: unknown database
            return QStringLiteral(" (check the Database name)");
    }
    // With no match the message ends with the driver's own text and no hint.
    return {};
}

} // namespace

std::shared_ptr<OdbcSession> OdbcSession::open(const ParamList& params)
{
    // Created before connecting, so if a later step throws, the destructor still frees whatever
    // handle was allocated.
    std::shared_ptr<OdbcSession> s(new OdbcSession);
    const QString id = paramValue(params, QStringLiteral("DriverID"));
    OdbcTarget target = buildOdbcConnectionString(params, installedOdbcDrivers());
    // Prefixes every error from this session, for example "ODBC (MSSQL), server db1, database
    // sales".
    s->where_ = QStringLiteral("ODBC (%1), %2").arg(id, target.describe);
    SQLHENV env = odbcEnvironment();
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_DBC, env, &s->dbc_)))
        throw DbError(QStringLiteral("%1: cannot allocate a connection handle").arg(s->where_));
    const SessionTimeouts timeouts = sessionTimeouts(params);
    // Set before SQLDriverConnectW, since the login timeout governs the connect itself.
    SQLSetConnectAttrW(s->dbc_, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(timeouts.login.count())), 0);
    // Drivers that take it end a request that waits longer (others ignore it).
    SQLSetConnectAttrW(s->dbc_, SQL_ATTR_CONNECTION_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(timeouts.read.count())), 0);
    SQLWCHAR out[1024];
    SQLSMALLINT outLen = 0;
    // SQL_DRIVER_NOPROMPT forbids a dialog, so missing attributes make the connect fail instead of
    // asking.
    SQLRETURN r = SQLDriverConnectW(s->dbc_, nullptr, const_cast<SQLWCHAR*>(wide(target.connectionString)),
                                    SQLSMALLINT(target.connectionString.size()), out, SQLSMALLINT(std::size(out)),
                                    &outLen, SQL_DRIVER_NOPROMPT);
    if (!succeeded(r)) {
        auto diags = diagnostics(SQL_HANDLE_DBC, s->dbc_);
        throw DbError(QStringLiteral("%1: cannot connect: %2%3")
                          .arg(s->where_, diagnosticText(SQL_HANDLE_DBC, s->dbc_), hint(diags)));
    }
    // Set only after a successful connect, so the destructor disconnects only a live connection.
    s->connected_ = true;
    s->wide_ = driverHasWideApi(s->dbc_);
    s->dbms_ = infoText(s->dbc_, SQL_DBMS_NAME);
    // The DBMS name or the DriverID picks the flavour, with SQL Server tried first. Otherwise
    // flavour_ keeps its initial value.
    if (s->dbms_.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive) || id.compare(QLatin1String("MSSQL"), Qt::CaseInsensitive) == 0)
        s->flavour_ = OdbcFlavour::SqlServer;
    else if (s->dbms_.contains(QLatin1String("Oracle"), Qt::CaseInsensitive) || id.compare(QLatin1String("Ora"), Qt::CaseInsensitive) == 0)
        s->flavour_ = OdbcFlavour::Oracle;
    QString q = infoText(s->dbc_, SQL_IDENTIFIER_QUOTE_CHAR).trimmed();
    // Only a single-character answer is taken. A blank answer trims to empty and leaves quote_ as
    // it was.
    if (q.size() == 1)
        s->quote_ = q.at(0);
    // Exactly 1 means one open result at a time. 0, meaning no limit or unknown, does not count.
    s->oneActiveResult_ = infoShort(s->dbc_, SQL_MAX_CONCURRENT_ACTIVITIES, 0) == 1;
    SQLUSMALLINT cb = infoShort(s->dbc_, SQL_CURSOR_COMMIT_BEHAVIOR, SQL_CB_PRESERVE);
    // Any behaviour other than preserve means commit loses open cursors, which endTransaction
    // guards against.
    s->cursorsCloseOnCommit_ = cb != SQL_CB_PRESERVE;
    return s;
}

OdbcSession::~OdbcSession()
{
    if (connected_) {
        // An unfinished transaction is rolled back before disconnecting.
        if (inTransaction_)
            SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
        SQLDisconnect(dbc_);
    }
    if (dbc_ != SQL_NULL_HDBC)
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
}

void OdbcSession::fail(SQLSMALLINT handleType, SQLHANDLE h, const QString& doing) const
{
    throw DbError(QStringLiteral("%1: %2: %3").arg(where_, doing, diagnosticText(handleType, h)));
}

void OdbcSession::bufferOpenCursors(const OdbcStatement* except)
{
    // Loops over a copy, so an attach or detach during bufferRest does not change the statements
    // visited.
    for (OdbcStatement* st : QList<OdbcStatement*>(statements_))
        if (st != except && st->hasResult())
            st->bufferRest();
}

void OdbcSession::beforeStatement(const OdbcStatement* starting)
{
    // Only drivers limited to one active result need the other results read out before a new one
    // starts.
    if (oneActiveResult_)
        bufferOpenCursors(starting);
}

void OdbcSession::beginTransaction()
{
    // Nested transactions are refused.
    if (inTransaction_)
        throw DbError(QStringLiteral("%1: a transaction is already active").arg(where_));
    if (!succeeded(SQLSetConnectAttrW(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
        fail(SQL_HANDLE_DBC, dbc_, QStringLiteral("cannot start a transaction"));
    inTransaction_ = true;
}

void OdbcSession::endTransaction(SQLSMALLINT how)
{
    if (!inTransaction_)
        throw DbError(QStringLiteral("%1: %2 without an active transaction")
                          .arg(where_, how == SQL_COMMIT ? QStringLiteral("commit") : QStringLiteral("rollback")));
    // Open results are read into memory first when commit would close them, or when the driver
    // allows only one.
    if (cursorsCloseOnCommit_ || oneActiveResult_)
        bufferOpenCursors(nullptr);
    if (!succeeded(SQLEndTran(SQL_HANDLE_DBC, dbc_, how)))
        fail(SQL_HANDLE_DBC, dbc_, how == SQL_COMMIT ? QStringLiteral("commit failed") : QStringLiteral("rollback failed"));
    // Reached only after a successful end, since fail throws. After a failed end, autocommit stays
    // off and inTransaction_ stays true.
    SQLSetConnectAttrW(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    inTransaction_ = false;
}

void OdbcSession::commit() { endTransaction(SQL_COMMIT); }
void OdbcSession::rollback() { endTransaction(SQL_ROLLBACK); }

} // namespace movaro::db::odbc

namespace movaro::db::odbc {

void OdbcSession::attach(OdbcStatement* st)
{
    std::lock_guard lock(statementsMutex_);
    // statements_ is guarded because interrupt walks it from another thread.
    statements_ << st;
}

void OdbcSession::detach(OdbcStatement* st)
{
    std::lock_guard lock(statementsMutex_);
    statements_.removeOne(st);
}

void OdbcSession::interrupt()
{
    // SQLCancel is the one ODBC call meant for another thread; on a statement that
    // runs nothing it does nothing.
    std::lock_guard lock(statementsMutex_);
    // The lock is held across the cancels, so a detach waits until the loop ends.
    for (OdbcStatement* st : statements_)
        SQLCancel(st->handle());
}

} // namespace movaro::db::odbc
