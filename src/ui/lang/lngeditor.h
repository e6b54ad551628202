#pragma once
// TLngEditor: the maintenance window for a localised form's texts. It gathers the
// form's texts and messages into the language table, lets the maintainer edit
// the Slovak and English texts, keeps them in the form's language file and
// exports them as the language unit that becomes the form's built-in table.
#include "ui/lang/lngapply.h"
#include <QDialog>

class QPushButton;
class QTableView;

namespace movaro {

class DataSetModel;

class TLngEditor : public QDialog {
    Q_OBJECT
public:
    // `owner` is the form being edited (may be null).
    explicit TLngEditor(QWidget* owner = nullptr);
    ~TLngEditor() override;

    LocalizedForm* LngForm = nullptr;  // not owned
    TAResStr* LngArray = nullptr;      // the form's message list, shared with it

    // Applies language `Lng` to the form and its message list (what every localised
    // form does when shown, and the main window on a language switch).
    static void SetCaptionForm(LocalizedForm& LngForm, const QString& Lng, TAResStr& aResStr);
    // Opens the editor modally for `lngForm` and returns when it is closed. It
    // does not reapply texts to the form: edits reach the program through the
    // exported unit.
    static void ShowLanguageEditor(LocalizedForm& lngForm, TAResStr& aResStr);

    void SetCaptionsForm(LocalizedForm& LngForm, const QString& Lng, TAResStr& aResStr);
    void LoadForm(LocalizedForm& LngForm);
    void SaveToLngText(const QString& sFormName, const QString& sCompoName, const QString& sTypeCompo,
                       const QString& sTextSk);
    // Writes the language unit FileName + "_Lng.pas" into the program's folder;
    // FileName is a module name. Throws DbError naming the file when it fails.
    void ExportToCsvFile(const QString& FileName);

    QTableView* grdLngEditor = nullptr;
    QPushButton* btn1 = nullptr;
    QPushButton* btnZavriet = nullptr;

    // Handlers.
    void FormShow();
    void FormClose();
    void btn1Click();
    void btnZavrietClick();

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void setupColumns();
    void insertRow();
    void deleteRow();

    LngTableAccess lt_;
    DataSetModel* model_ = nullptr;
    bool shown_ = false;   // FormShow ran: closing saves
    bool closed_ = false;  // FormClose ran
    bool refused_ = false; // the language file could not be read: never overwritten
};

} // namespace movaro
