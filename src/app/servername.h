#pragma once
// TServerName: the server catalogue dialog. Shows the catalogue (the data
// module's quServers) in a grid, edits it with a record navigator and one editor
// per field, tests a server's connection, and hands back the server chosen with
// OK. It reads "RepConn.ini" when shown and writes it back when it closes.
#include "ui/lang/localizedform.h"
#include "ui/dbcontrols.h"
#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace movaro {

class ConnectionTest;
class TQnSuperGrid;

class TServerName : public QDialog, public LocalizedForm {
    Q_OBJECT
public:
    explicit TServerName(QWidget* owner = nullptr);
    ~TServerName() override;

    QWidget* formWidget() override { return this; }
    QString moduleName() const override { return QStringLiteral("ServerNameU"); }
    TAResStr& resStr() override { return ResStr; }
    TAResStr ResStr;
    void ResStrCreate();

    // The ServerName handed back: the current row's when the dialog was closed
    // with OK, else empty.
    QString sResult;

    QWidget* pnl1 = nullptr;
    QGroupBox* grpGrid = nullptr;
    TQnSuperGrid* qngServers = nullptr;
    QGroupBox* grpServerNameTop = nullptr;
    TDBNavigator* dbnServers = nullptr;
    QLabel* lblServerName = nullptr;
    QLineEdit* edtServerName = nullptr;
    QLabel* lblServerAddress = nullptr;
    QLineEdit* edtServerAddress = nullptr;
    QToolButton* btnTest = nullptr;
    QLabel* lblDriverName = nullptr;
    QComboBox* cmbDriverName = nullptr;
    QLabel* lblUserName = nullptr;
    QLineEdit* edtUserName = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* edtPassword = nullptr;
    QCheckBox* chkShowPassword = nullptr;  // shows the masked password while checked
    QLabel* lblCharacterSet = nullptr;
    QComboBox* edtCharacterSet = nullptr;
    QLabel* lblPathFileIB = nullptr;
    QLineEdit* edtPathFileIB = nullptr;
    QToolButton* btnGetPathFIleIB = nullptr;
    QWidget* pnl2 = nullptr;
    QToolButton* btnOk = nullptr;
    QToolButton* btnStorno = nullptr;
    QToolButton* btnLngText = nullptr;

    void FormShow();
    // Completes a pending edit and writes the catalogue; false keeps the dialog
    // open (the pending row holds a value the file cannot keep).
    bool FormClose();

    // The catalogue could not be read: the dialog only browses and never writes
    // the file.
    bool catalogueRefused() const { return refused_; }
    // A connection test is waiting for its server.
    bool testRunning() const;

public slots:
    void btnOkClick();
    void btnStornoClick();
    void btnTestClick();
    void quServersAfterScroll();
    void btnGetPathFIleIBClick();
    void btnLngTextClick();

signals:
    // A connection test finished and its message was shown.
    void testFinished();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void loadCatalogue();
    void layOutColumns();
    void setReadOnly(bool ro);
    // Shows a refused post or edit and puts the caret where the fault is.
    void showError(const QString& text);
    void testDone(const QString& error);
    QString fieldCaption(int field) const;

    QList<TDBFieldLink*> links_;  // by catalogue field, in field order
    DataSetLink scrollLink_;      // quServersAfterScroll while the dialog is shown
    ConnectionTest* test_ = nullptr;
    bool shown_ = false;
    bool closed_ = false;
    bool refused_ = false;
    bool busyCursor_ = false;
    int refusedField_ = -1;
};

// The dialog while it is open (set by its caller).
extern TServerName* ServerName;

} // namespace movaro
