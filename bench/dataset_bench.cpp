// Data set load, sort and filter: reads a table into a Query (every row fetched)
// and reports the resident memory after the load and at its peak, and the time to
// order the rows by a text column, by an integer column, and to apply a filter.
//   bench_dataset SQLITE_FILE [TABLE]                       a SQLite file
//   bench_dataset PG HOST:PORT DATABASE USER PASSWORD [TABLE]  a PostgreSQL server
// The table has the transfer benchmark's columns (id, big, ascii, sk, amount,
// ratio, stamp, maybe); bench/dataset_bench.sh builds it. Asserts nothing.
#include "db/connection.h"
#include "db/query.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

using namespace movaro::db;

static long statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    return -1;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_dataset SQLITE_FILE [TABLE] | PG HOST:PORT DATABASE USER PASSWORD [TABLE]\n");
        return 2;
    }
    Connection c;
    QString table = QStringLiteral("big");
    const QString first = QString::fromLocal8Bit(argv[1]);
    if (first == QLatin1String("PG")) {
        if (argc < 6)
            return 2;
        c.setParam(QStringLiteral("DriverID"), QStringLiteral("PG"));
        c.setParam(QStringLiteral("Server"), QString::fromLocal8Bit(argv[2]));
        c.setParam(QStringLiteral("Database"), QString::fromLocal8Bit(argv[3]));
        c.setParam(QStringLiteral("User_Name"), QString::fromLocal8Bit(argv[4]));
        c.setParam(QStringLiteral("Password"), QString::fromLocal8Bit(argv[5]));
        if (argc > 6)
            table = QString::fromLocal8Bit(argv[6]);
    } else {
        c.setParam(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        c.setParam(QStringLiteral("Database"), first);
        if (argc > 2)
            table = QString::fromLocal8Bit(argv[2]);
    }
    c.open();
    const long base = statusKb("VmRSS:");
    Query q(&c);
    q.setPacketSize(10000);
    q.setSQL(QStringLiteral("select * from ") + table);
    QElapsedTimer t;
    t.start();
    q.open();
    q.fetchAll();
    const double load = t.elapsed() / 1000.0;
    const long loaded = statusKb("VmRSS:");
    std::printf("engine %s rows %d load %.2f s rss-after-load %ld MB (data set %ld MB) peak %ld MB\n",
                qPrintable(c.driverId()), q.recordCount(), load, loaded / 1024, (loaded - base) / 1024,
                statusKb("VmHWM:") / 1024);
    std::fflush(stdout);

    auto timed = [&](const char* what, auto&& f) {
        QElapsedTimer e;
        e.start();
        f();
        std::printf("%-36s %.2f s  rows %d  first %s  peak rss so far %ld MB\n", what, e.elapsed() / 1000.0,
                    q.recordCount(), qPrintable(q.recordCount() ? q.valueAt(0, 0).toText() : QString()),
                    statusKb("VmHWM:") / 1024);
        std::fflush(stdout);
    };
    timed("sort text column (sk desc)", [&] { q.setIndexFieldNames(QStringLiteral("sk:D")); });
    timed("sort integer column (maybe)", [&] { q.setIndexFieldNames(QStringLiteral("maybe")); });
    timed("stored order", [&] { q.setIndexFieldNames(QString()); });
    q.setFilterText(QStringLiteral("maybe > 500 AND ascii LIKE '%7%'"));
    timed("filter (maybe > 500 AND ascii LIKE)", [&] { q.setFiltered(true); });
    timed("unfilter", [&] { q.setFiltered(false); });
    std::printf("peak rss %ld MB\n", statusKb("VmHWM:") / 1024);
    return 0;
}
