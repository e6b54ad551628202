// The main window's transfer commands: Run on either tab, Stop, the commit-batch
// setting, and what the window shows and locks while a run is going.
#include "app/mainform.h"
#include "ui/prompter.h"
#include "app/transferrun.h"
#include "transfer/transferengine.h"
#include <utility>
#include "workbench/sidesetup.h"
#include "catalogue/dm1.h"
#include "lang/resstr.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include "catalogue/programdir.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

namespace movaro {

using namespace movaro::db;

namespace {

QToolButton* stopButton(const char* name)
{
    auto* b = new QToolButton;
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("Stop"));
    b->setToolTip(QStringLiteral("Stop the transfer after the row it is on"));
    b->setIcon(QApplication::style()->standardIcon(QStyle::SP_MediaStop));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setEnabled(false);
    return b;
}

// Puts `w` into the tool panel's row right after `after`.
void insertAfter(QWidget* panel, QWidget* after, QWidget* w)
{
    auto* lay = qobject_cast<QBoxLayout*>(panel->layout());
    if (!lay)
        return;
    lay->insertWidget(lay->indexOf(after) + 1, w);
}

} // namespace

void TForm1::connectTransfer()
{
    transferRunner = new TransferRunner(this);

    btnStop = stopButton("btnStop");
    insertAfter(pnlToolBar, btnRun, btnStop);
    btnStopPriebeh = stopButton("btnStopPriebeh");
    insertAfter(pnlToolBarPr, btnRunPriebeh, btnStopPriebeh);

    // Rows per committed transaction; 0 stores each row on its own.
    lblCommitEvery = new QLabel(QStringLiteral("Commit:"));
    lblCommitEvery->setObjectName(QStringLiteral("lblCommitEvery"));
    spnCommitEvery = new QSpinBox;
    spnCommitEvery->setObjectName(QStringLiteral("spnCommitEvery"));
    spnCommitEvery->setRange(0, 100000000);
    spnCommitEvery->setSingleStep(1000);
    spnCommitEvery->setToolTip(QStringLiteral("Commit every N rows (0: each row is stored on its own)"));
    spnCommitEvery->setValue(commitEvery);
    lblCommitEvery->setBuddy(spnCommitEvery);
    if (auto* lay = qobject_cast<QBoxLayout*>(pnlToolBar->layout())) {
        const int at = lay->indexOf(btnRun);
        lay->insertWidget(at, spnCommitEvery);
        lay->insertWidget(at, lblCommitEvery);
    }
    connect(spnCommitEvery, &QSpinBox::valueChanged, this, [this](int v) { commitEvery = v; });

    // On a bad row: stop, or skip it and write it to the reject file.
    chkRejectFile = new QCheckBox(QStringLiteral("Chybné riadky vynechať do:"));
    chkRejectFile->setObjectName(QStringLiteral("chkRejectFile"));
    edtRejectFile = new QLineEdit;
    edtRejectFile->setObjectName(QStringLiteral("edtRejectFile"));
    edtRejectFile->setToolTip(QStringLiteral("Súbor CSV pre vynechané riadky"));
    edtRejectFile->setMinimumWidth(160);
    edtRejectFile->setEnabled(false);
    btnRejectFile = new QToolButton;
    btnRejectFile->setObjectName(QStringLiteral("btnRejectFile"));
    btnRejectFile->setText(QStringLiteral("…"));
    btnRejectFile->setToolTip(QStringLiteral("Vybrať súbor pre vynechané riadky"));
    btnRejectFile->setAutoRaise(true);
    btnRejectFile->setEnabled(false);
    if (auto* lay = qobject_cast<QBoxLayout*>(pnlToolBar->layout())) {
        const int at = lay->indexOf(lblCommitEvery);
        lay->insertWidget(at, btnRejectFile);
        lay->insertWidget(at, edtRejectFile);
        lay->insertWidget(at, chkRejectFile);
    }
    auto rejectChanged = [this] {
        edtRejectFile->setEnabled(chkRejectFile->isChecked());
        btnRejectFile->setEnabled(chkRejectFile->isChecked());
        // A file of its own in the program folder unless the user names another.
        if (chkRejectFile->isChecked() && edtRejectFile->text().trimmed().isEmpty())
            edtRejectFile->setText(programDir() + QStringLiteral("RepReject.csv"));
        rejectFile = rejectFileOfRun();
    };
    connect(chkRejectFile, &QCheckBox::toggled, this, rejectChanged);
    connect(edtRejectFile, &QLineEdit::textChanged, this, [this] { rejectFile = rejectFileOfRun(); });
    connect(btnRejectFile, &QToolButton::clicked, this, &TForm1::btnRejectFileClick);

    // Opening a configuration sets the saved settings; show them.
    auto showSetting = [this] {
        spnCommitEvery->setValue(commitEvery);
        const QString file = rejectFile;
        if (!file.isEmpty())
            edtRejectFile->setText(file);
        chkRejectFile->setChecked(!file.isEmpty());
    };
    connect(btnOpen, &QToolButton::clicked, this, showSetting);
    connect(Otvorit1, &QAction::triggered, this, showSetting);

    connect(btnRun, &QToolButton::clicked, this, &TForm1::btnRunClick);
    connect(btnRunPriebeh, &QToolButton::clicked, this, &TForm1::btnRunPriebehClick);
    connect(btnStop, &QToolButton::clicked, this, &TForm1::btnStopClick);
    connect(btnCheckMapping, &QToolButton::clicked, this, &TForm1::btnCheckMappingClick);
    connect(btnStopPriebeh, &QToolButton::clicked, this, &TForm1::btnStopClick);

    connect(transferRunner, &TransferRunner::logLines, this,
            [this](const QStringList& lines) { TransferRunner::appendLog(memPriebeh, lines); });
    connect(transferRunner, &TransferRunner::progress, this, [this](const TransferProgress& p) {
        // A maximum of 0 would turn the bar into a busy indicator.
        const int max = qMax(p.barMax, 1);
        if (PBar2->maximum() != max || PBar2->minimum() != 0)
            PBar2->setRange(0, max);
        // A total reported too low fills the bar before the end.
        PBar2->setValue(qMin(p.barPosition(), max));
        lblPriebeh->setText(lblPriebehText(p));
        Label8->setText(label8Text(p));
    });
    connect(transferRunner, &TransferRunner::finished, this, &TForm1::transferFinished);
}

TransferSetup TForm1::currentTransferSetup()
{
    TransferSetup s;
    for (int i = 0; i < ListBox3->count(); ++i)
        s.mapping << ListBox3->item(i)->text();
    // A side whose schema is switched by statement needs the same switch on the
    // run's own connections.
    auto chosen = [](QComboBox* c) { return c->currentIndex() < 0 ? QString() : c->currentText(); };
    setTransferSource(s, DM->FDConSrc.params(), sideInitStatements(DM->FDConSrc.driverId(), chosen(cmbDbNameSrc)),
                      DM->quTblSrc);
    setTransferTarget(s, DM->FDConDst.params(), sideInitStatements(DM->FDConDst.driverId(), chosen(cmbDbNameDst)),
                      DM->quTblDst);
    s.commitEvery = commitEvery;
    s.startText = GetResStr(QStringLiteral("rsStartPrevodu"), ResStr);
    s.endText = GetResStr(QStringLiteral("rsKoniecPrevodu"), ResStr);
    // A copy: the run reads it on its own thread while the language may change.
    s.texts = [messages = ResStr](const QString& name) { return GetResStr(name, messages); };
    s.summaryText = GetResStr(QStringLiteral("rsSuhrnPrevodu"), ResStr);
    s.skipText = GetResStr(QStringLiteral("rsRiadokVynechany"), ResStr);
    s.rejectFile = rejectFileOfRun();
    return s;
}

QString TForm1::rejectFileOfRun() const
{
    if (!chkRejectFile->isChecked())
        return {};
    const QString text = edtRejectFile->text().trimmed();
    // A name without a folder lives beside the configuration, not wherever the
    // program happened to be started.
    return text.isEmpty() ? QString() : QDir(programDir()).absoluteFilePath(text);
}

void TForm1::btnRejectFileClick()
{
    const QString file = prompter().saveFileName(this, chkRejectFile->text(), rejectFileOfRun(), QStringLiteral("CSV (*.csv)"));
    if (!file.isEmpty())
        edtRejectFile->setText(file);
}

void TForm1::btnRunClick()
{
    // A side still waiting for its server has no table to run from yet.
    if (transferRunner->running() || busy())
        return;
    const QString preface = std::exchange(runPreface_, QString());
    TransferSetup s = currentTransferSetup();
    if (!showMappingCheck(s, true))
        return;
    lblPriebeh->setText(QStringLiteral("0 / 0"));
    memPriebeh->clear();
    if (!preface.isEmpty())
        memPriebeh->appendPlainText(preface);

    // A grid's unfinished statement on the target's file holds a read lock there,
    // and the run's commit would wait for it until "database is locked". The grid
    // keeps the rows it shows and is reopened after the run.
    releasedForRun_.clear();
    for (db::Query* q : {&DM->quTblSrc, &DM->quTblDst}) {
        if (q->active() && q->canFetchMore() && q->connection()
            && db::sameOneConnectionDatabase(q->connection()->params(), s.targetParams)) {
            q->releaseCursor();
            releasedForRun_ << q;
        }
    }

    setTransferRunning(true);
    transferRunner->start(s);
}

void TForm1::btnRunPriebehClick()
{
    if (transferRunner->running())
        return;
    moveProgressToProgressTab();
    if (!openConfiguration())
        return;
    spnCommitEvery->setValue(commitEvery);
    if (!rejectFile.isEmpty())
        edtRejectFile->setText(rejectFile);
    chkRejectFile->setChecked(!rejectFile.isEmpty());
    runPreface_ = restoredLine();
    btnRunClick();
}

void TForm1::btnStopClick()
{
    transferRunner->stop();
}

void TForm1::setTransferRunning(bool running)
{
    if (running) {
        // Everything that could start a second run, a deletion, a table change or
        // a configuration load on the same tables waits for the end of the run.
        const QList<QObject*> locked = {
            btnRun, btnRunPriebeh, btnDelete, btnDelPriebeh, btnOpen, Otvorit1,
            cmbServerNameSrc, cmbServerNameDst, SpeedButton17, btnGetServerDst,
            cmbDbNameSrc, cmbDbNameDst, ComboBox2, ComboBox4, chkTblFromSQLSrc, chkTblFromSQLDst,
            btnSQLTextSrc, btnSqlTextDst, SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton5, SpeedButton6,
            btnCheckMapping, spnCommitEvery, chkRejectFile, edtRejectFile, btnRejectFile};
        enabledBeforeRun_.clear();
        for (QObject* o : locked) {
            if (auto* w = qobject_cast<QWidget*>(o)) {
                enabledBeforeRun_.append({o, w->isEnabled()});
                w->setEnabled(false);
            } else if (auto* a = qobject_cast<QAction*>(o)) {
                enabledBeforeRun_.append({o, a->isEnabled()});
                a->setEnabled(false);
            }
        }
    } else {
        for (const auto& [o, was] : std::as_const(enabledBeforeRun_)) {
            if (auto* w = qobject_cast<QWidget*>(o))
                w->setEnabled(was);
            else if (auto* a = qobject_cast<QAction*>(o))
                a->setEnabled(was);
        }
        enabledBeforeRun_.clear();
    }
    btnStop->setEnabled(running);
    btnStopPriebeh->setEnabled(running);
}

void TForm1::transferFinished(const TransferResult& result)
{
    setTransferRunning(false);
    const RunTables tables = runTables(result.plan);
    iPole1 = tables.iPole1;
    iPole2 = tables.iPole2;
    iPole3 = tables.iPole3;
    // The target grid shows the rows the run stored (all of them, or those before an
    // error); a grid whose statement was ended for the run can fetch again.
    QList<db::Query*> reopen = releasedForRun_;
    releasedForRun_.clear();
    if (!reopen.contains(&DM->quTblDst))
        reopen << &DM->quTblDst;
    for (db::Query* q : reopen) {
        if (!q->active())
            continue;
        try {
            q->close();
            q->open();
        } catch (const DbError& e) {
            prompter().error(this, windowTitle(), e.text());
        }
    }
    // A run ended by Stop says so in its log; only an outcome the stop left
    // unknown (a commit whose answer never came) also needs the box.
    if (!result.ok && (!result.stopped || result.rowsMaybeStored > result.rowsStored))
        prompter().error(this, windowTitle(), result.error);
}

} // namespace movaro
