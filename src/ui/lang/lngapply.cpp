/*
 * Moves texts between the language table and a live form in both directions. applyLngTable loads a
 * module's built-in text into the table, matches each row to a form component by its name and type
 * tag, writes the chosen language's text into it, and closes the table. collectFormTexts does the
 * reverse for the editor: it reopens the table with the language file, then merges the title,
 * component texts, grid column titles and messages the form shows now. Both reach the table only
 * through a LngTableAccess, and the language switch works by changing sLngType before applying.
 */
#include "ui/lang/lngapply.h"
#include "catalogue/dm1.h"
#include "catalogue/programdir.h"
#include "lang/builtinlng.h"
#include "ui/lang/formcomponents.h"
#include "lang/langstate.h"
#include "lang/lngmerge.h"
#include "lang/lngtable.h"
#include <QFileInfo>
#include <QWidget>

namespace movaro {

// The loader and the ID source both call the data module anew each time, so the access stays
// usable for as long as DM exists.
LngTableAccess dataModuleLngTable()
{
    LngTableAccess lt;
    lt.table = &DM->quLngText;
    lt.load = [](const QString& fileName, const QString& fileData) {
        DM->LoadFromMemTable(fileName, DM->quLngText, fileData);
    };
    lt.newId = [] { return DM->GetID(QString()); };
    return lt;
}

// For example, module "Main" gives "RepLngMain.ini" in the program's folder.
QString lngFileName(const QString& moduleName)
{
    return programFile(QStringLiteral("RepLng") + moduleName + QStringLiteral(".ini"));
}

namespace {

const QString kTForm = QStringLiteral("TForm");

// Grid rows are named "grid.field": for "grdX.Nazov" the dot is at index 4, so the grid is "grdX".
// Every column whose field gives that exact name, letter case included, takes the text. Other rows
// take the first component with that name in any letter case. A TForm row falls back to the form
// itself. A row that finds no component is treated as a message: a non-empty text goes into each
// TAResStr entry of that name, cut to 255 characters.
void applyRow(QWidget* form, const QList<QObject*>& components, const QString& tag, const QString& name,
              const QString& text, TAResStr& aResStr)
{
    if (tag == QLatin1String("TDBGrid")) {
        const int dot = name.indexOf(QLatin1Char('.'));
        if (dot < 0)
            return;
        const QString gridName = name.left(dot);
        QObject* grid = nullptr;
        for (QObject* c : components)
            if (c->objectName().compare(gridName, Qt::CaseInsensitive) == 0) {
                grid = c;
                break;
            }
        if (!grid)
            return;
        for (const GridColumn& col : gridColumns(grid))
            if (grid->objectName() + QLatin1Char('.') + col.fieldName == name)
                setGridColumnTitle(grid, col.column, text);
        return;
    }

    QObject* c = nullptr;
    for (QObject* o : components)
        if (o->objectName().compare(name, Qt::CaseInsensitive) == 0) {
            c = o;
            break;
        }
    // The form widget is not among formComponents, so its title row is found here.
    if (!c && tag == kTForm)
        c = form;
    if (!c) {
        if (tag == QLatin1String("TAResStr") && !text.isEmpty())
            for (TResourceStr& e : aResStr)
                if (e.Name == name)
                    e.Value = text.left(255);
        return;
    }

    static const QStringList captionTags = {
        QStringLiteral("TMenuItem"), QStringLiteral("TJvLookOutButton"), QStringLiteral("TJvLookOutPage"),
        QStringLiteral("TLabel"), QStringLiteral("TTabSheet"), QStringLiteral("TSpeedButton"),
        QStringLiteral("TGroupBox"), QStringLiteral("TJvgExtSpeedButton"), QStringLiteral("TCheckBox"),
        QStringLiteral("TRadioButton"), kTForm};
    // A tag outside these lists is skipped without error.
    if (captionTags.contains(tag))
        setComponentCaption(c, text);
    else if (tag == QLatin1String("TSpeedButton.Hint"))
        setComponentHint(c, text);
    else if (tag == QLatin1String("TJvGradientHeaderPanel"))
        setHeaderPanelCaption(c, text);
}

} // namespace

void applyLngTable(LocalizedForm& form, const QString& lng, TAResStr& aResStr, const LngTableAccess& lt)
{
    // The table is read after the load. Rows left there before the load stay in it and are applied
    // too.
    db::MemTable& t = *lt.table;
    const QString module = form.moduleName();
    try {
        lt.load(lngFileName(module), builtInLngTable(module));
    } catch (...) {
        // A missing or unreadable language file leaves the rows read so far.
    }
    try {
        // A load that failed without opening the table applies nothing, and the table is still
        // closed.
        if (t.active()) {
            QWidget* w = form.formWidget();
            const QList<QObject*> components = formComponents(w);
            // An unknown language has no column: its rows show the Slovak text.
            const int textField = t.fieldIndex(QStringLiteral("Text_") + lng);
            // An unposted edit is settled and every row is fetched before recordCount is trusted.
            t.checkBrowseMode();
            t.fetchAll();
            for (int i = 0; i < t.recordCount(); ++i) {
                QString text = textField >= 0 ? t.valueAt(i, textField).toText() : QString();
                // An empty text in the chosen language falls back to the Slovak text, which may
                // itself be empty.
                if (text.isEmpty())
                    text = t.valueAt(i, fText_sk).toText();
                applyRow(w, components, t.valueAt(i, fTypecompo).toText(), t.valueAt(i, fComponame).toText(),
                         text, aResStr);
            }
        }
    } catch (...) {
        // The table is closed on every path, including when applying a row throws.
        t.close();
        throw;
    }
    t.close();
}

void collectFormTexts(LocalizedForm& form, const TAResStr& aResStr, const LngTableAccess& lt)
{
    db::MemTable& t = *lt.table;
    QWidget* w = form.formWidget();
    const QString formName = w->objectName();
    // Reopening starts from an empty table, so only the file's rows and the form's texts end up in
    // it.
    t.close();
    t.open();
    const QString file = lngFileName(form.moduleName());
    try {
        lt.load(file, QString());
    } catch (...) {
        // No language file yet: the table holds only what the form shows. A file
        // that is there but cannot be read as the format's text must not be
        // replaced by what the form shows: the caller refuses to edit it.
        if (QFileInfo::exists(file))
            throw;
    }
    if (!t.active())
        t.open();
    auto merge = [&](const QString& compo, const QString& tag, const QString& text) {
        saveToLngText(t, formName, compo, tag, text, lt.newId);
    };
    // The form's own title is merged first, under its own name and the TForm tag.
    merge(formName, kTForm, w->windowTitle());
    for (QObject* c : formComponents(w)) {
        if (isPlainDataGrid(c)) {
            for (const GridColumn& col : gridColumns(c))
                merge(c->objectName() + QLatin1Char('.') + col.fieldName, QStringLiteral("TDBGrid"), col.title);
            continue;
        }
        const QString tag = componentTag(c);
        if (tag.isEmpty())
            continue;
        merge(c->objectName(), tag, componentCaption(c));
        if (tag == QLatin1String("TSpeedButton")) {
            const QString hint = componentHint(c);
            // Empty hints get no row.
            if (!hint.isEmpty())
                merge(c->objectName(), QStringLiteral("TSpeedButton.Hint"), hint);
        }
    }
    for (const TResourceStr& e : aResStr)
        merge(e.Name, QStringLiteral("TAResStr"), e.Value);
    // The cursor ends on the first row, where the editor's grid starts.
    t.first();
}

void applyLanguage(LocalizedForm& form)
{
    applyLngTable(form, sLngType, form.resStr(), dataModuleLngTable());
}

void switchLanguage(LocalizedForm& form, const QString& lng)
{
    // The global changes first, because applyLanguage reads sLngType.
    sLngType = lng;
    applyLanguage(form);
}

} // namespace movaro
