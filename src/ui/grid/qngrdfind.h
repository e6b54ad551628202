#pragma once
// TfmQnGrdFind: the grid's find dialog. Searches the grid's data set for a text in
// one column or in all of them, row by row from the current one, and moves the
// grid to each hit in turn. The search reads the rows without moving the cursor
// (so the grid does not repaint per row) and Esc interrupts it.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace movaro {

class TQnSuperGrid;

class TfmQnGrdFind : public QDialog {
    Q_OBJECT
public:
    explicit TfmQnGrdFind(QWidget* owner = nullptr);

    TQnSuperGrid* grdGrid = nullptr;
    // Position in Columns of the last hit in the current row; -1 starts a row anew.
    int iFoundLastField = -1;

    void FormShow();
    void btnHladatClick(QObject* Sender);
    void btnDalsiClick(QObject* Sender);
    void btnZrusitClick();
    // True on a hit (the grid is on it); false when not found or interrupted.
    bool Find(QObject* Sender, const QString& sFindText, bool bHladatOdZaciatku);
    int GetIndexZvolenehoStlpca() const;
    // Whether a search is running (Esc interrupts it instead of closing).
    bool searching() const { return searching_; }

    QGroupBox* grpVyhladat;
    QLabel* lblHladat;
    QLineEdit* edtHladat;
    QLabel* lblVyberStlpec;
    QComboBox* cmbVyberStlpec;
    QCheckBox* chkHladatOdZaciatku;
    QLabel* imgFind;
    QPushButton* btnHladat;
    QPushButton* btnDalsi;
    QPushButton* btnZrusit;
    QStatusBar* stbStatusBar;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

private:
    void notFound(QObject* Sender);
    bool searching_ = false;
    bool interrupted_ = false;
};

} // namespace movaro
