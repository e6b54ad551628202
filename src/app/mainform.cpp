/*
 * Builds the main window in code and wires its menus and buttons to handlers. The constructor
 * creates the menu, then the transfer and progress tabs, then runs the connect steps, and fills
 * the message table last. Every widget a builder creates lands in a member pointer, and most get
 * an object name, which is how the language table finds and relabels them. The first show runs
 * FormShow once: it binds the grids to the data module's models, applies the language and loads
 * the server catalogue. The remaining handlers switch language, open the language editor, the
 * guide or the about box, and close the window.
 */
#include "app/mainform.h"
#include "app/about.h"
#include "transfer/runmessages.h"
#include "ui/prompter.h"
#include "catalogue/dm1.h"
#include "catalogue/programdir.h"
#include "lang/langstate.h"
#include "app/transferrun.h"
#include "transfer/mappingcheck.h"
#include "ui/lang/lngapply.h"
#include "ui/lang/lngeditor.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include "ui/grid/qnsupergrid.h"
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace movaro {

// The window that main creates; the destructor sets it back to null, so code that checks it sees
// no dangling window after deletion.
TForm1* Form1 = nullptr;

namespace {

// Names the widget and hands back the same pointer with its own type, so creating, naming and
// storing a widget fits in one expression.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QLabel* label(const char* name, const QString& text)
{
    return named(new QLabel(text), name);
}

// SP_CustomBase means no icon, and the button then keeps its default text style. With an icon,
// empty text gives an icon-only button: btnOpen passes empty text and SP_DialogOpenButton, so it
// shows the icon alone. Non-empty text, as in btnRun, puts the text beside the icon.
QToolButton* toolButton(const char* name, const QString& text, const QString& hint = {},
                        QStyle::StandardPixmap icon = QStyle::SP_CustomBase)
{
    auto* b = named(new QToolButton, name);
    b->setText(text);
    b->setToolTip(hint);
    if (icon != QStyle::SP_CustomBase) {
        b->setIcon(QApplication::style()->standardIcon(icon));
        b->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    }
    b->setAutoRaise(true);
    return b;
}

TQnSuperGrid* dataGrid(const char* name)
{
    auto* g = named(new TQnSuperGrid, name);
    g->setOptions(dgEditing | dgRowSelect | dgTitleClick);
    return g;
}

} // namespace

// The builders run before the connect steps because those steps connect the member widgets, which
// are null until the builders have set them.
TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Movaro X SK"));
    buildMenu();
    pgcMain = named(new QTabWidget, "pgcMain");
    tsPrevodDat = buildTransferTab();
    tsPriebeh = buildProgressTab();
    pgcMain->addTab(tsPrevodDat, QStringLiteral("&Prevod dát"));
    pgcMain->addTab(tsPriebeh, QStringLiteral("Priebeh prevodu"));
    setCentralWidget(pgcMain);
    resize(1180, 820);
    // resize comes first because rect() is taken from the current size. On an available area
    // centred at (960, 520), the 1180x820 rect centre (589, 409) moves the window to (371, 111).
    if (QScreen* s = QApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    // Kept for FormShow, which reads the first argument to decide whether the export button
    // appears.
    commandLine = QCoreApplication::arguments();
    connectWorkbench();
    buildSideTasks();
    connectCatalogueButtons();
    connectConfigCommands();
    connectTransfer();
    ResStrCreate();  // FormCreate
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

// The assignment replaces the whole table, so a second call would rebuild it rather than append to
// it. Each entry pairs the key GetResStr looks up with its default text. The "%s" in the delete
// question is replaced by the target table name where the question is shown, and the "%1" entries
// are meant for QString::arg.
void TForm1::ResStrCreate()
{
    ResStr = {
        {QStringLiteral("rsTietoPolozkyNieSuRovnakehoTypu"), QStringLiteral("Tieto položky nie su rovnakeho typu!!!")},
        {QStringLiteral("rsTabulkaBolaZmazana"), QStringLiteral("Tabuľka bola zmazaná !!!")},
        {QStringLiteral("rsCfgSaveTo"), QStringLiteral("Cfg save to:")},
        {QStringLiteral("rsChceteSkutocneZmazatCielovuTabulku"), QStringLiteral("Chcete skutočne zmazať  cieľovú tabuľku \"%s\" !!!")},
        {QStringLiteral("rsStartPrevodu"), QStringLiteral("Štart Prevodu...")},
        {QStringLiteral("rsKoniecPrevodu"), QStringLiteral("Koniec Prevodu.")},
    };
    // Messages of the run's summary, the restored configuration and the mapping
    // check; the language table gives them in either language.
    for (const CheckMessage& m : mappingCheckMessages())
        ResStr.append({QString::fromUtf8(m.name), QString::fromUtf8(m.text)});
    // These entries already hold QStrings; mappingCheckMessages and runMessages give char strings,
    // which are converted with the matching codec.
    for (const auto& [name, text] : windowRunMessages())
        ResStr.append({name, text});
    // What a side says while it waits for its server.
    ResStr.append({QStringLiteral("rsSideConnecting"), QStringLiteral("Connecting to \"%1\"...")});
    ResStr.append({QStringLiteral("rsSideListingTables"), QStringLiteral("Listing the tables...")});
    ResStr.append({QStringLiteral("rsSideListingTablesOf"), QStringLiteral("Listing the tables of \"%1\"...")});
    ResStr.append({QStringLiteral("rsSideRunningStatement"), QStringLiteral("Running the statement...")});
    ResStr.append({QStringLiteral("rsSideOpeningTable"), QStringLiteral("Opening \"%1\"...")});
    // The run's own messages (errors, the stop line), so they follow the language too.
    for (const RunMessage& m : runMessages())
        ResStr.append({QString::fromLatin1(m.name), QString::fromUtf8(m.text)});
}

// Open and Save are connected in connectConfigCommands, not here. The two language entries call
// the same handlers as the EN and SK toolbar buttons that FormShow connects.
void TForm1::buildMenu()
{
    QMenuBar* mmuMainMenu = named(menuBar(), "mmuMainMenu");
    QStyle* st = QApplication::style();
    Subor1 = named(mmuMainMenu->addMenu(QStringLiteral("&Súbor")), "Subor1");
    Otvorit1 = named(Subor1->addAction(st->standardIcon(QStyle::SP_DialogOpenButton), QStringLiteral("Otvoriť")), "Otvorit1");
    Ulozit1 = named(Subor1->addAction(st->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Uložiť")), "Ulozit1");
    NastavitJazyk1 = named(Subor1->addMenu(QStringLiteral("Nastaviť Jazyk")), "NastavitJazyk1");
    Anglictina1 = named(NastavitJazyk1->addAction(QStringLiteral("Angličtina")), "Anglictina1");
    Slovencina1 = named(NastavitJazyk1->addAction(QStringLiteral("Slovenčina")), "Slovencina1");
    Subor1->addSeparator();
    Koniec1 = named(Subor1->addAction(st->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Koniec")), "Koniec1");
    Pomocnik = named(mmuMainMenu->addMenu(QStringLiteral("&Pomocník")), "Pomocnik");
    MovaroPomocnik1 = named(Pomocnik->addAction(st->standardIcon(QStyle::SP_DialogHelpButton), QStringLiteral("Movaro Pomocník")), "MovaroPomocnik1");
    Pomocnik->addSeparator();
    OAplikacii = named(Pomocnik->addAction(st->standardIcon(QStyle::SP_MessageBoxInformation), QStringLiteral("O Aplikácii...")), "OAplikacii");

    connect(Anglictina1, &QAction::triggered, this, &TForm1::btn1Click);
    connect(Slovencina1, &QAction::triggered, this, &TForm1::btn2Click);
    connect(Koniec1, &QAction::triggered, this, &TForm1::Koniec1Click);
    connect(MovaroPomocnik1, &QAction::triggered, this, &TForm1::MovaroPomocnik1Click);
    connect(OAplikacii, &QAction::triggered, this, &TForm1::OAplikaciiClick);
}

// One builder serves both sides. src picks the object names and the members that receive the
// widgets. The names do not follow one pattern (SpeedButton17 against btnGetServerDst), and the
// language table matches widgets by object name, so a changed name loses its row.
QGroupBox* TForm1::buildSide(bool src)
{
    auto* g = named(new QGroupBox(src ? QStringLiteral("Z&drojová databáza: ") : QStringLiteral("&Cieľová databáza: ")),
                    src ? "GroupBox1" : "GroupBox2");
    auto* lay = new QGridLayout(g);
    QLabel* lServer = label(src ? "Label11" : "Label12", QStringLiteral("Názov Servera:"));
    auto* cmbServer = named(new QComboBox, src ? "cmbServerNameSrc" : "cmbServerNameDst");
    QToolButton* btnServer = toolButton(src ? "SpeedButton17" : "btnGetServerDst", {}, QStringLiteral("Pridať Nový Server..."),
                                        QStyle::SP_FileDialogNewFolder);
    QLabel* lType = label(src ? "Label9" : "Label10", QStringLiteral("Typ DB:"));
    QLabel* driver = label(src ? "lblDriverSrc" : "lblDriverDst", {});
    QLabel* lDb = label(src ? "Label49" : "Label50", QStringLiteral("DB Názov:"));
    auto* cmbDb = named(new QComboBox, src ? "cmbDbNameSrc" : "cmbDbNameDst");
    // Parented to the group box but never put in the layout, so it stays hidden and is deleted
    // with the box.
    auto* edtDb = named(new QLineEdit(g), src ? "edtDbNameSrc" : "edtDbNameDst");
    edtDb->hide();
    auto* chk = named(new QCheckBox(QStringLiteral("Tabuľka z SQL")), src ? "chkTblFromSQLSrc" : "chkTblFromSQLDst");
    QToolButton* btnSql = toolButton(src ? "btnSQLTextSrc" : "btnSqlTextDst", QStringLiteral("Otvoriť SQL"), {},
                                     QStyle::SP_BrowserReload);
    QLabel* lTable = label(src ? "Label2" : "Label4", QStringLiteral("Tabuľka:"));
    auto* cmbTable = named(new QComboBox, src ? "ComboBox2" : "ComboBox4");
    // The size hint comes from 18 characters rather than from the longest entry, so a long server,
    // database or table name does not widen its side of the window.
    for (QComboBox* c : {cmbServer, cmbDb, cmbTable}) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(18);
    }
    lay->addWidget(lServer, 0, 0);
    lay->addWidget(cmbServer, 0, 1);
    lay->addWidget(btnServer, 0, 2);
    lay->addWidget(lType, 0, 3);
    lay->addWidget(driver, 0, 4);
    lay->addWidget(lDb, 1, 0);
    lay->addWidget(cmbDb, 1, 1);
    lay->addWidget(chk, 1, 3, 1, 2);
    lay->addWidget(lTable, 2, 0);
    lay->addWidget(cmbTable, 2, 1);
    lay->addWidget(btnSql, 2, 3, 1, 2);
    // What the side waits for while a server answers, and the way out of it.
    QLabel* busy = label(src ? "lblBusySrc" : "lblBusyDst", {});
    QToolButton* cancel = toolButton(src ? "btnCancelSrc" : "btnCancelDst", QStringLiteral("Cancel"),
                                     QStringLiteral("Stop waiting for the server"), QStyle::SP_DialogCancelButton);
    // The hidden Cancel button keeps its space, so row 3 does not change height each time a wait
    // starts or ends.
    QSizePolicy keep = cancel->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    cancel->setSizePolicy(keep);
    cancel->hide();
    lay->addWidget(busy, 3, 0, 1, 3);
    lay->addWidget(cancel, 3, 3, 1, 2);
    lay->setColumnStretch(1, 1);
    if (src) {
        GroupBox1 = g; Label11 = lServer; cmbServerNameSrc = cmbServer; SpeedButton17 = btnServer; Label9 = lType;
        lblDriverSrc = driver; Label49 = lDb; cmbDbNameSrc = cmbDb; edtDbNameSrc = edtDb; chkTblFromSQLSrc = chk;
        btnSQLTextSrc = btnSql; Label2 = lTable; ComboBox2 = cmbTable;
        lblBusySrc = busy; btnCancelSrc = cancel;
        // An index name the window never used; kept so its language row finds it.
        Label14 = label("Label14", QStringLiteral("Meno Indexu:"));
        Label14->setParent(g);
        Label14->hide();
    } else {
        GroupBox2 = g; Label12 = lServer; cmbServerNameDst = cmbServer; btnGetServerDst = btnServer; Label10 = lType;
        lblDriverDst = driver; Label50 = lDb; cmbDbNameDst = cmbDb; edtDbNameDst = edtDb; chkTblFromSQLDst = chk;
        btnSqlTextDst = btnSql; Label4 = lTable; ComboBox4 = cmbTable;
        lblBusyDst = busy; btnCancelDst = cancel;
    }
    return g;
}

// ListBox1 and ListBox2 hold the source and target fields, and ListBox3 holds the mapping lines.
// Columns 0-1 and 2-3 hold the two field lists, column 4 the buttons and column 5 the mapping,
// which stretches twice as much as either field list.
QGroupBox* TForm1::buildMapping()
{
    GroupBox3 = named(new QGroupBox(QStringLiteral("Položky Tabuliek: ")), "GroupBox3");
    auto* lay = new QGridLayout(GroupBox3);
    Label5 = label("Label5", QStringLiteral("Počet položiek:"));
    Label6 = label("Label6", QStringLiteral("Počet položiek:"));
    Label47 = label("Label47", QStringLiteral("<None>"));
    Label48 = label("Label48", QStringLiteral("<None>"));
    Label15 = label("Label15", QStringLiteral("Definíciacia pre prevod dát:"));
    ListBox1 = named(new QListWidget, "ListBox1");
    ListBox2 = named(new QListWidget, "ListBox2");
    ListBox3 = named(new QListWidget, "ListBox3");
    // Several fields can be picked at once; the mapping list keeps the default single selection.
    for (QListWidget* l : {ListBox1, ListBox2})
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    SpeedButton1 = toolButton("SpeedButton1", QStringLiteral(">>"), QStringLiteral("Vložiť všetky fieldy s rovnakým názvom a typom"));
    SpeedButton2 = toolButton("SpeedButton2", QStringLiteral(">"), QStringLiteral("Vložiť field s rôznym nazvom a rovnakým typom"));
    SpeedButton3 = toolButton("SpeedButton3", QStringLiteral("?>"), QStringLiteral("Vložiť field s rôznym názvom a typom"));
    SpeedButton5 = toolButton("SpeedButton5", QStringLiteral("<"), QStringLiteral("Zrušit definiciu pre prevod"));
    SpeedButton6 = toolButton("SpeedButton6", QStringLiteral("+"), QStringLiteral("Pridať nový výraz"));
    btnCheckMapping = toolButton("btnCheckMapping", QStringLiteral("\u2713"), QStringLiteral("Skontrolovať mapovanie"));
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    // Each button gets at least 36 pixels, so the one- and two-character labels give a
    // single-width column.
    for (QToolButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton5, SpeedButton6, btnCheckMapping}) {
        b->setMinimumWidth(36);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    lay->addWidget(Label5, 0, 0);
    lay->addWidget(Label47, 0, 1);
    lay->addWidget(Label6, 0, 2);
    lay->addWidget(Label48, 0, 3);
    lay->addWidget(Label15, 0, 5);
    lay->addWidget(ListBox1, 1, 0, 1, 2);
    lay->addWidget(ListBox2, 1, 2, 1, 2);
    lay->addLayout(buttons, 1, 4);
    lay->addWidget(ListBox3, 1, 5);
    lay->setColumnStretch(0, 1);
    lay->setColumnStretch(2, 1);
    lay->setColumnStretch(5, 2);
    return GroupBox3;
}

// Stacks the toolbar, the two sides, a vertical splitter with the mapping above the two table
// grids, and the progress strip.
QWidget* TForm1::buildTransferTab()
{
    auto* tab = named(new QWidget, "tsPrevodDat");
    auto* v = new QVBoxLayout(tab);

    pnlToolBar = named(new QFrame, "pnlToolBar");
    auto* tb = new QHBoxLayout(pnlToolBar);
    tb->setContentsMargins(0, 0, 0, 0);
    btnOpen = toolButton("btnOpen", {}, QStringLiteral("Otvoriť konfiguráciu"), QStyle::SP_DialogOpenButton);
    btnSave = toolButton("btnSave", {}, QStringLiteral("Uložiť konfiguráciu"), QStyle::SP_DialogSaveButton);
    btnExportToDlpCode = toolButton("btnExportToDlpCode", {}, QStringLiteral("Uložiť konfiguráciu"), QStyle::SP_FileDialogDetailedView);
    // Stays hidden unless FormShow finds "e" or "E" as the first argument.
    btnExportToDlpCode->hide();
    btnLngText = toolButton("btnLngText", QStringLiteral("Lng"), QStringLiteral("Set Language Text"));
    btn1 = toolButton("btn1", QStringLiteral("EN"), QStringLiteral("Set Language Text"));
    btn2 = toolButton("btn2", QStringLiteral("SK"), QStringLiteral("Set Language Text"));
    btnRun = toolButton("btnRun", QStringLiteral("&Štart"), QStringLiteral("Spustenie prevodu dát..."), QStyle::SP_MediaPlay);
    btnDelete = toolButton("btnDelete", QStringLiteral("&Zmazať"), QStringLiteral("Mazanie Cieľovej tabuľky..."), QStyle::SP_TrashIcon);
    for (QToolButton* b : {btnOpen, btnSave, btnExportToDlpCode, btnLngText, btn1, btn2})
        tb->addWidget(b);
    tb->addStretch();
    tb->addWidget(btnRun);
    tb->addWidget(btnDelete);
    v->addWidget(pnlToolBar);

    auto* sides = new QHBoxLayout;
    sides->addWidget(buildSide(true));
    sides->addWidget(buildSide(false));
    v->addLayout(sides);

    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(buildMapping());

    auto* grids = new QWidget;
    auto* gl = new QHBoxLayout(grids);
    gl->setContentsMargins(0, 0, 0, 0);
    GroupBox4 = named(new QGroupBox(QStringLiteral("Zdrojová tabuľka: ")), "GroupBox4");
    GroupBox5 = named(new QGroupBox(QStringLiteral("Cieľova tabuľka: ")), "GroupBox5");
    DBGrid1 = dataGrid("DBGrid1");
    DBGrid2 = dataGrid("DBGrid2");
    Label7 = label("Label7", QStringLiteral("Priebeh:"));
    Label8 = label("Label8", QStringLiteral("0/0"));
    Label1 = label("Label1", QStringLiteral("Priebeh:"));
    Label3 = label("Label3", QStringLiteral("0/0"));
    // Unnamed: they show numbers, which the language table must not collect or set.
    lblRowCountSrc = new QLabel;
    lblRowCountDst = new QLabel;
    grpSqlTextSrc = named(new QGroupBox(QStringLiteral("SqlText pre Zdrojovú Tabuľku")), "grpSqlTextSrc");
    grpSqlTextDst = named(new QGroupBox(QStringLiteral("SqlText pre Cieľovú Tabuľku")), "grpSqlTextDst");
    memSQLTextSrc = named(new QPlainTextEdit(QStringLiteral("select * from tab1")), "memSQLTextSrc");
    memSQLTextDst = named(new QPlainTextEdit(QStringLiteral("select * from person")), "memSQLTextDst");
    // The SQL edits are capped at 70 pixels high, so the grid beneath takes the remaining height.
    for (auto [grp, mem] : {std::pair{grpSqlTextSrc, memSQLTextSrc}, std::pair{grpSqlTextDst, memSQLTextDst}}) {
        auto* l = new QVBoxLayout(grp);
        l->setContentsMargins(4, 4, 4, 4);
        mem->setMaximumHeight(70);
        l->addWidget(mem);
    }
    // Each table group gets the same layout: SQL group on top, the grid with stretch 1, and a row
    // with the progress labels on the left and the row count on the right.
    for (auto [grp, grid, l1, l2, sql, count] :
         {std::tuple{GroupBox4, DBGrid1, Label7, Label8, grpSqlTextSrc, lblRowCountSrc},
          std::tuple{GroupBox5, DBGrid2, Label1, Label3, grpSqlTextDst, lblRowCountDst}}) {
        auto* l = new QVBoxLayout(grp);
        l->addWidget(sql);
        l->addWidget(grid, 1);
        auto* row = new QHBoxLayout;
        row->addWidget(l1);
        row->addWidget(l2);
        row->addStretch();
        row->addWidget(count);
        connect(grid, &TQnSuperGrid::rowCountChanged, count, &QLabel::setText);
        l->addLayout(row);
        gl->addWidget(grp);
    }
    split->addWidget(grids);
    // The mapping and the grids share the splitter height in a 2:3 ratio.
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    v->addWidget(split, 1);

    pnlProgress = named(new QFrame, "pnlProgress");
    auto* pl = new QHBoxLayout(pnlProgress);
    pl->setContentsMargins(0, 0, 0, 0);
    lblPriebeh = label("lblPriebeh", QStringLiteral("0 / 0"));
    lblPriebeh->setMinimumWidth(120);
    PBar2 = named(new QProgressBar, "PBar2");
    // The bar ends at 0..1: a 0..0 range would turn it into a busy indicator.
    PBar2->setRange(0, 0);
    PBar2->setMaximum(1);
    PBar2->setValue(0);
    PBar2->setTextVisible(false);
    pl->addWidget(lblPriebeh);
    pl->addWidget(PBar2, 1);
    // lblPriebeh and PBar2 start here; moveProgressToProgressTab adds them to pnlBottom's layout,
    // which moves them to the progress tab.
    v->addWidget(pnlProgress);
    return tab;
}

// memPriebeh is a read-only log. pnlBottom gets no layout here and stays empty, 28 pixels high,
// until moveProgressToProgressTab creates one and moves the progress widgets into it.
QWidget* TForm1::buildProgressTab()
{
    auto* tab = named(new QWidget, "tsPriebeh");
    auto* v = new QVBoxLayout(tab);
    grpPriebeh = named(new QGroupBox(QStringLiteral("Priebeh prevodu")), "grpPriebeh");
    auto* g = new QVBoxLayout(grpPriebeh);
    pnlToolBarPr = named(new QFrame, "pnlToolBarPr");
    auto* tb = new QHBoxLayout(pnlToolBarPr);
    tb->setContentsMargins(0, 0, 0, 0);
    btnRunPriebeh = toolButton("btnRunPriebeh", QStringLiteral("&Štart"), QStringLiteral("Spustenie prevodu dát..."), QStyle::SP_MediaPlay);
    btnDelPriebeh = toolButton("btnDelPriebeh", QStringLiteral("&Zmazať"), QStringLiteral("Mazanie Cieľovej tabuľky..."), QStyle::SP_TrashIcon);
    tb->addWidget(btnRunPriebeh);
    tb->addWidget(btnDelPriebeh);
    tb->addStretch();
    memPriebeh = named(new QPlainTextEdit, "memPriebeh");
    memPriebeh->setReadOnly(true);
    // Lines appended to the log build up no undo history.
    memPriebeh->setUndoRedoEnabled(false);
    memPriebeh->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pnlBottom = named(new QFrame, "pnlBottom");
    pnlBottom->setMinimumHeight(28);
    g->addWidget(pnlToolBarPr);
    g->addWidget(memPriebeh, 1);
    v->addWidget(grpPriebeh, 1);
    v->addWidget(pnlBottom);
    return tab;
}

// shown_ limits FormShow to the first show, so showing the window again does not reload the
// catalogue or reset the selections.
void TForm1::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TForm1::FormShow()
{
    btnLngText->setVisible(bLngVisible);
    // UniqueConnection keeps a repeated FormShow from connecting a handler twice.
    connect(btnLngText, &QToolButton::clicked, this, &TForm1::btnLngTextClick, Qt::UniqueConnection);
    connect(btn1, &QToolButton::clicked, this, &TForm1::btn1Click, Qt::UniqueConnection);
    connect(btn2, &QToolButton::clicked, this, &TForm1::btn2Click, Qt::UniqueConnection);
    const QStringList& args = commandLine;
    // Only an exact "e" or "E" as the first argument counts.
    if (args.size() > 1 && (args[1] == QLatin1String("e") || args[1] == QLatin1String("E")))
        btnExportToDlpCode->setVisible(true);
    // Without a data module the grids get no model and no error reports are connected.
    if (DM) {
        DBGrid1->setModel(&DM->dsTblSrc);
        DBGrid2->setModel(&DM->dsTblDst);
        // Queued: a failure met while painting a grid is shown after the paint.
        for (DataSetModel* m : {&DM->dsTblSrc, &DM->dsTblDst})
            connect(m, &DataSetModel::errorOccurred, this,
                    [this](const QString& text) { prompter().error(this, windowTitle(), text); }, Qt::QueuedConnection);
    }
    // A missing catalogue is not reported: the lists stay empty. One that is
    // there but cannot be read as its format is, so the user learns why.
    const QString catalogue = programFile(QStringLiteral("RepConn.ini"));
    // An error in any step skips the steps after it, so a failed catalogue load leaves the server
    // lists empty.
    try {
        cmbDbNameSrc->clear();
        cmbDbNameDst->clear();
        applyLanguage(*this);
        cmbServerNameSrc->clear();
        cmbServerNameDst->clear();
        DM->LoadFromMemTable(catalogue, DM->quServers, {});
        fillServerLists();
    } catch (const db::DbError& e) {
        // A DbError is shown only when the catalogue file exists; every other exception is dropped
        // with no message.
        if (QFileInfo::exists(catalogue))
            prompter().error(this, windowTitle(), e.text());
    } catch (...) {
    }
    // Nothing is selected at the start, so selectedText returns an empty string until the user
    // picks an entry or Open restores one.
    for (QComboBox* c : {cmbServerNameSrc, cmbServerNameDst, cmbDbNameSrc, cmbDbNameDst})
        c->setCurrentIndex(-1);
}

void TForm1::btn1Click() { switchLanguage(*this, QStringLiteral("cz")); }
void TForm1::btn2Click() { switchLanguage(*this, QStringLiteral("sk")); }

// The editor gets the message table, so it covers texts that belong to no widget.
void TForm1::btnLngTextClick()
{
    TLngEditor::ShowLanguageEditor(*this, ResStr);
}

void TForm1::Koniec1Click() { close(); }

void TForm1::MovaroPomocnik1Click()
{
    // "sk" selects the Slovak guide; any other language gets the English one.
    const QString name = sLngType == QLatin1String("sk") ? QStringLiteral("Movaro_sk.pdf") : QStringLiteral("Movaro_en.pdf");
    // The build writes the guides beside the executable; a program folder moved
    // elsewhere by MOVARO_HOME may hold copies of its own, which then win.
    QString doc = programFile(name);
    // The guide beside the executable is used only when the program folder has none.
    if (!QFileInfo::exists(doc))
        doc = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    // Nothing happens, and nothing is said, when the document is missing.
    if (QFileInfo::exists(doc))
        prompter().openDocument(doc);
}

void TForm1::OAplikaciiClick()
{
    // The box lives on the stack and is destroyed when this handler returns.
    TAboutBox box(this);
    prompter().exec(&box);
}

} // namespace movaro
