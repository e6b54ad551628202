// Switching to Slovak leaves no English behind: every text a window shows
// (captions, hints, list items), every message of its message list and the
// messages of a run are compared between the two languages, and a text that reads
// the same in both is reported with the language-table row that would mend it.
//
// A new window or dialog joins by a line in kWindows below.
#include "app/about.h"
#include "app/mainform.h"
#include "app/prvyraz.h"
#include "app/servername.h"
#include "app/transferrun.h"
#include "catalogue/dm1.h"
#include "lang/builtinlng.h"
#include "lang/langstate.h"
#include "lang/resstr.h"
#include "support/programwindow.h"
#include "support/testsupport.h"
#include "transfer/runmessages.h"
#include "ui/lang/formcomponents.h"
#include "ui/lang/localizedform.h"
#include "ui/lang/lngapply.h"
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using namespace movaro;

namespace {

// Texts meant to read the same in both languages, with the reason. Rows of the
// built-in tables whose English text is empty or equal to the Slovak one are
// allowed too (they say so themselves).
const std::map<QString, const char*> kSameInBothLanguages = {
    {QStringLiteral("EN"), "the language button shows the language's code"},
    {QStringLiteral("SK"), "the language button shows the language's code"},
    {QStringLiteral("Movaro"), "the product's name"},
    {QStringLiteral("About"), "the about box's caption is the same in both languages"},
    {QStringLiteral("OK"), "the about box's button is the same in both languages"},
    {QStringLiteral("Version 1.02 - for 64 bit Windows"), "the about box's version line is the same in both languages"},
    {QStringLiteral("Build Date: 17.02.2026"), "the about box's build date is the same in both languages"},
    {QStringLiteral("&Ok"), "the add-expression dialog's buttons carry fixed captions"},
    {QStringLiteral("&Storno"), "the add-expression dialog's buttons carry fixed captions"},
    {QStringLiteral("MYSQL"), "the catalogue's engine identifiers are names, not words"},
    {QStringLiteral("MSSQL"), "the catalogue's engine identifiers are names, not words"},
    {QStringLiteral("ORACLE"), "the catalogue's engine identifiers are names, not words"},
    {QStringLiteral("FIREBIRD"), "the catalogue's engine identifiers are names, not words"},
    {QStringLiteral("INTERBASE"), "the catalogue's engine identifiers are names, not words"},
    {QStringLiteral("POSTGRES"), "the catalogue's engine identifiers are names, not words"},
    {QStringLiteral("SQLITE"), "the catalogue's engine identifiers are names, not words"},
    {QStringLiteral("Utf8"), "the catalogue's character sets are names, not words"},
    {QStringLiteral("cp1250"), "the catalogue's character sets are names, not words"},
};

struct Module {
    const char* formName;
    const char* module;
    const char* file;
    QString (*table)();
};
const Module kModules[] = {
    {"Form1", "Main", "src/lang/main_lng.cpp", sMain_Lng},
    {"Form3", "PrVyraz", "src/lang/prVyraz_lng.cpp", sPrVyraz_Lng},
    {"ServerName", "ServerNameU", "src/lang/serverNameU_lng.cpp", sServerNameU_Lng},
};

const Module* moduleOf(const QString& formName)
{
    for (const Module& m : kModules)
        if (formName == QLatin1String(m.formName))
            return &m;
    return nullptr;
}

bool allowed(const QString& text)
{
    if (kSameInBothLanguages.count(text))
        return true;
    for (const Module& m : kModules) {
        for (const QString& row : m.table().split(QStringLiteral("\r\n"))) {
            const QStringList f = row.split(QLatin1Char(';'));
            if (f.size() >= 6 && f[4] == text && (f[5].isEmpty() || f[5] == f[4]))
                return true;
        }
    }
    return false;
}

bool hasWords(const QString& text) { return text.contains(QRegularExpression(QStringLiteral("\\p{L}{2}"))); }

// One text a window shows.
struct Shown {
    QString formName;   // the window's objectName
    QString component;  // the object's objectName (empty: unnamed)
    QString path;       // where it is, for the report and as the key across languages
    QString what;       // "caption", "hint", "item 2", ...
    QString tag;        // the language-table tag that sets it; empty when none does
    QString text;
};

QString pathOf(QObject* o, QObject* window)
{
    QStringList parts;
    for (QObject* p = o; p && p != window; p = p->parent()) {
        QString part = p->objectName();
        if (part.isEmpty()) {
            int index = 0;
            if (p->parent())
                for (QObject* sibling : p->parent()->children()) {
                    if (sibling == p)
                        break;
                    if (sibling->metaObject() == p->metaObject())
                        ++index;
                }
            part = QStringLiteral("%1#%2").arg(QLatin1String(p->metaObject()->className())).arg(index);
        }
        parts.prepend(part);
    }
    return parts.join(QLatin1Char('/'));
}

void collect(QObject* o, QWidget* window, QList<Shown>& out)
{
    if (auto* w = qobject_cast<QWidget*>(o); w && w != window && w->isWindow() && !qobject_cast<QMenu*>(w))
        return;  // another window: checked on its own
    if (o->objectName().startsWith(QLatin1String("qt_")) && !qobject_cast<QMenu*>(o)) {
        // Qt's own parts (a tab widget's page stack, a spin box's editor): what
        // they hold counts, their own numbers do not.
        for (QObject* child : o->children())
            collect(child, window, out);
        return;
    }
    const QString path = pathOf(o, window);
    const QString name = o->objectName();
    auto add = [&](const QString& what, const QString& tag, const QString& text) {
        if (!text.isEmpty())
            out << Shown{window->objectName(), name, path.isEmpty() ? window->objectName() : path, what, tag, text};
    };
    const QString captionTag = componentTag(o);
    if (o == window) {
        add(QStringLiteral("title"), QStringLiteral("TForm"), window->windowTitle());
    } else if (auto* a = qobject_cast<QAction*>(o)) {
        if (!a->isSeparator() && !a->menu())
            add(QStringLiteral("caption"), captionTag, a->text());
    } else if (auto* m = qobject_cast<QMenu*>(o)) {
        add(QStringLiteral("caption"), captionTag, m->title());
    } else if (auto* b = qobject_cast<QAbstractButton*>(o)) {
        add(QStringLiteral("caption"), captionTag, b->text());
    } else if (auto* l = qobject_cast<QLabel*>(o)) {
        add(QStringLiteral("caption"), captionTag, l->text());
    } else if (auto* g = qobject_cast<QGroupBox*>(o)) {
        add(QStringLiteral("caption"), captionTag, g->title());
    } else if (auto* c = qobject_cast<QComboBox*>(o)) {
        for (int i = 0; i < c->count(); ++i)
            add(QStringLiteral("item %1").arg(i), {}, c->itemText(i));
    } else if (auto* l = qobject_cast<QListWidget*>(o)) {
        for (int i = 0; i < l->count(); ++i)
            add(QStringLiteral("item %1").arg(i), {}, l->item(i)->text());
    } else if (auto* s = qobject_cast<QSpinBox*>(o)) {
        add(QStringLiteral("prefix"), {}, s->prefix());
        add(QStringLiteral("suffix"), {}, s->suffix());
        add(QStringLiteral("special value"), {}, s->specialValueText());
    } else if (auto* e = qobject_cast<QLineEdit*>(o)) {
        add(QStringLiteral("placeholder"), {}, e->placeholderText());
    }
    if (auto* t = qobject_cast<QTabWidget*>(o))
        for (int i = 0; i < t->count(); ++i) {
            QWidget* page = t->widget(i);
            out << Shown{window->objectName(), page->objectName(), pathOf(page, window), QStringLiteral("tab caption"),
                         QStringLiteral("TTabSheet"), t->tabText(i)};
        }
    if (o == window || qobject_cast<QWidget*>(o) || qobject_cast<QAction*>(o))
        add(QStringLiteral("hint"), QStringLiteral("TSpeedButton.Hint"), componentHint(o));
    for (QObject* child : o->children())
        collect(child, window, out);
}

QList<Shown> shownTexts(QWidget* window)
{
    QList<Shown> out;
    collect(window, window, out);
    return out;
}

// What to put where so the text has a Slovak form.
QString remedy(const Shown& s, const QString& english)
{
    const Module* m = moduleOf(s.formName);
    if (!m)
        return QStringLiteral("The window \"%1\" has no language table: set the text from sLngType when it is shown (as "
                              "the about box does with lblComments), or give the window a module with a built-in table.")
            .arg(s.formName);
    if (s.component.isEmpty() || s.tag.isEmpty())
        return QStringLiteral("No language row can reach it (%1): take the text from the form's message list by name "
                              "(a TAResStr row, as the add-expression dialog's OK hint does), or make it a named control "
                              "of a kind the table sets.")
            .arg(s.component.isEmpty() ? QStringLiteral("the object has no objectName") : QStringLiteral("no tag sets a ") + s.what);
    const int rows = int(m->table().split(QStringLiteral("\r\n")).size());
    return QStringLiteral("Add a row after the last one (id %1) of the built-in table of module \"%2\" in %3:\n"
                          "      '%4;%5;%6;%7;<Slovak text>;%8;'")
        .arg(rows).arg(QLatin1String(m->module), QLatin1String(m->file)).arg(rows + 1)
        .arg(s.component, s.formName, s.tag, english);
}

// One window shown in a language, and where its messages are.
struct WindowInLanguage {
    std::function<QWidget*()> window;
    std::function<LocalizedForm*()> localized;  // null: the window keeps no message list
};

// Reports every text of `english` whose counterpart in `slovak` is the same.
QStringList sameTexts(const QList<Shown>& english, const QList<Shown>& slovak)
{
    QMap<QString, QString> sk;
    for (const Shown& s : slovak)
        sk.insert(s.formName + QLatin1Char('|') + s.path + QLatin1Char('|') + s.what, s.text);
    QStringList report;
    for (const Shown& e : english) {
        const auto it = sk.constFind(e.formName + QLatin1Char('|') + e.path + QLatin1Char('|') + e.what);
        if (it == sk.constEnd() || *it != e.text || !hasWords(e.text) || allowed(e.text))
            continue;
        report << QStringLiteral("\"%1\": %2 of %3 in window %4 stays English in Slovak.\n    %5")
                      .arg(e.text, e.what, e.path, e.formName, remedy(e, e.text));
    }
    return report;
}

QStringList sameMessages(const QString& formName, const TAResStr& english, const TAResStr& slovak)
{
    QStringList report;
    for (const TResourceStr& e : english) {
        const QString sk = GetResStr(e.Name, slovak);
        if (sk != e.Value || !hasWords(e.Value) || allowed(e.Value))
            continue;
        Shown s{formName, e.Name, e.Name, QStringLiteral("message"), QStringLiteral("TAResStr"), e.Value};
        report << QStringLiteral("\"%1\": message %2 of window %3 stays English in Slovak.\n    %4")
                      .arg(e.Value, e.Name, formName, remedy(s, e.Value));
    }
    return report;
}

struct Program {
    Program() : program(dir.path(), {}) {}
    QTemporaryDir dir;
    test::ScriptedPrompter prompts;
    test::ProgramWindow program;
};

} // namespace

TEST(SlovakEverywhere, NoWindowTextOrMessageStaysEnglish)
{
    Program p;
    TForm1* main = p.program.form();
    QStringList report;

    // The main window switches in place; its progress tab and Stop buttons
    // included, and the boxes it opens: the mapping check on demand and before a
    // run (an empty mapping gives it something to say).
    QList<Shown> texts[2];
    TAResStr messages[2];
    const QString languages[2] = {QStringLiteral("cz"), QStringLiteral("sk")};
    for (int i = 0; i < 2; ++i) {
        switchLanguage(*main, languages[i]);
        texts[i] = shownTexts(main);
        messages[i] = main->ResStr;
        int boxes = 0;
        p.prompts.onExec = [&](QDialog* d) {
            d->show();
            for (Shown& s : shownTexts(d)) {
                s.path = QStringLiteral("box %1/").arg(boxes) + s.path;
                texts[i] << s;
            }
            ++boxes;
            return int(QDialog::Rejected);
        };
        main->btnCheckMapping->click();
        main->btnRun->click();
        EXPECT_EQ(boxes, 2);
        p.prompts.onExec = nullptr;
    }
    report << sameTexts(texts[0], texts[1]);
    report << sameMessages(main->objectName(), messages[0], messages[1]);
    EXPECT_GT(texts[0].size(), 60);  // the walk reached the window's controls

    // Dialogs take the language when they are shown.
    struct Dialog {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> make;
        std::function<TAResStr(QDialog*)> messages;
    };
    const Dialog dialogs[] = {
        {"add-expression dialog", [main] { return std::unique_ptr<QDialog>(new TForm3(main)); },
         [](QDialog* d) { return static_cast<TForm3*>(d)->ResStr; }},
        {"about box", [main] { return std::unique_ptr<QDialog>(new TAboutBox(main)); }, nullptr},
        {"server catalogue dialog", [main] { return std::unique_ptr<QDialog>(new TServerName(main)); },
         [](QDialog* d) { return static_cast<TServerName*>(d)->ResStr; }},
    };
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.name);
        for (int i = 0; i < 2; ++i) {
            texts[i].clear();
            messages[i].clear();
            sLngType = languages[i];
            std::unique_ptr<QDialog> dialog = d.make();
            dialog->show();
            texts[i] = shownTexts(dialog.get());
            if (d.messages)
                messages[i] = d.messages(dialog.get());
            EXPECT_FALSE(texts[i].isEmpty());
        }
        report << sameTexts(texts[0], texts[1]);
        if (d.messages && !texts[0].isEmpty())
            report << sameMessages(texts[0].first().formName, messages[0], messages[1]);
    }
    sLngType = QStringLiteral("cz");

    EXPECT_TRUE(report.isEmpty()) << report.size() << " text(s) show in English with Slovak chosen:\n"
                                  << report.join(QStringLiteral("\n")).toStdString();
}

TEST(SlovakEverywhere, ARunThatFailsReportsInTheWindowsLanguage)
{
    // Source rows 1 and 2 share an id the target keeps unique: the run stops at
    // row 2 with a message the engine composes around the database's own text.
    QTemporaryDir dir;
    const QString src = dir.filePath("src.db"), dst = dir.filePath("dst.db");
    test::runSqlite(src, "create table items(id integer, name varchar(20)); insert into items values (1, 'a'), (1, 'b'), (2, 'c');");
    test::runSqlite(dst, "create table items(id integer primary key, name varchar(20));");
    struct Outcome { QString error; QString log; };
    auto run = [&](const QString& lng) {
        test::ScriptedPrompter prompts;
        test::ProgramWindow program(dir.path(),
                                    QStringLiteral("\uFEFFSrc;;SQLITE;;;Utf8;%1;\r\nDst;;SQLITE;;;Utf8;%2;\r\n").arg(src, dst).toUtf8());
        TForm1* form = program.form();
        test::runSqlite(dst, "delete from items;");
        test::pick(form->cmbServerNameSrc, "Src");
        test::pick(form->cmbDbNameSrc, "src");
        test::pick(form->ComboBox2, "items");
        test::pick(form->cmbServerNameDst, "Dst");
        test::pick(form->cmbDbNameDst, "dst");
        test::pick(form->ComboBox4, "items");
        form->SpeedButton1->click();
        if (lng == QLatin1String("sk"))
            form->btn2Click();
        form->btnRun->click();
        form->transferRunner->wait();
        const QStringList errors = prompts.texts(QStringLiteral("error"));
        EXPECT_EQ(errors.size(), 1);
        return Outcome{errors.value(0), form->memPriebeh->toPlainText()};
    };
    const Outcome english = run(QStringLiteral("cz"));
    const Outcome slovak = run(QStringLiteral("sk"));

    // The English run shows the phrases looked for below, so their absence in
    // the Slovak one means something.
    EXPECT_TRUE(english.error.startsWith(QStringLiteral("Source row 2, storing it in items"))) << english.error.toStdString();
    EXPECT_TRUE(english.error.endsWith(QStringLiteral("(1 row stored)"))) << english.error.toStdString();
    EXPECT_TRUE(slovak.error.startsWith(QString::fromUtf8("Zdrojový riadok 2, ukladanie do items"))) << slovak.error.toStdString();
    EXPECT_TRUE(slovak.error.endsWith(QString::fromUtf8("(uložené: 1 riadok)"))) << slovak.error.toStdString();
    EXPECT_TRUE(slovak.log.startsWith(QString::fromUtf8("Štart Prevodu..."))) << slovak.log.toStdString();

    // No phrase of two or more English words from the run's messages is left.
    QStringList left;
    for (const RunMessage& m : runMessages()) {
        for (const QString& piece : QString::fromUtf8(m.text).split(QRegularExpression(QStringLiteral("%\\d|\""))))
            if (piece.trimmed().count(QLatin1Char(' ')) >= 1 && (slovak.error + slovak.log).contains(piece.trimmed()))
                left << QStringLiteral("%1: \"%2\"").arg(QLatin1String(m.name), piece.trimmed());
    }
    EXPECT_TRUE(left.isEmpty()) << "English left in the Slovak run's messages (give the message a Slovak row in "
                                   "src/lang/main_lng.cpp):\n  "
                                << left.join(QStringLiteral("\n  ")).toStdString() << "\nerror: " << slovak.error.toStdString();
}
