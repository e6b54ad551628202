// The main window in both languages: every row of its built-in table reaches its
// control, switching back and forth restores each text, and messages follow.
#include "app/mainform.h"
#include "app/prvyraz.h"
#include "db/codepage.h"
#include "ui/lang/lngeditor.h"
#include "lang/lngunit.h"
#include "lang/builtinlng.h"
#include "ui/lang/formcomponents.h"
#include "lang/langstate.h"
#include "langfixture.h"
#include "support/testsupport.h"
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace movaro;
using namespace movaro::test;

namespace {

struct Row { QString compo, tag, sk, cz; };

// Fields of each CRLF line of the built-in table: 1 is the component, 3 the tag, 4 the Slovak text
// and 5 the text used for "cz".
QList<Row> mainRows()
{
    QList<Row> rows;
    for (const QString& line : sMain_Lng().split(QStringLiteral("\r\n"))) {
        const QStringList f = line.split(QLatin1Char(';'));
        rows << Row{f[1], f[3], f[4], f[5]};
    }
    return rows;
}

// Checks every row against the window for language `lng`; returns how many were checked.
int expectLanguage(TForm1& w, const QString& lng)
{
    int checked = 0;
    for (const Row& r : mainRows()) {
        SCOPED_TRACE(qPrintable(r.compo + QLatin1Char(' ') + r.tag));
        // A row with an empty cz text falls back to Slovak, as Label47's "<None>" shows.
        const QString want = (lng == QLatin1String("cz") && !r.cz.isEmpty()) ? r.cz : r.sk;
        // TAResStr rows are messages checked through the window's list, and TForm rows set the
        // title. Any other row is found by component name.
        if (r.tag == QLatin1String("TAResStr")) {
            EXPECT_EQ(GetResStr(r.compo, w.ResStr), want);
        } else if (r.tag == QLatin1String("TForm")) {
            EXPECT_EQ(w.windowTitle(), want);
        } else {
            QObject* c = findFormComponent(&w, r.compo);
            // The two code-page toggles are optional on the window; their rows then find nothing.
            if (!c && (r.compo == QLatin1String("btnToIso") || r.compo == QLatin1String("btnToCp")))
                continue;
            if (!c) {
                ADD_FAILURE() << "the main window has no control " << qPrintable(r.compo);
                continue;
            }
            // Hint rows are compared with the control's hint, all other rows with its caption.
            EXPECT_EQ(r.tag == QLatin1String("TSpeedButton.Hint") ? componentHint(c) : componentCaption(c), want);
        }
        // Only rows actually compared are counted. Skipped toggles and missing controls are not.
        ++checked;
    }
    return checked;
}

} // namespace

TEST(MainWindowLanguage, OpensInEnglishAndSwitchesBothWays)
{
    LangFixture fx;
    // Set before the window is built, so it opens in English.
    sLngType = QStringLiteral("cz");
    TForm1 w;
    // Before show the message still holds a different text from the one after show. The language
    // table is applied when the window is shown.
    EXPECT_EQ(GetResStr(QStringLiteral("rsCfgSaveTo"), w.ResStr), QStringLiteral("Cfg save to:"));
    w.show();
    // The lower bound makes sure the comparison did not silently match nothing.
    EXPECT_GE(expectLanguage(w, QStringLiteral("cz")), 72);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Movaro X EN"));
    EXPECT_EQ(w.Label47->text(), QStringLiteral("<None>"));  // English empty: the Slovak text
    EXPECT_EQ(GetResStr(QStringLiteral("rsCfgSaveTo"), w.ResStr), QStringLiteral("The configuration was saved to the file:"));

    // btn2 switches to Slovak and btn1 back to English. The menu actions Slovencina1 and
    // Anglictina1 below do the same.
    QTest::mouseClick(w.btn2, Qt::LeftButton);
    EXPECT_EQ(sLngType, QStringLiteral("sk"));
    expectLanguage(w, QStringLiteral("sk"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Movaro X SK"));
    EXPECT_EQ(GetResStr(QStringLiteral("rsChceteSkutocneZmazatCielovuTabulku"), w.ResStr),
              QStringLiteral("Chcete skutočne zmazať  cieľovú tabuľku \"%s\" !!!"));

    QTest::mouseClick(w.btn1, Qt::LeftButton);
    EXPECT_EQ(sLngType, QStringLiteral("cz"));
    expectLanguage(w, QStringLiteral("cz"));

    w.Slovencina1->trigger();
    EXPECT_EQ(sLngType, QStringLiteral("sk"));
    EXPECT_EQ(w.Subor1->title(), QStringLiteral("&Súbor"));
    w.Anglictina1->trigger();
    EXPECT_EQ(sLngType, QStringLiteral("cz"));
    expectLanguage(w, QStringLiteral("cz"));
    // Switching leaves the shared language table closed.
    EXPECT_FALSE(DM->quLngText.active());
}

TEST(MainWindowLanguage, LanguageEditorReachableOnlyThroughTheSwitch)
{
    LangFixture fx;
    TForm1 w;
    w.show();
    // The button appears only if bLngVisible was set when the window was built and shown. Clearing
    // it afterwards leaves w2's button visible.
    EXPECT_FALSE(w.btnLngText->isVisible());
    // With the switch on, the button opens the editor for the window; closing it
    // writes the window's language file.
    bLngVisible = true;
    TForm1 w2;
    w2.show();
    bLngVisible = false;
    EXPECT_TRUE(w2.btnLngText->isVisible());
    ScriptedPrompter p;
    // The editor is shown and closed straight away, and closing it writes RepLngMain.ini.
    p.onExec = [](QDialog* d) {
        d->show();
        d->close();
        return 0;
    };
    QTest::mouseClick(w2.btnLngText, Qt::LeftButton);
    ASSERT_EQ(p.shown.size(), 1u);
    EXPECT_EQ(p.shown[0].title, QStringLiteral("Language Editor"));
    const QByteArray file = fx.read(QStringLiteral("RepLngMain.ini"));
    EXPECT_TRUE(file.contains("1;Form1;Form1;TForm;Movaro X EN;;\r\n")) << file.left(200).constData();
    EXPECT_TRUE(file.contains(";rsKoniecPrevodu;Form1;TAResStr;End of Transfer.;;\r\n"));
}

TEST(AddExpressionDialogLanguage, FollowsTheActiveLanguageWhenShownAndItsExportGivesBackTheTable)
{
    LangFixture fx;
    sLngType = QStringLiteral("cz");
    {
        // With cz chosen, the dialog shows English texts, including the Label2 text and the
        // button's tooltip.
        TForm3 d;
        d.show();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Add New Expresion"));
        EXPECT_EQ(d.RadioButton2->text(), QStringLiteral("Assign Value"));
        EXPECT_EQ(d.Label2->text(), QStringLiteral(">>"));
        EXPECT_EQ(d.btnLngText->toolTip(), QStringLiteral("Set Language Text"));
    }
    // The maintainer's file holds the English texts; its Slovak ones were cleared.
    QByteArray file("\xEF\xBB\xBF");
    for (const QString& row : sPrVyraz_Lng().split(QStringLiteral("\r\n"))) {
        QStringList f = row.split(QLatin1Char(';'));
        f[4].clear();
        file += f.join(QLatin1Char(';')).toUtf8() + "\r\n";
    }
    fx.write(QStringLiteral("RepLngPrVyraz.ini"), file);
    sLngType = QStringLiteral("sk");
    TForm3 d;
    d.show();
    // The title is still Slovak although the file's Slovak texts are empty.
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Pridať Nový Výraz"));
    ScriptedPrompter p;
    p.onExec = [](QDialog* e) {
        e->show();
        // btn1 in the editor exports the table. The test then reads the PrVyraz_Lng.pas it writes.
        QTest::mouseClick(qobject_cast<TLngEditor*>(e)->btn1, Qt::LeftButton);
        e->close();
        return 0;
    };
    TLngEditor::ShowLanguageEditor(d, d.ResStr);
    // The export must raise no error prompt.
    EXPECT_TRUE(p.texts(QStringLiteral("error")).isEmpty());
    QString value, error;
    // The unit is read as cp1250, and its PrVyraz constant must equal the built-in table exactly,
    // not the cleared file.
    ASSERT_TRUE(lngUnitConstant(db::fromCp1250(fx.read(QStringLiteral("PrVyraz_Lng.pas"))), QStringLiteral("PrVyraz"),
                                &value, &error)) << qPrintable(error);
    EXPECT_EQ(value, sPrVyraz_Lng());
}
