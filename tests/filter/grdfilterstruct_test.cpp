// The store of condition rows against real editor widgets.
#include "ui/filter/grdfilterstruct.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

using namespace movaro;

namespace {

// The condition editor's 13 controls, built as the dialog builds them and
// listed in its order.
struct Editor {
    QWidget panel;
    // Each control is created with panel as its parent, so panel must stay declared before these
    // members: their initializers run in declaration order and call add(), which uses it.
    QLineEdit* edtPrvaZatvorka = add<QLineEdit>("edtPrvaZatvorka");
    QCheckBox* chkOperNOT = add<QCheckBox>("chkOperNOT");
    QLineEdit* edtDruhaZatvorka = add<QLineEdit>("edtDruhaZatvorka");
    QComboBox* cmbStlpec1 = add<QComboBox>("cmbStlpec1");
    QComboBox* cmbOperator = add<QComboBox>("cmbOperator");
    QComboBox* cmbStlpec2 = add<QComboBox>("cmbStlpec2");
    QLineEdit* edtStlpec2 = add<QLineEdit>("edtStlpec2");
    QLineEdit* edtPoslednaZatvorka = add<QLineEdit>("edtPoslednaZatvorka");
    QRadioButton* rbOperAND = add<QRadioButton>("rbOperAND");  // one parent: auto-exclusive
    QRadioButton* rbOperOR = add<QRadioButton>("rbOperOR");
    QRadioButton* rbBezOper = add<QRadioButton>("rbBezOper");
    QPushButton* btnStlpecHodnota = add<QPushButton>("btnStlpecHodnota");
    QPushButton* btnStlpecTwo = add<QPushButton>("btnStlpecTwo");
    // Holds only the two mode buttons; the three radio buttons are kept exclusive by sharing panel
    // instead.
    QButtonGroup modes;

    Editor()
    {
        const QStringList columns = {"Meno ( NAME )", "Mesto ( CITY )", "Cena ( PRICE )"};
        cmbStlpec1->addItems(columns);
        cmbStlpec2->addItems(columns);
        cmbOperator->addItems({"=  rovný", "<  menší ako", "IS NULL  je prázdny", "LIKE %A% obsahuje"});
        // Adding items to an empty combo box selects the first one, so the index is reset to -1 to
        // start with nothing chosen, as the first test's empty column and operator fields expect.
        for (QComboBox* c : {cmbStlpec1, cmbOperator, cmbStlpec2})
            c->setCurrentIndex(-1);
        for (QPushButton* b : {btnStlpecHodnota, btnStlpecTwo}) {
            b->setCheckable(true);
            modes.addButton(b);  // exclusive, like the dialog's group 2
        }
        // Value mode is the starting mode, which is why even the untouched editor stores
        // btnStlpecHodnota as "-1".
        btnStlpecHodnota->setChecked(true);
    }

    template <typename W>
    W* add(const char* name)
    {
        // The widget is owned by panel and deleted with it, so callers keep only the raw pointer.
        auto* w = new W(&panel);
        w->setObjectName(QString::fromLatin1(name));
        return w;
    }

    // The store matches controls by kind and exact object name, so the order here only follows the
    // dialog's and carries no meaning of its own.
    TControls all() const
    {
        return {edtPrvaZatvorka, chkOperNOT, edtDruhaZatvorka, cmbStlpec1, cmbOperator, cmbStlpec2, edtStlpec2,
                edtPoslednaZatvorka, rbOperAND, rbOperOR, rbBezOper, btnStlpecHodnota, btnStlpecTwo};
    }

    // A condition such as "(NOT((PRICE < 1,5)) OR " in column-value mode.
    void compose(const QString& value)
    {
        // With index 2 and 1 chosen below, the stored row holds the texts "Cena ( PRICE )" and "<
        // menší ako"; cmbStlpec2 stays unselected and so stores "".
        edtPrvaZatvorka->setText("(");
        chkOperNOT->setChecked(true);
        edtDruhaZatvorka->setText("((");
        cmbStlpec1->setCurrentIndex(2);
        cmbOperator->setCurrentIndex(1);
        edtStlpec2->setText(value);
        edtPoslednaZatvorka->setText("))");
        rbOperOR->setChecked(true);
    }
};

// Builds an expected row from name and value pairs; any field not named keeps the default of a
// fresh TGrdFilterStructRow.
TGrdFilterStructRow row(std::initializer_list<std::pair<const char*, QString>> fields)
{
    TGrdFilterStructRow r;
    for (const auto& [name, value] : fields) {
        QString n = QString::fromLatin1(name);
        if (n == "btnStlpecHodnota") r.btnStlpecHodnota = value;
        else if (n == "btnStlpecTwo") r.btnStlpecTwo = value;
        else if (n == "edtPrvaZatvorka") r.edtPrvaZatvorka = value;
        else if (n == "chkOperNOT") r.chkOperNOT = value;
        else if (n == "edtDruhaZatvorka") r.edtDruhaZatvorka = value;
        else if (n == "cmbStlpec1") r.cmbStlpec1 = value;
        else if (n == "cmbOperator") r.cmbOperator = value;
        else if (n == "cmbStlpec2") r.cmbStlpec2 = value;
        else if (n == "edtStlpec2") r.edtStlpec2 = value;
        else if (n == "edtPoslednaZatvorka") r.edtPoslednaZatvorka = value;
        else if (n == "rbOperAND") r.rbOperAND = value;
        else if (n == "rbOperOR") r.rbOperOR = value;
        else if (n == "rbBezOper") r.rbBezOper = value;
        else ADD_FAILURE() << name;
    }
    return r;
}

} // namespace

TEST(GrdFilterStruct, StoresTheEditorStateOfARow)
{
    Editor e;
    TGrdFilterStruct store;
    // Storing the untouched editor first shows the empty state: check boxes, radio buttons and
    // mode buttons store "0" when clear and "-1" when checked, and combo boxes with index -1 store
    // "".
    store.NewRowFromControls(e.all());  // the initial editor: nothing chosen yet
    e.compose("1,5");
    store.NewRowFromControls(e.all());

    // The second row differs only where compose() set a control; cmbStlpec2 stays "" because
    // compose() never chooses it.
    ASSERT_EQ(store.count(), 2);
    EXPECT_EQ(store.row(0), row({{"btnStlpecHodnota", "-1"}, {"btnStlpecTwo", "0"}, {"edtPrvaZatvorka", ""},
                                 {"chkOperNOT", "0"}, {"edtDruhaZatvorka", ""}, {"cmbStlpec1", ""},
                                 {"cmbOperator", ""}, {"cmbStlpec2", ""}, {"edtStlpec2", ""},
                                 {"edtPoslednaZatvorka", ""}, {"rbOperAND", "0"}, {"rbOperOR", "0"},
                                 {"rbBezOper", "0"}}));
    EXPECT_EQ(store.row(1), row({{"btnStlpecHodnota", "-1"}, {"btnStlpecTwo", "0"}, {"edtPrvaZatvorka", "("},
                                 {"chkOperNOT", "-1"}, {"edtDruhaZatvorka", "(("}, {"cmbStlpec1", "Cena ( PRICE )"},
                                 {"cmbOperator", "<  menší ako"}, {"cmbStlpec2", ""}, {"edtStlpec2", "1,5"},
                                 {"edtPoslednaZatvorka", "))"}, {"rbOperAND", "0"}, {"rbOperOR", "-1"},
                                 {"rbBezOper", "0"}}));
}

TEST(GrdFilterStruct, LoadingARowRestoresEveryControl)
{
    Editor e;
    TGrdFilterStruct store;
    e.compose("O'Neil");
    // Checking btnStlpecTwo unchecks btnStlpecHodnota through the exclusive group, so row 0 is
    // stored in column mode.
    e.btnStlpecTwo->setChecked(true);
    e.cmbStlpec2->setCurrentIndex(1);
    store.NewRowFromControls(e.all());
    Editor fresh;
    // Row 1 is the state of a freshly built editor, used below to reset every control.
    store.NewRowFromControls(fresh.all());

    // Load the empty row over the composed editor: everything goes back, even the
    // radio button and the mode button that an exclusive group would keep checked.
    QSignalSpy clicked(e.btnStlpecHodnota, &QAbstractButton::clicked);
    store.LoadRowToControls(1, e.all());
    EXPECT_EQ(e.edtPrvaZatvorka->text(), "");
    EXPECT_FALSE(e.chkOperNOT->isChecked());
    // A stored "" restores index -1 rather than leaving the previously chosen item.
    EXPECT_EQ(e.cmbStlpec1->currentIndex(), -1);
    EXPECT_EQ(e.cmbOperator->currentIndex(), -1);
    EXPECT_EQ(e.cmbStlpec2->currentIndex(), -1);
    EXPECT_EQ(e.edtStlpec2->text(), "");
    EXPECT_FALSE(e.rbOperOR->isChecked());
    // Every radio button ends up clear, a state that clicking cannot reach once one of them is
    // checked.
    EXPECT_FALSE(e.rbOperAND->isChecked() || e.rbBezOper->isChecked());
    EXPECT_TRUE(e.btnStlpecHodnota->isChecked());
    EXPECT_FALSE(e.btnStlpecTwo->isChecked());
    EXPECT_EQ(clicked.count(), 0);  // setting the state does not click

    // Loading row 0 afterwards shows the reset did not disturb the stored state: every text,
    // choice and mode comes back as composed.
    store.LoadRowToControls(0, e.all());
    EXPECT_EQ(e.edtPrvaZatvorka->text(), "(");
    EXPECT_TRUE(e.chkOperNOT->isChecked());
    EXPECT_EQ(e.edtDruhaZatvorka->text(), "((");
    EXPECT_EQ(e.cmbStlpec1->currentText(), "Cena ( PRICE )");
    EXPECT_EQ(e.cmbOperator->currentText(), "<  menší ako");
    EXPECT_EQ(e.cmbStlpec2->currentText(), "Mesto ( CITY )");
    EXPECT_EQ(e.edtStlpec2->text(), "O'Neil");
    EXPECT_EQ(e.edtPoslednaZatvorka->text(), "))");
    EXPECT_TRUE(e.rbOperOR->isChecked());
    EXPECT_FALSE(e.btnStlpecHodnota->isChecked());
    EXPECT_TRUE(e.btnStlpecTwo->isChecked());
}

TEST(GrdFilterStruct, TextsAreCutAt255Characters)
{
    Editor e;
    TGrdFilterStruct store;
    // 300 characters go in; the stored text keeps the first 255, and loading it back gives those
    // 255 to the box unchanged.
    e.edtStlpec2->setText(QString(300, QLatin1Char('x')));
    store.NewRowFromControls(e.all());
    EXPECT_EQ(store.row(0).edtStlpec2, QString(255, QLatin1Char('x')));
    e.edtStlpec2->clear();
    store.LoadRowToControls(0, e.all());
    EXPECT_EQ(e.edtStlpec2->text(), QString(255, QLatin1Char('x')));

    // A character outside the basic plane is kept whole or left out, never halved.
    e.edtStlpec2->setText(QString(254, QLatin1Char('a')) + QStringLiteral("😀"));
    store.EditRowFromControls(0, e.all());
    EXPECT_EQ(store.row(0).edtStlpec2, QString(254, QLatin1Char('a')));
    e.edtStlpec2->setText(QStringLiteral("ľščťž 😀"));  // short texts are kept as typed
    store.EditRowFromControls(0, e.all());
    // Accented letters and the emoji fit within 255 units here, so the text is stored as typed.
    EXPECT_EQ(store.row(0).edtStlpec2, QStringLiteral("ľščťž 😀"));
}

TEST(GrdFilterStruct, DropDownItemsAreFoundWithoutRegardToCaseOrLeftUnselected)
{
    Editor e;
    TGrdFilterStruct store;
    e.cmbOperator->setCurrentIndex(0);
    e.cmbStlpec1->setCurrentIndex(0);
    store.NewRowFromControls(e.all());

    // The stored operator text differs from the renamed item only in case, and loading still
    // selects index 0.
    e.cmbOperator->setItemText(0, "=  ROVNÝ");         // same item, other case
    // The stored column text matches no item any more, so loading leaves the box at -1 instead of
    // keeping index 2.
    e.cmbStlpec1->setItemText(0, "Meno ( SURNAME )");  // no longer in the list
    e.cmbStlpec1->setCurrentIndex(2);
    e.cmbOperator->setCurrentIndex(3);
    store.LoadRowToControls(0, e.all());
    EXPECT_EQ(e.cmbOperator->currentIndex(), 0);
    EXPECT_EQ(e.cmbStlpec1->currentIndex(), -1);
}

TEST(GrdFilterStruct, ControlsCountByKindAndExactName)
{
    Editor e;
    TGrdFilterStruct store;
    e.compose("5");
    store.NewRowFromControls(e.all());

    // Only some controls, plus impostors: a box with a check box's name, a name in
    // the wrong case, and a control of no known kind.
    QWidget panel;
    auto* impostor = new QLineEdit("-1", &panel);
    impostor->setObjectName("chkOperNOT");
    auto* wrongCase = new QLineEdit("9", &panel);
    wrongCase->setObjectName("EDTSTLPEC2");
    auto* value = new QLineEdit("7", &panel);
    value->setObjectName("edtStlpec2");
    auto* other = new QWidget(&panel);
    other->setObjectName("edtPrvaZatvorka");
    const TControls some = {impostor, wrongCase, value, other, nullptr};

    // Only edtStlpec2 has a matching control, so every other field of row 0 is expected to keep
    // what compose() stored.
    TGrdFilterStructRow expected = store.row(0);
    expected.edtStlpec2 = "7";
    store.EditRowFromControls(0, some);  // fields without a control keep their text
    EXPECT_EQ(store.row(0), expected);
    EXPECT_EQ(store.row(0).chkOperNOT, "-1");

    // An index of -1 appends a row instead of editing one; fields without a matching control are
    // left empty there.
    store.EditRowFromControls(-1, some);  // in a new row they are empty
    EXPECT_EQ(store.row(1), row({{"edtStlpec2", "7"}}));

    // The line edits whose kind or name do not match keep their own texts after the load.
    store.LoadRowToControls(1, some);  // loading touches matching controls only
    EXPECT_EQ(impostor->text(), "-1");
    EXPECT_EQ(wrongCase->text(), "9");
}

TEST(GrdFilterStruct, RemovingAndClearingRows)
{
    Editor e;
    TGrdFilterStruct store;
    // Clearing an empty store is allowed and leaves the count at 0.
    store.Clear();  // nothing to do
    EXPECT_EQ(store.count(), 0);
    for (const char* v : {"a", "b", "c"}) {
        e.edtStlpec2->setText(v);
        store.NewRowFromControls(e.all());
    }
    // Removing row 0 shifts the later rows down, so "b" and "c" become rows 0 and 1.
    store.RemoveRow(0);
    ASSERT_EQ(store.count(), 2);
    EXPECT_EQ(store.row(0).edtStlpec2, "b");
    EXPECT_EQ(store.row(1).edtStlpec2, "c");

    e.edtStlpec2->setText("B2");
    // Editing replaces row 0 in place; the count stays 2.
    store.EditRowFromControls(0, e.all());
    EXPECT_EQ(store.row(0).edtStlpec2, "B2");
    EXPECT_EQ(store.count(), 2);

    store.Clear();
    EXPECT_EQ(store.count(), 0);
}

TEST(GrdFilterStruct, IndexOutOfRangeLeavesStoreAndControlsUnchanged)
{
    Editor e;
    TGrdFilterStruct store;

    // On an empty store loading changes nothing, whatever the index.
    e.compose("x");
    // On an empty store no index throws and the composed controls keep their state.
    for (int i : {-1, 0, 5})
        EXPECT_NO_THROW(store.LoadRowToControls(i, e.all()));
    EXPECT_EQ(e.edtStlpec2->text(), "x");
    EXPECT_TRUE(e.chkOperNOT->isChecked());

    store.NewRowFromControls(e.all());
    e.edtStlpec2->setText("y");
    store.NewRowFromControls(e.all());
    const TGrdFilterStructRow first = store.row(0), second = store.row(1);

    e.edtStlpec2->setText("z");
    // With two rows, indexes below -1 and from 2 upward throw std::out_of_range for editing,
    // loading and removing, and the store and controls stay as they were.
    for (int i : {-2, 2, 100}) {
        EXPECT_THROW(store.EditRowFromControls(i, e.all()), std::out_of_range) << i;
        EXPECT_THROW(store.LoadRowToControls(i, e.all()), std::out_of_range) << i;
        EXPECT_THROW(store.RemoveRow(i), std::out_of_range) << i;
    }
    // -1 is out of range for removing and loading, but not for EditRowFromControls, where it
    // appends a row, so it is checked only for these two.
    EXPECT_THROW(store.RemoveRow(-1), std::out_of_range);
    EXPECT_THROW(store.LoadRowToControls(-1, e.all()), std::out_of_range);
    ASSERT_EQ(store.count(), 2);
    EXPECT_EQ(store.row(0), first);
    EXPECT_EQ(store.row(1), second);
    EXPECT_EQ(e.edtStlpec2->text(), "z");
    try {
        store.RemoveRow(7);
    } catch (const std::out_of_range& err) {
        // The message gives the rejected index and the current row count, here 7 and 2.
        EXPECT_STREQ(err.what(), "Condition row index 7 is out of range (the store has 2 rows)");
    }
}
