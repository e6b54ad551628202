// The workbench handlers of the main window: choosing a server, a database and a
// table on each side, the field lists, and building the mapping list.
#include "app/mainform.h"
#include "transfer/mappingentry.h"
#include "ui/prompter.h"
#include "app/prvyraz.h"
#include "workbench/sidesetup.h"
#include "workbench/workbenchsql.h"
#include "catalogue/dm1.h"
#include "lang/resstr.h"
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>

namespace movaro {

using namespace movaro::db;

bool bNevolajMaDvaKrat = false;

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

// ---------------------------------------------------------------- server change

void TForm1::cmbServerNameSrcChange() { guarded([&] { serverChange(true); }); }
void TForm1::cmbServerNameDstChange() { guarded([&] { serverChange(false); }); }

void TForm1::serverChange(bool src)
{
    Side s = side(src);
    RefreshTable(side(!src).part, false);
    const QString name = s.server->currentIndex() < 0 ? QString() : s.server->currentText();
    std::optional<ServerEntry> row = DM->catalogue().find(name);
    if (row) {
        s.database->clear();
        s.table->clear();
        s.tableQuery->close();
        s.tableNames->close();
        s.dbNames->close();
        s.con->close();
        applyServer(*s.con, *row);
        s.driver->setText(row->driverName);
        QStringList names;
        try {
            DM->LoadDatabaseToCmb(names, *s.dbNames, row->driverName, row->pathFileIB);
        } catch (const DbError& e) {
            throw DbError(QStringLiteral("Server \"%1\": %2").arg(name, e.text()));
        }
        s.database->addItems(names);
        s.database->setCurrentIndex(-1);
    }
    RefreshTable(s.part, true);
}

// ---------------------------------------------------------------- database change

void TForm1::cmbDbNameSrcChange() { guarded([&] { databaseChange(true); }); }
void TForm1::cmbDbNameDstChange() { guarded([&] { databaseChange(false); }); }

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
    NaplnCmbToTableNames(s.table, *s.tableNames, s.fromSql->isChecked(), src, dbText, driverId);
    RefreshTable(s.part, true);
}

void TForm1::NaplnCmbToTableNames(QComboBox* cmb, Query& quQuery, bool bChecked, bool bSrc,
                                  const QString& aDatabaseName, const QString& aIdDriver)
{
    quQuery.close();
    quQuery.setSQL(tableListStatement(aIdDriver, bChecked, bSrc, aDatabaseName));
    quQuery.open();
    const QString schemaSwitch = schemaSwitchStatement(aIdDriver, aDatabaseName);
    if (!schemaSwitch.isEmpty()) {
        Query& sw = bSrc ? DM->quSetCurrentSchemaSrc : DM->quSetCurrentSchemaDst;
        sw.setSQL(schemaSwitch);
        sw.execSQL();
    }
    // A grid's row count runs on a session of its own, which must see the same schema.
    quQuery.connection()->setSessionInit(schemaSwitch.isEmpty() ? QStringList() : QStringList{schemaSwitch});
    const int col = quQuery.fieldIndex(QStringLiteral("Table_name"));
    if (col < 0)
        throw DbError(QStringLiteral("%1: the table list has no column \"Table_name\"").arg(quQuery.connection()->describe()));
    const EngineInfo* engine = engineFor(aIdDriver);
    const bool padded = engine && engine->namesPadded;
    QStringList names;
    for (quQuery.first(); !quQuery.eof(); quQuery.next()) {
        QString n = quQuery.value(col).toText();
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
}

// ---------------------------------------------------------------- table open

void TForm1::ComboBox2Click() { guarded([&] { tableOpen(true); }); }
void TForm1::ComboBox4Click() { guarded([&] { tableOpen(false); }); }

QString TForm1::GetNameFieldX(Query& quQuery)
{
    QStringList lines;
    for (const FieldDef& f : quQuery.fields())
        lines << fieldEntry(f.name, f.type);
    return lines.join(QStringLiteral("\r\n"));
}

void TForm1::tableOpen(bool src)
{
    Side s = side(src);
    s.tableQuery->close();
    RefreshTable(side(!src).part, false);
    if (s.table->currentIndex() < 0) {
        s.fields->clear();
        return;
    }
    if (s.fromSql->isChecked())
        s.tableQuery->setSQL(s.sqlText->toPlainText());
    else
        s.tableQuery->setSQL(sideStatement(s.con->session(), false, s.table->currentText(), {}));
    s.tableQuery->open();
    const QString list = GetNameFieldX(*s.tableQuery);
    s.fields->clear();
    if (!list.isEmpty())
        s.fields->addItems(list.split(QStringLiteral("\r\n")));
    QString copy;
    for (int i = 0; i < s.fields->count(); ++i)
        copy += s.fields->item(i)->text() + QStringLiteral("\r\n");
    *s.fieldCopy = copy;
}

// ---------------------------------------------------------------- check box

void TForm1::chkTblFromSQLSrcClick() { guarded([&] { checkToggle(true); }); }
void TForm1::chkTblFromSQLDstClick() { guarded([&] { checkToggle(false); }); }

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
    if (bNevolajMaDvaKrat)
        return;
    bNevolajMaDvaKrat = true;
    struct Release {
        ~Release() { bNevolajMaDvaKrat = false; }
    } release;
    QCoreApplication::processEvents();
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

void TForm1::SpeedButton1Click()
{
    QStringList src = texts(ListBox1), dst = texts(ListBox2);
    ListBox3->addItems(pairByName(src, dst));
    setTexts(ListBox1, src);
    setTexts(ListBox2, dst);
}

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
