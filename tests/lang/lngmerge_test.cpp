// The language table without a window: merging collected texts, the rows a unit
// quotes, loading limits and message lookup.
#include "db/dberror.h"
#include "lang/lngmerge.h"
#include "lang/lngtable.h"
#include "lang/resstr.h"
#include "langfixture.h"

using namespace movaro;
using movaro::test::tableRows;

namespace {

// An in-memory language table opened with the six language fields. merge() passes one collected
// text to saveToLngText, and add() appends a row written the way a language file holds it.
struct MergeTable {
    db::MemTable t;
    // Counts the ids handed to rows that saveToLngText adds. The first added row gets 1, as the
    // third expected row in the merge test shows.
    int ids = 0;
    MergeTable()
    {
        t.setFieldDefs(lngTextFieldDefs());
        t.open();
    }
    void merge(const char* compo, const char* tag, const QString& sk, const char* form = "Form9")
    {
        // The lambda is called only when a row is added. Rows that are found keep their ids, so
        // rows 40 and 41 stay 40 and 41.
        saveToLngText(t, QString::fromUtf8(form), QString::fromUtf8(compo), QString::fromUtf8(tag), sk,
                      [this] { return ++ids; });
    }
    void add(const QString& line)  // a row as a language file holds it
    {
        // f.value(i) gives an empty string past the end, and empty fields stay unset. So
        // "40;Label1;Old;TLabel;;Caption EN" leaves Text_sk empty.
        const QStringList f = line.split(QLatin1Char(';'));
        t.append();
        for (int i = 0; i < 6; ++i)
            if (!f.value(i).isEmpty())
                t.setValue(i, db::Value(f.value(i)));
        t.post();
    }
};

} // namespace

TEST(LngTableFields, SixFieldsInFileOrderWithTheirLimits)
{
    const db::FieldDefs d = lngTextFieldDefs();
    ASSERT_EQ(d.size(), 6);
    // Expected name, type and size for each field in file order. The integer id has size 0.
    const struct { const char* name; int type; int size; } want[] = {
        {"IdLngText", db::ftInteger, 0}, {"Componame", db::ftString, 80}, {"Formname", db::ftString, 80},
        {"Typecompo", db::ftString, 80}, {"Text_sk", db::ftString, 250}, {"Text_cz", db::ftString, 250}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(d[i].name, QString::fromLatin1(want[i].name));
        EXPECT_EQ(d[i].type, want[i].type);
        EXPECT_EQ(d[i].size, want[i].size);
    }
}

TEST(LngTableFields, LanguageFileTextsAreCutToTheirMaximum)
{
    test::LangFixture fx;
    const QString sk300(300, QLatin1Char('s')), name100(100, QLatin1Char('n'));
    // One line with a 300-character Slovak text and a 100-character name, to show that loading
    // cuts over-long texts rather than rejecting the row.
    fx.write(QStringLiteral("RepLngX.ini"), (QStringLiteral("7;") + name100 + QStringLiteral(";F;TLabel;") + sk300
                                             + QStringLiteral(";en;\r\n")).toUtf8());
    DM->LoadFromMemTable(fx.path(QStringLiteral("RepLngX.ini")), DM->quLngText, QString());
    ASSERT_EQ(DM->quLngText.recordCount(), 1);
    EXPECT_EQ(DM->quLngText.value(fIdLngText).toInt32(), 7);
    // Componame holds at most 80 characters, so the 100 'n's arrive as 80.
    EXPECT_EQ(DM->quLngText.value(fComponame).toText(), name100.left(80));
    EXPECT_EQ(DM->quLngText.value(fText_sk).toText(), sk300.left(250));
    EXPECT_EQ(DM->quLngText.value(fText_cz).toText(), QStringLiteral("en"));
}

TEST(SaveToLngText, AddsFillsOrKeepsByNameAndTagIgnoringCase)
{
    MergeTable m;
    m.add(QStringLiteral("40;Label1;Old;TLabel;;Caption EN"));  // Slovak empty: the caption fills it
    m.add(QStringLiteral("41;btnRun;Old;TSpeedButton;Štart;Run"));  // Slovak set: kept
    // Matches row 40 ignoring case, and its Slovak text is empty. The Slovak gets "Popis", the
    // form becomes Form9, and the name and tag take the merged spelling.
    m.merge("LABEL1", "tlabel", QStringLiteral("Popis"));
    // Matches row 41, whose Slovak text is set, so the row is left as it was, form "Old" included.
    m.merge("btnrun", "TSpeedButton", QStringLiteral("Run now"));
    m.merge("btnRun", "TSpeedButton.Hint", QStringLiteral("Spustiť"));  // same name, other tag: new row
    m.merge("Sep1", "TMenuItem", QStringLiteral("-"));
    // Neither the separator caption "-" nor an empty text adds a row, which is why only three rows
    // remain.
    m.merge("Empty1", "TLabel", QString());
    m.merge("btnRun", "TSpeedButton.Hint", QStringLiteral("again"));  // now found, Slovak set
    EXPECT_EQ(tableRows(m.t), (QStringList{
        QStringLiteral("40;LABEL1;Form9;tlabel;Popis;Caption EN;"),
        QStringLiteral("41;btnRun;Old;TSpeedButton;Štart;Run;"),
        QStringLiteral("1;btnRun;Form9;TSpeedButton.Hint;Spustiť;;"),
    }));
    // The merge leaves no edit pending.
    EXPECT_EQ(m.t.state(), db::DataSet::State::Browse);
}

TEST(LngRowTexts, ValuesFollowedBySemicolonsWithoutLineBreaks)
{
    MergeTable m;
    m.add(QStringLiteral("1;Label1;Form9;TLabel;it's;"));
    // A row with no values still exports as six semicolons.
    m.t.append();  // a row with nothing in it
    m.t.post();
    m.t.last();
    m.t.append();
    m.t.setValue(fText_sk, db::Value(QStringLiteral("two\r\nlines")));
    m.t.post();
    EXPECT_EQ(lngRowTexts(m.t), (QStringList{QStringLiteral("1;Label1;Form9;TLabel;it's;;"), QStringLiteral(";;;;;;"),
                                             QStringLiteral(";;;;twolines;;")}));

    m.t.last();
    m.t.edit();
    m.t.setValue(fText_cz, db::Value(QStringLiteral("a;b")));
    m.t.post();
    // A ';' inside a value would shift the fields when the line is read back. The DbError names
    // the row 1-based, so the third row is "row 3".
    try {
        lngRowTexts(m.t);
        FAIL() << "a \";\" inside a value must not be exported";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("row 3, field Text_cz"))) << qPrintable(e.text());
    }
}

TEST(GetResStr, LastEntryOfTheExactNameOrEmpty)
{
    // The lookup compares names exactly, so "rsa" finds nothing. A repeated name yields its last
    // entry, and an unknown name or an empty list yields an empty string.
    const TAResStr list = {{QStringLiteral("rsA"), QStringLiteral("first")},
                           {QStringLiteral("rsB"), QStringLiteral("b")},
                           {QStringLiteral("rsA"), QStringLiteral("second")}};
    EXPECT_EQ(GetResStr(QStringLiteral("rsA"), list), QStringLiteral("second"));
    EXPECT_EQ(GetResStr(QStringLiteral("rsB"), list), QStringLiteral("b"));
    EXPECT_EQ(GetResStr(QStringLiteral("rsa"), list), QString());
    EXPECT_EQ(GetResStr(QStringLiteral("rsX"), list), QString());
    EXPECT_EQ(GetResStr(QString(), {}), QString());
}
