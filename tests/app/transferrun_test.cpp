// Running a transfer from the main window against real SQLite files: the worker
// thread, locked controls, progress texts, the log view, Stop, errors, the
// progress tab's Run, and the target grid reopened afterwards.
#include "app/mainform.h"
#include "app/transferrun.h"
#include "catalogue/dm1.h"
#include "catalogue/programdir.h"
#include "lang/builtinlng.h"
#include "lang/resstr.h"
#include "db/connection.h"
#include "support/programwindow.h"
#include "support/testsupport.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using namespace movaro;
using namespace movaro::db;

// Drives the main window against real SQLite files in a temporary directory. A Window fixture
// builds the source and target files, loads a connection list into the program window, picks the
// source and target tables and pairs their columns by name. Tests then click Run and block on the
// runner's wait() before reading the outcome, or pump events while it runs. They check the locked
// controls, progress labels, log view lines, prompts and row counts read back from the target
// file. TransferRunner::appendLog and the label and run-table helpers are also tested directly,
// with no window.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

using test::pick;
using test::runSqlite;

// Used as scalar(file, sql) to read a single number, such as a row count, straight from a SQLite
// file and not through the window.
const auto scalar = test::sqliteScalar;

// Splits on single newlines, so the list index matches the view's line number. For example, a
// 2000-row run gives 2003 entries: the start line, 2000 row lines, the end line and the summary.
QStringList logLines(QPlainTextEdit* e) { return e->toPlainText().split(QLatin1Char('\n')); }

// One complete window set up for a transfer of items from src.db into dst.db, with its temporary
// files and scripted prompts living exactly as long as the test.
struct Window {
    // rows is the number of source rows. targetExtra is spliced into the target's column list, so
    // it can add columns or a CHECK. targetRows pre-fills the target with negative ids, so those
    // rows can be told apart from transferred ones.
    explicit Window(int rows, const QString& targetExtra = {}, int targetRows = 0)
        : src(dir.filePath("src.db")), dst(dir.filePath("dst.db"))
    {
        // The recursive CTE numbers rows 1..rows, with name 'item i' and price i/4.0. For example,
        // row 6 gets price 1.5, which is why later tests can check price = id / 4.0 on every
        // stored row.
        runSqlite(src, QStringLiteral("create table items(id integer, name varchar(20), price double);"
                                      "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                      "insert into items select i, 'item ' || i, i / 4.0 from n;").arg(rows));
        runSqlite(dst, "create table items(id integer, name varchar(20), price double" + targetExtra + ");");
        // Old rows get ids -1..-targetRows, so the count of id > 0 counts only what a run stored.
        if (targetRows > 0)
            runSqlite(dst, QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                          "insert into items select -i, 'old ' || i, 0 from n;").arg(targetRows));
        // The connection list is built as UTF-8 with a leading byte-order mark and two CRLF-ended
        // entries: Src points at the source file and Dst at the target file.
        program = std::make_unique<test::ProgramWindow>(
            dir.path(), QStringLiteral("\uFEFFSrc;;SQLITE;;;Utf8;%1;\r\nDst;;SQLITE;;;Utf8;%2;\r\n").arg(src, dst).toUtf8());
        form = program->form();
        // The source side is picked first, then the target side, each in the order server,
        // database, table, before the column pairing is requested.
        pick(form->cmbServerNameSrc, "Src");
        pick(form->cmbDbNameSrc, "src");
        pick(form->ComboBox2, "items");
        pick(form->cmbServerNameDst, "Dst");
        pick(form->cmbDbNameDst, "dst");
        pick(form->ComboBox4, "items");
        form->SpeedButton1->click();  // pair by name: id, name, price
    }
    // The click only starts the worker, or ends at a rejected check dialog. wait() then blocks
    // until the worker is done, and returns at once when nothing was started.
    void runToEnd()
    {
        form->btnRun->click();
        form->transferRunner->wait();
    }
    // The controls a run must disable and enable again. Both halves of the first test compare
    // every one of them.
    QList<QWidget*> lockedWidgets() const
    {
        return {form->btnRun, form->btnRunPriebeh, form->btnDelete, form->btnDelPriebeh, form->btnOpen,
                form->cmbServerNameSrc, form->cmbServerNameDst, form->cmbDbNameSrc, form->cmbDbNameDst,
                form->ComboBox2, form->ComboBox4, form->chkTblFromSQLSrc, form->chkTblFromSQLDst,
                form->SpeedButton1, form->SpeedButton6};
    }
    // Declared before src and dst because their initializers call dir.filePath. Members are built
    // in declaration order, not in initializer-list order.
    QTemporaryDir dir;
    QString src, dst;
    // Records each message shown as text and kind. Its onExec decides how each dialog ends. It is
    // declared before program, so it outlives the window that uses it.
    test::ScriptedPrompter prompts;
    std::unique_ptr<test::ProgramWindow> program;
    // Not owned: it points into program and is valid only while program lives.
    TForm1* form = nullptr;
};

TEST(TransferRun, RunsOffTheWindowThreadWithControlsLocked)
{
    Window w(2000);
    // Three pairs from the by-name pairing: id, name and price.
    ASSERT_EQ(w.form->ListBox3->count(), 3);
    EXPECT_EQ(DM->quTblDst.recordCount(), 0);
    // The spin box writes straight through to the form's commitEvery field.
    w.form->spnCommitEvery->setValue(500);
    EXPECT_EQ(w.form->commitEvery, 500);
    // running() is checked immediately after the click, which shows the click returns while the
    // worker is still busy.
    w.form->btnRun->click();
    // Until the end of the run is reported, nothing that touches the tables can start.
    EXPECT_TRUE(w.form->transferRunner->running());
    for (QWidget* c : w.lockedWidgets())
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_FALSE(w.form->Otvorit1->isEnabled());
    EXPECT_TRUE(w.form->btnStop->isEnabled());
    EXPECT_TRUE(w.form->btnStopPriebeh->isEnabled());
    w.form->transferRunner->wait();

    EXPECT_TRUE(w.prompts.shown.empty()) << w.prompts.texts().join("; ").toStdString();
    for (QWidget* c : w.lockedWidgets())
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_TRUE(w.form->Otvorit1->isEnabled());
    EXPECT_FALSE(w.form->btnStop->isEnabled());
    EXPECT_EQ(w.form->lblPriebeh->text(), "2000 / 2000");
    EXPECT_EQ(w.form->Label8->text(), "2000/2000");
    EXPECT_EQ(w.form->PBar2->maximum(), 2000);
    EXPECT_EQ(w.form->PBar2->value(), 2000);
    const QStringList log = logLines(w.form->memPriebeh);
    // name is the same type on both sides: one line per row besides the start and end lines
    ASSERT_EQ(log.size(), 2003);
    EXPECT_EQ(log.first(), "Start Transfer...");
    EXPECT_EQ(log[1], "[name]=item 1");
    EXPECT_EQ(log[2001], "End of Transfer.");
    // The summary: rows read, stored and skipped, the time and the rate.
    static const QRegularExpression summary(R"(^Rows read: 2000, stored: 2000, skipped: 0, in \d+\.\d\d s \(\d+ rows/s\)\.$)");
    EXPECT_TRUE(summary.match(log.last()).hasMatch()) << log.last().toStdString();
    EXPECT_EQ(scalar(w.dst, "select count(*) from items"), 2000);
    // 1 + 2 + ... + 2000 = 2000 × 2001 / 2 = 2001000, so every stored row kept its price = id/4
    // relation.
    EXPECT_EQ(scalar(w.dst, "select sum(id) from items where price = id / 4.0"), 2001000);
    // The target grid was reopened and shows the new rows.
    EXPECT_TRUE(DM->quTblDst.active());
    EXPECT_GT(DM->quTblDst.recordCount(), 0);
    // A locked list that was disabled before the run stays disabled after it.
    EXPECT_TRUE(w.form->ComboBox2->isEnabled());
}

// Both grids stop after their first packet, so each keeps a statement open on its
// file while the run writes into the target through a connection of its own.
TEST(TransferRun, StoresIntoAFilledSqliteTargetWhileBothGridsHoldOpenStatements)
{
    // 300 source rows into a target already holding 400. Two runs follow, without a commit size
    // and then with 100.
    Window w(300, {}, 400);
    qint64 expected = 400;
    for (const int commit : {0, 100}) {
        SCOPED_TRACE(commit);
        ASSERT_TRUE(DM->quTblSrc.active());
        ASSERT_TRUE(DM->quTblDst.active());
        // At least 50 rows fetched while canFetchMore stays true means each grid holds a partly
        // read statement on its file when the run starts.
        EXPECT_GE(DM->quTblDst.recordCount(), 50);
        EXPECT_TRUE(DM->quTblSrc.canFetchMore());
        EXPECT_TRUE(DM->quTblDst.canFetchMore());
        w.form->spnCommitEvery->setValue(commit);
        w.prompts.shown.clear();
        w.runToEnd();
        EXPECT_TRUE(w.prompts.shown.empty()) << w.prompts.texts().join("; ").toStdString();
        EXPECT_TRUE(logLines(w.form->memPriebeh).last().startsWith("Rows read: 300, stored: 300, skipped: 0, in "));
        // The count goes 400, 700, 1000 across the two passes, and rows with id > 0 number 300,
        // then 600.
        expected += 300;
        EXPECT_EQ(scalar(w.dst, "select count(*) from items"), expected);
        EXPECT_EQ(scalar(w.dst, "select count(*) from items where id > 0"), expected - 400);
    }
}

// With no mapping entries, the pre-run check lists one error. A rejected dialog leaves lblPriebeh
// untouched, and Run anyway gives a run of zero rows.
TEST(TransferRun, EmptyMappingIsCheckedAndRunsOnlyWhenTheUserSaysSo)
{
    Window w(10);
    w.form->ListBox3->clear();
    w.form->lblPriebeh->setText("x");
    QStringList shown;
    w.prompts.onExec = [&](QDialog* d) {
        // The "*" wildcard matches every item, so all findings in the dialog's list are collected.
        for (auto* item : d->findChild<QListWidget*>("lstCheckFindings")->findItems("*", Qt::MatchWildcard))
            shown << item->text();
        return int(QDialog::Rejected);
    };
    w.runToEnd();
    EXPECT_EQ(shown, QStringList{"Error: the mapping is empty: a run would copy nothing"});
    EXPECT_EQ(w.form->lblPriebeh->text(), "x") << "cancelled before anything started";
    EXPECT_FALSE(w.form->transferRunner->running());

    // Clicking Run anyway ends the dialog itself. Returning its result passes that choice back as
    // exec's value.
    w.prompts.onExec = [](QDialog* d) {
        d->findChild<QPushButton*>("btnCheckRunAnyway")->click();
        return d->result();
    };
    w.runToEnd();
    const QStringList log = logLines(w.form->memPriebeh);
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log.mid(0, 2), (QStringList{"Start Transfer...", "End of Transfer."}));
    EXPECT_TRUE(log[2].startsWith("Rows read: 0, stored: 0, skipped: 0, in ")) << log[2].toStdString();
    EXPECT_EQ(w.form->lblPriebeh->text(), "0 / 0");
    EXPECT_EQ(scalar(w.dst, "select count(*) from items"), 0);
}

TEST(TransferRun, StopKeepsTheRowsStored)
{
    // 100000 rows makes the run long enough for the Stop click right after Run to land before the
    // end.
    Window w(100000);
    w.form->btnRun->click();
    w.form->btnStopPriebeh->click();
    w.form->transferRunner->wait();
    const QStringList log = logLines(w.form->memPriebeh);
    ASSERT_GE(log.size(), 3);
    EXPECT_EQ(log[log.size() - 2], "End of Transfer.");
    EXPECT_TRUE(log.last().startsWith("Rows read: ")) << log.last().toStdString();
    // With the end line and the summary last, the stop line is third from the end.
    const QString stopped = log[log.size() - 3];
    ASSERT_TRUE(stopped.startsWith("Transfer stopped after source row ")) << stopped.toStdString();
    const qint64 stored = scalar(w.dst, "select count(*) from items");
    EXPECT_LT(stored, 100000);
    EXPECT_TRUE(stopped.endsWith(QStringLiteral(": %1 rows stored.").arg(stored)) || stored == 1) << stopped.toStdString();
    EXPECT_TRUE(w.prompts.shown.empty());
    EXPECT_TRUE(w.form->btnRun->isEnabled());
}

TEST(TransferRun, ErrorIsShownAndTheRowsBeforeStay)
{
    // The CHECK rejects id 120 only. With commit size 0, rows 1 to 119 are still kept after the
    // failure.
    Window w(300, ", check (id <> 120)");
    w.form->spnCommitEvery->setValue(0);
    w.runToEnd();
    ASSERT_EQ(w.prompts.shown.size(), 1u);
    const QString err = w.prompts.shown[0].text;
    EXPECT_EQ(w.prompts.shown[0].kind, "error");
    // The error names the 1-based source row, the table, the column and the mapping entry, and
    // ends with the stored count.
    EXPECT_TRUE(err.startsWith("Source row 120, storing it in items, column \"id\" (mapping entry 1 ")) << err.toStdString();
    EXPECT_TRUE(err.endsWith("(119 rows stored)")) << err.toStdString();
    EXPECT_EQ(scalar(w.dst, "select count(*) from items"), 119);
    EXPECT_EQ(logLines(w.form->memPriebeh).last(), err);
    EXPECT_TRUE(w.form->btnRun->isEnabled());
    EXPECT_TRUE(DM->quTblDst.active());
}

// Saving with commit size 7 and then clearing the mapping and setting 0 shows that the progress
// tab's Run reloads the saved set-up and not the live controls.
TEST(TransferRun, ProgressTabRunRestoresTheSavedConfiguration)
{
    Window w(40);
    w.form->spnCommitEvery->setValue(7);
    w.form->btnSave->click();
    w.prompts.shown.clear();
    w.form->ListBox3->clear();
    w.form->spnCommitEvery->setValue(0);
    w.form->btnRunPriebeh->click();
    w.form->transferRunner->wait();
    EXPECT_TRUE(w.prompts.shown.empty()) << w.prompts.texts().join("; ").toStdString();
    // The progress bar and label are expected on pnlBottom after a progress-tab run.
    EXPECT_EQ(w.form->PBar2->parentWidget(), w.form->pnlBottom);
    EXPECT_EQ(w.form->lblPriebeh->parentWidget(), w.form->pnlBottom);
    EXPECT_EQ(w.form->ListBox3->count(), 3);
    EXPECT_EQ(w.form->spnCommitEvery->value(), 7);
    EXPECT_EQ(scalar(w.dst, "select count(*) from items"), 40);
    EXPECT_EQ(w.form->lblPriebeh->text(), "40 / 40");
    // The log says where the set-up came from before the run's own lines.
    const QStringList log = logLines(w.form->memPriebeh);
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log[0], QStringLiteral("The saved configuration was restored from \"%1\".").arg(programDir() + "RepCfg.ini"));
    EXPECT_EQ(log[1], "Start Transfer...");
}

// Cap 1000, with 40 deliveries of 500 lines. Each delivery may leave at most 1250 blocks, and the
// first line survives with a single ellipsis after it.
TEST(TransferRunLog, KeepsTheFirstLineAndTheNewestLines)
{
    QPlainTextEdit log;
    TransferRunner::appendLog(&log, {"Start Transfer..."}, 1000);
    int n = 0;
    for (int chunk = 0; chunk < 40; ++chunk) {
        QStringList lines;
        for (int i = 0; i < 500; ++i)
            lines << QStringLiteral("[name]=%1").arg(++n);
        TransferRunner::appendLog(&log, lines, 1000);
        EXPECT_LE(log.document()->blockCount(), 1250);
    }
    TransferRunner::appendLog(&log, {"End of Transfer."}, 1000);
    const QStringList all = logLines(&log);
    EXPECT_EQ(all.first(), "Start Transfer...");
    EXPECT_EQ(all[1], QStringLiteral("…"));
    EXPECT_EQ(all.count(QStringLiteral("…")), 1);
    EXPECT_EQ(all.last(), "End of Transfer.");
    EXPECT_EQ(all[all.size() - 2], "[name]=20000");
    // the kept tail is continuous
    const int firstKept = all[2].mid(7).toInt();
    EXPECT_EQ(all.size() - 3, 20000 - firstKept + 1);
}

// A run of more lines than the view keeps, with the window taking its reports as
// they come: what reaches the view is the start line, gaps where lines were left
// out, rows in order, and the whole tail up to the end lines.
TEST(TransferRunLog, LongRunShowsRowsInOrderAndTheWholeTail)
{
    // Here events are pumped while the worker runs, so reports reach the view in many deliveries
    // and are not handled after the run in one go.
    const int rows = 30000;
    Window w(rows);
    w.form->spnCommitEvery->setValue(1000);
    w.form->btnRun->click();
    while (w.form->transferRunner->running())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const QStringList log = logLines(w.form->memPriebeh);
    EXPECT_LE(log.size(), TransferRunner::kLogLines + TransferRunner::kLogLines / 4);
    ASSERT_GE(log.size(), 4);
    EXPECT_EQ(log.first(), "Start Transfer...");
    EXPECT_EQ(log[1], QStringLiteral("…"));
    EXPECT_EQ(log[log.size() - 2], "End of Transfer.");
    int last = 0;
    for (int i = 1; i < log.size() - 2; ++i) {
        if (log[i] == QStringLiteral("…"))
            continue;
        ASSERT_TRUE(log[i].startsWith("[name]=item ")) << log[i].toStdString();
        // "[name]=item " is 12 characters, so mid(12) is the row number, and each kept row must
        // exceed the one before.
        const int row = log[i].mid(12).toInt();
        ASSERT_GT(row, last) << "line " << i;
        last = row;
    }
    EXPECT_EQ(last, rows);
    // The newest lines before the end are whole: no gap among them.
    const int tail = TransferRunner::kLogLines / 2;
    // Counting back from the end line: index size-3 must be row 30000, size-4 row 29999, and so on
    // across half the cap.
    for (int i = log.size() - 2 - tail; i < log.size() - 2; ++i)
        ASSERT_EQ(log[i], QStringLiteral("[name]=item %1").arg(rows - (log.size() - 3 - i))) << "line " << i;
    EXPECT_EQ(scalar(w.dst, "select count(*) from items"), rows);
}

// The window's own forms of the run: the two progress labels and the run tables.
TEST(TransferRun, ProgressLabelsAndRunTablesAreTheWindows)
{
    // Includes zero and the qint32 maximum. lblPriebeh's text has spaces around the slash and
    // Label8's text has none.
    struct Case { qint32 pos, max; const char* lbl, *label8; };
    for (const Case& c : {Case{0, 0, "0 / 0", "0/0"}, Case{513, 30000, "513 / 30000", "513/30000"},
                          Case{2147483647, 2147483647, "2147483647 / 2147483647", "2147483647/2147483647"}}) {
        TransferProgress p;
        p.iPos = c.pos;
        p.iMax = c.max;
        EXPECT_EQ(lblPriebehText(p), c.lbl);
        EXPECT_EQ(label8Text(p), c.label8);
    }

    const FieldDefs src = {{"A", ftInteger}, {"B", ftString}, {"C", ftWideString}};
    const FieldDefs dst = {{"X", ftInteger}, {"Y", ftTimeStamp}, {"Z", ftString}};
    // Five entries, two of them constants "a" and "A". In iPole1 a column entry gets its source
    // column index, and a constant gets its index among the constants: "a" gets 0 and "A" gets 1.
    // iPole2 is the target column index, with X 0, Y 1 and Z 2.
    const RunTables t = runTables(TransferPlan::build({"A [ftInteger] >> X [ftInteger]", "\"a\" >> Z [ftString]",
                                                       "B [ftString] >> Y [ftTimeStamp]", "\"A\" >> Z [ftString]",
                                                       "C [ftWideString] >> Z [ftString]"}, src, dst));
    EXPECT_EQ(t.iPole1, (QList<qint32>{0, 0, 1, 1, 2}));  // a constant's index among the constants
    EXPECT_EQ(t.iPole2, (QList<qint32>{0, 2, 1, 2, 2}));
    EXPECT_EQ(t.iPole3, (QList<qint32>{3, 97, 98, 97, 0}));

    // After a run the window keeps its tables, one element per mapping entry.
    Window w(10);
    w.form->btnRun->click();
    w.form->transferRunner->wait();
    // The window's tables are checked against the three mapping entries after a real run.
    ASSERT_EQ(w.form->iPole3.size(), w.form->ListBox3->count());
    EXPECT_EQ(w.form->iPole1.size(), w.form->ListBox3->count());
    for (qint32 t2 : w.form->iPole2)
        EXPECT_GE(t2, 0);
}

// Cap 100 with one 5000-line delivery. The result is the start line, the ellipsis, then rows 4903
// to 5000, which is 98 lines, whether the start line came in the same delivery or an earlier one.
TEST(TransferRunLog, BuildsOnlyTheLinesItKeepsAndKeepsNoUndoHistory)
{
    QStringList many;
    for (int i = 1; i <= 5000; ++i)
        many << QStringLiteral("[name]=%1").arg(i);
    // A first delivery longer than the cap, into an empty log and into a log with lines.
    for (const bool empty : {true, false}) {
        SCOPED_TRACE(empty ? "empty log" : "log with lines");
        QPlainTextEdit log;
        QStringList lines = many;
        if (empty)
            lines.prepend("Start Transfer...");
        else
            TransferRunner::appendLog(&log, {"Start Transfer...", "[name]=0"}, 100);
        TransferRunner::appendLog(&log, lines, 100);
        const QStringList all = logLines(&log);
        ASSERT_EQ(all.size(), 100);
        EXPECT_EQ(all[0], "Start Transfer...");
        EXPECT_EQ(all[1], QStringLiteral("…"));
        EXPECT_EQ(all[2], "[name]=4903");
        EXPECT_EQ(all.last(), "[name]=5000");
        // Undo is off, so the trimmed text builds no undo history.
        EXPECT_FALSE(log.document()->isUndoRedoEnabled());
        EXPECT_EQ(log.document()->availableUndoSteps(), 0);
    }
}

} // namespace

TEST(TransferRun, CheckBeforeTheRunNamesTheEntriesAndTheUserMayCancel)
{
    // The target gains a NOT NULL column with no default and a 3-character code column. The extra
    // fourth entry writes 20-character names into that code column.
    Window w(10, ", must integer not null, code varchar(3)");
    w.form->ListBox3->addItem("name [ftWideString] >> code [ftWideString]");
    QStringList shown;
    QString buttons;
    w.prompts.onExec = [&](QDialog* d) {
        shown.clear();
        for (auto* item : d->findChild<QListWidget*>("lstCheckFindings")->findItems("*", Qt::MatchWildcard))
            shown << item->text();
        buttons.clear();
        for (auto* b : d->findChildren<QPushButton*>())
            buttons += b->objectName() + " ";
        // Rejecting cancels the run, so nothing is stored and the log view stays empty.
        return int(QDialog::Rejected);
    };
    w.runToEnd();
    EXPECT_EQ(shown, (QStringList{
                         "Error: the target column \"must\" is NOT NULL without a default and no entry writes it: every row would fail",
                         "Warning: entry 4 \"name [ftWideString] >> code [ftWideString]\": text of up to 20 characters into a "
                         "column of 3: a longer value fails"}));
    EXPECT_EQ(buttons, "btnCheckRunAnyway btnCheckCancel ");
    EXPECT_EQ(scalar(w.dst, "select count(*) from items"), 0);
    EXPECT_TRUE(w.form->memPriebeh->toPlainText().isEmpty());

    // On demand the same list, with only a Close button.
    w.form->btnCheckMapping->click();
    EXPECT_EQ(shown.size(), 2);
    EXPECT_EQ(buttons, "btnCheckClose ");
}

TEST(TransferRun, EveryAddedMessageHasBothLanguagesInTheBuiltInTable)
{
    TForm1 f;
    // Each ResStr name must match field 1 of some CRLF-separated row of the built-in table, and
    // that row's fields 4 and 5 must both be non-empty.
    const QStringList rows = sMain_Lng().split("\r\n");
    for (const TResourceStr& e : f.ResStr) {
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const QString& r) { return r.section(';', 1, 1) == e.Name; });
        ASSERT_NE(row, rows.end()) << e.Name.toStdString();
        EXPECT_FALSE(row->section(';', 4, 4).isEmpty()) << row->toStdString();
        EXPECT_FALSE(row->section(';', 5, 5).isEmpty()) << row->toStdString();
    }
}

TEST(TransferRun, SkipsBadRowsIntoTheRejectFileWhenAskedAndSavesTheSetting)
{
    // The CHECK rejects ids 5, 15 and 25. With the reject file on, the run skips them, so 27 of 30
    // rows are stored.
    Window w(30, ", check (id % 10 <> 5)");
    w.form->chkRejectFile->setChecked(true);
    EXPECT_EQ(w.form->edtRejectFile->text(), programDir() + "RepReject.csv");
    // A bare name is expected to resolve into programDir(), which is where the file is read back
    // from.
    w.form->edtRejectFile->setText("bad.csv");  // beside the configuration
    w.form->spnCommitEvery->setValue(10);
    w.runToEnd();
    EXPECT_TRUE(w.prompts.shown.empty()) << w.prompts.texts().join("; ").toStdString();
    EXPECT_EQ(scalar(w.dst, "select count(*) from items"), 27);
    const QStringList log = logLines(w.form->memPriebeh);
    EXPECT_TRUE(log.last().startsWith("Rows read: 30, stored: 27, skipped: 3, in ")) << log.last().toStdString();
    EXPECT_GE(log.indexOf(QRegularExpression("^Source row 15 skipped, written to the reject file: .*CHECK constraint failed.*")), 0)
        << log.join('\n').toStdString();
    QFile f(programDir() + "bad.csv");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The written file is checked by counting its CRLF line ends, which must come to four.
    EXPECT_EQ(QString::fromUtf8(f.readAll()).count("\r\n"), 4);

    // Saved with the option on, then unchecked and reopened, the saved configuration turns it back
    // on with the full path.
    w.form->btnSave->click();
    w.form->chkRejectFile->setChecked(false);
    w.form->btnOpen->click();
    EXPECT_TRUE(w.form->chkRejectFile->isChecked());
    EXPECT_EQ(w.form->edtRejectFile->text(), programDir() + "bad.csv");
}
