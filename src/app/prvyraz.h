#pragma once
// TForm3: the add-expression dialog. Builds one mapping entry: a source field, or
// a constant, for a target field.
#include "ui/lang/localizedform.h"
#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedLayout;
class QToolButton;

namespace movaro {

class TForm3 : public QDialog, public LocalizedForm {
    Q_OBJECT
public:
    explicit TForm3(QWidget* owner = nullptr);

    QWidget* formWidget() override { return this; }
    QString moduleName() const override { return QStringLiteral("PrVyraz"); }
    TAResStr& resStr() override { return ResStr; }
    // Why OK is disabled: a source field (with "Assign Field") or the target
    // field is still "<None>".
    TAResStr ResStr;
    void ResStrCreate();

    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QToolButton* btnLngText = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QLabel* lblOkHint = nullptr;

    void FormShow();
    void SetCmbAleboEdt(bool Value);

public slots:
    void RadioButton1Click();
    void RadioButton2Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void btnLngTextClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // Enables OK only when it would add an entry, and says why not.
    void updateOk();
    QStackedLayout* stack_ = nullptr;
};

// The dialog while it is open, and the entry it produced.
extern TForm3* Form3;
extern QString sVyraz;

} // namespace movaro
