// The table model over a data set, in a real view.
#include "db/connection.h"
#include "ui/grid/datasetmodel.h"
#include "db/memtable.h"
#include "db/query.h"
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QSet>
#include <QTest>
#include <functional>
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
    // Packets come from the loader's thread as the view reaches the end.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        view.scrollToBottom();
        return model.rowCount() == 1000;
    }, 20000));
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
    EXPECT_TRUE(QTest::qWaitFor([&] {
        model.fetchMore({});
        return model.rowCount() == 6;
    }, 20000));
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

// The next packet comes from the loader's thread: a request the packet read ahead
// has not reached yet returns at once and the rows are added on the window's
// thread when they arrive; the packet after it is read ahead and added at the
// next request without waiting. Reading cells fetches nothing. Every
// announcement is checked by the model tester; rows come in order, none twice.
TEST(DataSetModel, RowsFromTheLoaderArriveAsInsertedRows)
{
    Fixture f;
    f.q.open();
    DataSetModel model;
    model.setDataSet(&f.q);  // starts reading the second packet ahead
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    ASSERT_EQ(model.rowCount(), 50);
    ASSERT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 50);  // not in yet: nothing is added inside the request
    EXPECT_TRUE(f.q.fetchingInBackground());
    EXPECT_FALSE(model.canFetchMore({}));  // a packet is on its way: no second one
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.rowCount() == 100; }, 20000));
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 50);
    EXPECT_EQ(inserted[0][2].toInt(), 99);

    // The third packet was read ahead: once it is in, the request adds it at once.
    f.q.waitForBackgroundFetch();
    QCoreApplication::processEvents();
    EXPECT_EQ(model.rowCount(), 100);  // read ahead, not added
    ASSERT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 150);

    // Measuring every cell (an auto-fit) reads what is there and fetches nothing.
    for (int i = 0; i < model.rowCount(); ++i)
        model.data(model.index(i, 1));
    QTest::qWait(50);
    QCoreApplication::processEvents();
    EXPECT_EQ(model.rowCount(), 150);

    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (model.canFetchMore({}))
            model.fetchMore({});
        return model.rowCount() == 1000;
    }, 30000));
    for (int i = 0; i < model.rowCount(); ++i)
        ASSERT_EQ(model.data(model.index(i, 0)).toInt(), i + 1);
    EXPECT_EQ(resets.size(), 0);
}

// Whatever needs rows at once (Last, a locate, a sort) takes over the packet on
// its way, so the cursor is never used by two threads and no row is lost or
// doubled; a packet of a statement closed and reopened since is dropped.
TEST(DataSetModel, SynchronousCallsTakeOverAndStaleLoadsAreDropped)
{
    Fixture f;
    DataSetModel model;
    model.setDataSet(&f.q);
    f.q.open();
    const std::vector<std::function<void()>> takeOvers = {
        [&] { f.q.last(); },
        [&] { f.q.locate("name", Value("n777")); },
        [&] { f.q.setIndexFieldNames("id:D"); },
        [&] { f.q.fetchAll(); },
    };
    for (size_t k = 0; k < takeOvers.size(); ++k) {
        SCOPED_TRACE(k);
        f.q.close();
        f.q.setIndexFieldNames("");
        f.q.open();
        ASSERT_TRUE(f.q.fetchMoreInBackground());
        takeOvers[k]();
        QCoreApplication::processEvents();  // the loader's own message finds nothing left
        QTest::qWait(50);
        QCoreApplication::processEvents();
        f.q.fetchAll();
        ASSERT_EQ(model.rowCount(), 1000);
        QSet<int> ids;
        for (int i = 0; i < model.rowCount(); ++i)
            ids.insert(model.data(model.index(i, 0)).toInt());
        EXPECT_EQ(ids.size(), 1000);
    }

    f.q.close();
    f.q.setIndexFieldNames("");
    f.q.open();
    ASSERT_TRUE(f.q.fetchMoreInBackground());
    f.q.close();
    f.q.setSQL("select * from t where id > 900 order by id");
    f.q.open();
    QTest::qWait(100);  // the first statement's packet would have landed by now
    QCoreApplication::processEvents();
    EXPECT_EQ(model.rowCount(), 50);
    EXPECT_EQ(model.data(model.index(0, 0)).toInt(), 901);
    EXPECT_EQ(model.data(model.index(49, 0)).toInt(), 950);
}

// A row the engine cannot give fails the loader's fetch: the rows before it stay,
// the failure reaches errorOccurred (never thrown into Qt's event loop), and the
// view stops asking until the data set is reopened.
TEST(DataSetModel, ALoaderFailureIsReportedThroughTheModel)
{
    Fixture f;
    // abs() of the smallest integer overflows: row 61 cannot be computed.
    f.q.setSQL("select id, case when id = 61 then abs(-9223372036854775807 - 1) else id end as v from t order by id");
    f.q.open();
    DataSetModel model;
    model.setDataSet(&f.q);
    QSignalSpy errors(&model, &DataSetModel::errorOccurred);
    model.fetchMore({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.size() == 1; }, 20000));
    EXPECT_TRUE(errors[0][0].toString().contains("overflow", Qt::CaseInsensitive)) << qPrintable(errors[0][0].toString());
    EXPECT_EQ(model.rowCount(), 60);
    EXPECT_EQ(model.data(model.index(59, 0)).toInt(), 60);
    EXPECT_FALSE(model.canFetchMore({}));
    f.q.close();
    f.q.open();
    EXPECT_TRUE(model.canFetchMore({}));
}

// The total comes from a count on a session of its own while the rows stream;
// edits move it, a filter makes it unknown, and a statement over more than one
// table is not counted: its total is known once every row is fetched.
TEST(DataSetModel, TotalRowCountComesFromACountOfTheStatement)
{
    Fixture f;
    DataSetModel model;
    QSignalSpy totals(&model, &DataSetModel::totalRowCountChanged);
    model.setDataSet(&f.q);
    f.q.open();
    EXPECT_EQ(model.totalRowCount(), -1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.totalRowCount() == 1000; }, 20000));
    EXPECT_EQ(model.rowCount(), 50);  // counted, not fetched
    EXPECT_EQ(totals.last()[0].toLongLong(), 1000);

    f.q.append();
    f.q.setValue("id", Value(qint64(5000)));
    f.q.post();
    EXPECT_EQ(model.totalRowCount(), 1001);
    f.q.first();
    f.q.deleteRecord();
    f.q.deleteRecord();
    EXPECT_EQ(model.totalRowCount(), 999);

    f.q.setFilterText("id > 10");
    f.q.setFiltered(true);
    EXPECT_EQ(model.totalRowCount(), -1);  // the count does not know which rows the filter hides
    f.q.setFiltered(false);
    EXPECT_EQ(model.totalRowCount(), 999);

    f.q.close();
    EXPECT_EQ(model.totalRowCount(), -1);
    f.q.setSQL("select a.id, b.name from t a join t b on b.id = a.id order by a.id");
    f.q.open();
    QTest::qWait(200);
    QCoreApplication::processEvents();
    EXPECT_EQ(model.totalRowCount(), -1);
    f.q.fetchAll();
    EXPECT_EQ(model.totalRowCount(), 999);
}
