/*
 * A modal editor over the data module's language table. ShowLanguageEditor runs it through the
 * prompter. The first show collects the form's texts into the table with collectFormTexts, and
 * closing writes the table to the form's language file. Three flags set the order of events:
 * shown_ makes a save possible at all, closed_ keeps the save to one run, and refused_ protects a
 * file that could not be read. In the grid, Insert adds a row and Ctrl+Delete removes the current
 * one.
 */
#include "ui/lang/lngeditor.h"
#include "ui/prompter.h"
#include "catalogue/dm1.h"
#include "catalogue/programdir.h"
#include "ui/grid/datasetmodel.h"
#include "db/dberror.h"
#include "lang/lngmerge.h"
#include "lang/lngtable.h"
#include "lang/lngunit.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace movaro {

namespace {

// The title of the window, also used as the title of every message box it shows.
const QString kCaption = QStringLiteral("Language Editor");

// The component name is what a row is found by: shown, never edited here.
class LngTextModel : public DataSetModel {
public:
    using DataSetModel::DataSetModel;
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = DataSetModel::flags(index);
        // Model columns are field indexes, so fComponame is the field's column.
        if (index.column() == fComponame)
            f &= ~Qt::ItemIsEditable;
        return f;
    }
};

// Cell editors stop at the field's length and refuse ";", which the language
// file and the exported unit cannot hold.
class LngTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* le = qobject_cast<QLineEdit*>(w)) {
            const db::FieldDefs defs = lngTextFieldDefs();
            // A field with no size keeps an unlimited editor; only line editors get these limits.
            if (index.column() < defs.size() && defs[index.column()].size > 0)
                le->setMaxLength(defs[index.column()].size);
            // The validator is parented to the editor and goes away with it.
            le->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^;]*")), le));
        }
        return w;
    }
};

} // namespace

// lt_ is taken once, and every instance method works on that same table.
TLngEditor::TLngEditor(QWidget* owner) : QDialog(owner), lt_(dataModuleLngTable())
{
    setObjectName(QStringLiteral("LngEditor"));
    setWindowTitle(kCaption);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(1106, 630);

    grdLngEditor = new QTableView(this);
    grdLngEditor->setObjectName(QStringLiteral("grdLngEditor"));
    grdLngEditor->setMinimumSize(200, 100);
    grdLngEditor->resize(1090, 569);
    model_ = new LngTextModel(this);
    model_->setDataSet(lt_.table);
    grdLngEditor->setModel(model_);
    grdLngEditor->setItemDelegate(new LngTextDelegate(grdLngEditor));
    grdLngEditor->setSelectionBehavior(QAbstractItemView::SelectItems);
    // The filter catches the grid's Insert and Ctrl+Delete keys; see eventFilter.
    grdLngEditor->installEventFilter(this);
    // Titles, widths and hidden columns are set again whenever the model rebuilds its columns.
    connect(model_, &QAbstractItemModel::modelReset, this, &TLngEditor::setupColumns);
    connect(model_, &QAbstractItemModel::columnsInserted, this, &TLngEditor::setupColumns);
    connect(grdLngEditor->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) { model_->setCurrentRow(cur.row()); });

    btn1 = new QPushButton(QStringLiteral("Export do CSV súboru..."), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->setFixedSize(146, 30);
    btnZavriet = new QPushButton(QStringLiteral("Zavrieť"), this);
    btnZavriet->setObjectName(QStringLiteral("btnZavriet"));
    btnZavriet->setFixedSize(121, 30);
    // With autoDefault off, Enter pressed in the grid does not click either button.
    btn1->setAutoDefault(false);
    btnZavriet->setAutoDefault(false);
    connect(btn1, &QPushButton::clicked, this, &TLngEditor::btn1Click);
    connect(btnZavriet, &QPushButton::clicked, this, &TLngEditor::btnZavrietClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn1);
    buttons->addWidget(btnZavriet);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(grdLngEditor, 1);
    layout->addLayout(buttons);
    setupColumns();
}

TLngEditor::~TLngEditor() = default;

void TLngEditor::setupColumns()
{
    // The grid's columns are the field indexes, so one field number serves as both model column
    // and view column.
    const struct { int field; const char* title; int width; } shown[] = {
        {fComponame, "Názov komponenty", 200}, {fText_sk, "Text SK", 425}, {fText_cz, "Text EN", 425}};
    for (const auto& c : shown) {
        model_->setColumnTitle(c.field, QString::fromUtf8(c.title));
        grdLngEditor->setColumnWidth(c.field, c.width);
    }
    for (int f : {int(fIdLngText), int(fFormname), int(fTypecompo)})
        grdLngEditor->setColumnHidden(f, true);
}

void TLngEditor::SetCaptionForm(LocalizedForm& LngForm, const QString& Lng, TAResStr& aResStr)
{
    applyLngTable(LngForm, Lng, aResStr, dataModuleLngTable());
}

void TLngEditor::ShowLanguageEditor(LocalizedForm& lngForm, TAResStr& aResStr)
{
    // The editor lives on the stack and is owned by the edited form's widget. It is gone when this
    // function returns.
    TLngEditor editor(lngForm.formWidget());
    editor.LngForm = &lngForm;
    editor.LngArray = &aResStr;
    prompter().exec(&editor);
    // An exec that ends without done() (such as a scripted prompter) still gets its one save.
    if (!editor.closed_)
        editor.FormClose();
}

void TLngEditor::SetCaptionsForm(LocalizedForm& LngForm, const QString& Lng, TAResStr& aResStr)
{
    applyLngTable(LngForm, Lng, aResStr, lt_);
}

void TLngEditor::LoadForm(LocalizedForm& LngForm)
{
    // With no message list set, an empty one stands in, so only the form's texts are merged.
    static const TAResStr none;
    collectFormTexts(LngForm, LngArray ? *LngArray : none, lt_);
}

void TLngEditor::SaveToLngText(const QString& sFormName, const QString& sCompoName, const QString& sTypeCompo,
                               const QString& sTextSk)
{
    saveToLngText(*lt_.table, sFormName, sCompoName, sTypeCompo, sTextSk, lt_.newId);
}

void TLngEditor::ExportToCsvFile(const QString& FileName)
{
    // The unit text comes from the table's rows in their current order.
    const QString text = lngUnitText(FileName, lngRowTexts(*lt_.table));
    writeLngUnitFile(programFile(FileName + QStringLiteral("_Lng.pas")), text);
}

void TLngEditor::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only the first show collects; later shows keep the maintainer's edits.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TLngEditor::FormShow()
{
    // Set here as well, so a direct call also allows the save at closing.
    shown_ = true;
    if (!LngForm)
        return;
    try {
        LoadForm(*LngForm);
    } catch (const db::DbError& e) {
        // Saving at the close would replace the file with what the form shows:
        // the file stays as it is and the editor closes.
        refused_ = true;
        prompter().error(this, kCaption, QStringLiteral("The language file \"%1\" cannot be edited and was left as it is: %2")
                                             .arg(lngFileName(LngForm->moduleName()), e.text()));
        // The reject is queued, so the dialog closes once the show has finished. The done() it
        // reaches returns early because refused_ is set.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    }
}

void TLngEditor::done(int r)
{
    // The save runs before the dialog finishes, and it runs only once.
    if (!closed_)
        FormClose();
    QDialog::done(r);
}

void TLngEditor::FormClose()
{
    closed_ = true;
    // The save is skipped when the editor was never shown, has no form, or could not read the
    // file.
    if (!shown_ || !LngForm || refused_)
        return;
    const QString file = lngFileName(LngForm->moduleName());
    try {
        // The whole table is written, including rows the maintainer added or deleted.
        DM->MemTableToSave(file, *lt_.table);
    } catch (const db::DbError& e) {
        // Closing still closes; the maintainer learns the edits did not reach the file.
        prompter().error(this, kCaption, QStringLiteral("The language file \"%1\" was not saved: %2").arg(file, e.text()));
    } catch (const std::exception& e) {
        prompter().error(this, kCaption, QStringLiteral("The language file \"%1\" was not saved: %2")
                                             .arg(file, QString::fromLocal8Bit(e.what())));
    }
}

void TLngEditor::btnZavrietClick()
{
    // For a shown dialog, close() leads through reject to done, and so to the save.
    close();
}

void TLngEditor::btn1Click()
{
    if (!LngForm)
        return;
    try {
        ExportToCsvFile(LngForm->moduleName());
    } catch (const db::DbError& e) {
        prompter().error(this, kCaption, e.text());
    }
}

void TLngEditor::insertRow()
{
    db::MemTable& t = *lt_.table;
    if (!t.active())
        return;
    t.append();
    // The new row gets its ID and is posted at once, before any text is typed.
    t.setValue(fIdLngText, db::Value(lt_.newId()));
    t.post();
    // The view goes to the Slovak text cell of the posted record and opens its editor there.
    const QModelIndex idx = model_->index(t.currentIndex(), fText_sk);
    grdLngEditor->setCurrentIndex(idx);
    grdLngEditor->edit(idx);
}

void TLngEditor::deleteRow()
{
    db::MemTable& t = *lt_.table;
    const QModelIndex cur = grdLngEditor->currentIndex();
    if (!t.active() || !cur.isValid())
        return;
    // Nothing is deleted unless the maintainer confirms.
    if (!prompter().confirm(this, kCaption, QStringLiteral("Delete record?")))
        return;
    // View rows are table records, so the cursor moves to the chosen row before the delete.
    t.moveTo(cur.row());
    t.deleteRecord();
}

bool TLngEditor::eventFilter(QObject* o, QEvent* e)
{
    // Keys typed into an open cell editor belong to the text.
    const bool cellEditing = QApplication::focusWidget() && QApplication::focusWidget() != grdLngEditor;
    // Returning true stops the grid from also acting on the key.
    if (o == grdLngEditor && e->type() == QEvent::KeyPress && !cellEditing) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Insert && k->modifiers() == Qt::NoModifier) {
            insertRow();
            return true;
        }
        if (k->key() == Qt::Key_Delete && k->modifiers() == Qt::ControlModifier) {
            deleteRow();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

} // namespace movaro
