/*
 * Exercises the in-memory table: field lengths applied on assignment, the append, edit, post and
 * cancel cycle, locate, view ordering through index field names, bookmarks, whole-table access and
 * suspended observers. Each test starts from makeTable's four rows and compares against their
 * stored order, Eva, Ján, Adam, Peter.
 */
#include "db/memtable.h"
#include <gtest/gtest.h>

using namespace movaro::db;

namespace {

// Defines three fields, opens the table, posts the four rows one by one and leaves the cursor on
// the first; Name is limited to 5 characters.
MemTable* makeTable(MemTable& t)
{
    t.setFieldDefs({{"Name", ftString, 5}, {"City", ftString, 0}, {"Qty", ftInteger, 0}});
    t.open();
    const struct { const char* n; const char* c; int q; } rows[] = {
        {"Eva", "Nitra", 3}, {"Ján", "Košice", 1}, {"Adam", "Nitra", 2}, {"Peter", "Žilina", 5}};
    for (const auto& r : rows) {
        t.append();
        t.setValue(0, Value(r.n));
        t.setValue(1, Value(r.c));
        t.setValue(2, Value(qint64(r.q)));
        t.post();
    }
    t.first();
    return &t;
}

// Reads column 0 through valueAt, so the list follows the current view order rather than the
// stored order.
QStringList names(DataSet& ds)
{
    QStringList out;
    for (int i = 0; i < ds.recordCount(); ++i)
        out << ds.valueAt(i, 0).toText();
    return out;
}

} // namespace

TEST(MemTable, CutsTextAtTheFieldLengthWhenAssigned)
{
    MemTable t;
    makeTable(t);
    t.append();
    t.setValue("name", Value("Alexander"));  // field names without regard to case
    t.post();
    EXPECT_EQ(t.value(0).toText(), "Alexa");
    t.append();
    t.setValue(0, Value("abcd😀x"));  // never half a surrogate pair
    // Five UTF-16 units would end inside the emoji, so the text drops back to four units.
    EXPECT_EQ(t.value(0).toText(), "abcd");
    t.cancel();
    // The cancel drops the second appended row, so the count is the 4 original rows plus the
    // posted "Alexa".
    EXPECT_EQ(t.recordCount(), 5);
}

TEST(MemTable, EditCancelDeleteAndLocate)
{
    MemTable t;
    makeTable(t);
    ASSERT_TRUE(t.locate("City", Value("Košice")));
    EXPECT_EQ(t.value(0).toText(), "Ján");
    t.edit();
    t.setValue(2, Value(qint64(10)));
    t.cancel();
    EXPECT_EQ(t.value(2).toInt32(), 1);
    t.edit();
    t.setValue(2, Value(qint64(10)));
    t.post();
    EXPECT_EQ(t.value(2).toInt32(), 10);
    EXPECT_FALSE(t.locate("City", Value("košice")));
    EXPECT_TRUE(t.locate("City", Value("košice"), true));
    EXPECT_TRUE(t.locate("Name", Value("Pe"), false, true));
    t.deleteRecord();
    EXPECT_EQ(names(t), QStringList({"Eva", "Ján", "Adam"}));
    // Peter was row 4 of 4, so no row takes its place and the cursor lands on the new last row,
    // number 3.
    EXPECT_EQ(t.recNo(), 3);  // the row that took its place, or the last
    EXPECT_THROW(t.locate("Nope", Value("x")), DbError);
}

TEST(MemTable, CheckBrowseModePostsOnlyChanges)
{
    MemTable t;
    makeTable(t);
    t.append();
    t.checkBrowseMode();  // nothing assigned: dropped
    EXPECT_EQ(t.recordCount(), 4);
    t.append();
    t.setValue(0, Value("Zoe"));
    t.checkBrowseMode();
    EXPECT_EQ(t.recordCount(), 5);
}

TEST(MemTable, IndexFieldNamesOrderRowsAndKeepTheCurrentOne)
{
    MemTable t;
    makeTable(t);
    t.locate("Name", Value("Ján"));
    // City ascending, then Name descending: Košice gives Ján, Nitra gives Eva before Adam, and
    // Žilina gives Peter.
    t.setIndexFieldNames("City;Name:D");
    EXPECT_EQ(names(t), QStringList({"Ján", "Eva", "Adam", "Peter"}));
    EXPECT_EQ(t.value(0).toText(), "Ján");
    t.setIndexFieldNames("Qty:D");
    // Qty descending: 5, 3, 2, 1.
    EXPECT_EQ(names(t), QStringList({"Peter", "Eva", "Adam", "Ján"}));
    t.setIndexFieldNames("");
    EXPECT_EQ(names(t), QStringList({"Eva", "Ján", "Adam", "Peter"}));
    EXPECT_THROW(t.setIndexFieldNames("Missing"), DbError);
}

TEST(MemTable, BookmarksSurviveReordering)
{
    MemTable t;
    makeTable(t);
    t.locate("Name", Value("Adam"));
    auto b = t.bookmark();
    t.setIndexFieldNames("Name");
    t.first();
    EXPECT_TRUE(t.gotoBookmark(b));
    EXPECT_EQ(t.value(0).toText(), "Adam");
    t.deleteRecord();
    EXPECT_FALSE(t.bookmarkValid(b));
    EXPECT_FALSE(t.gotoBookmark(b));
}

TEST(MemTable, WholeTableAccessIgnoresTheView)
{
    MemTable t;
    makeTable(t);
    t.setIndexFieldNames("Name:D");
    ASSERT_EQ(t.storedRowCount(), 4);
    // storedRow indexes rows in insertion order, while valueAt follows the Name:D view.
    EXPECT_EQ(t.storedRow(0)[0].toText(), "Eva");  // stored order, not the view's
    EXPECT_EQ(t.valueAt(0, 0).toText(), "Peter");
}

TEST(MemTable, EmptyTableAndReopen)
{
    MemTable t;
    makeTable(t);
    t.emptyTable();
    EXPECT_TRUE(t.active());
    EXPECT_EQ(t.recordCount(), 0);
    t.close();
    t.open();
    EXPECT_EQ(t.recordCount(), 0);  // a memory table opens empty
}

TEST(MemTable, ObserversCanBeSuspended)
{
    struct Counter : DataSetObserver {
        int resets = 0, other = 0;
        void dataSetEvent(DataSet*, Event ev) override { (ev == Event::Reset ? resets : other)++; }
    } c;
    MemTable t;
    makeTable(t);
    t.addObserver(&c);
    t.disableControls();
    t.disableControls();
    t.append();
    t.setValue(0, Value("X"));
    t.post();
    t.enableControls();
    // disableControls nests, so after one of the two enables no event has reached the observer
    // yet.
    EXPECT_EQ(c.resets + c.other, 0);
    t.enableControls();
    EXPECT_EQ(c.resets, 1);
    t.removeObserver(&c);
}
