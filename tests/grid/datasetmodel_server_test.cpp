// The grid's model over server queries: the total counted on a session of its
// own (in the schema the window's session switched to), packets fetched on the
// loader's thread while the same session takes an edit, and no lock or
// transaction left behind by the count (a Firebird table in use cannot be dropped).
#include "db/connection.h"
#include "db/query.h"
#include "db/servertest.h"
#include "ui/grid/datasetmodel.h"
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <unistd.h>

using namespace movaro;
using namespace movaro::db;
using namespace movaro::test;

namespace {

QString fbDatabase()
{
    static QString path = testServerSetting("FB_DIR") + QStringLiteral("/grid_model_%1.fdb").arg(::getpid());
    return path;
}

ParamList fbParams(const QString&)
{
    return {{"DriverID", "FB"}, {"Server", testServerSetting("FB_HOST") + ":" + testServerSetting("FB_PORT")},
            {"Database", fbDatabase()}, {"User_Name", testServerSetting("FB_USER")},
            {"Password", testServerSetting("FB_PASSWORD")}};
}

struct Engine {
    const char* name;
    ParamList (*params)(const QString&);
    // Creates the table the grid reads; returns the session statements that lead to it.
    QStringList (*setUp)(DriverConnection& s);
    qint64 rows;  // in the table the statement reaches
};

void PrintTo(const Engine& e, std::ostream* os) { *os << e.name; }

void fill(DriverConnection& s, const QString& table, int n)
{
    s.beginTransaction();
    auto ins = s.prepare(QStringLiteral("INSERT INTO %1 (id, name) VALUES (?, ?)").arg(table));
    for (int i = 1; i <= n; ++i)
        ins->execute({Value(qint64(i)), Value(QStringLiteral("riadok %1").arg(i))});
    s.commit();
}

const Engine kEngines[] = {
    // The same table name in the default schema and in the one switched to: the
    // count must see the one the grid shows.
    {"PG", pgParams,
     [](DriverConnection& s) {
         s.execute("DROP SCHEMA IF EXISTS grid_model_s CASCADE");
         s.execute("DROP TABLE IF EXISTS grid_model_t");
         s.execute("CREATE TABLE grid_model_t (id int primary key, name varchar(40))");
         fill(s, "grid_model_t", 7);
         s.execute("CREATE SCHEMA grid_model_s");
         s.execute("CREATE TABLE grid_model_s.grid_model_t (id int primary key, name varchar(40))");
         fill(s, "grid_model_s.grid_model_t", 300);
         return QStringList{"SET search_path TO grid_model_s"};
     },
     300},
    {"FB", fbParams,
     [](DriverConnection& s) {
         s.execute("RECREATE TABLE grid_model_t (id int not null primary key, name varchar(40))");
         fill(s, "grid_model_t", 300);
         return QStringList();
     },
     300},
};

class GridModelServer : public ::testing::TestWithParam<Engine> {
protected:
    static void SetUpTestSuite()
    {
        QFile::remove(fbDatabase());
        ParamList p = fbParams({});
        p << qMakePair(QStringLiteral("CreateDatabase"), QStringLiteral("Yes"));
        driverFor("FB")->connect(p);
    }
    static void TearDownTestSuite() { QFile::remove(fbDatabase()); }
};

} // namespace

TEST_P(GridModelServer, CountsOnItsOwnSessionAndFetchesBesideAnEdit)
{
    Connection con;
    for (const auto& p : GetParam().params(QStringLiteral("$default")))
        con.setParam(p.first, p.second);
    const QStringList init = GetParam().setUp(con.session());
    for (const QString& st : init)
        con.session().execute(st);
    con.setSessionInit(init);

    Query q(&con);
    q.setSQL("select * from grid_model_t order by id");
    DataSetModel model;
    model.setDataSet(&q);
    QSignalSpy errors(&model, &DataSetModel::errorOccurred);
    q.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.totalRowCount() >= 0; }, 30000));
    EXPECT_EQ(model.totalRowCount(), GetParam().rows);
    EXPECT_EQ(model.rowCount(), 50);

    // An edit while the loader holds the session: it waits for the packet.
    ASSERT_TRUE(q.fetchMoreInBackground());
    q.append();
    q.setValue("id", Value(qint64(10000)));
    q.setValue("name", Value("nový"));
    q.post();
    EXPECT_EQ(model.totalRowCount(), GetParam().rows + 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !q.fetchingInBackground(); }, 30000));
    EXPECT_EQ(model.rowCount(), 101);
    q.last();
    EXPECT_EQ(model.rowCount(), GetParam().rows + 1);
    EXPECT_EQ(model.totalRowCount(), GetParam().rows + 1);
    EXPECT_EQ(errors.size(), 0) << qPrintable(errors.value(0).value(0).toString());

    // The count's session is gone with its transaction: the table can be dropped.
    q.close();
    con.session().execute("DROP TABLE grid_model_t");
}

INSTANTIATE_TEST_SUITE_P(Engines, GridModelServer, ::testing::ValuesIn(kEngines),
                         [](const auto& info) { return std::string(info.param.name); });
