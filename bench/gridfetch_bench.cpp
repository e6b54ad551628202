// How long a grid's thread waits for rows: fetches PACKETS packets of 50 rows (a
// grid's packet) from `select * from TABLE`, once with fetchMore() on the calling
// thread and once with fetchMoreInBackground() and the event loop, alternating
// three times, and prints for each way the time the calling thread was busy per
// packet (median and worst) and the time until every packet was in. Asserts nothing.
//   bench_gridfetch SQLITE_FILE [TABLE [PACKETS]]
//   bench_gridfetch PG HOST:PORT DATABASE USER PASSWORD [TABLE [PACKETS]]
#include "db/connection.h"
#include "db/query.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace movaro::db;

namespace {

struct Figures {
    double medianMs = 0, worstMs = 0, totalMs = 0;
};

Figures figures(std::vector<double> busy, double total)
{
    std::sort(busy.begin(), busy.end());
    return {busy.empty() ? 0 : busy[busy.size() / 2], busy.empty() ? 0 : busy.back(), total};
}

Figures onThisThread(Query& q, int packets)
{
    q.close();
    q.open();
    std::vector<double> busy;
    QElapsedTimer all;
    all.start();
    for (int i = 0; i < packets && q.canFetchMore(); ++i) {
        QElapsedTimer t;
        t.start();
        q.fetchMore();
        busy.push_back(t.nsecsElapsed() / 1e6);
    }
    return figures(busy, all.nsecsElapsed() / 1e6);
}

Figures inBackground(Query& q, int packets)
{
    q.close();
    q.open();
    std::vector<double> busy;
    QElapsedTimer all;
    all.start();
    for (int i = 0; i < packets && q.canFetchMore(); ++i) {
        // The thread's work: asking, then taking the packet when its message comes.
        QElapsedTimer t;
        t.start();
        q.fetchMoreInBackground();
        double ms = t.nsecsElapsed() / 1e6;
        // Waiting for the loader is not the thread's work (a window paints then);
        // taking the packet from the event loop is.
        q.waitForBackgroundFetch();
        while (q.fetchingInBackground()) {
            t.restart();
            QCoreApplication::processEvents();
            ms += t.nsecsElapsed() / 1e6;
        }
        busy.push_back(ms);
    }
    return figures(busy, all.nsecsElapsed() / 1e6);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_gridfetch SQLITE_FILE [TABLE [PACKETS]] | PG HOST:PORT DATABASE USER PASSWORD [TABLE [PACKETS]]\n");
        return 2;
    }
    Connection c;
    QString table = QStringLiteral("big");
    int packets = 2000;
    int next = 2;
    const QString first = QString::fromLocal8Bit(argv[1]);
    if (first == QLatin1String("PG")) {
        if (argc < 6)
            return 2;
        c.setParam(QStringLiteral("DriverID"), QStringLiteral("PG"));
        c.setParam(QStringLiteral("Server"), QString::fromLocal8Bit(argv[2]));
        c.setParam(QStringLiteral("Database"), QString::fromLocal8Bit(argv[3]));
        c.setParam(QStringLiteral("User_Name"), QString::fromLocal8Bit(argv[4]));
        c.setParam(QStringLiteral("Password"), QString::fromLocal8Bit(argv[5]));
        next = 6;
    } else {
        c.setParam(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        c.setParam(QStringLiteral("Database"), first);
    }
    if (argc > next)
        table = QString::fromLocal8Bit(argv[next]);
    if (argc > next + 1)
        packets = QString::fromLocal8Bit(argv[next + 1]).toInt();
    c.open();
    Query q(&c);
    q.setPacketSize(50);
    q.setSQL(QStringLiteral("select * from ") + table);
    for (int round = 1; round <= 3; ++round) {
        const Figures a = onThisThread(q, packets);
        const Figures b = inBackground(q, packets);
        std::printf("round %d  %s %d packets of 50 rows\n", round, qPrintable(c.driverId()), packets);
        std::printf("  fetchMore on the thread      busy per packet: median %.3f ms, worst %.3f ms; all in %.0f ms\n",
                    a.medianMs, a.worstMs, a.totalMs);
        std::printf("  fetchMoreInBackground        busy per packet: median %.3f ms, worst %.3f ms; all in %.0f ms\n",
                    b.medianMs, b.worstMs, b.totalMs);
        std::fflush(stdout);
    }
    return 0;
}
