/*
 * Builds one mapping entry, either a source field or a quoted constant paired with a target field,
 * joined by kMapSeparator and left in the global sVyraz when OK is pressed. Each time the dialog
 * is shown it applies the current language and refills both field lists from sFieldNameS and
 * sFieldNameD, with "<None>" at index 0. The radio buttons switch a stacked layout between the
 * source-field list and the constant editor. updateOk keeps OK disabled, with the reason shown
 * beside it, until the chosen mode has every field it needs.
 */
#include "app/prvyraz.h"
#include "transfer/mappingentry.h"
#include "catalogue/dm1.h"
#include "lang/langstate.h"
#include "lang/resstr.h"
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
// The placeholder at index 0 of both lists. updateOk and BitBtn1Click treat index 0, or -1 on an
// empty list, as no choice.
const QString kNone = QStringLiteral("<None>");

// Splits a CRLF-separated list, dropping the one empty piece a trailing CRLF leaves. For example,
// "A\r\nB\r\n" gives A and B, and an empty string gives no lines at all.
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

    // Says why OK is disabled while a field is not chosen. Its text comes from the
    // message list, so it stays unnamed: the language editor collects named
    // labels as fixed captions.
    lblOkHint = new QLabel;
    // Draws the hint in the palette's disabled text colour.
    QPalette hintPalette = lblOkHint->palette();
    hintPalette.setColor(QPalette::WindowText, hintPalette.color(QPalette::Disabled, QPalette::WindowText));
    lblOkHint->setPalette(hintPalette);

    // ComboBox1 and Edit1 share one place.
    auto* place = new QWidget;
    stack_ = new QStackedLayout(place);
    // StackOne shows only the current widget. ComboBox1, added first, is current at start, which
    // matches RadioButton1 being checked.
    stack_->setStackingMode(QStackedLayout::StackOne);
    stack_->addWidget(ComboBox1);
    stack_->addWidget(Edit1);

    auto* g = new QGridLayout(GroupBox1);
    g->addWidget(RadioButton1, 0, 0);
    g->addWidget(RadioButton2, 0, 1);
    g->addWidget(Label1, 1, 0, 1, 3);
    g->addWidget(place, 2, 0);
    g->addWidget(Label2, 2, 1, Qt::AlignCenter);
    g->addWidget(ComboBox2, 2, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnLngText);
    buttons->addWidget(lblOkHint, 1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(GroupBox1);
    v->addLayout(buttons);
    // With SetFixedSize the dialog always takes its layout's size hint and cannot be resized by
    // the user.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(RadioButton1, &QRadioButton::clicked, this, &TForm3::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TForm3::RadioButton2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm3::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm3::BitBtn2Click);
    connect(btnLngText, &QToolButton::clicked, this, &TForm3::btnLngTextClick);
    for (QComboBox* c : {ComboBox1, ComboBox2})
        connect(c, &QComboBox::currentIndexChanged, this, &TForm3::updateOk);
    ResStrCreate();
}

void TForm3::ResStrCreate()
{
    ResStr = {
        {QStringLiteral("rsVyberteZdrojovyField"), QStringLiteral("Vyberte zdrojový field.")},
        {QStringLiteral("rsVyberteCielovyField"), QStringLiteral("Vyberte cieľový field.")},
    };
}

void TForm3::showEvent(QShowEvent* e)
{
    FormShow();
    QDialog::showEvent(e);
}

// Both lists are cleared and refilled on every show, so choices from an earlier showing do not
// survive. "<None>" is inserted after the fields and selected, so OK starts disabled.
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
    updateOk();
}

void TForm3::SetCmbAleboEdt(bool Value)
{
    // Only the stack switches the two: an editor shown by hand before it becomes
    // the stack's current widget keeps the size Qt gives unplaced widgets
    // (640 x 480), and its text and caret, centred in that height, fall below the
    // visible strip.
    stack_->setCurrentWidget(Value ? static_cast<QWidget*>(ComboBox1) : Edit1);
    updateOk();
}

// For example, in Assign Field mode with both lists on "<None>", both messages are joined by a
// space. In Assign Value mode with a target chosen, the text is empty, which enables OK and clears
// the tooltip and the hint.
void TForm3::updateOk()
{
    QStringList missing;
    if (RadioButton1->isChecked() && ComboBox1->currentIndex() <= 0)
        missing << GetResStr(QStringLiteral("rsVyberteZdrojovyField"), ResStr);
    if (ComboBox2->currentIndex() <= 0)
        missing << GetResStr(QStringLiteral("rsVyberteCielovyField"), ResStr);
    const QString why = missing.join(QLatin1Char(' '));
    BitBtn1->setEnabled(why.isEmpty());
    BitBtn1->setToolTip(why);
    lblOkHint->setText(why);
}

void TForm3::RadioButton1Click() { SetCmbAleboEdt(RadioButton1->isChecked()); }
// Both handlers pass true to show the field list and false to show the constant editor.
void TForm3::RadioButton2Click() { SetCmbAleboEdt(!RadioButton2->isChecked()); }

// Repeats updateOk's checks, so OK reached while a field is missing adds nothing. Source field ID
// to target KOD gives "ID" + kMapSeparator + "KOD". The constant abc gives "\"abc\"" +
// kMapSeparator + "KOD".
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
    // The caller reads sVyraz after Accepted. Cancel leaves sVyraz with whatever value it held
    // before.
    accept();
}

void TForm3::BitBtn2Click() { reject(); }

void TForm3::btnLngTextClick() { TLngEditor::ShowLanguageEditor(*this, ResStr); }

} // namespace movaro
