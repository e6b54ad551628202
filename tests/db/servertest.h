/*
 * Builds connection parameter lists for the MySQL, PostgreSQL and Firebird test servers from
 * values returned by testServerSetting, and gathers helpers the server tests share. A list from
 * mysqlParams, pgParams or fbServerParams can be adjusted with withParam and then opened with
 * connectTo. The resulting DriverConnection feeds selectAll and scalarInt, which read whole result
 * sets through fetchAll. errorText captures the text of a thrown DbError, and residentKb measures
 * process memory for the streaming test.
 */
#pragma once
// Connections to the test servers (tools/test-servers.sh) and small helpers for
// the server drivers' tests.
#include "db/driver.h"
#include "support/testsupport.h"
#include <QFile>
#include <gtest/gtest.h>

namespace movaro::test {

inline db::ParamList mysqlParams(const QString& database = QStringLiteral("$default"))
{
    // Server is "host:port", joined from two separate settings.
    db::ParamList p{{QStringLiteral("DriverID"), QStringLiteral("MySQL")},
                    {QStringLiteral("Server"), testServerSetting(QStringLiteral("MYSQL_HOST")) + QLatin1Char(':')
                                                   + testServerSetting(QStringLiteral("MYSQL_PORT"))},
                    {QStringLiteral("User_Name"), testServerSetting(QStringLiteral("MYSQL_USER"))},
                    {QStringLiteral("Password"), testServerSetting(QStringLiteral("MYSQL_PASSWORD"))}};
    // "$default" selects the configured database name, and any other argument is used as given; if
    // the chosen name is empty, no Database entry is added at all.
    QString db = database == QLatin1String("$default") ? testServerSetting(QStringLiteral("MYSQL_DATABASE")) : database;
    if (!db.isEmpty())
        p.append({QStringLiteral("Database"), db});
    return p;
}

inline db::ParamList pgParams(const QString& database = QStringLiteral("$default"))
{
    db::ParamList p{{QStringLiteral("DriverID"), QStringLiteral("PG")},
                    {QStringLiteral("Server"), testServerSetting(QStringLiteral("PG_HOST")) + QLatin1Char(':')
                                                   + testServerSetting(QStringLiteral("PG_PORT"))},
                    {QStringLiteral("User_Name"), testServerSetting(QStringLiteral("PG_USER"))},
                    {QStringLiteral("Password"), testServerSetting(QStringLiteral("PG_PASSWORD"))}};
    // Same rule as for MySQL: "$default" means the PG_DATABASE setting, and an empty name adds no
    // Database entry.
    QString db = database == QLatin1String("$default") ? testServerSetting(QStringLiteral("PG_DATABASE")) : database;
    if (!db.isEmpty())
        p.append({QStringLiteral("Database"), db});
    return p;
}

// The test server's Firebird database.
inline db::ParamList fbServerParams()
{
    // Unlike the two functions above, Database is always present here, even when its setting is
    // empty, and the caller cannot choose another database.
    return {{QStringLiteral("DriverID"), QStringLiteral("FB")},
            {QStringLiteral("Server"), testServerSetting(QStringLiteral("FB_HOST")) + QLatin1Char(':')
                                           + testServerSetting(QStringLiteral("FB_PORT"))},
            {QStringLiteral("Database"), testServerSetting(QStringLiteral("FB_DATABASE"))},
            {QStringLiteral("User_Name"), testServerSetting(QStringLiteral("FB_USER"))},
            {QStringLiteral("Password"), testServerSetting(QStringLiteral("FB_PASSWORD"))}};
}

inline std::unique_ptr<db::DriverConnection> connectTo(const db::ParamList& params)
{
    // The DriverID entry picks the driver, and the whole list, DriverID included, is passed on to
    // connect.
    return db::driverFor(db::paramValue(params, QStringLiteral("DriverID")))->connect(params);
}

// p is taken by value, so the caller's list is untouched. The first entry with the name has its
// value replaced; otherwise a new pair is appended at the end.
inline db::ParamList withParam(db::ParamList p, const QString& name, const QString& value)
{
    for (auto& kv : p)
        if (kv.first == name) {
            kv.second = value;
            return p;
        }
    p.append({name, value});
    return p;
}

inline std::vector<db::Row> fetchAll(db::Cursor& c)
{
    std::vector<db::Row> rows;
    db::Row r;
    // fetch fills r and returns false when the rows run out; r is reused for each call, and each
    // row is copied into the vector.
    while (c.fetch(r))
        rows.push_back(r);
    return rows;
}

inline std::vector<db::Row> selectAll(db::DriverConnection& c, const QString& sql, const db::Row& params = {})
{
    auto cursor = c.query(sql, params);
    return fetchAll(*cursor);
}

inline qint64 scalarInt(db::DriverConnection& c, const QString& sql, const db::Row& params = {})
{
    auto rows = selectAll(c, sql, params);
    // Returns -1 when the query yields no rows; otherwise the first column of the first row, as a
    // 64-bit integer.
    return rows.empty() ? -1 : rows[0][0].toInt64();
}

// The DbError text `f` throws; fails the test when it does not throw.
template <typename F>
QString errorText(F f)
{
    // Only DbError is caught; any other exception passes through to the test.
    try {
        f();
    } catch (const db::DbError& e) {
        return e.text();
    }
    // ADD_FAILURE records a failure without stopping the test, and the empty text returned lets
    // the caller go on.
    ADD_FAILURE() << "no DbError was thrown";
    return {};
}

// Resident memory of this process in KiB (/proc/self/status VmRSS).
inline qint64 residentKb()
{
    // Returns -1 if this file cannot be opened or has no VmRSS line.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace movaro::test

// Readable QString output in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE
