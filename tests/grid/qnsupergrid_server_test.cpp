// Sorting a server query in the grid: the rows still on the server are loaded
// first, and a connection lost while they load is reported, not sorted over.
#include "db/connection.h"
#include "db/query.h"
#include "db/servertest.h"
#include "ui/grid/datasetmodel.h"
#include "ui/grid/qnsupergrid.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

using namespace movaro;

namespace {

struct ServerGrid {
    explicit ServerGrid(int rows)
    {
        for (const auto& [name, value] : test::pgParams())
            con.setParam(name, value);
        pid = test::scalarInt(con.session(), QStringLiteral("select pg_backend_pid()"));
        q.setConnection(&con);
        // A table, so that the engine can count its rows while the grid fetches.
        con.session().execute(QStringLiteral("drop table if exists qn_grid_rows"));
        con.session().execute(QStringLiteral("create table qn_grid_rows as select g as id, 'name ' || ((g::bigint * 7919) %% %1) "
                                             "as name from generate_series(1, %1) g")
                                  .arg(rows).replace(QLatin1String("%%"), QLatin1String("%")));
        q.setSQL(QStringLiteral("select * from qn_grid_rows"));
        q.open();
        model.setDataSet(&q);
        grid.setModel(&model);
        grid.resize(400, 300);
        grid.show();
        QApplication::processEvents();
    }
    ~ServerGrid()
    {
        grid.setModel(nullptr);
        q.close();
        try {
            test::connectTo(test::pgParams())->execute(QStringLiteral("drop table if exists qn_grid_rows"));
        } catch (...) {
        }
    }
    bool waitForSort()
    {
        QElapsedTimer t;
        t.start();
        while (grid.rowLoader() && t.elapsed() < 120000)
            QTest::qWait(20);
        return !grid.rowLoader();
    }
    test::ScriptedPrompter prompter;
    db::Connection con;
    qint64 pid = 0;
    db::Query q;
    DataSetModel model;
    TQnSuperGrid grid;
};

} // namespace

TEST(QnSuperGridServer, SortingAServerQueryLoadsEveryRowFirst)
{
    ServerGrid g(200000);
    ASSERT_TRUE(g.q.canFetchMore());
    // The engine's count comes back on its own; the grid shows fetched and total.
    QElapsedTimer t;
    t.start();
    while (g.model.totalRowCount() < 0 && t.elapsed() < 60000)
        QTest::qWait(20);
    EXPECT_EQ(g.grid.rowCountText(), QLocale().toString(g.q.recordCount()) + " / " + QLocale().toString(200000));
    g.grid.TitleClick(g.grid.Columns()[1]);
    ASSERT_NE(g.grid.rowLoader(), nullptr);
    ASSERT_TRUE(g.waitForSort());
    EXPECT_EQ(g.q.recordCount(), 200000);
    EXPECT_EQ(g.q.indexFieldNames(), "name");
    EXPECT_EQ(g.grid.lastSortType(), stAsc);
    EXPECT_EQ(g.q.valueAt(0, 1).toText(), "name 0");
    EXPECT_EQ(g.grid.rowCountText(), QLocale().toString(200000));
    EXPECT_TRUE(g.prompter.shown.empty());
}

TEST(QnSuperGridServer, AConnectionLostWhileLoadingIsReportedAndNothingIsSorted)
{
    ServerGrid g(2000000);
    g.grid.TitleClick(g.grid.Columns()[1]);
    ASSERT_NE(g.grid.rowLoader(), nullptr);
    auto admin = test::connectTo(test::pgParams());
    test::selectAll(*admin, QStringLiteral("select pg_terminate_backend(%1)").arg(g.pid));
    ASSERT_TRUE(g.waitForSort());
    ASSERT_EQ(g.prompter.texts("error").size(), 1);
    EXPECT_EQ(g.q.indexFieldNames(), "");
    EXPECT_EQ(g.grid.lastSortType(), stNone);
    EXPECT_EQ(g.grid.lastSortColumn(), nullptr);
    EXPECT_LT(g.q.recordCount(), 2000000);
    (void)g.grid.grab();  // the grid still paints what it holds
}
