#include "app/prvyraz.h"
#include "transfer/mappingentry.h"
#include "catalogue/dm1.h"
#include "lang/langstate.h"
#include "ui/lang/lngapply.h"
#include "ui/lang/lngeditor.h"
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace movaro {

TForm3* Form3 = nullptr;
QString sVyraz;

namespace {
const QString kNone = QStringLiteral("<None>");

QStringList fieldLines(const QString& copy)
{
    QStringList lines = copy.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
} // namespace

TForm3::TForm3(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Pridať Nový Výraz"));
    GroupBox1 = new QGroupBox(QStringLiteral("Nový Výraz:"));
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    RadioButton1 = new QRadioButton(QStringLiteral("Priradiť Field"));
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Priradiť Hodnotu"));
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    Label1 = new QLabel(QStringLiteral("Pridať Výraz:"));
    Label1->setObjectName(QStringLiteral("Label1"));
    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    Edit1 = new QLineEdit;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label2 = new QLabel(QStringLiteral(">>"));
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    ComboBox2 = new QComboBox;
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    for (QComboBox* c : {ComboBox1, ComboBox2}) {
        c->setMinimumContentsLength(24);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    btnLngText = new QToolButton;
    btnLngText->setObjectName(QStringLiteral("btnLngText"));
    btnLngText->setText(QStringLiteral("Language"));
    BitBtn1 = new QPushButton(QStringLiteral("&Ok"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("&Storno"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    // ComboBox1 and Edit1 share one place.
    auto* place = new QWidget;
    auto* stack = new QStackedLayout(place);
    stack->setStackingMode(QStackedLayout::StackOne);
    stack->addWidget(ComboBox1);
    stack->addWidget(Edit1);
    Edit1->hide();

    auto* g = new QGridLayout(GroupBox1);
    g->addWidget(RadioButton1, 0, 0);
    g->addWidget(RadioButton2, 0, 1);
    g->addWidget(Label1, 1, 0, 1, 3);
    g->addWidget(place, 2, 0);
    g->addWidget(Label2, 2, 1, Qt::AlignCenter);
    g->addWidget(ComboBox2, 2, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnLngText);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(GroupBox1);
    v->addLayout(buttons);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(RadioButton1, &QRadioButton::clicked, this, &TForm3::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TForm3::RadioButton2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm3::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm3::BitBtn2Click);
    connect(btnLngText, &QToolButton::clicked, this, &TForm3::btnLngTextClick);
}

void TForm3::showEvent(QShowEvent* e)
{
    FormShow();
    QDialog::showEvent(e);
}

void TForm3::FormShow()
{
    btnLngText->setVisible(bLngVisible);
    applyLanguage(*this);
    ComboBox1->clear();
    ComboBox1->addItems(fieldLines(sFieldNameS));
    ComboBox1->insertItem(0, kNone);
    ComboBox1->setCurrentIndex(0);
    ComboBox2->clear();
    ComboBox2->addItems(fieldLines(sFieldNameD));
    ComboBox2->insertItem(0, kNone);
    ComboBox2->setCurrentIndex(0);
}

void TForm3::SetCmbAleboEdt(bool Value)
{
    ComboBox1->setVisible(Value);
    Edit1->setVisible(!Value);
    if (auto* stack = qobject_cast<QStackedLayout*>(ComboBox1->parentWidget()->layout()))
        stack->setCurrentWidget(Value ? static_cast<QWidget*>(ComboBox1) : Edit1);
}

void TForm3::RadioButton1Click() { SetCmbAleboEdt(RadioButton1->isChecked()); }
void TForm3::RadioButton2Click() { SetCmbAleboEdt(!RadioButton2->isChecked()); }

void TForm3::BitBtn1Click()
{
    const bool field = RadioButton1->isChecked();
    if (field && ComboBox1->currentIndex() <= 0)
        return;
    if (ComboBox2->currentIndex() <= 0)
        return;
    if (field)
        sVyraz = ComboBox1->currentText() + kMapSeparator + ComboBox2->currentText();
    else
        sVyraz = QLatin1Char('"') + Edit1->text() + QLatin1Char('"') + kMapSeparator + ComboBox2->currentText();
    accept();
}

void TForm3::BitBtn2Click() { reject(); }

void TForm3::btnLngTextClick() { TLngEditor::ShowLanguageEditor(*this, ResStr); }

} // namespace movaro
