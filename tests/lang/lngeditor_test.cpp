// The language editor: opening collects the form, closing writes the language
// file, the export writes the language unit, and a round trip gives back the
// built-in table.
#include "db/codepage.h"
#include "lang/builtinlng.h"
#include "ui/lang/lngeditor.h"
#include "lang/lngtable.h"
#include "lang/lngunit.h"
#include "langfixture.h"
#include "support/testsupport.h"
#include "testforms.h"
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>

using namespace movaro;
using namespace movaro::test;

namespace {

// Runs the editor for `form`; `whileOpen` sees it shown, then it is closed by its
// "Zavrieť" button.
void runEditor(LocalizedForm& form, const std::function<void(TLngEditor&)>& whileOpen = {})
{
    ScriptedPrompter p;
    // onExec runs in place of the editor's modal loop. It gets the editor, shows it, runs the
    // caller's checks and returns the dialog's result.
    p.onExec = [&](QDialog* d) {
        auto* ed = qobject_cast<TLngEditor*>(d);
        EXPECT_NE(ed, nullptr);
        d->show();
        if (whileOpen)
            whileOpen(*ed);
        // whileOpen may already have closed the editor, so the button is clicked only when it is
        // still visible. Closing through the button goes the same way a user's close would.
        if (d->isVisible())
            QTest::mouseClick(ed->btnZavriet, Qt::LeftButton);
        return d->result();
    };
    TLngEditor::ShowLanguageEditor(form, form.resStr());
}

QStringList fileLines(const LangFixture& fx, const QString& name)
{
    QByteArray b = fx.read(name);
    // Written files must start with the UTF-8 byte order mark, which mid(3) then skips.
    EXPECT_TRUE(b.startsWith("\xEF\xBB\xBF")) << qPrintable(name);
    QString t = QString::fromUtf8(b.mid(3));
    // The last line must end in CR LF too. chop removes it so the split yields no empty last
    // entry, while an empty file gives one empty line.
    EXPECT_TRUE(t.isEmpty() || t.endsWith(QStringLiteral("\r\n")));
    t.chop(2);
    return t.split(QStringLiteral("\r\n"));
}

// The add-expression dialog's components and message list, without texts of their own.
std::unique_ptr<TableForm> prVyrazForm()
{
    // No texts are set here. In the round-trip test the form's texts come only from
    // SetCaptionForm.
    auto f = std::make_unique<TableForm>("Form3", QStringLiteral("PrVyraz"));
    f->add<QGroupBox>("GroupBox1");
    f->add<QLabel>("Label1");
    f->add<QLabel>("Label2");
    f->add<QToolButton>("btnLngText");
    f->add<QRadioButton>("RadioButton1");
    f->add<QRadioButton>("RadioButton2");
    f->add<QLineEdit>("edtVyraz");
    // Message names with empty values; the texts come from the table as well.
    f->list = {{QStringLiteral("rsVyberteZdrojovyField"), {}}, {QStringLiteral("rsVyberteCielovyField"), {}}};
    return f;
}

// The server catalogue dialog's components and message list.
std::unique_ptr<TableForm> serverNameForm()
{
    auto f = std::make_unique<TableForm>("ServerName", QStringLiteral("ServerNameU"));
    f->add<QGroupBox>("grpServerNameTop");
    for (const char* l : {"lblServerAddress", "lblDriverName", "lblUserName", "lblPassword", "lblServerName",
                          "lblCharacterSet", "lblPathFileIB"})
        f->add<QLabel>(l);
    for (const char* b : {"btnTest", "btnOk", "btnStorno", "btnLngText", "btnGetPathFIleIB"})
        f->add<QToolButton>(b);
    f->add<QGroupBox>("grpGrid");
    // The record navigator's buttons and the password switch.
    for (const char* b : {"nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert", "nbDelete", "nbEdit", "nbPost",
                          "nbCancel", "nbRefresh"})
        f->add<QToolButton>(b);
    f->add<QCheckBox>("chkShowPassword");
    // These messages carry English default texts.
    f->list = {{QStringLiteral("rsConnectionConnectedSuccesfully"), QStringLiteral("Connection connected succesfully !!!")},
               {QStringLiteral("rsDeleteRecord"), QStringLiteral("Delete record?")},
               {QStringLiteral("rsValueHasSemicolon"), QStringLiteral("%1: the server catalogue cannot keep it")},
               {QStringLiteral("rsCatalogueUnreadable"), QStringLiteral("The server catalogue cannot be read.")},
               {QStringLiteral("rsCatalogueNotSaved"), QStringLiteral("The server catalogue was not saved.")}};
    return f;
}

// Evaluates the exported unit file of `module`.
QString exportedConstant(const LangFixture& fx, const QString& module)
{
    const QByteArray bytes = fx.read(module + QStringLiteral("_Lng.pas"));
    // The export writes either UTF-8 with a byte order mark or code page 1250 without one, so this
    // reads both forms.
    const QString text = bytes.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(bytes.mid(3)) : db::fromCp1250(bytes);
    QString value, error;
    EXPECT_TRUE(lngUnitConstant(text, module, &value, &error)) << qPrintable(error);
    return value;
}

} // namespace

TEST(LngEditor, LayoutColumnsAndTheLanguageButtonSwitch)
{
    LangFixture fx;
    KitchenForm f;
    // The global bLngVisible flag starts false.
    EXPECT_FALSE(bLngVisible) << "the language buttons start hidden";
    runEditor(f, [](TLngEditor& ed) {
        EXPECT_EQ(ed.windowTitle(), QStringLiteral("Language Editor"));
        EXPECT_EQ(ed.btn1->text(), QStringLiteral("Export do CSV súboru..."));
        EXPECT_EQ(ed.btnZavriet->text(), QStringLiteral("Zavrieť"));
        QTableView* g = ed.grdLngEditor;
        // The id, form name and tag columns are hidden from the user, and the Slovak column stays
        // visible.
        EXPECT_TRUE(g->isColumnHidden(fIdLngText));
        EXPECT_TRUE(g->isColumnHidden(fFormname));
        EXPECT_TRUE(g->isColumnHidden(fTypecompo));
        EXPECT_FALSE(g->isColumnHidden(fText_sk));
        auto* m = g->model();
        EXPECT_EQ(m->headerData(fComponame, Qt::Horizontal).toString(), QStringLiteral("Názov komponenty"));
        EXPECT_EQ(m->headerData(fText_sk, Qt::Horizontal).toString(), QStringLiteral("Text SK"));
        EXPECT_EQ(m->headerData(fText_cz, Qt::Horizontal).toString(), QStringLiteral("Text EN"));
        EXPECT_EQ(g->columnWidth(fText_cz), 425);
        ASSERT_GT(m->rowCount(), 0);
        // Component names are read-only and English texts are editable.
        EXPECT_FALSE(m->flags(m->index(0, fComponame)) & Qt::ItemIsEditable);
        EXPECT_TRUE(m->flags(m->index(0, fText_cz)) & Qt::ItemIsEditable);
        // An English text typed into the grid goes into the table.
        EXPECT_TRUE(m->setData(m->index(0, fText_cz), QStringLiteral("Kitchen")));
    });
    // Closing writes the file, and the typed English text is in the first row.
    EXPECT_EQ(fileLines(fx, QStringLiteral("RepLngKitchen.ini")).first(), QStringLiteral("1;FormK;FormK;TForm;Kuchyňa;Kitchen;"));
}

TEST(LngEditor, FirstOpeningWritesTheFileAndSecondAddsNoDuplicates)
{
    LangFixture fx;
    KitchenForm f;
    runEditor(f);
    const QStringList first = fileLines(fx, QStringLiteral("RepLngKitchen.ini"));
    // The 17 rows are the same ones LoadForm collects for KitchenForm.
    ASSERT_EQ(first.size(), 17);
    for (const QString& line : first)
        EXPECT_TRUE(line.endsWith(QStringLiteral(";;"))) << "English texts start empty: " << qPrintable(line);
    EXPECT_TRUE(DM->quLngText.active()) << "the editor leaves the table loaded";

    // The texts changed meanwhile (English shown): the file's Slovak texts win.
    f.label->setText(QStringLiteral("Caption"));
    runEditor(f);
    // The second run leaves the file identical: it adds no duplicate rows and does not overwrite
    // the file's Slovak text with the changed caption.
    EXPECT_EQ(fileLines(fx, QStringLiteral("RepLngKitchen.ini")), first);
}

TEST(LngEditor, RefusesALanguageFileItCannotReadAndLeavesItAsItWas)
{
    LangFixture fx;
    KitchenForm f;
    const QString name = QStringLiteral("RepLngKitchen.ini");
    QString utf16;
    utf16 += QStringLiteral("1;Label1;Kitchen;TLabel;Popis;Caption;\r\n");
    // UTF-16 little-endian, starting with its FF FE mark.
    QByteArray utf16le("\xFF\xFE", 2);
    // Each character becomes its low byte then its high byte. The text is plain ASCII, so every
    // second byte is zero.
    for (const QChar c : utf16)
        utf16le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    struct Case { const char* name; QByteArray bytes; const char* why; };
    const Case cases[] = {
        {"UTF-16 with its mark", utf16le, "UTF-16"},
        {"UTF-16 without a mark", utf16le.mid(2), "UTF-16"},
        {"Windows-1250", "1;Label1;Kitchen;TLabel;\x8Elt\xFD;;\r\n", "line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fx.write(name, c.bytes);
        ScriptedPrompter p;
        p.onExec = [](QDialog* d) {
            d->show();
            QCoreApplication::processEvents();  // the editor closes itself
            return d->result();
        };
        TLngEditor::ShowLanguageEditor(f, f.resStr());
        // A file the editor refuses is left byte for byte as it was, with no rewrite on close.
        EXPECT_EQ(fx.read(name), c.bytes);
        ASSERT_EQ(p.texts("error").size(), 1);
        const QString text = p.texts("error").first();
        // The single error must give the full path, "not UTF-8" and the reason or line.
        EXPECT_TRUE(text.contains(fx.path(name)) && text.contains("not UTF-8") && text.contains(c.why)) << qPrintable(text);
    }

    // A file that cannot be read at all (a folder in its place) is not replaced either.
    QFile::remove(fx.path(name));
    // A folder with the file's name cannot be opened as a file.
    ASSERT_TRUE(QDir().mkdir(fx.path(name)));
    ScriptedPrompter p;
    p.onExec = [](QDialog* d) {
        d->show();
        QCoreApplication::processEvents();
        return d->result();
    };
    TLngEditor::ShowLanguageEditor(f, f.resStr());
    EXPECT_TRUE(QFileInfo(fx.path(name)).isDir());
    ASSERT_EQ(p.texts("error").size(), 1);
    EXPECT_TRUE(p.texts("error").first().contains(fx.path(name))) << qPrintable(p.texts("error").first());
}

TEST(LngEditor, IdsOfNewRowsRestartAtOneInEveryRun)
{
    LangFixture fx;
    TableForm f("FormI", QStringLiteral("Ids"));
    f.setWindowTitle(QStringLiteral("Identifikátory"));
    f.add<QLabel>("Label1")->setText(QStringLiteral("Jedna"));
    // The file holds one row with id 41.
    fx.write(QStringLiteral("RepLngIds.ini"), "\xEF\xBB\xBF" "41;Label1;FormI;TLabel;Jedna;One;\r\n");
    runEditor(f);
    // The file row stays first. The new form row gets id 1, because ids restart with the fresh
    // data module, not from after 41.
    EXPECT_EQ(fileLines(fx, QStringLiteral("RepLngIds.ini")), (QStringList{
        QStringLiteral("41;Label1;FormI;TLabel;Jedna;One;"), QStringLiteral("1;FormI;FormI;TForm;Identifikátory;;")}));
}

TEST(LngEditor, ExportWritesTheUnitInCodePage1250)
{
    LangFixture fx;
    TableForm f("FormE", QStringLiteral("Exp"));
    // In the unit the apostrophe is doubled and the double quotes stay as they are.
    f.setWindowTitle(QStringLiteral("Editor's \"choice\""));
    f.add<QLabel>("Label1")->setText(QStringLiteral("Ťažký kôň"));
    runEditor(f, [](TLngEditor& ed) { QTest::mouseClick(ed.btn1, Qt::LeftButton); });
    const QByteArray bytes = fx.read(QStringLiteral("Exp_Lng.pas"));
    // Every character fits code page 1250, so the unit is written in it, without a byte order
    // mark.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(bytes, db::toCp1250(QStringLiteral(
        "unit Exp_Lng;\r\n\r\ninterface\r\n\r\nconst CRLF = #13#10;\r\n\r\nconst sExp_Lng: string =\r\n"
        "  '1;FormE;FormE;TForm;Editor''s \"choice\";;'+ CRLF +\r\n"
        "  '2;Label1;FormE;TLabel;Ťažký kôň;;';\r\n\r\n"
        "implementation\r\n\r\nend.\r\n")));
}

TEST(LngEditor, ExportFallsBackToUtf8AndReportsAFileItCannotWrite)
{
    LangFixture fx;
    TableForm f("FormE", QStringLiteral("Exp"));
    // These characters have no byte in code page 1250, so the export must switch to UTF-8.
    f.add<QLabel>("Label1")->setText(QStringLiteral("Жук ✓"));  // no byte for these in code page 1250
    ScriptedPrompter p;
    p.onExec = [&](QDialog* d) {
        auto* ed = qobject_cast<TLngEditor*>(d);
        d->show();
        QTest::mouseClick(ed->btn1, Qt::LeftButton);
        // The UTF-8 export, once evaluated, gives back the single row unchanged.
        EXPECT_EQ(exportedConstant(fx, QStringLiteral("Exp")), QStringLiteral("1;Label1;FormE;TLabel;Жук ✓;;"));
        EXPECT_TRUE(fx.read(QStringLiteral("Exp_Lng.pas")).startsWith("\xEF\xBB\xBF"));

        // A folder in the unit's place cannot be replaced: the error names the file, the editor stays.
        QFile::remove(fx.path(QStringLiteral("Exp_Lng.pas")));
        QDir().mkdir(fx.path(QStringLiteral("Exp_Lng.pas")));
        QTest::mouseClick(ed->btn1, Qt::LeftButton);
        // A failed export shows an error and keeps the editor open.
        EXPECT_TRUE(d->isVisible());
        d->close();
        return 0;
    };
    TLngEditor::ShowLanguageEditor(f, f.resStr());
    const QStringList errors = p.texts(QStringLiteral("error"));
    // Only the second export fails, so exactly one error is shown.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(fx.path(QStringLiteral("Exp_Lng.pas")))) << qPrintable(errors[0]);
}

TEST(LngEditor, ExportsOfTheBuiltInFormsGiveBackTheirTables)
{
    // A maintainer's language file whose Slovak texts were cleared: opening the
    // editor on a form that shows the Slovak texts fills them in again, and the
    // exported unit declares the built-in table exactly.
    struct Case { QString module; std::function<std::unique_ptr<TableForm>()> make; QString (*table)(); };
    const Case cases[] = {{QStringLiteral("PrVyraz"), prVyrazForm, sPrVyraz_Lng},
                          {QStringLiteral("ServerNameU"), serverNameForm, sServerNameU_Lng}};
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.module));
        LangFixture fx;
        // The file is the built-in table with every Slovak field cleared, while ids, names, tags
        // and English texts are kept.
        QByteArray file("\xEF\xBB\xBF");
        for (const QString& row : c.table().split(QStringLiteral("\r\n"))) {
            QStringList f = row.split(QLatin1Char(';'));
            f[fText_sk] = QString();
            file += f.join(QLatin1Char(';')).toUtf8() + "\r\n";
        }
        fx.write(QStringLiteral("RepLng") + c.module + QStringLiteral(".ini"), file);
        auto form = c.make();
        // Applying "sk" first gives the form its Slovak texts, which the built-in table supplies
        // ahead of the cleared file. Opening the editor then copies them into the empty Slovak
        // fields.
        TLngEditor::SetCaptionForm(*form, QStringLiteral("sk"), form->list);
        runEditor(*form, [](TLngEditor& ed) { QTest::mouseClick(ed.btn1, Qt::LeftButton); });
        const QString unitText = db::fromCp1250(fx.read(c.module + QStringLiteral("_Lng.pas")));
        EXPECT_TRUE(unitText.contains(QStringLiteral("\r\nconst s") + c.module + QStringLiteral("_Lng: string =\r\n")));
        // Exact equality with the built-in table means every row comes back in order. Any extra
        // row the editor collected would break it.
        EXPECT_EQ(exportedConstant(fx, c.module), c.table());
    }
}

TEST(LngEditor, InsertAndConfirmedDeleteInTheGrid)
{
    LangFixture fx;
    TableForm f("FormG", QStringLiteral("Grid"));
    f.add<QLabel>("Label1")->setText(QStringLiteral("Jedna"));
    ScriptedPrompter p;
    // The first delete prompt is answered "no" and the second "yes".
    p.confirmAnswers = {false, true};
    auto work = [&](TLngEditor* ed) {
        QTableView* g = ed->grdLngEditor;
        g->setFocus();
        const int before = g->model()->rowCount();
        // Insert adds a row and opens its cell for typing.
        QTest::keyClick(g, Qt::Key_Insert);
        auto* cell = g->findChild<QLineEdit*>();
        ASSERT_TRUE(cell && cell->isVisible()) << "the new row opens for typing";
        // Escape leaves the cell, but the new row remains.
        QTest::keyClick(cell, Qt::Key_Escape);
        EXPECT_EQ(g->model()->rowCount(), before + 1);
        g->setFocus();
        // Row 0 is the form's Label1 row.
        g->setCurrentIndex(g->model()->index(0, fText_sk));
        QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);  // answered "no"
        EXPECT_EQ(g->model()->rowCount(), before + 1);
        QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(g->model()->rowCount(), before);
    };
    p.onExec = [&](QDialog* d) {
        d->show();
        work(qobject_cast<TLngEditor*>(d));
        d->close();
        return 0;
    };
    TLngEditor::ShowLanguageEditor(f, f.resStr());
    // Each Ctrl+Delete asks once, so there are two confirmations.
    EXPECT_EQ(p.texts(QStringLiteral("confirm")).size(), 2);
    const QStringList lines = fileLines(fx, QStringLiteral("RepLngGrid.ini"));
    ASSERT_EQ(lines.size(), 1);
    // The Label1 row had id 1. The inserted row took id 2 and keeps all its fields empty, so it is
    // the only line left.
    EXPECT_EQ(lines[0], QStringLiteral("2;;;;;;")) << "the inserted row stays, the first row is deleted";
}
