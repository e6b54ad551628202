// The table model over a data set, in a real view.
#include "db/connection.h"
#include "db/datasetmodel.h"
#include "db/query.h"
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace movaro::db;

namespace {
// Builds a fresh SQLite file holding 1000 rows of t, and a query over them that fetches 50 rows
// per packet, so a model can be shown before every row is read.
struct Fixture {
    Fixture()
    {
        con.setParam("DriverID", "SQLite");
        con.setParam("OpenMode", "Create");
        con.setParam("Database", dir.filePath("m.db"));
        con.session().execute("create table t(id integer primary key, name text, price decimal(10,2))");
        auto ins = con.session().prepare("insert into t values (?, ?, ?)");
        con.session().beginTransaction();
        // Every tenth id (10, 20, …) gets a NULL price; id 10 sits at model row 9, the cell the
        // NULL check reads. All 1000 inserts are committed together as one transaction.
        for (int i = 1; i <= 1000; ++i)
            ins->execute({Value(qint64(i)), Value(QStringLiteral("n%1").arg(i)), i % 10 ? Value("1.50") : Value()});
        con.session().commit();
        q.setConnection(&con);
        q.setPacketSize(50);
        q.setSQL("select * from t order by id");
    }
    // Declared before con and q, so the directory exists when the constructor builds the path. It
    // is destroyed after them, so the query and the connection are gone before the directory and
    // its file are removed.
    QTemporaryDir dir;
    Connection con;
    Query q;
};
} // namespace

TEST(DataSetModel, RowsArriveAsTheViewScrolls)
{
    Fixture f;
    f.q.open();
    DataSetModel model;
    model.setDataSet(&f.q);
    QTableView view;
    view.resize(400, 300);
    view.setModel(&model);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_LT(model.rowCount(), 1000);  // not everything at once
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "name");
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "n1");
    EXPECT_FALSE(model.data(model.index(9, 2)).isValid());  // NULL shows empty
    view.scrollToBottom();
    // At 50 rows per packet the 1000 rows take 20 packets. Each scroll to the bottom lets the view
    // ask the model for more, and the limit of 50 rounds ends the loop even if fetching stalls.
    for (int i = 0; i < 50 && model.canFetchMore({}); ++i) {
        view.scrollToBottom();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(model.rowCount(), 1000);
    EXPECT_EQ(model.data(model.index(999, 0)).toString(), "1000");
}

TEST(DataSetModel, CurrentRowFollowsBothWays)
{
    Fixture f;
    f.q.open();
    DataSetModel model;
    model.setDataSet(&f.q);
    int seen = -1;
    QObject::connect(&model, &DataSetModel::currentRowChanged, [&](int r) { seen = r; });
    // After open the query is on row 0, and two moves put it on row 2, which the signal reports.
    // recNo counts from 1, so model row 7 is record 8.
    f.q.next();
    f.q.next();
    EXPECT_EQ(seen, 2);
    model.setCurrentRow(7);
    EXPECT_EQ(f.q.recNo(), 8);
    model.setCurrentRow(120);  // beyond the fetched rows: fetched on the way
    EXPECT_EQ(f.q.value("id").toInt32(), 121);
}

TEST(DataSetModel, EditsGoThroughTheDataSet)
{
    Fixture f;
    f.q.open();
    DataSetModel model;
    model.setDataSet(&f.q);
    // Row 3 holds id 4. A separate query reads the new name back, which shows the edit was written
    // to the table.
    ASSERT_TRUE(model.setData(model.index(3, 1), "zmenené"));
    Query check(&f.con);
    check.setSQL("select name from t where id = 4");
    check.open();
    EXPECT_EQ(check.value(0).toText(), "zmenené");
    EXPECT_THROW(model.setData(model.index(3, 0), "x"), DbError);  // not an integer
    f.q.cancel();
}

TEST(DataSetModel, ClosingAndDestroyingTheDataSetEmptiesTheModel)
{
    Fixture f;
    f.q.open();
    DataSetModel model;
    model.setDataSet(&f.q);
    // Closing the data set empties the model. Destroying the second query at the end of the block
    // also clears the model's data set pointer.
    f.q.close();
    EXPECT_EQ(model.rowCount(), 0);
    {
        Query tmp(&f.con);
        tmp.setSQL("select * from t");
        tmp.open();
        model.setDataSet(&tmp);
        EXPECT_GT(model.rowCount(), 0);
    }
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.dataSet(), nullptr);
}

TEST(DataSetModel, LargeValuesShowTheirBeginningAndArriveAFewAtATime)
{
    QTemporaryDir dir;
    Connection con;
    con.setParam("DriverID", "SQLite");
    con.setParam("OpenMode", "Create");
    con.setParam("Database", dir.filePath("big.db"));
    // Six rows of 3,000,001 characters (6 MB each in memory).
    con.session().execute("create table big(id integer primary key, body text)");
    // zeroblob(1500000) hexes to 3,000,000 zeros, which are replaced by x. The one-digit id in
    // front makes 3,000,001 characters.
    con.session().execute("with recursive n(i) as (select 1 union all select i + 1 from n where i < 6) "
                          "insert into big select i, i || replace(hex(zeroblob(1500000)), '0', 'x') from n");
    Query q(&con);
    q.setSQL("select * from big order by id");
    q.open();
    EXPECT_LT(q.recordCount(), 6);  // a packet ends by bytes too
    DataSetModel model;
    model.setDataSet(&q);
    QTableView view;
    view.resize(600, 400);
    view.setModel(&model);
    view.show();
    QCoreApplication::processEvents();
    while (model.canFetchMore({}))
        model.fetchMore({});
    ASSERT_EQ(model.rowCount(), 6);
    const QString shown = model.data(model.index(5, 1)).toString();
    // The display role gives the first 200 characters (the id and 199 x) followed by the full
    // length.
    EXPECT_EQ(shown, "6" + QString(199, 'x') + "… (3000001 characters)");
    EXPECT_EQ(model.data(model.index(5, 1), Qt::EditRole).toString().size(), 3000001);  // an editor gets it whole
}
