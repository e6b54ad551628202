// The server catalogue dialog and the main window's buttons that open it, on a
// real "RepConn.ini" in a program folder of the test's own.
#include "app/servername.h"
#include "catalogue/dm1.h"
#include "lang/langstate.h"
#include "support/programwindow.h"
#include "support/testsupport.h"
#include "ui/grid/qnsupergrid.h"
#include "workbench/connectiontest.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace movaro;
using db::DataSet;

namespace {

// The leading bytes of every catalogue file; the empty-catalogue test expects a written file of
// exactly these bytes.
const QByteArray kBom("\xEF\xBB\xBF");

// Returns an empty array when the file cannot be opened, so a missing catalogue compares as empty.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Owns a temporary program folder holding "RepConn.ini", seeded with the given bytes when the
// window is built.
struct Program {
    explicit Program(const QByteArray& catalogue = {}) : program(dir.path(), catalogue) {}
    QString file() const { return dir.filePath(QStringLiteral("RepConn.ini")); }
    // Reads the file again on every call, so each check sees what the dialog has written up to
    // that moment.
    QByteArray catalogue() const { return readFile(file()); }
    // A dialog as its caller makes it, shown.
    std::unique_ptr<TServerName> dialog()
    {
        // Parented to the main form, as its caller makes it, and shown so visibility checks hold.
        auto d = std::make_unique<TServerName>(program.form());
        d->show();
        return d;
    }
    QTemporaryDir dir;
    test::ScriptedPrompter prompts;
    test::ProgramWindow program;
};

// selectAll first, so the typed text replaces what the edit holds instead of being appended to it.
void type(QLineEdit* e, const QString& text)
{
    e->selectAll();
    QTest::keyClicks(e, text);
}

// An unknown name gives findText -1, which leaves no engine selected.
void chooseDriver(TServerName* d, const QString& name)
{
    d->cmbDriverName->setCurrentIndex(d->cmbDriverName->findText(name));
}

// pathShown and pathHidden each require all three controls to agree; a mix of shown and hidden
// fails both, which is why the tests check the two together.
bool pathShown(TServerName* d)
{
    return d->lblPathFileIB->isVisible() && d->edtPathFileIB->isVisible() && d->btnGetPathFIleIB->isVisible();
}
bool pathHidden(TServerName* d)
{
    return !d->lblPathFileIB->isVisible() && !d->edtPathFileIB->isVisible() && !d->btnGetPathFIleIB->isVisible();
}

// Clicks one of the navigator's buttons, acting on the current row of DM->quServers.
void nav(TServerName* d, TDBNavigator::Button b) { d->dbnServers->button(b)->click(); }

// The text of a visible grid column's cell, by field name.
QString cell(TServerName* d, int row, const char* field)
{
    // byFieldName returns null when no visible column shows the field, and the helper then gives
    // an empty string; otherwise the column's section is the model column read.
    TColumn* c = d->qngServers->Columns().byFieldName(QLatin1String(field));
    return c ? d->qngServers->model()->index(row, c->section()).data().toString() : QString();
}

} // namespace

// Runs once through each side's button. Each run adds a differently named server and leaves with
// Storno, then checks that the row reached the file and the lists while the chosen server,
// database, tables and mapping stayed as they were.
TEST(ServerCatalogueDialog, StornoAfterAddingSavesTheServerAndLeavesTheSidesAsTheyWere)
{
    QTemporaryDir data;
    const QString db = data.filePath(QStringLiteral("stock.db"));
    test::runSqlite(db, "create table items(id integer);");
    // A catalogue with one SQLite server whose path field points at the database created above.
    Program p(kBom + QStringLiteral("Stock;;SQLITE;;;Utf8;%1;\r\n").arg(db).toUtf8());
    TForm1* form = p.program.form();
    test::pick(form->cmbServerNameSrc, QStringLiteral("Stock"));
    test::pick(form->cmbDbNameSrc, QStringLiteral("stock"));
    // A mapping line, checked below to show that adding a server leaves it alone.
    form->ListBox3->addItem(QStringLiteral("id [ftInteger] >> id [ftInteger]"));

    for (QToolButton* button : {form->SpeedButton17, form->btnGetServerDst}) {
        SCOPED_TRACE(button->objectName().toStdString());
        const QString name = button == form->SpeedButton17 ? QStringLiteral("Added1") : QStringLiteral("Added2");
        // Replaces running the dialog; ServerName points at the dialog while this runs, and it is
        // null again after the click returns.
        p.prompts.onExec = [&](QDialog* dlg) {
            auto* d = static_cast<TServerName*>(dlg);
            EXPECT_EQ(ServerName, d);
            d->show();
            nav(d, TDBNavigator::nbInsert);
            type(d->edtServerName, name);
            chooseDriver(d, QStringLiteral("MYSQL"));
            // Storno still posts and saves the inserted row, as the file check below shows, but
            // leaves sResult empty, so the side keeps its current server.
            d->btnStorno->click();
            EXPECT_FALSE(d->isVisible());
            EXPECT_TRUE(d->sResult.isEmpty());
            return d->result();
        };
        button->click();
        EXPECT_EQ(ServerName, nullptr);
        // Only the name and the engine are filled; the other six of the row's eight fields are
        // empty.
        EXPECT_TRUE(p.catalogue().contains((name + QStringLiteral(";;MYSQL;;;;;\r\n")).toUtf8())) << p.catalogue().toStdString();
        // The new server can be chosen; nothing else moved.
        EXPECT_TRUE(test::items(form->cmbServerNameSrc).contains(name));
        EXPECT_TRUE(test::items(form->cmbServerNameDst).contains(name));
        EXPECT_EQ(form->cmbServerNameSrc->currentText(), QStringLiteral("Stock"));
        EXPECT_EQ(form->cmbServerNameDst->currentIndex(), -1);
        EXPECT_EQ(form->cmbDbNameSrc->currentText(), QStringLiteral("stock"));
        EXPECT_EQ(form->ComboBox2->count(), 1);
        EXPECT_EQ(form->ListBox3->count(), 1);
    }
    EXPECT_TRUE(p.prompts.texts(QStringLiteral("error")).isEmpty()) << p.prompts.texts().join('\n').toStdString();
}

TEST(ServerCatalogueDialog, OkOnAnEmptyCatalogueReturnsNothingAndCreatesAnOwnerOnlyFile)
{
    Program p;
    ASSERT_FALSE(QFile::exists(p.file()));
    auto d = p.dialog();
    // An absent catalogue opens as an empty table.
    EXPECT_EQ(DM->quServers.recordCount(), 0);
    d->btnOk->click();
    EXPECT_TRUE(d->sResult.isEmpty());
    // OK on an empty table writes a file holding only the leading bytes and returns no name.
    EXPECT_EQ(p.catalogue(), kBom);
    // Masks the group and other read and write bits; an empty result means only the owner may read
    // or write the new file.
    EXPECT_EQ(QFile::permissions(p.file()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                             | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_TRUE(p.prompts.shown.empty());
}

TEST(ServerCatalogueDialog, PathControlsShowForFileEnginesOnly)
{
    // Seven rows in order: Fb, My, Lite, Ib, Pg, lower, Odd. "lower" shows that the engine is
    // matched regardless of letter case, and "Odd" that an unknown engine hides the path.
    Program p(kBom + QByteArray("Fb;h;FIREBIRD;u;;Utf8;D:\\db\\EMPLOYEE.FDB;\r\nMy;h;MYSQL;u;;;;\r\nLite;;SQLITE;;;;/x.db;\r\n"
                                "Ib;h;INTERBASE;;;;;\r\nPg;h;POSTGRES;;;;;\r\nlower;h;firebird;;;;;\r\nOdd;h;XYZ;;;;;\r\n"));
    auto d = p.dialog();
    // The dialog opens on the first row, a Firebird server, so the path is shown and filled from
    // the seventh field.
    ASSERT_EQ(d->edtServerName->text(), QStringLiteral("Fb"));
    EXPECT_TRUE(pathShown(d.get()));
    EXPECT_EQ(d->edtPathFileIB->text(), QStringLiteral("D:\\db\\EMPLOYEE.FDB"));
    // Each step moves to the next row in file order, checking which rows need a path.
    const struct { const char* name; bool path; } rows[] = {
        {"My", false}, {"Lite", true}, {"Ib", true}, {"Pg", false}, {"lower", true}, {"Odd", false}};
    for (const auto& r : rows) {
        nav(d.get(), TDBNavigator::nbNext);
        ASSERT_EQ(d->edtServerName->text(), QLatin1String(r.name));
        EXPECT_EQ(pathShown(d.get()), r.path) << r.name;
        EXPECT_EQ(pathHidden(d.get()), !r.path) << r.name;
    }
    // A new row shows the path as soon as its engine needs one.
    nav(d.get(), TDBNavigator::nbInsert);
    // A new row has no engine yet, so the path controls start hidden and follow each engine chosen
    // afterwards.
    EXPECT_TRUE(pathHidden(d.get()));
    chooseDriver(d.get(), QStringLiteral("SQLITE"));
    EXPECT_TRUE(pathShown(d.get()));
    chooseDriver(d.get(), QStringLiteral("MYSQL"));
    EXPECT_TRUE(pathHidden(d.get()));
    // The list offers every engine a driver declares.
    const QStringList offered = test::items(d->cmbDriverName);
    // Checks that each engine is offered rather than comparing the whole list, so further entries
    // do not fail the test.
    for (const char* n : {"MYSQL", "MSSQL", "ORACLE", "FIREBIRD", "INTERBASE", "POSTGRES", "SQLITE"})
        EXPECT_TRUE(offered.contains(QLatin1String(n))) << n;
}

TEST(ServerCatalogueDialog, BrowseFillsThePathOnlyWhileTheRowIsEdited)
{
    Program p(kBom + QByteArray("Fb;h;FIREBIRD;u;;Utf8;/old.fdb;\r\n"));
    auto d = p.dialog();
    // Both browse clicks are given an answer, but only the click made while the row is being
    // edited may change the path.
    p.prompts.fileAnswers = {QStringLiteral("/data/new.fdb"), QStringLiteral("/data/new.fdb")};
    // In Browse state the click leaves the path as it was and does not start an edit.
    d->btnGetPathFIleIB->click();
    EXPECT_EQ(d->edtPathFileIB->text(), QStringLiteral("/old.fdb"));
    EXPECT_EQ(DM->quServers.state(), DataSet::State::Browse);

    nav(d.get(), TDBNavigator::nbEdit);
    d->btnGetPathFIleIB->click();
    // The chosen path is shown with the platform's native separators.
    EXPECT_EQ(d->edtPathFileIB->text(), QDir::toNativeSeparators(QStringLiteral("/data/new.fdb")));
    nav(d.get(), TDBNavigator::nbPost);
    // After posting, the stored field holds the same native-separator path that the edit showed.
    EXPECT_EQ(DM->quServers.value(fPathFileIB).toText(), QDir::toNativeSeparators(QStringLiteral("/data/new.fdb")));
}

TEST(ServerCatalogueDialog, ASemicolonIsRefusedWhenTheRowIsPostedAndNothingIsLost)
{
    // ";" separates the catalogue's fields, so a value containing it is refused at the moment the
    // row is posted.
    Program p(kBom + QByteArray("A;h;MYSQL;u;;;;\r\n"));
    auto d = p.dialog();
    nav(d.get(), TDBNavigator::nbInsert);
    type(d->edtServerName, QStringLiteral("New"));
    type(d->edtUserName, QStringLiteral("sa;b"));
    nav(d.get(), TDBNavigator::nbPost);
    // Exactly one error, naming the field; the row stays in Insert state and the typed text is
    // kept, so nothing is lost.
    ASSERT_EQ(p.prompts.texts(QStringLiteral("error")).size(), 1);
    EXPECT_EQ(p.prompts.texts(QStringLiteral("error")).last(),
              QStringLiteral("User Name: the server catalogue cannot keep the character \";\" in a value. Remove it, or cancel the edit."));
    EXPECT_EQ(DM->quServers.state(), DataSet::State::Insert);
    EXPECT_EQ(d->edtUserName->text(), QStringLiteral("sa;b"));

    // Neither closing nor OK drops the row: the dialog stays, the file is as it was.
    const QByteArray before = p.catalogue();
    // Storno and OK each try to post the row again; each is refused with its own error, taking the
    // count from 1 to 3, and the dialog stays open.
    d->btnStorno->click();
    d->btnOk->click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(p.prompts.texts(QStringLiteral("error")).size(), 3);
    EXPECT_EQ(p.catalogue(), before);

    type(d->edtUserName, QStringLiteral("sab"));
    d->btnOk->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->sResult, QStringLiteral("New"));
    // Once the value is valid, OK posts and saves the row. Only the name and the user are set, and
    // the engine is empty because none was chosen.
    EXPECT_EQ(p.catalogue(), kBom + QByteArray("A;h;MYSQL;u;;;;\r\nNew;;;sab;;;;\r\n"));
}

TEST(ServerCatalogueDialog, AnUnreadableCatalogueIsReportedAndNeverWrittenOver)
{
    // UTF-16 text: its rows cannot be read as the format's UTF-8.
    QByteArray utf16("\xFF\xFE");
    // The same row text, appended below as raw 16-bit code units: size() characters make size() *
    // 2 bytes.
    const QString text = QStringLiteral("Stock;srv;MYSQL;u;p;;;\r\n");
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    Program p(utf16);
    p.prompts.shown.clear();  // the main window's own report at start
    auto d = p.dialog();
    ASSERT_EQ(p.prompts.texts(QStringLiteral("error")).size(), 1);
    const QString msg = p.prompts.texts(QStringLiteral("error")).first();
    EXPECT_TRUE(msg.startsWith(QStringLiteral("The server catalogue cannot be read."))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(p.file())) << msg.toStdString();
    // A refused catalogue leaves the dialog read-only: Insert is disabled and the name edit cannot
    // be typed in.
    EXPECT_TRUE(d->catalogueRefused());
    EXPECT_FALSE(d->dbnServers->button(TDBNavigator::nbInsert)->isEnabled());
    EXPECT_TRUE(d->edtServerName->isReadOnly());
    d->btnOk->click();
    EXPECT_FALSE(d->isVisible());
    // OK closes the dialog, but the file is unchanged byte for byte.
    EXPECT_EQ(p.catalogue(), utf16);
}

TEST(ServerCatalogueDialog, AFailedWriteIsShownWithTheFileAndTheEditsSurviveUntilSaved)
{
    Program p(kBom + QByteArray("A;h;MYSQL;;;;;\r\n"));
    const QString file = p.file();
    {
        auto d = p.dialog();
        nav(d.get(), TDBNavigator::nbInsert);
        type(d->edtServerName, QStringLiteral("B"));
        // Removing the whole program folder makes the save done on Storno fail.
        ASSERT_TRUE(QDir(p.dir.path()).removeRecursively());
        d->btnStorno->click();
        EXPECT_FALSE(d->isVisible());
        ASSERT_EQ(p.prompts.texts(QStringLiteral("error")).size(), 1);
        const QString msg = p.prompts.texts(QStringLiteral("error")).first();
        EXPECT_TRUE(msg.startsWith(QStringLiteral("The server catalogue was not saved."))) << msg.toStdString();
        EXPECT_TRUE(msg.contains(file)) << msg.toStdString();
    }
    // With the folder back but no file in it, the new dialog still shows both rows, because the
    // unsaved row remains in DM->quServers, so the next Storno writes A and B together.
    ASSERT_TRUE(QDir().mkpath(p.dir.path()));
    auto d = p.dialog();
    EXPECT_EQ(DM->quServers.recordCount(), 2);
    d->btnStorno->click();
    EXPECT_EQ(p.catalogue(), kBom + QByteArray("A;h;MYSQL;;;;;\r\nB;;;;;;;\r\n"));
}

TEST(ServerCatalogueDialog, OkHandsBackTheNameOnScreenAndTheSideConnectsToIt)
{
    QTemporaryDir data;
    const QString db1 = data.filePath(QStringLiteral("one.db")), db2 = data.filePath(QStringLiteral("two.db"));
    test::runSqlite(db1, "create table a(id integer);");
    test::runSqlite(db2, "create table b(id integer);");
    Program p(kBom + QStringLiteral("Old;;SQLITE;;;;%1;\r\n").arg(db1).toUtf8());
    TForm1* form = p.program.form();

    // steps runs inside the dialog before OK; side is the server the target side must end on, and
    // db is the single entry its database list must then hold.
    struct Case { const char* what; std::function<void(TServerName*)> steps; QString side; QString db; };
    const Case cases[] = {
        // A name still being typed is posted first.
        {"renamed, not posted", [](TServerName* d) { type(d->edtServerName, QStringLiteral("Renamed")); },
         QStringLiteral("Renamed"), QStringLiteral("one")},
        // A server added now is in the list and is chosen (letter case aside).
        {"added", [&](TServerName* d) {
             // Adds a SQLite server pointing at the second file and posts it; locate makes it the
             // current row, so OK hands back its name. A failed ASSERT here returns only from this
             // lambda.
             nav(d, TDBNavigator::nbInsert);
             type(d->edtServerName, QStringLiteral("ADDED"));
             chooseDriver(d, QStringLiteral("SQLITE"));
             type(d->edtPathFileIB, db2);
             nav(d, TDBNavigator::nbPost);
             ASSERT_TRUE(DM->quServers.locate(QStringLiteral("ServerName"), db::Value(QStringLiteral("ADDED"))));
         }, QStringLiteral("ADDED"), QStringLiteral("two")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs the case's steps, presses OK, and returns the dialog's result as the value the
        // calling button receives.
        p.prompts.onExec = [&](QDialog* dlg) {
            auto* d = static_cast<TServerName*>(dlg);
            d->show();
            c.steps(d);
            d->btnOk->click();
            EXPECT_EQ(d->sResult, c.side);
            return d->result();
        };
        // Only the target side's button is used, so the source side must stay unchosen.
        form->btnGetServerDst->click();
        EXPECT_EQ(form->cmbServerNameDst->currentText(), c.side);
        EXPECT_EQ(form->lblDriverDst->text(), QStringLiteral("SQLITE"));
        // The database list shows the file's base name: one.db gives "one" and two.db gives "two".
        EXPECT_EQ(test::items(form->cmbDbNameDst), QStringList{c.db});
        EXPECT_EQ(form->cmbServerNameSrc->currentIndex(), -1);
    }
    EXPECT_TRUE(p.prompts.texts(QStringLiteral("error")).isEmpty()) << p.prompts.texts().join('\n').toStdString();
    // The first row keeps its rename to "Renamed" and the added row follows it, each with its own
    // path.
    EXPECT_EQ(p.catalogue(), kBom + QStringLiteral("Renamed;;SQLITE;;;;%1;\r\nADDED;;SQLITE;;;;%2;\r\n").arg(db1, db2).toUtf8());
}

TEST(ServerCatalogueDialog, PasswordsAreMaskedOnScreenAndKeptInTheFile)
{
    Program p(kBom + QByteArray("A;h;MYSQL;u;secret;;;\r\nB;h;MYSQL;u;;;;\r\n"));
    auto d = p.dialog();
    EXPECT_EQ(d->edtPassword->text(), QStringLiteral("secret"));
    EXPECT_EQ(d->edtPassword->echoMode(), QLineEdit::Password);
    d->chkShowPassword->click();
    EXPECT_EQ(d->edtPassword->echoMode(), QLineEdit::Normal);
    // The grid shows eight 0x25CF marks for the six-letter password and an empty cell for an empty
    // one, so it reveals neither the password nor its length, even after show-password was
    // switched on in the edit.
    EXPECT_EQ(cell(d.get(), 0, "Password"), QString(8, QChar(0x25CF)));
    EXPECT_EQ(cell(d.get(), 1, "Password"), QString());
    EXPECT_EQ(cell(d.get(), 0, "ServerName"), QStringLiteral("A"));
    // Four columns show, as titled.
    QStringList shown;
    const TQnColumns& cols = d->qngServers->Columns();
    for (int i = 0; i < cols.Count(); ++i)
        if (cols[i]->Visible())
            shown << cols[i]->Title.Caption;
    // Only four columns are visible, in this order and with these titles.
    EXPECT_EQ(shown, (QStringList{"Server Name", "Driver Name", "User Name", "Password"}));
    // All four fit the grid without scrolling.
    d->resize(659, 498);
    // Lets the resize and layout run before the widths are read; at this size the name column is
    // 147 wide and the header fits the viewport.
    QCoreApplication::processEvents();
    EXPECT_EQ(d->qngServers->Columns().byFieldName("ServerName")->Width(), 147);
    EXPECT_LE(d->qngServers->horizontalHeader()->length(), d->qngServers->viewport()->width());
    d->btnStorno->click();
    // Masking is on screen only: the file keeps the plain password.
    EXPECT_TRUE(p.catalogue().contains("A;h;MYSQL;u;secret;;;\r\n"));
}

TEST(ServerCatalogueDialog, DeleteAsksFirst)
{
    Program p(kBom + QByteArray("A;;MYSQL;;;;;\r\nB;;MYSQL;;;;;\r\n"));
    auto d = p.dialog();
    // The first delete is refused and the count stays at 2; the second is accepted, leaving B as
    // the only and current row.
    p.prompts.confirmAnswers = {false, true};
    nav(d.get(), TDBNavigator::nbDelete);
    EXPECT_EQ(DM->quServers.recordCount(), 2);
    nav(d.get(), TDBNavigator::nbDelete);
    EXPECT_EQ(DM->quServers.recordCount(), 1);
    // Both attempts asked with the same question.
    EXPECT_EQ(p.prompts.texts(QStringLiteral("confirm")), (QStringList{"Delete record?", "Delete record?"}));
    EXPECT_EQ(d->edtServerName->text(), QStringLiteral("B"));
    d->btnStorno->click();
    // Storno saves the catalogue with only B left.
    EXPECT_EQ(p.catalogue(), kBom + QByteArray("B;;MYSQL;;;;;\r\n"));
}

TEST(ServerCatalogueDialog, TestUsesTheWorkbenchsDriverIdentifiers)
{
    // Each catalogue engine maps to a workbench driver identifier; an engine without a mapping,
    // such as "OTHER", is passed through unchanged.
    const struct { const char* engine; const char* driverId; } cases[] = {
        {"MYSQL", "MySQL"}, {"MSSQL", "MSSQL"}, {"ORACLE", "Ora"}, {"FIREBIRD", "FB"},
        {"INTERBASE", "IB"}, {"POSTGRES", "PG"}, {"SQLITE", "SQLite"}, {"OTHER", "OTHER"}};
    for (const auto& c : cases) {
        // For every engine, the login timeout is kConnectionTestTimeoutSeconds and Database is the
        // path argument "/f".
        const db::ParamList params = connectionTestParams(QLatin1String(c.engine), "srv", "u", "p", "/f");
        EXPECT_EQ(db::paramValue(params, "DriverID"), QLatin1String(c.driverId)) << c.engine;
        EXPECT_EQ(db::paramValue(params, "LoginTimeout"), QString::number(kConnectionTestTimeoutSeconds));
        EXPECT_EQ(db::paramValue(params, "Database"), QStringLiteral("/f"));
    }
}

TEST(ServerCatalogueDialog, FailedTestTextLosesTheFrameworksAndOurLayersTags)
{
    const struct { const char* in; const char* out; } cases[] = {
        {"[FireDAC][Phys][MySQL] Access denied for user 'x'", "[Error][MySQL] Access denied for user 'x'"},
        {"[firedac][PHYS][MySQL] Access denied", "[Error][MySQL] Access denied"},
        {"[FIREDAC][phys][FireDAC][Phys][MySQL] x", "[Error][MySQL] x"},
        {"MySQL server 127.0.0.1:3306: Access denied for user 'movaro'@'localhost' (using password: YES)",
         "[Error] Access denied for user 'movaro'@'localhost' (using password: YES)"},
        {"PostgreSQL server db:5432: connection to server failed: FATAL:  password authentication failed",
         "[Error] connection to server failed: FATAL:  password authentication failed"},
        {"Firebird, server h:3050, database C:\\db\\x.fdb: cannot open the database: Your user name and password are not defined.",
         "[Error] Your user name and password are not defined."},
        {"SQLite /tmp/a b/x.db: unable to open database file", "[Error] unable to open database file"},
        {"No driver \"XYZ\"", "[Error] No driver \"XYZ\""},
    };
    // Pure text conversion, so no server or dialog is needed.
    for (const auto& c : cases)
        EXPECT_EQ(connectionTestErrorText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(ServerCatalogueDialog, TestOnAFileEngineReportsSuccessOrTheReasonInTheActiveLanguage)
{
    QTemporaryDir data;
    const QString db = data.filePath(QStringLiteral("x.db"));
    test::runSqlite(db, "create table a(id integer);");
    const QString missing = data.filePath(QStringLiteral("missing/none.db"));
    Program p(kBom + QStringLiteral("Ok;;SQLITE;;;;%1;\r\nMissing;;SQLITE;;;;%2;\r\n").arg(db, missing).toUtf8());
    // sLngType is set before the dialog is made, so its texts come in that language: "cz" gives
    // English and "sk" gives Slovak.
    for (const char* lng : {"cz", "sk"}) {
        sLngType = QLatin1String(lng);
        p.prompts.shown.clear();
        auto d = p.dialog();
        QSignalSpy done(d.get(), &TServerName::testFinished);
        d->btnTest->click();
        // Right after the click, the test is still running and its button disabled, so the click
        // returns before the connection attempt ends.
        EXPECT_TRUE(d->testRunning());
        EXPECT_FALSE(d->btnTest->isEnabled());
        ASSERT_TRUE(done.wait(30000));
        nav(d.get(), TDBNavigator::nbNext);
        d->btnTest->click();
        ASSERT_TRUE(done.wait(30000));
        // The second test used the SQLite driver identifier on the dialog's shared test
        // connection.
        EXPECT_EQ(db::paramValue(DM->conFDConTest.params(), "DriverID"), QStringLiteral("SQLite"));
        const QStringList shown = p.prompts.texts(QStringLiteral("information"));
        ASSERT_EQ(shown.size(), 2);
        EXPECT_EQ(shown[0], QString::fromUtf8(sLngType == "sk" ? "Pripojenie úspešne nadviazané!!!"
                                                               : "Connection successfully connected!!!"));
        EXPECT_TRUE(shown[1].startsWith(QStringLiteral("[Error] "))) << shown[1].toStdString();
        // The reason for the failed second test names the missing file's path.
        EXPECT_TRUE(shown[1].contains(missing)) << shown[1].toStdString();
        EXPECT_TRUE(d->btnTest->isEnabled());
        if (sLngType == "sk")
            EXPECT_EQ(d->dbnServers->button(TDBNavigator::nbInsert)->toolTip(), QString::fromUtf8("Vložiť záznam"));
        d->btnStorno->click();
    }
    // sLngType is a variable shared beyond this test, so it is put back to "cz" to keep later
    // tests from starting in Slovak.
    sLngType = QStringLiteral("cz");
}
