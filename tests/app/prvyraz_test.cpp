// The add-expression dialog as a user meets it: what is typed shows where it is
// typed, and OK says why it does nothing while a field is not chosen.
#include "app/prvyraz.h"
#include "catalogue/dm1.h"
#include "lang/langstate.h"
#include "support/programwindow.h"
#include "support/testsupport.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace movaro;

namespace {

struct Dialog {
    explicit Dialog(const QString& lng = QStringLiteral("cz")) : program(dir.path(), {})
    {
        sLngType = lng;
        sFieldNameS = QStringLiteral("ID [ftInteger]\r\nNAME [ftWideString]\r\n");
        sFieldNameD = QStringLiteral("id [ftInteger]\r\nname [ftWideString]\r\n");
        form = std::make_unique<TForm3>(program.form());
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    QTemporaryDir dir;
    test::ScriptedPrompter prompts;
    test::ProgramWindow program;
    std::unique_ptr<TForm3> form;
};

// The caret, in the coordinates of the edit, lies inside the part of the edit the
// user sees.
bool caretVisible(QLineEdit* e)
{
    const QRect caret = e->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    return e->isVisible() && !caret.isEmpty() && e->visibleRegion().contains(caret.center());
}

} // namespace

TEST(AddExpressionDialog, TypedValueShowsTheFirstTimeAssignValueIsChosen)
{
    Dialog d;
    QTest::mouseClick(d.form->RadioButton2, Qt::LeftButton);
    QLineEdit* e = d.form->Edit1;
    ASSERT_TRUE(e->isVisible());
    EXPECT_FALSE(d.form->ComboBox1->isVisible());
    // The edit fills the place of the list it replaces, no taller.
    EXPECT_EQ(e->geometry(), e->parentWidget()->rect());
    QTest::mouseClick(e, Qt::LeftButton);
    QTest::keyClicks(e, QStringLiteral("N/A"));
    EXPECT_EQ(e->text(), QStringLiteral("N/A"));
    EXPECT_TRUE(caretVisible(e)) << "caret at y " << e->inputMethodQuery(Qt::ImCursorRectangle).toRect().y()
                                 << " of an edit " << e->height() << " high";

    // Back and forth keeps it so.
    d.form->RadioButton1->click();
    EXPECT_TRUE(d.form->RadioButton1->isChecked());
    EXPECT_TRUE(d.form->ComboBox1->isVisible());
    EXPECT_FALSE(e->isVisible());
    QTest::mouseClick(d.form->RadioButton2, Qt::LeftButton);
    QTest::mouseClick(e, Qt::LeftButton);
    EXPECT_TRUE(caretVisible(e));
}

TEST(AddExpressionDialog, OkIsDisabledWithTheReasonWhileAFieldIsNone)
{
    struct Case { const char* lng; bool value; int source, target; const char* why; };
    const Case cases[] = {
        {"cz", false, 0, 0, "Choose a source field. Choose a target field."},
        {"cz", false, 1, 0, "Choose a target field."},
        {"cz", false, 0, 2, "Choose a source field."},
        {"cz", false, 1, 2, ""},
        {"cz", true, 0, 0, "Choose a target field."},  // a value needs no source field
        {"cz", true, 0, 1, ""},
        {"sk", false, 0, 0, "Vyberte zdrojový field. Vyberte cieľový field."},
        {"sk", true, 0, 0, "Vyberte cieľový field."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 value=%2 source=%3 target=%4").arg(c.lng).arg(c.value).arg(c.source).arg(c.target).toStdString());
        Dialog d(QString::fromLatin1(c.lng));
        if (c.value)
            QTest::mouseClick(d.form->RadioButton2, Qt::LeftButton);
        d.form->ComboBox1->setCurrentIndex(c.source);
        d.form->ComboBox2->setCurrentIndex(c.target);
        const QString why = QString::fromUtf8(c.why);
        EXPECT_EQ(d.form->BitBtn1->isEnabled(), why.isEmpty());
        EXPECT_EQ(d.form->BitBtn1->toolTip(), why);
        EXPECT_EQ(d.form->lblOkHint->text(), why);

        // OK itself still does nothing without a target, even when reached another way.
        sVyraz = QStringLiteral("before");
        d.form->BitBtn1Click();
        EXPECT_EQ(d.form->result(), why.isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected));
        EXPECT_EQ(sVyraz == QLatin1String("before"), !why.isEmpty()) << sVyraz.toStdString();
    }
}
