/*
 * Wraps the unixODBC driver manager: one lazily created ODBC 3 environment for the process,
 * diagnostic records read into Diagnostic values and text, the installed driver list, and a check
 * of whether a connected driver's library exports wide-character functions. The driver list draws
 * on that shared environment.
 */
#include "db/odbc/odbcapi.h"
#include "db/dberror.h"
#include <QStringList>
#include <dlfcn.h>
#include <link.h>
#include <mutex>

namespace movaro::db::odbc {

SQLHENV odbcEnvironment()
{
    // A function-local static is initialised once even with concurrent callers; if the lambda
    // throws, the next call tries again.
    static SQLHENV env = [] {
        SQLHENV e = SQL_NULL_HENV;
        if (!succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &e)))
            throw DbError(QStringLiteral("ODBC: the driver manager could not allocate an environment"));
        // The ODBC version must be set on the environment before connections are allocated from
        // it.
        SQLSetEnvAttr(e, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return e;
    }();
    return env;
}

std::vector<Diagnostic> diagnostics(SQLSMALLINT handleType, SQLHANDLE handle)
{
    std::vector<Diagnostic> out;
    // Records are numbered from 1; SQL_NO_DATA after the last one ends the loop, and at most 19
    // are read.
    for (SQLSMALLINT i = 1; i < 20; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR msg[2048];
        SQLSMALLINT len = 0;
        SQLRETURN r = SQLGetDiagRecW(handleType, handle, i, state, &native, msg, SQLSMALLINT(std::size(msg)), &len);
        if (!succeeded(r))
            break;
        Diagnostic d;
        d.sqlState = fromWide(state, 5);
        d.nativeError = int(native);
        // len is the full message length, which is larger than the buffer when the text was cut:
        // 3000 becomes 2047.
        d.message = fromWide(msg, qMin<qsizetype>(len, qsizetype(std::size(msg)) - 1)).trimmed();
        out.push_back(d);
    }
    return out;
}

QString diagnosticText(SQLSMALLINT handleType, SQLHANDLE handle)
{
    QStringList lines;
    for (const Diagnostic& d : diagnostics(handleType, handle))
        lines << QStringLiteral("[%1] %2").arg(d.sqlState, d.message);
    return lines.isEmpty() ? QStringLiteral("(the driver gave no message)") : lines.join(QLatin1Char('\n'));
}

QStringList installedOdbcDrivers()
{
    QStringList names;
    SQLHENV env = odbcEnvironment();
    SQLWCHAR desc[512], attrs[2048];
    SQLSMALLINT descLen = 0, attrLen = 0;
    SQLUSMALLINT dir = SQL_FETCH_FIRST;
    while (succeeded(SQLDriversW(env, dir, desc, SQLSMALLINT(std::size(desc)), &descLen, attrs,
                                 SQLSMALLINT(std::size(attrs)), &attrLen))) {
        names << fromWide(desc, qMin<qsizetype>(descLen, qsizetype(std::size(desc)) - 1));
        dir = SQL_FETCH_NEXT;
    }
    return names;
}

bool driverHasWideApi(SQLHDBC dbc)
{
    SQLWCHAR buf[512] = {};
    SQLSMALLINT len = 0;
    // A driver whose name cannot be read is assumed to have the wide functions.
    if (!succeeded(SQLGetInfoW(dbc, SQL_DRIVER_NAME, buf, sizeof buf, &len)))
        return true;
    // len counts bytes, so 40 bytes give 20 UTF-16 characters, capped at the 511 the buffer holds
    // before its terminator.
    QByteArray file = fromWide(buf, qMin<qsizetype>(len / qsizetype(sizeof(SQLWCHAR)), 511)).toLocal8Bit();
    struct Search {
        QByteArray file, path;
    } search{file.mid(file.lastIndexOf('/') + 1), {}};
    // The driver manager has loaded the library already; find it among the
    // loaded objects and look for a wide function in it.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            QByteArray name(info->dlpi_name);
            QByteArray base = name.mid(name.lastIndexOf('/') + 1);
            // SQLite's driver calls itself "sqlite3odbc.so" but is "libsqlite3odbc.so".
            if (!s->file.isEmpty() && (base == s->file || base == "lib" + s->file)) {
                s->path = name;
                return 1;
            }
            return 0;
        },
        &search);
    if (search.path.isEmpty())
        return true;
    // RTLD_NOLOAD returns a handle only to an already loaded library, so the dlclose below just
    // drops that extra reference.
    void* h = dlopen(search.path.constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (!h)
        return true;
    bool wide = dlsym(h, "SQLExecDirectW") != nullptr || dlsym(h, "SQLPrepareW") != nullptr;
    dlclose(h);
    return wide;
}

} // namespace movaro::db::odbc
