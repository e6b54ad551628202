// The main window's configuration commands: Save and Open of the six
// configuration files, emptying the target table, and the code export.
#include "workbench/dlpcode.h"
#include "app/mainform.h"
#include "ui/prompter.h"
#include "workbench/targetdeletion.h"
#include "db/textfile.h"
#include "workbench/transferconfig.h"
#include "catalogue/dm1.h"
#include "catalogue/programdir.h"
#include "lang/resstr.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QToolButton>

namespace movaro {

using namespace movaro::db;

namespace {

// Shows an error that escaped a command in a box with its own text; false then.
template <class F>
bool showingErrors(QWidget* w, F&& f)
{
    try {
        f();
        return true;
    } catch (const DbError& e) {
        prompter().error(w, w->windowTitle(), e.text());
    } catch (const std::exception& e) {
        prompter().error(w, w->windowTitle(), QString::fromLocal8Bit(e.what()));
    }
    return false;
}

QString selectedText(const QComboBox* c) { return c->currentIndex() < 0 ? QString() : c->currentText(); }

// The first entry equal to `text` without regard to letter case; none: no selection.
void selectEntry(QComboBox* c, const QString& text)
{
    int found = -1;
    for (int i = 0; i < c->count() && found < 0; ++i)
        if (c->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            found = i;
    c->setCurrentIndex(found);
}

QStringList lines(const QListWidget* l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

void setLines(QListWidget* l, const QStringList& items)
{
    l->clear();
    l->addItems(items);
}

void letLoopRun() { QCoreApplication::processEvents(); }

// Open lets the loop run between its steps; a second Open clicked meanwhile
// would replay the same steps into the middle of the first.
bool openRunning = false;

} // namespace

void TForm1::connectConfigCommands()
{
    connect(btnSave, &QToolButton::clicked, this, &TForm1::btnSaveClick);
    connect(Ulozit1, &QAction::triggered, this, &TForm1::btnSaveClick);
    connect(btnOpen, &QToolButton::clicked, this, &TForm1::btnOpenClick);
    connect(Otvorit1, &QAction::triggered, this, &TForm1::btnOpenClick);
    connect(btnDelete, &QToolButton::clicked, this, &TForm1::btnDeleteClick);
    connect(btnDelPriebeh, &QToolButton::clicked, this, &TForm1::btnDelPriebehClick);
    connect(btnExportToDlpCode, &QToolButton::clicked, this, &TForm1::btnExportToDlpCodeClick);
}

// ---------------------------------------------------------------- save

void TForm1::btnSaveClick()
{
    TransferConfig cfg;
    cfg.serverNameSrc = selectedText(cmbServerNameSrc);
    cfg.serverNameDst = selectedText(cmbServerNameDst);
    cfg.dbNameSrc = selectedText(cmbDbNameSrc);
    cfg.dbNameDst = selectedText(cmbDbNameDst);
    cfg.tblFromSqlSrc = chkTblFromSQLSrc->isChecked();
    cfg.tblFromSqlDst = chkTblFromSQLDst->isChecked();
    cfg.tableSrc = selectedText(ComboBox2);
    cfg.tableDst = selectedText(ComboBox4);
    cfg.commitEvery = commitEvery;
    cfg.rejectFile = rejectFileOfRun();
    cfg.sourceFields = lines(ListBox1);
    cfg.targetFields = lines(ListBox2);
    cfg.mapping = lines(ListBox3);
    cfg.sqlSrc = memSQLTextSrc->toPlainText();
    cfg.sqlDst = memSQLTextDst->toPlainText();
    const QString dir = programDir();
    if (!showingErrors(this, [&] { writeTransferConfig(dir, cfg); }))
        return;
    prompter().information(this, windowTitle(),
                           GetResStr(QStringLiteral("rsCfgSaveTo"), ResStr) + QLatin1Char(' ') + dir + kCfgFile);
}

// ---------------------------------------------------------------- open

void TForm1::btnOpenClick() { openConfiguration(); }

bool TForm1::openConfiguration()
{
    if (openRunning)
        return false;
    openRunning = true;
    struct Release {
        ~Release() { openRunning = false; }
    } release;
    try {
        return showingErrors(this, [&] { restoreConfiguration(); });
    } catch (const SideCancelled&) {
        // The user stopped waiting for a server: the later steps do not run.
        return false;
    }
}

void TForm1::restoreConfiguration()
{
    const QString dir = programDir();
    TransferConfig cfg;
    applyConfigSettings(readTextLines(dir + kCfgFile), &cfg, dir + kCfgFile);
    commitEvery = cfg.commitEvery;
    rejectFile = cfg.rejectFile;

    // Each step that waits for a server ends before the next one starts, as
    // when the user does them one by one; the window stays live meanwhile.
    selectEntry(cmbServerNameSrc, cfg.serverNameSrc);
    selectEntry(cmbServerNameDst, cfg.serverNameDst);
    letLoopRun();
    serverChange(true);
    awaitSides();
    letLoopRun();
    serverChange(false);
    awaitSides();
    letLoopRun();

    selectEntry(cmbDbNameSrc, cfg.dbNameSrc);
    selectEntry(cmbDbNameDst, cfg.dbNameDst);
    letLoopRun();
    databaseChange(true);
    awaitSides();
    letLoopRun();
    databaseChange(false);
    awaitSides();
    letLoopRun();

    // A box whose state changes runs its toggle at once, as a click would.
    for (auto [box, on, src] : {std::tuple{chkTblFromSQLSrc, cfg.tblFromSqlSrc, true},
                                std::tuple{chkTblFromSQLDst, cfg.tblFromSqlDst, false}}) {
        if (box->isChecked() != on) {
            box->setChecked(on);
            checkToggle(src);
        }
    }

    memSQLTextSrc->setPlainText(readTextLines(dir + kSqlSrcFile).join(QLatin1Char('\n')));
    memSQLTextDst->setPlainText(readTextLines(dir + kSqlDstFile).join(QLatin1Char('\n')));
    letLoopRun();
    checkToggle(true);
    letLoopRun();
    checkToggle(false);
    letLoopRun();

    selectEntry(ComboBox2, cfg.tableSrc);
    selectEntry(ComboBox4, cfg.tableDst);
    letLoopRun();
    tableOpen(true);
    awaitSides();
    letLoopRun();
    tableOpen(false);
    awaitSides();
    letLoopRun();
    tableOpen(true);
    awaitSides();

    // Every step above cleared the mapping and refilled the field lists: the
    // saved lists go back last, exactly as saved.
    setLines(ListBox1, readTextLines(dir + kFldSrcFile));
    setLines(ListBox2, readTextLines(dir + kFldDstFile));
    setLines(ListBox3, readTextLines(dir + kJoinFldSrcFile));
}

// ---------------------------------------------------------------- target deletion

void TForm1::btnDeleteClick()
{
    Query& q = DM->quTblDst;
    if (!q.active())
        return;
    QString question = GetResStr(QStringLiteral("rsChceteSkutocneZmazatCielovuTabulku"), ResStr);
    const qsizetype at = question.indexOf(QLatin1String("%s"));
    if (at >= 0)
        question.replace(at, 2, ComboBox4->currentText());
    if (!prompter().confirm(this, QStringLiteral("Výstraha"), question))
        return;

    TargetDeletion del(q);
    del.onStart = [this](const TargetDeletion& d) {
        // A range of 0..0 would make the bar a busy indicator.
        PBar2->setRange(0, std::max<qint32>(d.iPocet, 1));
        PBar2->setValue(0);
    };
    del.onUpdate = [this](const TargetDeletion& d) {
        Label8->setText(QStringLiteral("%1/%2").arg(d.iPocDel).arg(d.iPocet));
        Label8->repaint();
        PBar2->setValue(PBar2->value() + d.iPocDes);
        lblPriebeh->setText(QStringLiteral("%1 / %2").arg(d.iPocDel).arg(d.iPocet));
    };
    if (!showingErrors(this, [&] { del.run(); }))
        return;
    lblPriebeh->setText(QStringLiteral("0 / 0"));
    prompter().information(this, windowTitle(), GetResStr(QStringLiteral("rsTabulkaBolaZmazana"), ResStr));
}

void TForm1::moveProgressToProgressTab()
{
    auto* lay = qobject_cast<QHBoxLayout*>(pnlBottom->layout());
    if (!lay) {
        lay = new QHBoxLayout(pnlBottom);
        lay->setContentsMargins(4, 2, 4, 2);
        lay->setAlignment(Qt::AlignTop);
    }
    if (lblPriebeh->parentWidget() != pnlBottom) {
        lay->addWidget(lblPriebeh, 0, Qt::AlignTop);
        lay->addWidget(PBar2, 1, Qt::AlignTop);
    }
}

void TForm1::btnDelPriebehClick()
{
    moveProgressToProgressTab();
    if (!openConfiguration())
        return;
    memPriebeh->appendPlainText(restoredLine());
    btnDeleteClick();
}

// ---------------------------------------------------------------- code export

void TForm1::btnExportToDlpCodeClick()
{
    if (ListBox3->count() == 0)
        return;
    auto statement = [](const Query& q) { return q.active() ? q.sql() : QString(); };
    showingErrors(this, [&] {
        writeDlpCodeFile(programFile(kDlpCodeFile), statement(DM->quTblSrc), statement(DM->quTblDst), lines(ListBox3));
    });
}

} // namespace movaro
