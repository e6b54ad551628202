// The table model over a data set, in a real view.
#include "db/connection.h"
#include "ui/grid/datasetmodel.h"
#include "db/memtable.h"
#include "db/query.h"
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace movaro;
using namespace movaro::db;

namespace {
struct Fixture {
    Fixture()
    {
        con.setParam("DriverID", "SQLite");
        con.setParam("OpenMode", "Create");
        con.setParam("Database", dir.filePath("m.db"));
        con.session().execute("create table t(id integer primary key, name text, price decimal(10,2))");
        auto ins = con.session().prepare("insert into t values (?, ?, ?)");
        con.session().beginTransaction();
        for (int i = 1; i <= 1000; ++i)
            ins->execute({Value(qint64(i)), Value(QStringLiteral("n%1").arg(i)), i % 10 ? Value("1.50") : Value()});
        con.session().commit();
        q.setConnection(&con);
        q.setPacketSize(50);
        q.setSQL("select * from t order by id");
    }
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
    ASSERT_TRUE(model.setData(model.index(3, 1), "zmenené"));
    Query check(&f.con);
    check.setSQL("select name from t where id = 4");
    check.open();
    EXPECT_EQ(check.value(0).toText(), "zmenené");
    QSignalSpy errors(&model, &DataSetModel::errorOccurred);
    EXPECT_FALSE(model.setData(model.index(3, 0), "x"));  // not an integer: reported, never thrown into Qt
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0][0].toString().contains("'id'")) << qPrintable(errors[0][0].toString());
    EXPECT_EQ(f.q.state(), DataSet::State::Browse);  // the refused edit is dropped
    EXPECT_EQ(model.data(model.index(3, 0)).toString(), "4");
}

TEST(DataSetModel, ClosingAndDestroyingTheDataSetEmptiesTheModel)
{
    Fixture f;
    f.q.open();
    DataSetModel model;
    model.setDataSet(&f.q);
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
    EXPECT_EQ(shown, "6" + QString(199, 'x') + "… (3000001 characters)");
    EXPECT_EQ(model.data(model.index(5, 1), Qt::EditRole).toString().size(), 3000001);  // an editor gets it whole
}

// Inserts, deletes and moves reach the view as such, never as a reset that would
// lose its scroll position and selection.
TEST(DataSetModel, AnnouncesInsertsRemovalsAndMovesWithoutAReset)
{
    MemTable t;
    t.setFieldDefs({{"Name", ftString, 0}, {"Qty", ftInteger, 0}});
    t.open();
    const struct { const char* name; int qty; } rows[] = {{"Eva", 3}, {"Ján", 3}, {"Adam", 4}, {"Peter", 5}};
    for (const auto& r : rows) {
        t.append();
        t.setValue(0, Value(r.name));
        t.setValue(1, Value(qint64(r.qty)));
        t.post();
    }
    t.setFilterText("Qty >= 4");
    t.setFiltered(true);
    t.setIndexFieldNames("Name");
    DataSetModel model;
    model.setDataSet(&t);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    auto names = [&] {
        QStringList out;
        for (int i = 0; i < model.rowCount(); ++i)
            out << model.data(model.index(i, 0)).toString();
        return out;
    };
    ASSERT_EQ(names(), QStringList({"Adam", "Peter"}));

    t.append();  // sorted and filtered: lands between the two
    t.setValue(0, Value("Bohuslav"));
    t.setValue(1, Value(qint64(8)));
    t.post();
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 1);
    EXPECT_EQ(names(), QStringList({"Adam", "Bohuslav", "Peter"}));

    t.first();
    t.edit();  // renamed past the others: moves to the end
    t.setValue(0, Value("Zuzana"));
    t.post();
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(names(), QStringList({"Bohuslav", "Peter", "Zuzana"}));
    EXPECT_EQ(t.recNo(), 3);

    t.moveTo(1);
    t.deleteRecord();
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 1);
    EXPECT_EQ(names(), QStringList({"Bohuslav", "Zuzana"}));
    EXPECT_EQ(resets.size(), 0);
}
