/*
 * Edits the server catalogue: a grid and a navigator browse DM->quServers, and seven field links
 * each bind one editor to a catalogue field. On first show the rows are loaded from RepConn.ini,
 * unless an earlier save failed and the table still holds newer rows, and a post check refuses
 * semicolons. Every close goes through done, which first posts a pending edit and stays open if
 * that fails, then writes the catalogue back unless reading it had failed. Test runs a connection
 * attempt through ConnectionTest without blocking, with a busy cursor until testDone.
 */
#include "app/servername.h"
#include "catalogue/dm1.h"
#include "catalogue/programdir.h"
#include "lang/langstate.h"
#include "lang/resstr.h"
#include "ui/grid/qnsupergrid.h"
#include "ui/lang/lngapply.h"
#include "ui/lang/lngeditor.h"
#include "ui/prompter.h"
#include "workbench/connectiontest.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace movaro {

using namespace movaro::db;

TServerName* ServerName = nullptr;

namespace {

QString catalogueFile() { return programFile(QStringLiteral("RepConn.ini")); }

// Returns the widget it was given, so creating and naming fit in one expression.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QLabel* label(const char* name, const QString& text) { return named(new QLabel(text), name); }

QToolButton* button(const char* name, const QString& text)
{
    auto* b = named(new QToolButton, name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// The engines offered: the catalogue's five first, then the others the drivers
// declare (POSTGRES, SQLITE).
QStringList driverNames()
{
    QStringList names = {QStringLiteral("MYSQL"), QStringLiteral("MSSQL"), QStringLiteral("ORACLE"),
                         QStringLiteral("FIREBIRD"), QStringLiteral("INTERBASE")};
    QStringList more;
    for (const EngineInfo& e : registeredEngines())
        for (const QString& n : e.catalogueNames)
            if (!names.contains(n) && !more.contains(n))
                more << n;
    more.sort();
    return names + more;
}

// True while a row is being edited or inserted; the path button only writes into its editor then.
bool editing(const DataSet& ds)
{
    return ds.state() == DataSet::State::Edit || ds.state() == DataSet::State::Insert;
}

} // namespace

TServerName::TServerName(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ServerName"));
    setWindowTitle(QStringLiteral("Add Server Name"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    pnl1 = named(new QWidget, "pnl1");
    grpGrid = named(new QGroupBox(QStringLiteral("Listing of Servers  ")), "grpGrid");
    grpGrid->setFixedHeight(263);
    qngServers = named(new TQnSuperGrid, "qngServers");
    qngServers->setOptions(dgRowSelect | dgTitleClick);
    qngServers->setGridFont(QFont(QStringLiteral("Tahoma"), 8));
    qngServers->setTitleFont(QFont(QStringLiteral("Tahoma"), 8));
    qngServers->SetSortArrowColor(clBlue);
    qngServers->setMinimumSize(481, 228);
    auto* gridLay = new QVBoxLayout(grpGrid);
    gridLay->addWidget(qngServers);

    grpServerNameTop = named(new QGroupBox(QStringLiteral("Add New Server Name  ")), "grpServerNameTop");
    dbnServers = named(new TDBNavigator, "dbnServers");
    lblServerName = label("lblServerName", QStringLiteral("Server Name"));
    edtServerName = named(new QLineEdit, "edtServerName");
    lblServerAddress = label("lblServerAddress", QStringLiteral("Server Address"));
    edtServerAddress = named(new QLineEdit, "edtServerAddress");
    btnTest = button("btnTest", QStringLiteral("Test"));
    lblDriverName = label("lblDriverName", QStringLiteral("Driver Name"));
    cmbDriverName = named(new QComboBox, "cmbDriverName");
    // Editable, so a name that is not listed can be typed; NoInsert keeps typed names out of the
    // list.
    cmbDriverName->setEditable(true);
    cmbDriverName->setInsertPolicy(QComboBox::NoInsert);
    cmbDriverName->addItems(driverNames());
    lblUserName = label("lblUserName", QStringLiteral("User Name"));
    edtUserName = named(new QLineEdit, "edtUserName");
    lblPassword = label("lblPassword", QStringLiteral("Password"));
    edtPassword = named(new QLineEdit, "edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    chkShowPassword = named(new QCheckBox(QStringLiteral("Show password")), "chkShowPassword");
    lblCharacterSet = label("lblCharacterSet", QStringLiteral("CharacterSet"));
    edtCharacterSet = named(new QComboBox, "edtCharacterSet");
    edtCharacterSet->setEditable(true);
    edtCharacterSet->setInsertPolicy(QComboBox::NoInsert);
    edtCharacterSet->addItems({QStringLiteral("Utf8"), QStringLiteral("cp1250")});
    lblPathFileIB = label("lblPathFileIB", QString::fromUtf8("Cesta + Názov súboru ku IB/FB"));
    lblPathFileIB->setWordWrap(true);
    // Wide enough for its text in two lines in either language.
    lblPathFileIB->setMinimumWidth(150);
    edtPathFileIB = named(new QLineEdit, "edtPathFileIB");
    btnGetPathFIleIB = button("btnGetPathFIleIB", QStringLiteral("..."));
    btnGetPathFIleIB->setToolTip(QString::fromUtf8("Pridať cestu aj s nazvom suboru ku databáze IB/FB"));
    // The path row starts hidden; quServersAfterScroll shows it only for a file-based engine.
    for (QWidget* w : {static_cast<QWidget*>(lblPathFileIB), static_cast<QWidget*>(edtPathFileIB),
                       static_cast<QWidget*>(btnGetPathFIleIB)})
        w->hide();

    auto* edits = new QGridLayout(grpServerNameTop);
    edits->addWidget(dbnServers, 0, 0, 1, 3);
    int row = 1;
    auto addRow = [&](QLabel* l, QWidget* editor, QWidget* extra = nullptr) {
        edits->addWidget(l, row, 0);
        edits->addWidget(editor, row, 1);
        if (extra)
            edits->addWidget(extra, row, 2);
        l->setBuddy(editor);
        ++row;
    };
    addRow(lblServerName, edtServerName);
    addRow(lblServerAddress, edtServerAddress, btnTest);
    addRow(lblDriverName, cmbDriverName);
    addRow(lblUserName, edtUserName);
    addRow(lblPassword, edtPassword, chkShowPassword);
    addRow(lblCharacterSet, edtCharacterSet);
    addRow(lblPathFileIB, edtPathFileIB, btnGetPathFIleIB);
    edits->setColumnStretch(1, 1);
    edits->setRowStretch(row, 1);

    auto* left = new QVBoxLayout(pnl1);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(grpGrid);
    left->addWidget(grpServerNameTop, 1);

    pnl2 = named(new QWidget, "pnl2");
    pnl2->setFixedWidth(149);
    btnOk = button("btnOk", QStringLiteral("OK"));
    btnStorno = button("btnStorno", QStringLiteral("Storno"));
    btnLngText = button("btnLngText", QStringLiteral("Language"));
    btnLngText->setToolTip(QStringLiteral("Set Language Text"));
    auto* right = new QVBoxLayout(pnl2);
    right->setContentsMargins(0, 0, 0, 0);
    for (QToolButton* b : {btnOk, btnStorno, btnLngText}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setMinimumHeight(28);
        right->addWidget(b);
    }
    right->addStretch(1);

    auto* main = new QHBoxLayout(this);
    main->addWidget(pnl1, 1);
    main->addWidget(pnl2);
    resize(659, 498);

    // One editor per catalogue field, in field order.
    links_ = {new TDBFieldLink(edtServerName, this),  new TDBFieldLink(edtServerAddress, this),
              new TDBFieldLink(cmbDriverName, this),  new TDBFieldLink(edtUserName, this),
              new TDBFieldLink(edtPassword, this),    new TDBFieldLink(edtCharacterSet, this),
              new TDBFieldLink(edtPathFileIB, this)};
    // Errors from the links, the navigator and the model all go to showError, which also focuses
    // an editor whose value the post check refused.
    for (TDBFieldLink* l : links_)
        connect(l, &TDBFieldLink::errorOccurred, this, &TServerName::showError);
    connect(dbnServers, &TDBNavigator::errorOccurred, this, &TServerName::showError);
    // After a refresh, every editor rereads its field, and the path row follows the driver name
    // again.
    connect(dbnServers, &TDBNavigator::refreshed, this, [this] {
        for (TDBFieldLink* l : links_)
            l->refresh();
        quServersAfterScroll();
    });
    // The navigator deletes a row only when this confirmation returns true.
    dbnServers->setConfirmDelete([this] {
        return prompter().confirm(this, windowTitle(), GetResStr(QStringLiteral("rsDeleteRecord"), ResStr));
    });
    // The path editor follows the engine chosen at once: a new FIREBIRD or SQLITE
    // row needs its file before it is posted.
    connect(cmbDriverName, &QComboBox::editTextChanged, this, &TServerName::quServersAfterScroll);
    connect(chkShowPassword, &QCheckBox::toggled, this,
            [this](bool on) { edtPassword->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password); });
    connect(btnOk, &QToolButton::clicked, this, &TServerName::btnOkClick);
    connect(btnStorno, &QToolButton::clicked, this, &TServerName::btnStornoClick);
    connect(btnTest, &QToolButton::clicked, this, &TServerName::btnTestClick);
    connect(btnGetPathFIleIB, &QToolButton::clicked, this, &TServerName::btnGetPathFIleIBClick);
    connect(btnLngText, &QToolButton::clicked, this, &TServerName::btnLngTextClick);

    test_ = new ConnectionTest(this);
    connect(test_, &ConnectionTest::finished, this, &TServerName::testDone);

    if (DM) {
        DataSetModel& model = DM->dsServers;
        model.setColumnTitle(fServerName, QStringLiteral("Server Name"));
        model.setColumnTitle(fDriverName, QStringLiteral("Driver Name"));
        model.setColumnTitle(fUserName, QStringLiteral("User Name"));
        model.setMaskedField(fPassword);
        qngServers->setModel(&model);
        // Queued: the grid sizes new columns after announcing them.
        connect(&qngServers->Columns(), &TQnColumns::rebuilt, this, &TServerName::layOutColumns, Qt::QueuedConnection);
        layOutColumns();
        connect(&model, &DataSetModel::errorOccurred, this, &TServerName::showError);
        // Names in the same order as links_. quServersAfterScroll indexes links_ by fDriverName,
        // and fieldCaption maps the same index to a label, so this order, that label order and the
        // field constants have to agree.
        static const char* const fields[] = {"ServerName", "ServerAddress", "DriverName", "UserName",
                                             "Password",   "CharacterSet",  "PathFileIB"};
        for (int i = 0; i < links_.size(); ++i)
            links_[i]->setDataSet(&DM->quServers, QLatin1String(fields[i]));
        dbnServers->setDataSet(&DM->quServers);
    }
    // A move to another row, a reset, a state change or a removal all update the path row. The
    // link is attached to the table only in FormShow and detached in FormClose.
    scrollLink_.setHandler([this](DataSetObserver::Event ev) {
        using E = DataSetObserver::Event;
        if (ev == E::CurrentChanged || ev == E::Reset || ev == E::StateChanged || ev == E::RowsRemoved)
            quServersAfterScroll();
    });
    ResStrCreate();
}

// A dialog destroyed without closing through done still runs FormClose. A busy cursor left by an
// unfinished test, or left because FormClose failed, is popped here. The post check and the grid's
// model are detached, so the shared table no longer calls into this destroyed dialog.
TServerName::~TServerName()
{
    if (!closed_ && shown_)
        FormClose();
    if (busyCursor_)
        QApplication::restoreOverrideCursor();
    if (DM) {
        DM->quServers.setPostCheck({});
        qngServers->setModel(nullptr);
    }
}

void TServerName::ResStrCreate()
{
    ResStr = {
        {QStringLiteral("rsConnectionConnectedSuccesfully"), QStringLiteral("Connection connected succesfully !!!")},
        {QStringLiteral("rsDeleteRecord"), QStringLiteral("Delete record?")},
        {QStringLiteral("rsValueHasSemicolon"),
         QStringLiteral("%1: the server catalogue cannot keep the character \"%2\" in a value. Remove it, or cancel the edit.")},
        {QStringLiteral("rsCatalogueUnreadable"),
         QStringLiteral("The server catalogue cannot be read. It is shown without changes and not written over:")},
        {QStringLiteral("rsCatalogueNotSaved"),
         QStringLiteral("The server catalogue was not saved. The changes stay in the program until it ends:")},
    };
}

// Runs after construction, after every rebuild of the grid's columns, and on show. Only the name,
// driver, user and masked password columns stay visible, and together they take 147 + 116 + 110 +
// 70 = 443 pixels.
void TServerName::layOutColumns()
{
    TQnColumns& cols = qngServers->Columns();
    for (int i = 0; i < cols.Count(); ++i) {
        TColumn* c = cols[i];
        const int f = c->Field();
        c->setVisible(f == fServerName || f == fDriverName || f == fUserName || f == fPassword);
        if (f == fServerName)
            c->setWidth(147);
        else if (f == fDriverName)
            c->setWidth(116);
        // Narrower than their 30 characters, so all four fit the grid's width.
        else if (f == fUserName)
            c->setWidth(110);
        else if (f == fPassword)
            c->setWidth(70);
    }
}

void TServerName::showEvent(QShowEvent* e)
{
    // FormShow runs only on the first show, so showing the dialog again neither reloads the
    // catalogue nor clears sResult.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
    QDialog::showEvent(e);
}

void TServerName::FormShow()
{
    sResult.clear();
    btnLngText->setVisible(bLngVisible);
    try {
        applyLanguage(*this);
    } catch (...) {
        // The built-in texts stay.
    }
    if (!DM)
        return;
    loadCatalogue();
    layOutColumns();
    quServersAfterScroll();
    scrollLink_.setDataSet(&DM->quServers);
    // Every post of a row passes here, from the navigator, the grid, OK or closing.
    DM->quServers.setPostCheck([this](const Row& values) {
        for (int f = 0; f < int(values.size()) && f < links_.size(); ++f)
            if (values[size_t(f)].toText().contains(QLatin1Char(';'))) {
                refusedField_ = f;
                throw DbError(GetResStr(QStringLiteral("rsValueHasSemicolon"), ResStr).arg(fieldCaption(f), QStringLiteral(";")));
            }
    });
}

// There are three cases. Rows kept after a failed save are used as they are. An unreadable file
// keeps whatever the table holds, makes the dialog read-only and sets refused_, so FormClose does
// not save. Otherwise the table is reopened empty and filled from the file, and a missing or empty
// file leaves it empty.
void TServerName::loadCatalogue()
{
    MemTable& t = DM->quServers;
    refused_ = false;
    if (DM->catalogueUnsaved && t.active()) {
        // Writing failed last time: the rows here are newer than the file's.
        t.first();
        return;
    }
    const QString file = catalogueFile();
    QString text;
    if (QFileInfo::exists(file)) {
        try {
            text = readRecordFile(file);
        } catch (const DbError& e) {
            // What the program holds stays; the file is never written over with it.
            refused_ = true;
            // With no rows held yet, the table is opened empty, so the grid and navigator still
            // work on an open table.
            if (!t.active())
                t.open();
            setReadOnly(true);
            prompter().error(this, windowTitle(),
                             GetResStr(QStringLiteral("rsCatalogueUnreadable"), ResStr) + QLatin1Char('\n') + e.text());
            return;
        }
    }
    t.close();
    t.open();
    if (!text.isEmpty())
        DM->LoadFromMemTable(file, t, text);
    t.first();
}

void TServerName::setReadOnly(bool ro)
{
    dbnServers->setReadOnly(ro);
    for (TDBFieldLink* l : links_)
        l->setReadOnly(ro);
    btnGetPathFIleIB->setEnabled(!ro);
}

QString TServerName::fieldCaption(int field) const
{
    const QLabel* labels[] = {lblServerName, lblServerAddress, lblDriverName, lblUserName,
                              lblPassword,   lblCharacterSet,  lblPathFileIB};
    // An index outside 0 to 6 gives an empty caption. Trailing colons and spaces are trimmed, so
    // "User Name: " becomes "User Name".
    QString t = field >= 0 && field < 7 ? labels[field]->text() : QString();
    while (t.endsWith(QLatin1Char(':')) || t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    return t;
}

// refusedField_ is read and cleared before the message, so a later, unrelated error does not move
// the focus. Only a visible editor gets the focus, which excludes the hidden path editor. A line
// edit also gets its caret at the first semicolon.
void TServerName::showError(const QString& text)
{
    const int field = refusedField_;
    refusedField_ = -1;
    prompter().error(this, windowTitle(), text);
    if (field >= 0 && field < links_.size() && links_[field]->editor()->isVisible()) {
        QWidget* e = links_[field]->editor();
        e->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(e))
            line->setCursorPosition(int(line->text().indexOf(QLatin1Char(';'))));
    }
}

// Returns false, leaving the dialog open, when a pending edit cannot be posted. Otherwise it
// detaches from the table, cancels a running test and saves unless refused_ is set. A failed save
// sets catalogueUnsaved, so the next loadCatalogue keeps these rows instead of rereading the older
// file.
bool TServerName::FormClose()
{
    if (!DM) {
        closed_ = true;
        return true;
    }
    MemTable& t = DM->quServers;
    try {
        t.checkBrowseMode();
    } catch (const DbError& e) {
        showError(e.text());
        return false;
    }
    closed_ = true;
    scrollLink_.setDataSet(nullptr);
    t.setPostCheck({});
    test_->cancel();
    if (busyCursor_) {
        busyCursor_ = false;
        QApplication::restoreOverrideCursor();
    }
    if (refused_)
        return true;
    try {
        DM->catalogue().save(catalogueFile());
        DM->catalogueUnsaved = false;
    } catch (const DbError& e) {
        DM->catalogueUnsaved = true;
        prompter().error(this, windowTitle(),
                         GetResStr(QStringLiteral("rsCatalogueNotSaved"), ResStr) + QLatin1Char('\n') + e.text());
    }
    return true;
}

// Every way of closing arrives here. FormClose runs only once and only after the dialog was shown;
// when it fails, done returns without closing.
void TServerName::done(int r)
{
    if (!closed_ && shown_ && !FormClose())
        return;
    QDialog::done(r);
}

// checkBrowseMode posts a pending edit first, so an edited name is returned as typed. With no
// current row, sResult is empty, which catalogueButton treats as no choice.
void TServerName::btnOkClick()
{
    if (DM) {
        MemTable& t = DM->quServers;
        // The name on screen is the one handed back.
        try {
            t.checkBrowseMode();
        } catch (const DbError& e) {
            showError(e.text());
            return;
        }
        sResult = t.active() && t.currentIndex() >= 0 ? t.value(fServerName).toText() : QString();
    }
    done(QDialog::Accepted);
}

void TServerName::btnStornoClick() { done(QDialog::Rejected); }

// The driver editor is refreshed from the data set first. MatchFixedString ignores case, so
// "mysql" finds "MYSQL". The path row shows only when engineForCatalogueName returns a file-based
// engine; an unlisted name hides it.
void TServerName::quServersAfterScroll()
{
    if (DM && !links_.isEmpty())
        links_[fDriverName]->refresh();
    const int i = cmbDriverName->findText(cmbDriverName->currentText(), Qt::MatchFixedString);
    const EngineInfo* engine = i >= 0 ? engineForCatalogueName(cmbDriverName->itemText(i)) : nullptr;
    const bool file = engine && engine->fileBased;
    lblPathFileIB->setVisible(file);
    edtPathFileIB->setVisible(file);
    btnGetPathFIleIB->setVisible(file);
}

void TServerName::btnGetPathFIleIBClick()
{
    // The file dialog starts in the folder of the path already typed. A chosen file is written
    // only while the row is being edited, converted to native separators.
    const QString chosen = prompter().openFileName(this, QString(), QFileInfo(edtPathFileIB->text()).path(), QString());
    if (chosen.isEmpty() || !DM || !editing(DM->quServers))
        return;
    edtPathFileIB->setText(QDir::toNativeSeparators(chosen));
}

void TServerName::btnLngTextClick() { TLngEditor::ShowLanguageEditor(*this, ResStr); }

bool TServerName::testRunning() const { return test_->running(); }

// A click while a test runs does nothing. One parameter list, built from the editors' current
// text, goes both to the test and into DM->conFDConTest, which is closed first. The busy cursor
// stays until testDone, FormClose or the destructor pops it.
void TServerName::btnTestClick()
{
    if (test_->running())
        return;
    const ParamList params = connectionTestParams(cmbDriverName->currentText(), edtServerAddress->text(),
                                                  edtUserName->text(), edtPassword->text(), edtPathFileIB->text());
    if (DM) {
        Connection& con = DM->conFDConTest;
        con.close();
        for (const QString& name : {QStringLiteral("DriverID"), QStringLiteral("Server"), QStringLiteral("User_Name"),
                                    QStringLiteral("Password"), QStringLiteral("Database"), QStringLiteral("LoginTimeout")})
            con.setParam(name, paramValue(params, name));
    }
    btnTest->setEnabled(false);
    busyCursor_ = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    test_->start(params);
}

// An empty error means the connection succeeded. testFinished is emitted only after
// prompter().information returns.
void TServerName::testDone(const QString& error)
{
    if (busyCursor_) {
        busyCursor_ = false;
        QApplication::restoreOverrideCursor();
    }
    btnTest->setEnabled(true);
    prompter().information(this, windowTitle(),
                           error.isEmpty() ? GetResStr(QStringLiteral("rsConnectionConnectedSuccesfully"), ResStr)
                                           : connectionTestErrorText(error));
    emit testFinished();
}

} // namespace movaro
