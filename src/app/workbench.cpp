// The workbench handlers of the main window: choosing a server, a database and a
// table on each side, the field lists, and building the mapping list. What waits
// for a server (connecting, listing, opening a table) runs on the side's worker
// thread; the handler's remaining steps follow when the answer comes.
#include "app/mainform.h"
#include "transfer/mappingentry.h"
#include "ui/prompter.h"
#include "app/prvyraz.h"
#include "workbench/sidesetup.h"
#include "workbench/workbenchsql.h"
#include "catalogue/dm1.h"
#include "lang/resstr.h"
#include "workbench/sideworker.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

namespace movaro {

using namespace movaro::db;

// Set while RefreshTable runs and cleared when it returns. Because RefreshTable lets the event
// loop run, the flag makes a nested RefreshTable call return at once. Each side's worker reads it
// as its ready check, so server answers wait until the refresh has ended.
bool bNevolajMaDvaKrat = false;

// A borrowed view of one side's widgets and data-module objects, built anew by side() on each
// call; it owns none of them. fieldCopy points at the side's saved field list, and part ("Src" or
// "Dst") is the name RefreshTable takes.
struct TForm1::Side {
    QComboBox* server;
    QComboBox* database;
    QLineEdit* databaseName;
    QComboBox* table;
    QLabel* tableLabel;
    QLabel* driver;
    QCheckBox* fromSql;
    QGroupBox* sqlGroup;
    QPlainTextEdit* sqlText;
    QToolButton* openSql;
    QListWidget* fields;
    Connection* con;
    Query* tableQuery;
    Query* tableNames;
    Query* dbNames;
    Query* schemaSwitch;
    QString* fieldCopy;
    QString part;
};

// Returned by value, so a handler's copy stays valid even if another handler runs meanwhile. The
// source side pairs ListBox1 and ComboBox2 with FDConSrc; the target side pairs ListBox2 and
// ComboBox4 with FDConDst.
TForm1::Side TForm1::side(bool src)
{
    if (src)
        return {cmbServerNameSrc, cmbDbNameSrc, edtDbNameSrc, ComboBox2, Label2, lblDriverSrc, chkTblFromSQLSrc,
                grpSqlTextSrc, memSQLTextSrc, btnSQLTextSrc, ListBox1, &DM->FDConSrc, &DM->quTblSrc,
                &DM->quTableNamesSrc, &DM->quDbNameSrc, &DM->quSetCurrentSchemaSrc, &sFieldNameS, QStringLiteral("Src")};
    return {cmbServerNameDst, cmbDbNameDst, edtDbNameDst, ComboBox4, Label4, lblDriverDst, chkTblFromSQLDst,
            grpSqlTextDst, memSQLTextDst, btnSqlTextDst, ListBox2, &DM->FDConDst, &DM->quTblDst,
            &DM->quTableNamesDst, &DM->quDbNameDst, &DM->quSetCurrentSchemaDst, &sFieldNameD, QStringLiteral("Dst")};
}

// Turns an error thrown by a handler's step into an error box titled with the window title.
// DbError is caught first so its own text is shown rather than what(); other exception types pass
// through.
template <class F>
void TForm1::guarded(F&& f)
{
    try {
        f();
    } catch (const DbError& e) {
        prompter().error(this, windowTitle(), e.text());
    } catch (const std::exception& e) {
        prompter().error(this, windowTitle(), QString::fromLocal8Bit(e.what()));
    }
}

// QComboBox::activated fires only on a user's choice, so the handlers' own clear() and
// setCurrentIndex(-1) calls do not set them off again. Each side's SQL button and table combo
// share one table-open handler.
void TForm1::connectWorkbench()
{
    connect(cmbServerNameSrc, &QComboBox::activated, this, &TForm1::cmbServerNameSrcChange);
    connect(cmbServerNameDst, &QComboBox::activated, this, &TForm1::cmbServerNameDstChange);
    connect(cmbDbNameSrc, &QComboBox::activated, this, &TForm1::cmbDbNameSrcChange);
    connect(cmbDbNameDst, &QComboBox::activated, this, &TForm1::cmbDbNameDstChange);
    connect(ComboBox2, &QComboBox::activated, this, &TForm1::ComboBox2Click);
    connect(ComboBox4, &QComboBox::activated, this, &TForm1::ComboBox4Click);
    connect(btnSQLTextSrc, &QToolButton::clicked, this, &TForm1::ComboBox2Click);
    connect(btnSqlTextDst, &QToolButton::clicked, this, &TForm1::ComboBox4Click);
    connect(chkTblFromSQLSrc, &QCheckBox::clicked, this, &TForm1::chkTblFromSQLSrcClick);
    connect(chkTblFromSQLDst, &QCheckBox::clicked, this, &TForm1::chkTblFromSQLDstClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm1::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TForm1::SpeedButton3Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TForm1::SpeedButton5Click);
    connect(SpeedButton6, &QToolButton::clicked, this, &TForm1::SpeedButton6Click);
}

// ---------------------------------------------------------------- server calls off the window's thread

void TForm1::buildSideTasks()
{
    // Runs once per side. The worker and the clock are children of the window, so they live as
    // long as it does.
    for (bool src : {true, false}) {
        SideTask& t = task(src);
        t.worker = new SideWorker(this);
        // A refresh lets the loop run in its middle; what a server's answer starts
        // (filling lists, reopening tables) waits until the refresh has ended.
        t.worker->setReadyCheck([] { return !bNevolajMaDvaKrat; });
        connect(t.worker, &SideWorker::busyChanged, this, [this, src](bool b) { sideBusyChanged(src, b); });
        // Ticks once a second while the side is busy and shows the status with whole seconds
        // waited; 3500 ms elapsed shows as "… 3 s".
        t.clock = new QTimer(this);
        t.clock->setInterval(1000);
        QLabel* status = src ? lblBusySrc : lblBusyDst;
        connect(t.clock, &QTimer::timeout, this, [this, src, status] {
            const SideTask& t = task(src);
            status->setText(QStringLiteral("%1 %2 s").arg(t.status).arg(t.waited.elapsed() / 1000));
        });
        connect(src ? btnCancelSrc : btnCancelDst, &QToolButton::clicked, this, [this, src] { cancelSide(src); });
    }
}

bool TForm1::sideBusy(bool src) const { return task(src).worker->busy(); }

SideWorker* TForm1::sideWorker(bool src) const { return task(src).worker; }

// Does nothing when the side is idle. Inside awaitSides the flag is set first, so the waiting step
// ends with SideCancelled once both sides are idle.
void TForm1::cancelSide(bool src)
{
    if (!sideBusy(src))
        return;
    if (awaiting_ > 0)
        awaitedCancel_ = true;
    task(src).worker->cancel();
}

// Runs work on the side's worker thread with the side's own session, then done on the window's
// thread. kind and status are kept so tableOpen and the busy label can read them while the job
// runs.
void TForm1::sideJob(bool src, SideJobKind kind, const QString& status, std::function<void(DriverConnection&)> work,
                     std::function<void()> done, std::function<QString(const QString&)> errorText)
{
    Side s = side(src);
    SideTask& t = task(src);
    t.kind = kind;
    t.status = status;
    Connection* con = s.con;
    // Copied before the session is taken, so the answer can tell whether the side was set up anew
    // while the job ran.
    const ParamList params = con->params();
    // The job uses the side's session alone until it ends: it is lent, not shared.
    std::unique_ptr<DriverConnection> lent = con->take();
    t.worker->start(params, std::move(lent), std::move(work),
                    [this, src, con, params, done = std::move(done),
                     errorText = std::move(errorText)](std::unique_ptr<DriverConnection> session, const QString& error) mutable {
                        // A cursor the failed steps left behind goes before its session is used again.
                        if (!error.isEmpty())
                            done = nullptr;
                        // The session comes back unless the side has been set up anew meanwhile.
                        if (session && con->params() == params && !con->isOpen())
                            con->adopt(std::move(session));
                        if (!error.isEmpty()) {
                            sideFailed(src, errorText ? errorText(error) : error);
                            return;
                        }
                        // done runs from the worker's callback, outside any guarded() call, so its
                        // errors are routed here to sideFailed.
                        try {
                            done();
                        } catch (const DbError& e) {
                            sideFailed(src, e.text());
                        } catch (const std::exception& e) {
                            sideFailed(src, QString::fromLocal8Bit(e.what()));
                        }
                    });
}

// During awaitSides a failure is collected for the waiting step to throw; otherwise it is shown at
// once. Both sides report the same way.
void TForm1::sideFailed(bool, const QString& text)
{
    if (awaiting_ > 0)
        awaitedFailures_ << text;
    else
        prompter().error(this, windowTitle(), text);
}

// Two levels of locking. This side's database, table and SQL controls are disabled, and their
// earlier states are saved so they can be restored. busySides_ counts busy sides: source busy
// (0→1) disables run, delete and open; target busy (1→2) does nothing more; source idle (2→1)
// keeps them disabled; target idle (1→0) restores them and emits idle.
void TForm1::sideBusyChanged(bool src, bool busy)
{
    Side s = side(src);
    SideTask& t = task(src);
    QLabel* status = src ? lblBusySrc : lblBusyDst;
    QToolButton* cancel = src ? btnCancelSrc : btnCancelDst;
    // The other side, the mapping and the grids stay usable; what would change or
    // read this side's connection waits.
    if (busy) {
        t.enabledBefore.clear();
        for (QWidget* w : std::initializer_list<QWidget*>{s.database, s.table, s.fromSql, s.openSql}) {
            t.enabledBefore.append({w, w->isEnabled()});
            w->setEnabled(false);
        }
        t.waited.start();
        status->setText(t.status);
        cancel->show();
        t.clock->start();
    } else {
        for (const auto& [o, was] : std::as_const(t.enabledBefore))
            static_cast<QWidget*>(o)->setEnabled(was);
        t.enabledBefore.clear();
        t.clock->stop();
        status->clear();
        cancel->hide();
    }

    const int before = busySides_;
    busySides_ += busy ? 1 : -1;
    if (before == 0 && busySides_ > 0) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        // A run, a deletion or a configuration load needs both sides settled.
        enabledBeforeBusy_.clear();
        // The list mixes widgets and actions, so qobject_cast picks which setEnabled applies; an
        // object of neither kind is skipped and not recorded.
        for (QObject* o : std::initializer_list<QObject*>{btnRun, btnRunPriebeh, btnDelete, btnDelPriebeh, btnOpen, Otvorit1}) {
            if (auto* w = qobject_cast<QWidget*>(o)) {
                enabledBeforeBusy_.append({o, w->isEnabled()});
                w->setEnabled(false);
            } else if (auto* a = qobject_cast<QAction*>(o)) {
                enabledBeforeBusy_.append({o, a->isEnabled()});
                a->setEnabled(false);
            }
        }
    } else if (before > 0 && busySides_ == 0) {
        for (const auto& [o, was] : std::as_const(enabledBeforeBusy_)) {
            if (auto* w = qobject_cast<QWidget*>(o))
                w->setEnabled(was);
            else if (auto* a = qobject_cast<QAction*>(o))
                a->setEnabled(was);
        }
        enabledBeforeBusy_.clear();
        QApplication::restoreOverrideCursor();
        emit idle();
    }
}

// Blocks in nested event loops until neither side is busy. awaiting_ counts nested waits. The
// failures and the cancel flag are reset only when the outermost wait ends, including when it ends
// by a throw.
void TForm1::awaitSides()
{
    ++awaiting_;
    struct Release {
        TForm1* f;
        ~Release()
        {
            if (--f->awaiting_ == 0) {
                f->awaitedFailures_.clear();
                f->awaitedCancel_ = false;
            }
        }
    } release{this};
    // busy() is checked again after each idle, so a job started in the meantime is waited for as
    // well.
    while (busy()) {
        QEventLoop loop;
        connect(this, &TForm1::idle, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Failures take precedence over a cancel. With two failures, the second is shown in a box and
    // the first is thrown as a DbError.
    if (!awaitedFailures_.isEmpty()) {
        const QStringList failures = awaitedFailures_;
        awaitedFailures_.clear();
        // The first ends the waiting step; any other side's failure is shown too.
        for (int i = 1; i < failures.size(); ++i)
            prompter().error(this, windowTitle(), failures[i]);
        throw DbError(failures.first());
    }
    if (awaitedCancel_) {
        awaitedCancel_ = false;
        throw SideCancelled{};
    }
}

// ---------------------------------------------------------------- server change

void TForm1::cmbServerNameSrcChange() { guarded([&] { serverChange(true); }); }
void TForm1::cmbServerNameDstChange() { guarded([&] { serverChange(false); }); }

// First re-reads the other side's table if a mapping exists. An empty or unknown server name
// leaves the side as it was and only forces a refresh. Otherwise the side's lists, queries and
// connection are closed before the new server is applied.
void TForm1::serverChange(bool src)
{
    Side s = side(src);
    RefreshTable(side(!src).part, false);
    const QString name = s.server->currentIndex() < 0 ? QString() : s.server->currentText();
    std::optional<ServerEntry> row = DM->catalogue().find(name);
    if (!row) {
        RefreshTable(s.part, true);
        return;
    }
    s.database->clear();
    s.table->clear();
    s.tableQuery->close();
    s.tableNames->close();
    s.dbNames->close();
    s.con->close();
    applyServer(*s.con, *row);
    s.driver->setText(row->driverName);
    // Runs on the window's thread with the database-list cursor. It prefixes any error with the
    // server name, leaves no database chosen, and forces a refresh; with no table chosen, that
    // refresh clears the field list.
    auto fill = [this, src, name, row = *row](Query::Opened ran) {
        Side s = side(src);
        QStringList names;
        try {
            DM->LoadDatabaseToCmb(names, *s.dbNames, row.driverName, row.pathFileIB, std::move(ran));
        } catch (const DbError& e) {
            throw DbError(QStringLiteral("Server \"%1\": %2").arg(name, e.text()));
        }
        s.database->addItems(names);
        s.database->setCurrentIndex(-1);
        RefreshTable(s.part, true);
    };
    // An empty list statement means a file engine. Any running job on the side is cancelled, and
    // fill runs at once with an empty cursor.
    const QString listSql = databaseListStatement(row->driverName);
    if (listSql.isEmpty()) {
        // A file engine lists the file's name without connecting: nothing to wait for.
        task(src).worker->cancel();
        fill({});
        return;
    }
    // Shared by both steps: the worker's step fills it and the window's step moves the cursor out
    // of it.
    auto ran = std::make_shared<Query::Opened>();
    const QString where = s.con->describe();
    sideJob(
        src, SideJobKind::List, GetResStr(QStringLiteral("rsSideConnecting"), ResStr).arg(name),
        [ran, listSql, where](DriverConnection& session) { *ran = Query::runStatement(session, listSql, where); },
        [ran, fill] { fill(std::move(*ran)); },
        [name](const QString& e) { return QStringLiteral("Server \"%1\": %2").arg(name, e); });
}

// ---------------------------------------------------------------- database change

void TForm1::cmbDbNameSrcChange() { guarded([&] { databaseChange(true); }); }
void TForm1::cmbDbNameDstChange() { guarded([&] { databaseChange(false); }); }

// The Database parameter is derived from the driver and the chosen name. The file path from the
// server entry is looked up only if databaseParameter calls for it. Listing tables then ends with
// a forced refresh of this side.
void TForm1::databaseChange(bool src)
{
    Side s = side(src);
    RefreshTable(side(!src).part, false);
    const QString driverId = s.con->param(QStringLiteral("DriverID"));
    const QString dbText = s.database->currentIndex() < 0 ? QString() : s.database->currentText();
    s.con->setParam(QStringLiteral("Database"), databaseParameter(driverId, dbText, [&] {
                        return DM->GetPathFileIBFromSrvName(s.server->currentIndex() < 0 ? QString()
                                                                                         : s.server->currentText());
                    }));
    NaplnCmbToTableNames(s.table, *s.tableNames, s.fromSql->isChecked(), src, dbText, driverId,
                         [this, src] { RefreshTable(side(src).part, true); });
}

// On the worker, the table list is run first and then the schema switch, if any, on the same
// session. The answer opens quQuery on that cursor, records the switch text, and fills cmb with no
// entry chosen before calling then.
void TForm1::NaplnCmbToTableNames(QComboBox* cmb, Query& quQuery, bool bChecked, bool bSrc,
                                  const QString& aDatabaseName, const QString& aIdDriver, std::function<void()> then)
{
    quQuery.close();
    quQuery.setSQL(tableListStatement(aIdDriver, bChecked, bSrc, aDatabaseName));
    const QString sql = quQuery.sql();
    const QString where = quQuery.connection() ? quQuery.connection()->describe() : QString();
    const QString schemaSwitch = schemaSwitchStatement(aIdDriver, aDatabaseName);
    auto ran = std::make_shared<Query::Opened>();
    const QString status = aDatabaseName.isEmpty() ? GetResStr(QStringLiteral("rsSideListingTables"), ResStr)
                                                   : GetResStr(QStringLiteral("rsSideListingTablesOf"), ResStr).arg(aDatabaseName);
    sideJob(
        bSrc, SideJobKind::List, status,
        [ran, sql, where, schemaSwitch](DriverConnection& session) {
            *ran = Query::runStatement(session, sql, where);
            if (!schemaSwitch.isEmpty())
                session.execute(schemaSwitch);
        },
        [this, ran, cmb, &quQuery, bSrc, schemaSwitch, aIdDriver, then = std::move(then)] {
            quQuery.openOnCursor(std::move(*ran));
            if (!schemaSwitch.isEmpty()) {
                // It ran with the list, on the worker; the query keeps its text as before.
                Query& sw = bSrc ? DM->quSetCurrentSchemaSrc : DM->quSetCurrentSchemaDst;
                sw.setSQL(schemaSwitch);
            }
            // A grid's row count runs on a session of its own, which must see the same schema.
            quQuery.connection()->setSessionInit(schemaSwitch.isEmpty() ? QStringList() : QStringList{schemaSwitch});
            // A list without a Table_name column is reported as an error naming the connection,
            // rather than leaving the combo empty.
            const int col = quQuery.fieldIndex(QStringLiteral("Table_name"));
            if (col < 0)
                throw DbError(QStringLiteral("%1: the table list has no column \"Table_name\"").arg(quQuery.connection()->describe()));
            const EngineInfo* engine = engineFor(aIdDriver);
            const bool padded = engine && engine->namesPadded;
            QStringList names;
            for (quQuery.first(); !quQuery.eof(); quQuery.next()) {
                QString n = quQuery.value(col).toText();
                // For an engine with padded names, "ORDERS␣␣␣␣" becomes "ORDERS"; inner blanks are
                // kept.
                if (padded) {
                    // System-table names are fixed-length text padded with blanks.
                    while (n.endsWith(QLatin1Char(' ')))
                        n.chop(1);
                }
                names << n;
            }
            cmb->clear();
            cmb->addItems(names);
            cmb->setCurrentIndex(-1);
            if (then)
                then();
        });
}

// ---------------------------------------------------------------- table open

void TForm1::ComboBox2Click() { guarded([&] { tableOpen(true); }); }
void TForm1::ComboBox4Click() { guarded([&] { tableOpen(false); }); }

// One fieldEntry line per result field, from the field's name and type, joined with CRLF; an open
// query with no fields gives an empty string.
QString TForm1::GetNameFieldX(Query& quQuery)
{
    QStringList lines;
    for (const FieldDef& f : quQuery.fields())
        lines << fieldEntry(f.name, f.type);
    return lines.join(QStringLiteral("\r\n"));
}

// Closes the side's table and soft-refreshes the other side before any job starts.
void TForm1::tableOpen(bool src)
{
    Side s = side(src);
    s.tableQuery->close();
    RefreshTable(side(!src).part, false);
    SideTask& t = task(src);
    // A server or database change under way reopens (or empties) the table
    // itself once its list has come.
    if (t.worker->busy() && t.kind == SideJobKind::List)
        return;
    // No table chosen: a running job is cancelled and the field list is emptied.
    if (s.table->currentIndex() < 0) {
        t.worker->cancel();
        s.fields->clear();
        return;
    }
    const bool fromSql = s.fromSql->isChecked();
    const QString table = s.table->currentText();
    const QString typed = s.sqlText->toPlainText();
    const QString where = s.con->describe();
    auto statement = std::make_shared<QString>();
    auto ran = std::make_shared<Query::Opened>();
    // sideStatement builds the text on the worker, from the typed SQL or the table name. The text
    // travels with the cursor so the query's SQL matches what ran.
    sideJob(
        src, SideJobKind::OpenTable,
        fromSql ? GetResStr(QStringLiteral("rsSideRunningStatement"), ResStr) : GetResStr(QStringLiteral("rsSideOpeningTable"), ResStr).arg(table),
        [statement, ran, fromSql, table, typed, where](DriverConnection& session) {
            *statement = sideStatement(session, fromSql, table, typed);
            *ran = Query::runStatement(session, *statement, where);
        },
        [this, src, statement, ran] {
            Side s = side(src);
            s.tableQuery->setSQL(*statement);
            s.tableQuery->openOnCursor(std::move(*ran));
            const QString list = GetNameFieldX(*s.tableQuery);
            s.fields->clear();
            // Splitting an empty string would give one empty item, so an empty list adds nothing.
            if (!list.isEmpty())
                s.fields->addItems(list.split(QStringLiteral("\r\n")));
            QString copy;
            // Every line ends in CRLF, so fields A and B are saved as "A\r\nB\r\n".
            for (int i = 0; i < s.fields->count(); ++i)
                copy += s.fields->item(i)->text() + QStringLiteral("\r\n");
            *s.fieldCopy = copy;
        });
}

// ---------------------------------------------------------------- check box

void TForm1::chkTblFromSQLSrcClick() { guarded([&] { checkToggle(true); }); }
void TForm1::chkTblFromSQLDstClick() { guarded([&] { checkToggle(false); }); }

// Shows the SQL editor and its button and disables table choice while the box is checked; no table
// is reopened until the button or combo is used.
void TForm1::checkToggle(bool src)
{
    Side s = side(src);
    const bool on = s.fromSql->isChecked();
    s.sqlGroup->setVisible(on);
    s.openSql->setVisible(on);
    s.table->setEnabled(!on);
    s.tableLabel->setEnabled(!on);
}

// ---------------------------------------------------------------- refresh

void TForm1::RefreshTable(const QString& aPart, bool bHardRefresh)
{
    // Reached again through processEvents below, a nested call returns without doing anything.
    // Release clears the flag even when tableOpen throws.
    if (bNevolajMaDvaKrat)
        return;
    bNevolajMaDvaKrat = true;
    struct Release {
        ~Release() { bNevolajMaDvaKrat = false; }
    } release;
    QCoreApplication::processEvents();
    // Only acts when a mapping exists or a hard refresh is asked for. The mapping is cleared
    // because its field lists are about to change; a part other than "Src" or "Dst" changes
    // nothing.
    if (ListBox3->count() > 0 || bHardRefresh) {
        if (aPart == QLatin1String("Src") || aPart == QLatin1String("Dst")) {
            ListBox3->clear();
            QCoreApplication::processEvents();
            tableOpen(aPart == QLatin1String("Src"));
        }
    }
}

// ---------------------------------------------------------------- mapping

namespace {
QStringList texts(QListWidget* l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}
void setTexts(QListWidget* l, const QStringList& t)
{
    l->clear();
    l->addItems(t);
}
} // namespace

// Both field lists are rebuilt from what pairByName leaves in src and dst after it has added the
// pairs to the mapping.
void TForm1::SpeedButton1Click()
{
    QStringList src = texts(ListBox1), dst = texts(ListBox2);
    ListBox3->addItems(pairByName(src, dst));
    setTexts(ListBox1, src);
    setTexts(ListBox2, dst);
}

// Needs a current, selected field on both sides. With checkTypes, fields whose entry types differ
// are refused with a message. Deleting a list item removes it from its list, so the pair leaves
// both field lists.
void TForm1::pairSelected(bool checkTypes)
{
    QListWidgetItem* s = ListBox1->currentItem();
    QListWidgetItem* d = ListBox2->currentItem();
    if (!s || !d || !s->isSelected() || !d->isSelected())
        return;
    if (checkTypes && fieldEntryType(s->text()) != fieldEntryType(d->text())) {
        prompter().information(this, windowTitle(), GetResStr(QStringLiteral("rsTietoPolozkyNieSuRovnakehoTypu"), ResStr));
        return;
    }
    ListBox3->addItem(s->text() + kMapSeparator + d->text());
    delete s;
    delete d;
}

void TForm1::SpeedButton2Click() { pairSelected(true); }
void TForm1::SpeedButton3Click() { pairSelected(false); }

// takeBack splits a mapping entry into its source and target parts; each returns to the end of its
// field list.
void TForm1::SpeedButton5Click()
{
    QListWidgetItem* e = ListBox3->currentItem();
    if (!e || !e->isSelected())
        return;
    QString s, d;
    takeBack(e->text(), &s, &d);
    ListBox1->addItem(s);
    ListBox2->addItem(d);
    delete e;
}

// Form3 points at the dialog only while it runs. sVyraz is cleared first, so a cancelled or empty
// expression adds nothing to the mapping.
void TForm1::SpeedButton6Click()
{
    TForm3 dlg(this);
    Form3 = &dlg;
    sVyraz.clear();
    const int rc = prompter().exec(&dlg);
    Form3 = nullptr;
    if (rc == QDialog::Accepted && !sVyraz.isEmpty())
        ListBox3->addItem(sVyraz);
}

} // namespace movaro
