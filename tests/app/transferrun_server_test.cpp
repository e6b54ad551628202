// Stop in the window's run while the source statement on a server is still
// working towards its first row: the statement is interrupted, and the run ends
// at once as stopped, with nothing stored and no error.
#include "../db/servertest.h"
#include "app/transferrun.h"
#include "transfer/mappingentry.h"
#include <QElapsedTimer>
#include <QThread>

using namespace movaro;
using namespace movaro::db;
using namespace movaro::test;

namespace {

struct Engine {
    const char* name;
    ParamList (*params)();
    // Reads the three source rows only after sleeping far longer than the test
    // waits; the MariaDB one reads one table, so the run counts its rows first
    // (and the count sleeps as well).
    const char* slowSource;
};

void PrintTo(const Engine& e, std::ostream* os) { *os << e.name; }

const Engine kEngines[] = {
    {"MariaDB", [] { return mysqlParams(); }, "select id, val from stop_src where SLEEP(120) = 0"},
    {"PostgreSQL", [] { return pgParams(); }, "select id, val from stop_src cross join pg_sleep(120)"},
};

class StopRun : public ::testing::TestWithParam<Engine> {};

} // namespace

TEST_P(StopRun, StopDuringALongSourceStatementEndsTheRunAsStopped)
{
    const Engine& e = GetParam();
    auto c = connectTo(e.params());
    for (const char* t : {"stop_src", "stop_dst"}) {
        c->execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(t)));
        c->execute(QStringLiteral("CREATE TABLE %1 (id int, val int)").arg(QLatin1String(t)));
    }
    c->execute(QStringLiteral("INSERT INTO stop_src VALUES (1, 10), (2, 20), (3, 30)"));

    TransferSetup s;
    s.sourceParams = s.targetParams = e.params();
    s.sourceSql = QString::fromLatin1(e.slowSource);
    s.sourceFields = c->query(QStringLiteral("select id, val from stop_src"))->fields();
    s.targetFields = c->query(QStringLiteral("select * from stop_dst"))->fields();
    s.targetTable = QStringLiteral("stop_dst");
    for (int i = 0; i < 2; ++i)
        s.mapping << fieldEntry(s.sourceFields[i].name, s.sourceFields[i].type) + kMapSeparator
                         + fieldEntry(s.targetFields[i].name, s.targetFields[i].type);
    s.startText = QStringLiteral("Start Transfer...");
    s.endText = QStringLiteral("End of Transfer.");

    TransferRunner runner;
    QStringList log;
    TransferResult result;
    QObject::connect(&runner, &TransferRunner::logLines, [&](const QStringList& l) { log << l; });
    QObject::connect(&runner, &TransferRunner::finished, [&](const TransferResult& r) { result = r; });
    ASSERT_TRUE(runner.start(s));
    QThread::msleep(1500);  // the statement is running on the server by now
    QElapsedTimer sinceStop;
    sinceStop.start();
    runner.stop();
    runner.wait();
    // Far below the two minutes the statement would sleep per row.
    EXPECT_LT(sinceStop.elapsed(), 30000);
    EXPECT_TRUE(result.stopped);
    EXPECT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_EQ(log, (QStringList{"Start Transfer...", "Transfer stopped after source row 0: 0 rows stored.",
                                "End of Transfer."}));
    EXPECT_EQ(scalarInt(*c, "SELECT COUNT(*) FROM stop_dst"), 0);
    // The server's statements are gone, not left sleeping (a cancelled statement
    // may take a moment to leave the server's list).
    const QString sleeping = QLatin1String(e.name) == QLatin1String("MariaDB")
        ? QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE '%SLEEP(120)%' "
                         "AND INFO NOT LIKE '%PROCESSLIST%'")
        : QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE state = 'active' "
                         "AND query LIKE '%pg_sleep(120)%' AND query NOT LIKE '%pg_stat_activity%'");
    qint64 left = -1;
    for (int i = 0; i < 100 && left != 0; ++i) {
        left = scalarInt(*c, sleeping);
        if (left)
            QThread::msleep(100);
    }
    EXPECT_EQ(left, 0);
}

INSTANTIATE_TEST_SUITE_P(ServerEngines, StopRun, ::testing::ValuesIn(kEngines),
                         [](const auto& info) { return std::string(info.param.name); });
