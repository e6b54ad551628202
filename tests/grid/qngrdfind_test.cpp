// The grid's find dialog: hits in turn across columns and rows, one column or
// all, the start-of-value option, the two not-found messages and the keys.
#include "grid/gridfixture.h"
#include "ui/grid/qngrdfind.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace movaro;

namespace {

using test::GridFixture;

QString u(const char* s) { return QString::fromUtf8(s); }

struct FindFixture : GridFixture {
    FindFixture() : GridFixture(0)
    {
        q.close();
        con.session().execute("create table f(a text, b text, c text, d text)");
        for (const char* row : {"'one', 'two', 'three', 'four'", "'q', 'w', 'xABCx', 'abc'",
                                "'Abcd', 'abc', '-', null", "'-', '-', '-', '-'"})
            con.session().execute(QStringLiteral("insert into f values (%1)").arg(QLatin1String(row)));
        q.setSQL("select * from f");
        q.open();
        settle();
        dlg.grdGrid = &grid;
        dlg.show();
        settle();
    }
    // The record and grid column the last search stopped on.
    std::pair<int, int> at() const { return {q.currentIndex(), grid.currentIndex().column()}; }
    QStringList messages()
    {
        QStringList out;
        for (const auto& s : prompter.shown)
            out << s.text;
        prompter.shown.clear();
        return out;
    }
    void search(const QString& text) { dlg.edtHladat->setText(text); dlg.btnHladat->click(); }
    TfmQnGrdFind dlg;
};

} // namespace

TEST(QnGrdFind, ListsAllColumnsAfterTheAllEntryHiddenOnesToo)
{
    FindFixture f;
    f.grid.Columns()[2]->setVisible(false);
    f.dlg.FormShow();
    QStringList items;
    for (int i = 0; i < f.dlg.cmbVyberStlpec->count(); ++i)
        items << f.dlg.cmbVyberStlpec->itemText(i);
    EXPECT_EQ(items, (QStringList{u("<Všetko>"), "a ( a )", "b ( b )", "c ( c )", "d ( d )"}));
    EXPECT_EQ(f.dlg.GetIndexZvolenehoStlpca(), -1);
    EXPECT_EQ(f.dlg.windowTitle(), u("Vyhľadať"));
    // A hidden column is searched.
    f.search("xabc");
    EXPECT_EQ(f.at(), std::make_pair(1, 2));
}

TEST(QnGrdFind, FindsEachHitInTurnThenSaysItWasNotFoundAgain)
{
    FindFixture f;
    f.search("abc");
    EXPECT_EQ(f.at(), std::make_pair(1, 2));  // xABCx, ignoring case
    EXPECT_EQ(f.dlg.iFoundLastField, 2);
    f.dlg.btnDalsi->click();
    EXPECT_EQ(f.at(), std::make_pair(1, 3));  // the rest of that record first
    f.dlg.btnDalsi->click();
    EXPECT_EQ(f.at(), std::make_pair(2, 0));  // then the next record from its first column
    f.dlg.btnDalsi->click();
    EXPECT_EQ(f.at(), std::make_pair(2, 1));
    EXPECT_TRUE(f.messages().isEmpty());
    f.dlg.btnDalsi->click();
    EXPECT_EQ(f.messages(), QStringList{u("Hľadaný výraz sa už nenašiel !!!")});
    EXPECT_EQ(f.at(), std::make_pair(0, 0));
    EXPECT_EQ(f.dlg.iFoundLastField, -1);

    // Enter starts anew (nothing found yet) or continues; running out that way
    // says "nenašiel".
    f.dlg.edtHladat->setText("abcd");
    QTest::keyClick(f.dlg.edtHladat, Qt::Key_Return);
    EXPECT_EQ(f.at(), std::make_pair(2, 0));
    QTest::keyClick(f.dlg.edtHladat, Qt::Key_Enter);
    EXPECT_EQ(f.messages(), QStringList{u("Hľadaný výraz sa nenašiel !!!")});
    EXPECT_EQ(f.at(), std::make_pair(0, 0));
    EXPECT_TRUE(f.dlg.isVisible());
    QTest::keyClick(f.dlg.edtHladat, Qt::Key_Escape);
    EXPECT_FALSE(f.dlg.isVisible());
}

TEST(QnGrdFind, StartOfValueOneColumnAndEmptyText)
{
    FindFixture f;
    f.dlg.chkHladatOdZaciatku->setChecked(true);
    f.search("abc");
    EXPECT_EQ(f.at(), std::make_pair(1, 3));  // not xABCx: abc in the fourth column
    f.dlg.btnDalsi->click();
    EXPECT_EQ(f.at(), std::make_pair(2, 0));  // Abcd
    f.dlg.chkHladatOdZaciatku->setChecked(false);

    // One column: at most one hit per record.
    f.dlg.cmbVyberStlpec->setCurrentIndex(2);  // b
    EXPECT_EQ(f.dlg.GetIndexZvolenehoStlpca(), 1);
    f.search("w");
    EXPECT_EQ(f.at(), std::make_pair(0, 1));  // tWo
    f.dlg.btnDalsi->click();
    EXPECT_EQ(f.at(), std::make_pair(1, 1));
    f.search("abc");
    EXPECT_EQ(f.at(), std::make_pair(2, 1));
    f.dlg.btnDalsi->click();
    EXPECT_EQ(f.messages(), QStringList{u("Hľadaný výraz sa už nenašiel !!!")});

    f.dlg.cmbVyberStlpec->setCurrentIndex(0);
    f.search("");
    EXPECT_EQ(f.messages(), QStringList{u("Hľadaný výraz sa nenašiel !!!")});
    EXPECT_EQ(f.at(), std::make_pair(0, 0));
}

TEST(QnGrdFind, SearchesRowsStillOnTheServer)
{
    GridFixture f(500, 50);
    TfmQnGrdFind dlg;
    dlg.grdGrid = &f.grid;
    dlg.show();
    ASSERT_TRUE(f.q.canFetchMore());
    dlg.edtHladat->setText("n0001");  // the name of the last row but one
    dlg.btnHladat->click();
    EXPECT_EQ(f.q.currentIndex(), 498);
    EXPECT_EQ(f.grid.currentIndex().column(), 1);
    EXPECT_TRUE(f.prompter.shown.empty());
}
