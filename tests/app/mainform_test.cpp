// The main window's start-up, controls and menu commands, on the offscreen platform.
#include "app/about.h"
#include "app/mainform.h"
#include "catalogue/dm1.h"
#include "lang/langstate.h"
#include "support/programwindow.h"
#include "support/testsupport.h"
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using namespace movaro;

namespace {

// Bundles a temporary program folder, a scripted prompter and a program window built on that
// folder. Members are initialised in declaration order, so dir must come before program, whose
// constructor reads dir.path(), and form must come after it, since it is read from program.
struct Program {
    // The arguments go to the window as its command line; repConn is the catalogue's raw bytes,
    // and the tests pass an empty value where they want no catalogue rows.
    explicit Program(const QStringList& args, const QByteArray& repConn = {})
        : program(dir.path(), repConn, args), form(program.form())
    {
    }
    QTemporaryDir dir;
    test::ScriptedPrompter prompts;
    test::ProgramWindow program;
    // Read once from program in the constructor; the tests use it only while program is alive.
    TForm1* form;
};

using test::items;

} // namespace

// Only a single argument spelled exactly "E" or "e" shows the button; "-e", "ee", no argument, and
// "E" after another argument all hide it.
TEST(MainWindow, ExportButtonOnlyForTheArgumentEOrLowerE)
{
    struct Case { QStringList args; bool visible; };
    const Case cases[] = {{{"E"}, true}, {{"e"}, true}, {{"-e"}, false}, {{"ee"}, false}, {{}, false}, {{"x", "E"}, false}};
    for (const Case& c : cases) {
        // Each case builds a fresh window, so the button's visibility comes from start-up alone
        // and not from an earlier case.
        Program p(c.args);
        EXPECT_EQ(p.form->btnExportToDlpCode->isVisible(), c.visible) << c.args.join(' ').toStdString();
        EXPECT_FALSE(p.form->btnLngText->isVisible());  // bLngVisible is false
    }
}

TEST(MainWindow, MissingCatalogueLeavesEmptyListsWithoutAMessage)
{
    // With no catalogue rows, both server lists and the database list stay empty, and no prompt is
    // raised.
    Program p({});
    EXPECT_EQ(p.form->cmbServerNameSrc->count(), 0);
    EXPECT_EQ(p.form->cmbServerNameDst->count(), 0);
    EXPECT_EQ(p.form->cmbDbNameSrc->count(), 0);
    EXPECT_TRUE(p.prompts.shown.empty());
}

TEST(MainWindow, CatalogueFillsBothServerListsInFileOrderWithoutSelection)
{
    // Rows end in CR LF and their fields are split on ";", the server name first. The expected
    // order Zeta, Alfa, Demo shows that the lists keep file order without sorting, and that the
    // bytes before the first row are not part of its name.
    Program p({}, "\xEF\xBB\xBFZeta;h;MYSQL;u;;Utf8;;\r\nAlfa;;FIREBIRD;;;;C:\\x.fdb;\r\nDemo;;SQLITE;;;;/tmp/d.db;\r\n");
    EXPECT_EQ(items(p.form->cmbServerNameSrc), QStringList({"Zeta", "Alfa", "Demo"}));
    EXPECT_EQ(items(p.form->cmbServerNameDst), QStringList({"Zeta", "Alfa", "Demo"}));
    // An index of -1 means no entry is selected on either side.
    EXPECT_EQ(p.form->cmbServerNameSrc->currentIndex(), -1);
    EXPECT_EQ(p.form->cmbServerNameDst->currentIndex(), -1);
    EXPECT_TRUE(p.prompts.shown.empty());
}

TEST(MainWindow, ControlsCarryTheirNamesAndInitialTexts)
{
    Program p({});
    const char* names[] = {
        "mmuMainMenu", "Subor1", "Otvorit1", "Ulozit1", "NastavitJazyk1", "Anglictina1", "Slovencina1", "Koniec1",
        "Pomocnik", "MovaroPomocnik1", "OAplikacii", "pgcMain", "tsPrevodDat", "tsPriebeh", "GroupBox1",
        "cmbServerNameSrc", "SpeedButton17", "cmbDbNameSrc", "edtDbNameSrc", "chkTblFromSQLSrc", "btnSQLTextSrc",
        "ComboBox2", "GroupBox2", "cmbServerNameDst", "btnGetServerDst", "cmbDbNameDst", "edtDbNameDst",
        "chkTblFromSQLDst", "btnSqlTextDst", "ComboBox4", "btnRun", "btnDelete", "pnlToolBar", "btnOpen", "btnSave",
        "btnExportToDlpCode", "btnLngText", "btn1", "btn2", "GroupBox3", "ListBox1", "ListBox2", "ListBox3",
        "SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton5", "SpeedButton6", "GroupBox4", "DBGrid1",
        "Label8", "GroupBox5", "DBGrid2", "grpSqlTextSrc", "memSQLTextSrc", "grpSqlTextDst", "memSQLTextDst",
        "lblPriebeh", "PBar2", "grpPriebeh", "pnlToolBarPr", "btnRunPriebeh", "btnDelPriebeh", "memPriebeh",
        "pnlBottom", "Label2", "Label4"};
    // findChild searches the whole tree under the form by objectName, so every name here must be
    // set on some descendant object.
    for (const char* n : names)
        EXPECT_NE(p.form->findChild<QObject*>(n), nullptr) << n;
    // The two SQL edits, the progress label and Label8 each start with a fixed text, compared
    // exactly.
    EXPECT_EQ(p.form->memSQLTextSrc->toPlainText(), "select * from tab1");
    EXPECT_EQ(p.form->memSQLTextDst->toPlainText(), "select * from person");
    EXPECT_EQ(p.form->lblPriebeh->text(), "0 / 0");
    EXPECT_EQ(p.form->Label8->text(), "0/0");
    EXPECT_TRUE(p.form->grpSqlTextSrc->isVisible());
    EXPECT_TRUE(p.form->btnSQLTextSrc->isVisible());
    EXPECT_TRUE(p.form->ComboBox2->isEnabled());
    EXPECT_FALSE(p.form->edtDbNameSrc->isVisible());
}

TEST(MainWindow, MessageListAtCreation)
{
    // Built directly, without a program window, because only the message list filled by the
    // constructor is checked.
    TForm1 f;
    // The six specified messages, then those of the texts added beyond them.
    ASSERT_GT(f.ResStr.size(), 6);
    // Index 6 is the first entry after the six specified ones; the assertion above guarantees it
    // exists.
    EXPECT_EQ(f.ResStr[6].Name, "rsKontrolaChyba");
    EXPECT_EQ(f.ResStr[0].Name, "rsTietoPolozkyNieSuRovnakehoTypu");
    EXPECT_EQ(f.ResStr[2].Value, "Cfg save to:");
    // The double space and the "%s" placeholder are part of the stored text, because the
    // comparison is exact.
    EXPECT_EQ(f.ResStr[3].Value, QString::fromUtf8("Chcete skutočne zmazať  cieľovú tabuľku \"%s\" !!!"));
    EXPECT_EQ(f.ResStr[5].Name, "rsKoniecPrevodu");
    // GetResStr finds the entry whose Name matches and returns its Value, the same text that index
    // 2 holds.
    EXPECT_EQ(GetResStr("rsCfgSaveTo", f.ResStr), "Cfg save to:");
}

TEST(MainWindow, StartsInEnglish)
{
    Program p({});
    // A fresh window has the English title, and the button text carries the "&" that marks its
    // accelerator key.
    EXPECT_EQ(p.form->windowTitle(), "Movaro X EN");
    EXPECT_EQ(p.form->btnRun->text(), "&Run");
}

TEST(MainWindow, HelpOpensTheDocumentOfTheLanguageOnlyWhenItExists)
{
    Program p({});
    // Before any guide exists in the program folder, triggering help opens nothing and shows no
    // message.
    p.form->MovaroPomocnik1->trigger();
    EXPECT_TRUE(p.prompts.openedDocuments.isEmpty());
    EXPECT_TRUE(p.prompts.shown.empty());
    // Each file only needs to exist and begin like a PDF, because the prompter records the path it
    // is asked to open rather than reading the file.
    for (const char* n : {"Movaro_en.pdf", "Movaro_sk.pdf"}) {
        QFile f(p.dir.filePath(n));
        f.open(QIODevice::WriteOnly);
        f.write("%PDF-1.4\n");
    }
    p.form->MovaroPomocnik1->trigger();
    ASSERT_EQ(p.prompts.openedDocuments.size(), 1);
    EXPECT_TRUE(p.prompts.openedDocuments[0].endsWith("/Movaro_en.pdf"));
    // After the second language button, the same action opens the "_sk" guide instead of the "_en"
    // one.
    p.form->btn2Click();
    p.form->MovaroPomocnik1->trigger();
    // value(1) yields an empty string when fewer than two documents were opened, so the check
    // fails instead of indexing out of range.
    EXPECT_TRUE(p.prompts.openedDocuments.value(1).endsWith("/Movaro_sk.pdf"));

    // A program folder moved by MOVARO_HOME without guides of its own: the ones
    // the build put beside the executable open.
    ASSERT_TRUE(QFile::remove(p.dir.filePath("Movaro_sk.pdf")));
    // The file beside the executable is created only when the build has not already put one there,
    // and only such a created file is removed afterwards, so a real guide is left in place.
    const QString beside = QCoreApplication::applicationDirPath() + "/Movaro_sk.pdf";
    const bool hadOne = QFile::exists(beside);
    if (!hadOne) {
        QFile f(beside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }
    p.form->MovaroPomocnik1->trigger();
    // Compares the whole path, so the guide must come from the executable's folder and not from
    // the program folder.
    EXPECT_EQ(p.prompts.openedDocuments.value(2), beside);
    if (!hadOne)
        QFile::remove(beside);
    // Ends on the first language, as the test began.
    p.form->btn1Click();
}

TEST(MainWindow, AboutBoxTexts)
{
    Program p({});
    QString comments, version;
    // onExec stands in for running the dialog: the lambda receives it, shows it, reads its labels,
    // and returns Accepted as the result the caller sees.
    p.prompts.onExec = [&](QDialog* d) {
        auto* box = qobject_cast<TAboutBox*>(d);
        box->show();
        comments = box->lblComments->text();
        version = box->lblVersion->text();
        EXPECT_EQ(box->lblVersionDate->text(), "Build Date: 17.02.2026");
        EXPECT_EQ(box->windowTitle(), "About");
        return int(QDialog::Accepted);
    };
    p.form->OAplikacii->trigger();
    EXPECT_EQ(comments, "Application for converting data between SQL databases");
    EXPECT_EQ(version, "Version 1.02 - for 64 bit Windows");
    // In the second language the comment line is translated, while the version line stays the
    // same.
    p.form->btn2Click();
    p.form->OAplikacii->trigger();
    EXPECT_EQ(comments, QString::fromUtf8("Aplikácia pre konverziu dát medzi SQL databázami"));
    EXPECT_EQ(version, "Version 1.02 - for 64 bit Windows");
    p.form->btn1Click();
}

TEST(MainWindow, ExitClosesTheWindow)
{
    Program p({});
    // Triggering the exit action hides the main window.
    p.form->Koniec1->trigger();
    EXPECT_FALSE(p.form->isVisible());
}
