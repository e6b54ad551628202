#pragma once
// TfmQnGrdFilter: the grid's filter builder. Conditions are composed one line at a
// time in a small editor, the grid's column visibility and colour scheme are
// chosen, checked columns are exported to .xls, and the grid's statement is shown
// clause by clause. The dialog edits a copy of the grid's condition rows: only a
// confirmation whose filter text the data set accepts changes the grid.
#include "db/filtercondition.h"
#include "ui/filter/grdfilterstruct.h"
#include <QDialog>
#include <array>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QTreeWidget;

namespace movaro {

namespace db { class DataSet; }
class TQnSuperGrid;

class TfmQnGrdFilter : public QDialog {
    Q_OBJECT
public:
    enum Page { pgFilter = 0, pgViditelnost = 1, pgColor = 2, pgExport = 3, pgSQLText = 4 };

    explicit TfmQnGrdFilter(QWidget* parent = nullptr);
    ~TfmQnGrdFilter() override;

    // Set by the grid before FormShow.
    TQnSuperGrid* grdGrid = nullptr;
    TGrdFilterStruct* GrdFilterStruct = nullptr;
    int ActiveColorShemeGrid = 1;

    // Fills the lists and pages from the grid and loads line 0; the condition list
    // takes the lines of the data set's filter text.
    void FormShow();
    TControls sControlsAll() const;
    void ZapisatCondition(bool bPrepisat);
    QString GetFieldName(const QString& sFullFldName) const;
    QString GetOperator(const QString& sFullFldName, int iIndex) const;
    void GetClauseForLstSQLText();
    // The grid's "Zrušiť Filter": removes every condition and the data set's filter.
    void RemoveFilter();

    // Why the editor's state could not be written as a line; empty when it could.
    QString conditionError() const;
    // The rows the dialog edits (the grid's rows are replaced on confirmation).
    const TGrdFilterStruct& workingRows() const { return rows_; }

    // -- condition page
    QTabWidget* pgcFilter;
    QWidget* pnlFilterKriteria;
    QToolButton* btnStlpecHodnota;
    QToolButton* btnStlpecTwo;
    QPushButton* btnPrvaZtvorka;
    QLineEdit* edtPrvaZatvorka;
    QToolButton* btnDelPrvaZatvorka;
    QCheckBox* chkOperNOT;
    QPushButton* btnLavaZatvPlus;
    QLineEdit* edtDruhaZatvorka;
    QToolButton* btnDelDruhaZatvorka;
    QComboBox* cmbStlpec1;
    QComboBox* cmbOperator;
    QComboBox* cmbStlpec2;
    QLineEdit* edtStlpec2;
    QLabel* lblStlpec2;
    QLineEdit* edtPoslednaZatvorka;
    QPushButton* btnPoslednaZatvorka;
    QToolButton* btnDelPoslednaZatvorka;
    QRadioButton* rbOperAND;
    QRadioButton* rbOperOR;
    QRadioButton* rbBezOper;
    QLabel* lblConditionError;
    QListWidget* lstCondition;
    QPushButton* btnZapisat;
    QPushButton* btnZmazat;
    QPushButton* btnPotvrdit;
    QPushButton* btnZrusit;
    QPushButton* btnPrepisat;

    // -- visibility page
    QTableWidget* grdViditelnost;
    QPushButton* btnZobrazitVsetko;
    QPushButton* btnSkrytVsetko;

    // -- colour page
    QWidget* pnlColorGrid;
    std::array<QToolButton*, 6> colorButtons{};  // in scheme order 0..5
    QToolButton* btnWhiteColor;
    QToolButton* btnOrigColor;
    QToolButton* btnYellowColor;
    QToolButton* btnBlueColor;
    QToolButton* btnLightColor;
    QToolButton* btnDarkColor;

    // -- export page
    QTableWidget* grdExportToExcel;
    QPushButton* btnExportToExcel;
    QCheckBox* chkExportFyzNazov;
    QCheckBox* chkOpenAfterSave;

    // -- SQL text page
    QTreeWidget* tvSQLText;
    QPlainTextEdit* memSQLText;

public slots:
    void btnPotvrditClick();
    void btnZrusitClick();
    void btnZapisatClick();
    void btnZmazatClick();
    void btnPrepisatClick();
    void lstConditionClick();
    void chkOperNOTClick();
    void btnStlpecHodnotaClick();
    void btnStlpecTwoClick();
    void SetViditelnostColumns(bool bCheckAll);
    void btnExportToExcelClick();
    void lstSQLTextClick();

public:
    void reject() override;  // Esc and the title bar's close: Zrušiť

private:
    void buildConditionPage(QWidget* page);
    void buildVisibilityPage(QWidget* page);
    void buildColorPage(QWidget* page);
    void buildExportPage(QWidget* page);
    void buildSqlPage(QWidget* page);
    QWidget* pageButtons(bool withConfirm);
    void ShowViditelnostStlpcov();
    void ShowGrdExportToExcel();
    void setupCheckGrid(QTableWidget* g, const QStringList& headers, const QList<int>& widths);
    static void toggleRow(QTableWidget* g, int row);
    bool eventFilter(QObject* o, QEvent* e) override;
    db::DataSet* dataSet() const;
    QString sqlText() const;
    std::optional<db::ConditionOperator> selectedOperator() const;
    int fieldTypeOf(const QString& fieldName) const;
    void showConditionError(const QString& text);
    void loadLine(int i);
    void selectLineQuietly(int i);

    TGrdFilterStruct rows_;
    bool bMozemZapisatCondition = true;
    bool selectingQuietly_ = false;
    int errorLine_ = -1;  // the line the editor could not rewrite, or -1
    QString conditionError_;
};

} // namespace movaro
