// Quick filters and the row count over a server table: every text kind (varying,
// fixed, unbounded, GUID) and dates, numbers and NULLs from the engine's own
// types, with cell values written to break the filter's structure.
#include "db/connection.h"
#include "db/query.h"
#include "db/servertest.h"
#include "ui/grid/datasetmodel.h"
#include "ui/grid/qnsupergrid.h"
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace movaro;
using namespace movaro::db;
using namespace movaro::test;

namespace {

// Builds a QString from UTF-8 bytes so the expected message at the end, which has non-ASCII
// letters, compares correctly.
QString u(const char* s) { return QString::fromUtf8(s); }

// Fixture with a server table of 1000 rows read through a query in packets of 50. Only the first
// packet is fetched on open, and the destructor drops the table again.
struct PgGrid {
    PgGrid()
    {
        for (const auto& p : pgParams())
            con.setParam(p.first, p.second);
        DriverConnection& s = con.session();
        // Dropping first lets a table left behind by an earlier run not break the CREATE below.
        s.execute("DROP TABLE IF EXISTS grid_menu_t");
        s.execute("CREATE TABLE grid_menu_t (id int primary key, v varchar(40), c char(14), t text, g uuid, "
                  "d date, n numeric(10,2))");
        // Row 1 holds quote-and-paren text in all three text kinds. Row 2 holds a bare "OR" text,
        // and row 3 an apostrophe with a newline in t and NULL uuid, date and numeric. Row 4 has
        // NULL in every text kind.
        s.execute("INSERT INTO grid_menu_t VALUES "
                  "(1, 'x'') OR (1=1', 'x'') OR (1=1', 'x'') OR (1=1', 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', "
                  "'2026-01-02', 5),"
                  "(2, '5 OR 1=1', '5 OR 1=1', '5 OR 1=1', 'b0eebc99-9c0b-4ef8-bb6d-6bb9bd380a12', '2026-03-04', 1.5),"
                  "(3, 'it''s', 'it''s', 'it''s\nline', null, null, null),"
                  "(4, null, null, null, 'c0eebc99-9c0b-4ef8-bb6d-6bb9bd380a13', '2026-05-06', -2)");
        s.beginTransaction();
        // Rows 5 to 1000 (996 of them) set only id and v, so their c, t, g, d and n are NULL. This
        // makes n NULL in 997 rows.
        auto ins = s.prepare("INSERT INTO grid_menu_t (id, v) VALUES (?, ?)");
        for (int i = 5; i <= 1000; ++i)
            ins->execute({Value(qint64(i)), Value(QStringLiteral("riadok %1").arg(i))});
        s.commit();
        q.setConnection(&con);
        // With 50-row packets, open() leaves most rows on the server, which the row-count test
        // depends on.
        q.setPacketSize(50);
        // Ordering by id makes grid row r hold id r + 1, which every expectation built from row +
        // 1 assumes.
        q.setSQL("select * from grid_menu_t order by id");
        q.open();
        model.setDataSet(&q);
        grid.resize(700, 300);
        grid.setModel(&model);
        grid.show();
        settle();
    }
    ~PgGrid()
    {
        q.close();
        con.session().execute("DROP TABLE grid_menu_t");
    }
    // Several rounds of event processing let events posted while handling earlier ones (menu
    // popup, repaint) run too.
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // The cell must lie inside the 700x300 viewport for the click to hit it. The return value is
    // whatever cell menu the grid currently holds.
    QMenu* rightClick(int row, int section)
    {
        QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, grid.visualRect(model.index(row, section)).center());
        settle();
        return grid.pmCellPopupMenu();
    }
    QStringList ids() const
    {
        QStringList out;
        // recordCount() counts only the rows the query holds now, so after a filter this lists the
        // surviving ids.
        for (int r = 0; r < q.recordCount(); ++r)
            out << q.valueAt(r, 0).toText();
        return out;
    }
    void quick(int row, int section, const char* name)
    {
        // ASSERT_TRUE here returns from quick() only, and the calling test goes on.
        QMenu* m = rightClick(row, section);
        ASSERT_TRUE(m);
        // Every action with that object name is triggered, not only the first.
        for (QAction* a : m->actions())
            if (a->objectName() == QLatin1String(name))
                a->trigger();
        m->close();
        settle();
    }

    ScriptedPrompter prompter;
    Connection con;
    Query q;
    DataSetModel model;
    TQnSuperGrid grid;
};

} // namespace

TEST(QnSuperGridMenusServer, QuickFiltersKeepHostileValuesAsValuesOfEveryKind)
{
    PgGrid g;
    g.q.fetchAll();  // the filter runs over the rows in memory
    g.settle();
    // Each of rows 1-3 filtered by "=" on each text kind and the GUID and date:
    // exactly that row.
    for (int section : {1, 2, 3, 4, 5})
        for (int row : {0, 1, 2}) {
            SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(row + 1).arg(section).toStdString());
            // Row 3's GUID and date are NULL. Those cells are skipped here because NULL takes the
            // IS NULL path tested further down.
            if (g.q.valueAt(row, section).isNull())
                continue;
            g.quick(row, section, "mnuMenuItem_FiltrujRovnaSa");
            EXPECT_EQ(g.ids(), QStringList{QString::number(row + 1)}) << g.q.filterText().toStdString();
            g.grid.removeFilterAll();
            g.settle();
        }
    // Numbers and dates order as values.
    g.quick(1, 6, "mnuMenuItem_FiltrujVacsiAko");  // n > 1.5
    EXPECT_EQ(g.ids(), QStringList{"1"}) << g.q.filterText().toStdString();
    g.grid.removeFilterAll();
    g.settle();
    // Row 2's date is 2026-03-04, so ids 1 and 2 qualify. Id 4 (2026-05-06) is later, and NULL
    // dates drop out.
    g.quick(1, 5, "mnuMenuItem_FiltrujMensiAleboRovnyAko");  // d <= 2026-03-04
    EXPECT_EQ(g.ids(), (QStringList{"1", "2"})) << g.q.filterText().toStdString();
    g.grid.removeFilterAll();
    g.settle();

    // NULL: "=" is IS NULL, ordering is refused with the filter left alone.
    g.quick(2, 6, "mnuMenuItem_FiltrujRovnaSa");
    EXPECT_EQ(g.q.filterText(), "(n IS NULL )\r\n");
    // 997 is id 3 plus the 996 filler rows, all of which have NULL n.
    EXPECT_EQ(g.q.recordCount(), 997);
    g.grid.removeFilterAll();
    g.settle();
    g.prompter.shown.clear();
    g.quick(2, 5, "mnuMenuItem_FiltrujVacsiAko");
    ASSERT_EQ(g.prompter.shown.size(), 1u);
    EXPECT_TRUE(g.prompter.shown[0].text.contains("NULL"));
    EXPECT_EQ(g.q.filterText(), QString());

    // Through a typed hint, a number column takes only numbers.
    g.prompter.shown.clear();
    // The hint's column number is the grid section plus one, so 7 is n (section 6). The text is no
    // number, so a message is shown and the filter stays empty.
    g.grid.setFilter("=", "7|5 OR 1=1");
    EXPECT_EQ(g.prompter.shown.size(), 1u);
    EXPECT_EQ(g.q.filterText(), QString());
    EXPECT_EQ(g.q.recordCount(), 1000);
}

TEST(QnSuperGridMenusServer, RowCountAsksTheEngineAndKeepsTheRowsOnTheServer)
{
    PgGrid g;
    // Moving to row 20 leaves rows on the server; the asserts below check that the count neither
    // fetches them nor moves the current row.
    g.q.moveTo(20);
    g.settle();
    ASSERT_TRUE(g.q.canFetchMore());
    g.grid.viewRecordCount();
    // The count's answer can arrive after viewRecordCount() returns, so the test waits up to a
    // minute for the message.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !g.prompter.shown.empty(); }, 60000));
    EXPECT_EQ(g.prompter.shown[0].text, u("Počet riadkov v tabuľke je 1000"));
    EXPECT_LT(g.q.recordCount(), 1000);
    EXPECT_EQ(g.q.currentIndex(), 20);
    EXPECT_EQ(g.grid.currentIndex().row(), 20);
}
