// Applying a language table to a live Qt form, and collecting a form's texts.
#include "ui/lang/formcomponents.h"
#include "ui/lang/lngapply.h"
#include "ui/lang/lngeditor.h"
#include "lang/lngtable.h"
#include "langfixture.h"
#include "testforms.h"

using namespace movaro;
using namespace movaro::test;

namespace {

// Writes the rows as the form's language file (a module without a built-in
// table reads it when texts are applied).
void writeLngFile(LangFixture& fx, const QString& module, const QStringList& rows)
{
    // The file starts with the UTF-8 byte order mark, and every row, the last included, ends in CR
    // LF.
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString& r : rows)
        bytes += r.toUtf8() + "\r\n";
    // Written through the fixture, so the file lands in its temporary program folder. For
    // KitchenForm the name is RepLngKitchen.ini, the file the editor tests read back.
    fx.write(QStringLiteral("RepLng") + module + QStringLiteral(".ini"), bytes);
}

QString tabText(QWidget* page)
{
    // A tab page's parent is the tab widget's inner stacked widget, and that widget's parent is
    // the QTabWidget, so two steps up reach the tabs.
    auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget());
    return tabs->tabText(tabs->indexOf(page));
}

} // namespace

TEST(FormComponents, NamedObjectsOfTheFormOnlyFoundWithoutRegardToCase)
{
    KitchenForm f;
    // A dialog owned by the form is a separate window, and its children must not count as the
    // form's components.
    auto* other = new QDialog(&f);  // a window the form owns, like the language editor
    named<QLabel>(other, "Label9");
    const QList<QObject*> comps = formComponents(&f);
    QStringList names;
    for (QObject* o : comps)
        names << o->objectName();
    EXPECT_TRUE(names.contains(QStringLiteral("actOpen")));
    EXPECT_TRUE(names.contains(QStringLiteral("mnuFile")));
    EXPECT_TRUE(names.contains(QStringLiteral("tsSecond")));
    EXPECT_FALSE(names.contains(QStringLiteral("Label9")));
    // Qt's own child objects, whose names start with "qt_", are left out.
    EXPECT_FALSE(std::any_of(names.begin(), names.end(), [](const QString& n) { return n.startsWith(QLatin1String("qt_")); }));
    // The lookup ignores case and returns the very object the form holds.
    EXPECT_EQ(findFormComponent(&f, QStringLiteral("LABEL1")), f.label);
    // Label9 is a descendant of the form but lives in the other window, so it is not found.
    EXPECT_EQ(findFormComponent(&f, QStringLiteral("label9")), nullptr);
    EXPECT_EQ(findFormComponent(&f, QStringLiteral("FormK")), nullptr);  // the form is no component of itself
}

TEST(SetCaptionsForm, EveryTagReachesItsControl)
{
    LangFixture fx;
    KitchenForm f;
    // Component names come in mixed case (MNUFILE, actopen, label1) to show that matching ignores
    // case. btnRun has both a caption row and a hint row. Row 14 carries an unknown tag and row 15
    // has an empty English text.
    writeLngFile(fx, f.moduleName(), {
        QStringLiteral("1;FormK;FormK;TForm;Kuchyňa SK;Kitchen EN;"),
        QStringLiteral("2;MNUFILE;FormK;TMenuItem;&Súbor;&File;"),
        QStringLiteral("3;actopen;FormK;TMenuItem;Otvoriť;Open;"),
        QStringLiteral("4;tsFirst;FormK;TTabSheet;&Prvá;&First;"),
        QStringLiteral("5;GroupBox1;FormK;TGroupBox;Skupina: ;Group:;"),
        QStringLiteral("6;label1;FormK;TLabel;Popis;Caption;"),
        QStringLiteral("7;btnRun;FormK;TSpeedButton;&Štart;&Run;"),
        QStringLiteral("8;btnRun;FormK;TSpeedButton.Hint;Spustenie;Starting;"),
        QStringLiteral("9;chkSql;FormK;TCheckBox;Tabuľka z SQL;Table From SQL;"),
        QStringLiteral("10;RadioButton1;FormK;TRadioButton;Priradiť;Assign;"),
        QStringLiteral("11;hdrPanel;FormK;TJvGradientHeaderPanel;Hlavička;Header;"),
        QStringLiteral("12;btnOpen;FormK;TJvgExtSpeedButton;Otvor;Open it;"),
        QStringLiteral("13;rsHello;FormK;TAResStr;Ahoj;Hello;"),
        QStringLiteral("14;edtName;FormK;TUnknownTag;x;y;"),
        QStringLiteral("15;Label2;FormK;TLabel;Iba slovensky;;"),
    });
    // "cz" selects the sixth field, which holds the English texts.
    TLngEditor::SetCaptionForm(f, QStringLiteral("cz"), f.list);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Kitchen EN"));
    EXPECT_EQ(f.menuFile->title(), QStringLiteral("&File"));
    EXPECT_EQ(f.actOpen->text(), QStringLiteral("Open"));
    EXPECT_EQ(tabText(f.page1), QStringLiteral("&First"));
    EXPECT_EQ(f.group->title(), QStringLiteral("Group:"));
    EXPECT_EQ(f.label->text(), QStringLiteral("Caption"));
    EXPECT_EQ(f.button->text(), QStringLiteral("&Run"));
    EXPECT_EQ(f.button->toolTip(), QStringLiteral("Starting"));
    EXPECT_EQ(f.check->text(), QStringLiteral("Table From SQL"));
    EXPECT_EQ(f.radio->text(), QStringLiteral("Assign"));
    EXPECT_EQ(f.headerLabel->text(), QStringLiteral("Header"));
    EXPECT_EQ(f.hintOnly->text(), QStringLiteral("Open it"));
    // A TAResStr row changes no control; it sets Value of the message-list entry with that name.
    EXPECT_EQ(f.list[0].Value, QStringLiteral("Hello"));
    // The unknown tag leaves the edit's text as it was.
    EXPECT_EQ(f.edit->text(), QStringLiteral("not a caption"));
    EXPECT_EQ(f.emptyLabel->text(), QStringLiteral("Iba slovensky"));  // English empty: Slovak in both
    // Applying closes DM->quLngText again, so nothing stays loaded between calls.
    EXPECT_FALSE(DM->quLngText.active()) << "applying empties the table";

    // Switching back rewrites every text from the Slovak column, hints and messages included.
    TLngEditor::SetCaptionForm(f, QStringLiteral("sk"), f.list);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Kuchyňa SK"));
    EXPECT_EQ(f.menuFile->title(), QStringLiteral("&Súbor"));
    EXPECT_EQ(f.button->toolTip(), QStringLiteral("Spustenie"));
    EXPECT_EQ(f.list[0].Value, QStringLiteral("Ahoj"));
    EXPECT_EQ(f.emptyLabel->text(), QStringLiteral("Iba slovensky"));

    // The language code finds its column without regard to case; an unknown one shows Slovak.
    TLngEditor::SetCaptionForm(f, QStringLiteral("CZ"), f.list);
    EXPECT_EQ(f.label->text(), QStringLiteral("Caption"));
    // "de" matches no column, so the Slovak texts are shown.
    TLngEditor::SetCaptionForm(f, QStringLiteral("de"), f.list);
    EXPECT_EQ(f.label->text(), QStringLiteral("Popis"));
}

TEST(SetCaptionsForm, RowEdgeCases)
{
    LangFixture fx;
    KitchenForm f;
    auto* other = new QDialog(&f);
    QLabel* foreign = named<QLabel>(other, "lblForeign");
    foreign->setText(QStringLiteral("untouched"));
    writeLngFile(fx, f.moduleName(), {
        QStringLiteral("1;NoSuchForm;FormK;TForm;Titul;Title;"),          // a TForm row always reaches the form
        QStringLiteral("2;Label1;FormK;TLabel;;;"),                       // both empty: empty caption
        QStringLiteral("3;rsHello;FormK;TAResStr;;;"),                    // both empty: message kept
        QStringLiteral("4;rsTwice;FormK;TAResStr;Dvakrát;Twice;"),        // every entry of that name
        QStringLiteral("5;rsMissing;FormK;TAResStr;Chýba;Missing;"),      // no entry: nothing
        QStringLiteral("6;RSHELLO;FormK;TAResStr;Veľké;Upper;"),          // message names compare exactly
        QStringLiteral("7;chkSql;FormK;TCheckBox;Prvý;First;"),
        QStringLiteral("8;CHKSQL;FormK;TCheckBox;Druhý;Second;"),         // later rows win
        QStringLiteral("9;lblForeign;FormK;TLabel;Cudzí;Foreign;"),       // another window's control
        QStringLiteral("10;DBGrid1.Name;FormK;TDBGrid;Meno;Name title;"),
        QStringLiteral("11;DBGrid1.name2;FormK;TDBGrid;x;Wrong case of the field;"),
        QStringLiteral("12;dbgrid1.NAME2;FormK;TDBGrid;x;Wrong case of the grid;"),
        QStringLiteral("13;DBGrid1;FormK;TDBGrid;x;No dot;"),
        QStringLiteral("14;qngOther.Name;FormK;TDBGrid;Iný;Other grid;"),
        QStringLiteral("15;btnRun;FormK;TAResStr;Správa;Message;"),         // a component of that name: nothing
    });
    // A message entry named like a component, so row 15 can show that such a row leaves it alone.
    f.list << TResourceStr{QStringLiteral("btnRun"), QStringLiteral("kept")};
    TLngEditor::SetCaptionForm(f, QStringLiteral("cz"), f.list);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Title"));
    // With both texts empty, a control gets an empty caption instead of keeping "Popis".
    EXPECT_EQ(f.label->text(), QString());
    // Row 3 has both texts empty and row 6's RSHELLO does not match rsHello exactly, so the first
    // entry keeps "Ahoj".
    EXPECT_EQ(f.list[0].Value, QStringLiteral("Ahoj"));
    // Entries 1 and 2 both carry the name rsTwice, and one row sets both of them.
    EXPECT_EQ(f.list[1].Value, QStringLiteral("Twice"));
    EXPECT_EQ(f.list[2].Value, QStringLiteral("Twice"));
    // This is the btnRun entry appended above, untouched by row 15.
    EXPECT_EQ(f.list[3].Value, QStringLiteral("kept"));
    EXPECT_EQ(f.check->text(), QStringLiteral("Second"));
    EXPECT_EQ(foreign->text(), QStringLiteral("untouched"));
    // "Grid.Field" rows set a grid column header. Rows 11 and 12 differ in case from NAME2, so
    // column 1 keeps its original header.
    EXPECT_EQ(f.model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name title"));
    EXPECT_EQ(f.model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Druhé meno"));
}

TEST(SetCaptionsForm, BuiltInTableWinsOverTheLanguageFileAndMissingFilesAreQuiet)
{
    LangFixture fx;
    // PrVyraz has a built-in table, so the file row is ignored. Row 6 of that table gives the
    // title, and Label1 gets its English text there.
    TableForm f("Form3", QStringLiteral("PrVyraz"));
    QLabel* l1 = f.add<QLabel>("Label1");
    writeLngFile(fx, QStringLiteral("PrVyraz"), {QStringLiteral("1;Label1;Form3;TLabel;Zo súboru;From the file;")});
    TLngEditor::SetCaptionForm(f, QStringLiteral("cz"), f.list);
    EXPECT_EQ(l1->text(), QStringLiteral("Add Expression:"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Add New Expresion"));

    // A module with neither a built-in table nor a language file.
    KitchenForm k(QStringLiteral("NoFileModule"));
    TLngEditor::SetCaptionForm(k, QStringLiteral("cz"), k.list);  // no file: nothing changes, no error
    // The label keeps the Slovak text KitchenForm starts with.
    EXPECT_EQ(k.label->text(), QStringLiteral("Popis"));
    EXPECT_FALSE(DM->quLngText.active());
}

TEST(LoadForm, CollectsEveryTextBearingComponentOnce)
{
    LangFixture fx;
    KitchenForm f;
    // LngArray points the editor at the form's message list, which supplies the TAResStr rows.
    TLngEditor ed(&f);
    ed.LngArray = &f.list;
    ed.LoadForm(f);
    const QStringList rows = tableRows(DM->quLngText);
    // The form comes first, then its components, then its messages, all with an empty English
    // field. A button with caption and hint gives two rows, one with only a hint gives one. Grid
    // columns appear as Grid.Field, and the two rsTwice entries give a single row.
    EXPECT_EQ(rows, (QStringList{
        QStringLiteral("1;FormK;FormK;TForm;Kuchyňa;;"),
        QStringLiteral("2;mnuFile;FormK;TMenuItem;&Súbor;;"),
        QStringLiteral("3;actOpen;FormK;TMenuItem;Otvoriť;;"),
        QStringLiteral("4;actExit;FormK;TMenuItem;Koniec;;"),
        QStringLiteral("5;tsFirst;FormK;TTabSheet;&Prvá;;"),
        QStringLiteral("6;GroupBox1;FormK;TGroupBox;Skupina: ;;"),
        QStringLiteral("7;Label1;FormK;TLabel;Popis;;"),
        QStringLiteral("8;btnRun;FormK;TSpeedButton;&Štart;;"),
        QStringLiteral("9;btnRun;FormK;TSpeedButton.Hint;Spustenie;;"),
        QStringLiteral("10;btnOpen;FormK;TSpeedButton.Hint;Otvoriť konfiguráciu;;"),
        QStringLiteral("11;chkSql;FormK;TCheckBox;Tabuľka z SQL;;"),
        QStringLiteral("12;RadioButton1;FormK;TRadioButton;Priradiť;;"),
        QStringLiteral("13;tsSecond;FormK;TTabSheet;Druhá;;"),
        QStringLiteral("14;DBGrid1.Name;FormK;TDBGrid;Name;;"),
        QStringLiteral("15;DBGrid1.NAME2;FormK;TDBGrid;Druhé meno;;"),
        QStringLiteral("16;rsHello;FormK;TAResStr;Ahoj;;"),
        QStringLiteral("17;rsTwice;FormK;TAResStr;raz;;"),
    })) << qPrintable(rows.join(QLatin1Char('\n')));
    // After loading, the first row is current.
    EXPECT_EQ(DM->quLngText.recNo(), 1);
}

TEST(LoadForm, KeepsTheFileRowsAndFillsOnlyEmptySlovakTexts)
{
    LangFixture fx;
    KitchenForm f;
    // Three file rows: one with its Slovak text empty, one whose name and tag differ in case from
    // the form, and one for a component the form no longer has.
    writeLngFile(fx, f.moduleName(), {
        QStringLiteral("70;Label1;FormK;TLabel;;Caption;"),
        QStringLiteral("71;BTNRUN;FormK;TSPEEDBUTTON;Štart zo súboru;Run;"),
        QStringLiteral("72;lblGone;FormK;TLabel;Zmizol;Gone;"),
    });
    TLngEditor ed(&f);
    ed.LngArray = &f.list;
    ed.LoadForm(f);
    const QStringList rows = tableRows(DM->quLngText);
    ASSERT_GE(rows.size(), 4);
    // The empty Slovak field is filled from the control's current text, and the English text is
    // kept.
    EXPECT_EQ(rows[0], QStringLiteral("70;Label1;FormK;TLabel;Popis;Caption;"));
    // Matching ignores case, so this row counts as btnRun's caption and keeps the Slovak text
    // stored in the file.
    EXPECT_EQ(rows[1], QStringLiteral("71;BTNRUN;FormK;TSPEEDBUTTON;Štart zo súboru;Run;"));
    // The row for a vanished component is kept as it is.
    EXPECT_EQ(rows[2], QStringLiteral("72;lblGone;FormK;TLabel;Zmizol;Gone;"));
    EXPECT_EQ(rows[3], QStringLiteral("1;FormK;FormK;TForm;Kuchyňa;;")) << "new ids start at 1 whatever the file holds";
}
