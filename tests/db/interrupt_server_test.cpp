// interrupt() from another thread ends a long statement on each engine, and the
// session answers the next statement; a session's ReadTimeout ends a statement that
// waits longer, while one within it finishes.
#include "servertest.h"
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <thread>

using namespace movaro::db;
using namespace movaro::test;

namespace {

struct Engine {
    const char* name;
    std::function<ParamList()> params;
    const char* longQuery;   // runs far longer than the test waits
    const char* sleep3;      // answers after about 3 s; null when the engine has no sleep
};

ParamList sqliteParams()
{
    static QTemporaryDir dir;
    return {{"DriverID", "SQLite"}, {"Database", dir.filePath("interrupt.db")}, {"OpenMode", "Create"}};
}

const Engine kEngines[] = {
    {"MariaDB", [] { return mysqlParams(); }, "SELECT SLEEP(600)", "SELECT SLEEP(3)"},
    {"PostgreSQL", [] { return pgParams(); }, "SELECT pg_sleep(600)", "SELECT pg_sleep(3)"},
    {"Firebird", fbServerParams,
     "SELECT COUNT(*) FROM RDB$TYPES a, RDB$TYPES b, RDB$TYPES c, RDB$TYPES d, RDB$TYPES e", nullptr},
    {"SQLite", sqliteParams,
     "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT COUNT(*) FROM c", nullptr},
};

class Interrupt : public ::testing::TestWithParam<const Engine*> {};
class ReadTimeout : public ::testing::TestWithParam<const Engine*> {};

void PrintTo(const Engine* e, std::ostream* os) { *os << e->name; }

} // namespace

TEST_P(Interrupt, EndsARunningStatementAndTheSessionGoesOn)
{
    const Engine& e = *GetParam();
    auto c = connectTo(e.params());
    // Asked between statements, nothing happens: the next statement must not be
    // the one cancelled (a watch that acts a moment later would hit it).
    for (int i = 0; i < 20; ++i) {
        c->interrupt();
        EXPECT_EQ(scalarInt(*c, "SELECT 1" + QString(e.params().front().second == "FB" ? " FROM RDB$DATABASE" : "")), 1);
    }

    QElapsedTimer clock;
    std::thread other([&] {
        QThread::msleep(500);
        clock.start();
        c->interrupt();
    });
    const QString error = errorText([&] {
        auto cursor = c->query(e.longQuery);
        Row row;
        while (cursor->fetch(row)) {
        }
    });
    other.join();
    EXPECT_FALSE(error.isEmpty());
    // The engine gave the statement up itself, well before the watch would cut
    // the session off.
    EXPECT_LT(clock.elapsed(), 10000) << error.toStdString();
    EXPECT_EQ(scalarInt(*c, "SELECT 2" + QString(e.params().front().second == "FB" ? " FROM RDB$DATABASE" : "")), 2)
        << error.toStdString();
}

TEST_P(ReadTimeout, EndsALongerWaitOnly)
{
    const Engine& e = *GetParam();
    if (e.sleep3) {
        auto patient = connectTo(withParam(e.params(), "ReadTimeout", "20"));
        EXPECT_EQ(selectAll(*patient, e.sleep3).size(), 1u);
    }

    auto hasty = connectTo(withParam(e.params(), "ReadTimeout", "1"));
    QString error;
    try {
        selectAll(*hasty, e.sleep3 ? e.sleep3 : e.longQuery);
        ADD_FAILURE() << "no timeout";
    } catch (const DbError& x) {
        EXPECT_EQ(x.kind(), DbError::Kind::TimedOut) << x.text().toStdString();
        error = x.text();
    }
    EXPECT_TRUE(error.contains("no answer from the server within 1 s (ReadTimeout)")) << error.toStdString();

    EXPECT_TRUE(errorText([&] { connectTo(withParam(e.params(), "ReadTimeout", "soon")); })
                    .contains("The ReadTimeout parameter 'soon' is not a number of seconds"));
}

INSTANTIATE_TEST_SUITE_P(Engines, Interrupt, ::testing::Values(&kEngines[0], &kEngines[1], &kEngines[2], &kEngines[3]),
                         [](const auto& info) { return std::string(info.param->name); });
// SQLite reads a local file: it has no read timeout.
INSTANTIATE_TEST_SUITE_P(Engines, ReadTimeout, ::testing::Values(&kEngines[0], &kEngines[1], &kEngines[2]),
                         [](const auto& info) { return std::string(info.param->name); });
