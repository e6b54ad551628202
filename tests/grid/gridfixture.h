#pragma once
// A grid over a small SQLite table, shown, with the clicks a user makes.
#include "db/connection.h"
#include "db/query.h"
#include "support/testsupport.h"
#include "ui/grid/datasetmodel.h"
#include "ui/grid/qnheaders.h"
#include "ui/grid/qnsupergrid.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

namespace movaro::test {

using movaro::db::Value;

// A SQLite table `t` of `rows` rows: id, name (text, some NULL), flag (boolean: true,
// false, NULL in turn), note (always empty text).
struct GridFixture {
    explicit GridFixture(int rows = 5, int packet = 50)
    {
        con.setParam("DriverID", "SQLite");
        con.setParam("OpenMode", "Create");
        con.setParam("Database", dir.filePath("g.db"));
        con.session().execute("create table t(id integer primary key, name text, flag boolean, note text)");
        auto ins = con.session().prepare("insert into t values (?, ?, ?, ?)");
        con.session().beginTransaction();
        for (int i = 1; i <= rows; ++i) {
            // Names run against the ids, so each sort order is visible in the rows.
            const Value name = i % 7 == 3 ? Value() : Value(QStringLiteral("n%1").arg(rows - i, 4, 10, QLatin1Char('0')));
            const Value flag = i % 3 == 1 ? Value(true) : i % 3 == 2 ? Value(false) : Value();
            ins->execute({Value(qint64(i)), name, flag, Value(QString())});
        }
        con.session().commit();
        q.setConnection(&con);
        q.setPacketSize(packet);
        q.setSQL("select * from t");
        q.open();
        model.setDataSet(&q);
        grid.resize(520, 260);
        grid.setModel(&model);
        grid.show();
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    QPoint titlePoint(int column) const
    {
        const TQnTitleHeader* h = static_cast<TQnTitleHeader*>(grid.horizontalHeader());
        const int section = h->logicalIndex(column);
        return QPoint(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
    }
    void clickTitle(int column)
    {
        QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, titlePoint(column));
        settle();
    }
    // What a real double-click delivers: press, release, press, double-click, release.
    static void doubleClick(QWidget* w, QPoint pos)
    {
        QTest::mousePress(w, Qt::LeftButton, {}, pos);
        QTest::mouseRelease(w, Qt::LeftButton, {}, pos);
        QTest::mousePress(w, Qt::LeftButton, {}, pos);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, pos, w->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(w, &dbl);
        QTest::mouseRelease(w, Qt::LeftButton, {}, pos);
        settle();
    }
    QStringList column(int field) const
    {
        QStringList out;
        for (int r = 0; r < q.recordCount(); ++r)
            out << q.valueAt(r, field).toText();
        return out;
    }
    // The rectangle of data cell (row, section) in the grid's own coordinates.
    QRect cellRect(int row, int section) const
    {
        return grid.visualRect(model.index(row, section)).translated(grid.viewport()->geometry().topLeft());
    }
    bool waitForSort()
    {
        QElapsedTimer t;
        t.start();
        while (grid.rowLoader() && t.elapsed() < 60000)
            QTest::qWait(10);
        settle();
        return !grid.rowLoader();
    }

    test::ScriptedPrompter prompter;
    QTemporaryDir dir;
    db::Connection con;
    db::Query q;
    DataSetModel model;
    TQnSuperGrid grid;
};

} // namespace movaro::test
