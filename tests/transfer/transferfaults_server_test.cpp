// Transfers into a MariaDB or PostgreSQL target that fails under them for real: a
// commit whose answer a proxy drops, a server (or the session's server process)
// stopped with SIGSTOP, and one killed with SIGKILL. The source is always the
// other engine, so that only the target fails. Each case checks that what the
// run reports matches what the target table holds.
#include "../db/servertest.h"
#include "transfer/mappingentry.h"
#include "transfer/transferengine.h"
#include "support/replydropproxy.h"
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace movaro;
using namespace movaro::db;
using namespace movaro::test;

namespace {

struct Side {
    const char* name;
    ParamList (*params)();
    // Fills `table` (id integer, txt varchar(40)) with rows 1..n, txt "row <id>".
    const char* fill;  // %1 table, %2 n
    // The process to stop or kill for the session `sessionId` of the run's target.
    qint64 (*serverProcess)(DriverConnection& admin);
    bool wholeServer;  // stopping that process stops every session of the server
};

qint64 mariadbProcess(DriverConnection&)
{
    QFile f(QFileInfo(testServerSetting("MYSQL_SOCKET")).dir().filePath("mariadbd.pid"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return f.readAll().trimmed().toLongLong();
}

// The backend process of the one other client session: the run's target.
qint64 pgBackend(DriverConnection& admin)
{
    return scalarInt(admin, "SELECT pid FROM pg_stat_activity WHERE backend_type = 'client backend' "
                            "AND pid <> pg_backend_pid() AND datname = current_database() ORDER BY backend_start DESC LIMIT 1");
}

const Side kMaria{"MariaDB", [] { return mysqlParams(); },
                  "INSERT INTO %1 SELECT seq, CONCAT('row ', seq) FROM seq_1_to_%2", mariadbProcess, true};
const Side kPg{"PostgreSQL", [] { return pgParams(); },
               "INSERT INTO %1 SELECT n, 'row ' || n FROM generate_series(1, %2) n", pgBackend, false};

const Side& otherSide(const Side& s) { return &s == &kMaria ? kPg : kMaria; }

void makeTable(DriverConnection& c, const QString& table, bool keyed = false)
{
    c.execute("DROP TABLE IF EXISTS " + table);
    c.execute("CREATE TABLE " + table + (keyed ? " (id integer primary key, txt varchar(40))" : " (id integer, txt varchar(40))"));
}

// A source table of n rows on the other engine and an empty target; the target's
// parameters with `extra` added.
TransferSetup faultSetup(const Side& target, int n, const ParamList& extra = {}, bool keyedTarget = false)
{
    const Side& source = otherSide(target);
    auto src = connectTo(source.params());
    makeTable(*src, "fault_src");
    src->execute(QString::fromLatin1(source.fill).arg("fault_src").arg(n));
    auto dst = connectTo(target.params());
    makeTable(*dst, "fault_dst", keyedTarget);

    TransferSetup s;
    s.sourceParams = source.params();
    s.targetParams = target.params();
    for (const auto& kv : extra)
        s.targetParams = withParam(s.targetParams, kv.first, kv.second);
    s.sourceSql = "select * from fault_src order by id";
    s.targetTable = "fault_dst";
    s.sourceFields = src->query(s.sourceSql)->fields();
    s.targetFields = dst->query("select * from fault_dst")->fields();
    for (int i = 0; i < 2; ++i)
        s.mapping << fieldEntry(s.sourceFields[i].name, s.sourceFields[i].type) + kMapSeparator
                         + fieldEntry(s.targetFields[i].name, s.targetFields[i].type);
    s.startText = "Start";
    s.endText = "End";
    s.rowLog = false;
    return s;
}

TransferResult runWith(const TransferSetup& s, std::function<void(TransferEngine&, const TransferProgress&)> onProgress = {})
{
    TransferEngine engine(s);
    engine.setProgressSink([&](const TransferProgress& p) {
        if (onProgress)
            onProgress(engine, p);
    });
    return engine.run();
}

// Rows in the target table, once the server answers again.
qint64 targetRows(const Side& target)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        try {
            auto c = connectTo(target.params());
            return scalarInt(*c, "SELECT COUNT(*) FROM fault_dst");
        } catch (const DbError& e) {
            if (t.elapsed() > 120000) {
                ADD_FAILURE() << e.text().toStdString();
                return -1;
            }
            QThread::msleep(250);
        }
    }
}

// Continues a stopped process when the test ends, however it ends.
struct Stopped {
    qint64 pid = -1;
    void stop(qint64 p)
    {
        pid = p;
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
    }
    ~Stopped()
    {
        if (pid > 0)
            ::kill(pid_t(pid), SIGCONT);
    }
};

class TransferFaults : public ::testing::TestWithParam<const Side*> {
protected:
    const Side& target() const { return *GetParam(); }
};

void PrintTo(const Side* s, std::ostream* os) { *os << s->name; }

} // namespace

// The proxy passes everything until the third COMMIT (batch mode) or the row
// holding a marker (per-row mode) has reached the server, then drops the answer.
// Without a key the run gives both bounds; with the target's key among the columns
// it looks the row up after reconnecting and says which bound is true.
TEST_P(TransferFaults, LostAnswerGivesBothBoundsOrLooksTheRowUp)
{
    const quint16 serverPort = quint16(testServerSetting(&target() == &kMaria ? "MYSQL_PORT" : "PG_PORT").toUInt());
    struct Case { int batch; QByteArray trigger; qint64 atLeast, atMost; const char* where; const char* tail; bool keyed; };
    const Case cases[] = {
        {10, "COMMIT", 20, 30, "Committing source rows 21 to 30 in fault_dst: ",
         "(the answer never came, so the outcome is unknown: at least 20 and at most 30 rows stored, "
         "source rows 21 to 30 may be stored)", false},
        {0, "row 17", 16, 17, "Source row 17, storing it in fault_dst: ",
         "(the answer never came, so the outcome is unknown: at least 16 and at most 17 rows stored, "
         "source row 17 may be stored)", false},
        {10, "COMMIT", 30, 30, "Committing source rows 21 to 30 in fault_dst: ",
         "(the answer never came, and after reconnecting source row 30 was found in fault_dst: 30 rows stored)", true},
        {0, "row 17", 17, 17, "Source row 17, storing it in fault_dst: ",
         "(the answer never came, and after reconnecting source row 17 was found in fault_dst: 17 rows stored)", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tail);
        ReplyDropProxy proxy(serverPort, k.trigger, k.batch ? 3 : 1);
        TransferSetup s = faultSetup(target(), 30, {{"Server", QStringLiteral("127.0.0.1:%1").arg(proxy.port())}}, k.keyed);
        s.commitEvery = k.batch;
        const TransferResult r = runWith(s);
        EXPECT_TRUE(proxy.dropped());
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.startsWith(QLatin1String(k.where))) << r.error.toStdString();
        EXPECT_TRUE(r.error.endsWith(QLatin1String(k.tail))) << r.error.toStdString();
        EXPECT_EQ(r.rowsStored, k.atLeast);
        EXPECT_EQ(r.rowsMaybeStored, k.atMost);
        const qint64 held = targetRows(target());
        EXPECT_TRUE(held == k.atLeast || held == k.atMost) << held;
    }
}

// A server that stops answering ends the run with a timeout error after the
// session's ReadTimeout; with a long ReadTimeout, Stop ends it at once.
TEST_P(TransferFaults, SilentServerTimesOutAndStopEndsTheWait)
{
    for (int batch : {0, 100}) {
        SCOPED_TRACE(batch);
        TransferSetup s = faultSetup(target(), 3000, {{"ReadTimeout", "3"}});
        s.commitEvery = batch;
        auto admin = connectTo(target().params());
        Stopped frozen;
        QElapsedTimer clock;
        const TransferResult r = runWith(s, [&](TransferEngine&, const TransferProgress& p) {
            if (p.iPos >= 1000 && frozen.pid < 0) {
                frozen.stop(target().serverProcess(*admin));
                clock.start();
            }
        });
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains("no answer from the server within 3 s (ReadTimeout)")) << r.error.toStdString();
        EXPECT_LT(clock.elapsed(), 60000);
        ::kill(pid_t(frozen.pid), SIGCONT);
        frozen.pid = -1;
        const qint64 held = targetRows(target());
        EXPECT_GE(held, r.rowsStored) << r.error.toStdString();
        EXPECT_LE(held, r.rowsMaybeStored) << r.error.toStdString();
    }

    // Stop while the target does not answer: the wait is interrupted.
    TransferSetup s = faultSetup(target(), 3000, {{"ReadTimeout", "600"}});
    s.commitEvery = 100;
    auto admin = connectTo(target().params());
    Stopped frozen;
    QElapsedTimer clock;
    std::thread stopper;
    const TransferResult r = runWith(s, [&](TransferEngine& engine, const TransferProgress& p) {
        if (p.iPos >= 1000 && frozen.pid < 0) {
            frozen.stop(target().serverProcess(*admin));
            clock.start();
            stopper = std::thread([&engine] {
                QThread::msleep(1000);
                engine.requestStop();
            });
        }
    });
    stopper.join();
    EXPECT_TRUE(r.stopped);
    EXPECT_LT(clock.elapsed(), 30000);  // far below the 600 s the session would wait
    EXPECT_TRUE(r.error.startsWith("Stopped: ")) << r.error.toStdString();
    ::kill(pid_t(frozen.pid), SIGCONT);
    frozen.pid = -1;
    const qint64 held = targetRows(target());
    EXPECT_GE(held, r.rowsStored) << r.error.toStdString();
    EXPECT_LE(held, r.rowsMaybeStored) << r.error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Targets, TransferFaults, ::testing::Values(&kMaria, &kPg),
                         [](const auto& info) { return std::string(info.param->name); });

namespace {

// Kills the MariaDB server and starts it again with the same command line (the
// fixture's, so its pid file and data stay where the fixture expects them).
void killAndRestartMariadb(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> args = f.readAll().split('\0');
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    for (int i = 0; i < 200 && ::kill(pid_t(pid), 0) == 0; ++i)
        QThread::msleep(50);
    std::vector<QByteArray> owned(args.begin(), args.end());
    while (!owned.empty() && owned.back().isEmpty())
        owned.pop_back();
    std::vector<char*> argv;
    for (QByteArray& a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::fork() == 0) {
        // A grandchild of its own session, so it outlives this test untouched.
        ::setsid();
        if (::fork() != 0)
            ::_exit(0);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::wait(nullptr);
}

} // namespace

// The target's server process killed in the middle of a batch and in the middle
// of per-row storing: the rows the run reports stored are the rows the table holds.
TEST_P(TransferFaults, KilledServerLeavesWhatTheRunReports)
{
    struct Case { int batch; qint64 stored; };
    for (const Case& k : {Case{100, 1000}, Case{0, -1}}) {
        SCOPED_TRACE(k.batch);
        TransferSetup s = faultSetup(target(), 3000);
        s.commitEvery = k.batch;
        auto admin = connectTo(target().params());
        if (target().wholeServer) {
            // Committed rows must survive the crash: the fixture's server trades
            // that for speed.
            admin->execute("SET GLOBAL innodb_flush_log_at_trx_commit = 1");
        } else {
            s.targetInit << "SET synchronous_commit = on";
        }
        bool killed = false;
        const TransferResult r = runWith(s, [&](TransferEngine&, const TransferProgress& p) {
            if (p.iPos < 1000 || killed)
                return;
            killed = true;
            const qint64 pid = target().serverProcess(*admin);
            if (target().wholeServer)
                killAndRestartMariadb(pid);
            else
                ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
        });
        ASSERT_TRUE(killed);
        EXPECT_FALSE(r.ok);
        const qint64 held = targetRows(target());
        EXPECT_EQ(held, r.rowsStored) << r.error.toStdString();
        if (k.stored >= 0) {
            EXPECT_EQ(r.rowsStored, k.stored);
            EXPECT_TRUE(r.error.endsWith("(the open batch was rolled back, 1000 rows committed)")) << r.error.toStdString();
        } else {
            // The insert in flight went to a dead session: reported as possibly stored.
            EXPECT_GE(r.rowsStored, 1000);
            EXPECT_EQ(r.rowsMaybeStored, r.rowsStored + 1) << r.error.toStdString();
        }
    }
}
