// Firebird write and read paths: rows per second of the bulk writer (EXECUTE
// BLOCK batches) against one prepared INSERT per row, both in one transaction,
// and of streaming the rows back, with the resident memory after each step.
//   bench_firebird                                   embedded, a temporary file
//   bench_firebird SERVER DATABASE USER PASSWORD     over TCP ("127.0.0.1:30551" ...)
// Prints the timings; asserts nothing.
#include "db/driver.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace movaro::db;

// Returns the VmRSS figure in kB from /proc/self/status. mid(6) skips the six characters of
// "VmRSS:". It returns -1 if the line is absent.
static long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    ParamList p{{QStringLiteral("DriverID"), QStringLiteral("FB")}};
    // With four arguments the benchmark connects to a server. A file at the DATABASE path on this
    // machine is deleted first, so the CreateDatabase connection below can start afresh. Without
    // arguments the benchmark uses an embedded database in the temporary folder as SYSDBA.
    if (argc >= 5) {
        p << qMakePair(QStringLiteral("Server"), QString::fromLocal8Bit(argv[1]))
          << qMakePair(QStringLiteral("Database"), QString::fromLocal8Bit(argv[2]))
          << qMakePair(QStringLiteral("User_Name"), QString::fromLocal8Bit(argv[3]))
          << qMakePair(QStringLiteral("Password"), QString::fromLocal8Bit(argv[4]));
        QFile::remove(QString::fromLocal8Bit(argv[2]));
    } else {
        p << qMakePair(QStringLiteral("Database"), dir.filePath(QStringLiteral("bench.fdb")))
          << qMakePair(QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
    }
    // The connection is made from this copy, which adds CreateDatabase=Yes, so the table below is
    // created in a new database.
    ParamList create = p;
    create << qMakePair(QStringLiteral("CreateDatabase"), QStringLiteral("Yes"));
    auto db = driverFor(QStringLiteral("FB"))->connect(create);
    db->execute(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(40), AMOUNT NUMERIC(18,4), "
                               "D DATE, F DOUBLE PRECISION)"));
    const QStringList cols{QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("AMOUNT"),
                           QStringLiteral("D"), QStringLiteral("F")};
    const int n = 100000;
    // row(i) lists values in the order of cols. The name holds non-ASCII letters, so text goes
    // through character conversion on every row.
    auto row = [](int i) {
        return Row{Value(i), Value(QStringLiteral("meno %1 ľščťž").arg(i)),
                   Value::fromDecimalText(QStringLiteral("%1.25").arg(i)), Value(QDate(2000, 1, 1).addDays(i % 9000)),
                   Value(i * 0.5)};
    };
    for (int pass = 0; pass < 2; ++pass) {
        // Emptying T makes both passes insert the same 100,000 rows into an empty table.
        db->execute(QStringLiteral("DELETE FROM T"));
        QElapsedTimer t;
        t.start();
        db->beginTransaction();
        // Pass 0 calls the connection's own bulkInsert. Pass 1 names DriverConnection::bulkInsert
        // explicitly, which turns off virtual dispatch and runs the base class's writer on the
        // same connection.
        auto w = pass == 0 ? db->bulkInsert(QStringLiteral("T"), cols, {})
                           : db->DriverConnection::bulkInsert(QStringLiteral("T"), cols, {});
        for (int i = 0; i < n; ++i)
            w->addRow(row(i));
        // flush writes any rows still buffered, so all of them land before the commit ends the
        // transaction.
        w->flush();
        db->commit();
        // The elapsed time is kept at least 1 ms so a very fast pass cannot divide by zero. For
        // example, 100,000 rows in 2,000 ms print 50,000 rows/s.
        std::printf("%-28s %8d rows  %8.0f rows/s  RSS %ld kB\n",
                    pass == 0 ? "insert, EXECUTE BLOCK:" : "insert, prepared per row:", n,
                    n * 1000.0 / double(qMax<qint64>(1, t.elapsed())), residentKb());
    }
    QElapsedTimer t;
    t.start();
    auto c = db->query(QStringLiteral("SELECT * FROM T"));
    Row r;
    int got = 0;
    // The cursor refills r on each call. After the second pass the table holds exactly n rows, so
    // got is expected to equal n.
    while (c->fetch(r))
        ++got;
    std::printf("%-28s %8d rows  %8.0f rows/s  RSS %ld kB\n", "read, streaming cursor:", got,
                got * 1000.0 / double(qMax<qint64>(1, t.elapsed())), residentKb());
    return 0;
}
