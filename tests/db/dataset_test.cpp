// The row store and the view under a data set: values kept exactly, and the
// visible rows, their order, the cursor and bookmarks kept right through inserts,
// edits, deletes and filter and order changes.
#include "db/dataview.h"
#include "db/memtable.h"
#include "db/rowstore.h"
#include <QRandomGenerator>
#include <QTimeZone>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace movaro::db;

// Every kind of Value survives the store with its kind, equality and text unchanged. This covers
// NULL, the lowest 64-bit integer, a tiny double, currency, and decimal text with trailing zeros.
// It also covers year-1 and invalid dates, times with milliseconds, naive, offset and named-zone
// date-times, and bytes holding NULs.
TEST(RowStore, KeepsEveryKindOfValueExactly)
{
    const QString lone = QString(QChar(0xD800)) + QStringLiteral("x");  // not valid UTF-16
    const QString big(70000, QChar(u'ž'));                            // past 16-bit offsets
    const Row values{Value(),
                     Value(qint64(-9223372036854775807LL - 1)),
                     Value(2.5e-300),
                     Value(Currency{-123456789}),
                     Value::fromDecimalText(QStringLiteral("-0.000100")),
                     Value(true),
                     Value(QStringLiteral("Žltý kôň 😀")),
                     Value(lone),
                     Value(QString()),
                     Value(QDate(1, 1, 1)),
                     Value(QDate()),
                     Value(QTime(23, 59, 59, 999)),
                     Value(Value::naiveDateTime(QDate(2024, 2, 29), QTime(12, 0, 0, 5))),
                     Value(QDateTime(QDate(2024, 7, 1), QTime(8, 0), Qt::OffsetFromUTC, -5 * 3600)),
                     Value(QDateTime(QDate(2024, 7, 1), QTime(8, 0), QTimeZone("Europe/Bratislava"))),
                     Value(QDateTime()),
                     Value(QByteArray("\0\1\2", 3)),
                     Value(big)};
    RowStore s;
    s.setFieldCount(int(values.size()));
    const RowStore::Id a = s.append(values);
    const RowStore::Id b = s.append(Row{Value(qint64(1))});  // short rows are padded with NULLs
    const Row back = s.row(a);
    ASSERT_EQ(back.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back[i].kind(), values[i].kind());
        EXPECT_TRUE(back[i] == values[i]);
        EXPECT_EQ(back[i].toText(), values[i].toText());
        EXPECT_TRUE(s.value(a, int(i)) == values[i]);
    }
    EXPECT_EQ(back[13].toDateTime().offsetFromUtc(), -5 * 3600);
    EXPECT_EQ(back[14].toDateTime().offsetFromUtc(), 2 * 3600);  // a named zone is kept as its offset then
    EXPECT_TRUE(s.value(b, 0) == Value(qint64(1)));
    // The short row reads NULL in field 3 from the padding.
    EXPECT_TRUE(s.value(b, 3).isNull());

    s.replace(b, Row{Value(QStringLiteral("changed"))});
    EXPECT_EQ(s.value(b, 0).toText(), "changed");
    s.remove(a);
    EXPECT_FALSE(s.contains(a));
    EXPECT_TRUE(s.contains(b));
    EXPECT_EQ(s.size(), 1);
    // idAt indexes by stored position; with a removed, b is now at position 0.
    EXPECT_EQ(s.idAt(0), b);
    s.clear();
    const RowStore::Id c = s.append(values);
    EXPECT_GT(c, b);  // ids are never reused: an old bookmark cannot find a new row
    EXPECT_FALSE(s.contains(b));
}

namespace {

// A reference of what the view must show, kept the plain way: the visible rows'
// ids in order, recomputed from scratch after every step.
struct Reference {
    std::map<qint64, std::pair<QString, Value>> rows;  // id -> (name, qty)
    std::set<qint64> visible;
    std::function<bool(const Value&)> filter;           // empty: none
    std::vector<DataView::SortKey> keys;                // field 0 name, field 1 qty

    // Sorts the visible ids, which the set yields in ascending bookmark order, with a stable sort
    // over the keys, so rows with equal keys keep that order. desc only flips which sign of a
    // key's comparison comes first.
    std::vector<qint64> order() const
    {
        std::vector<qint64> ids(visible.begin(), visible.end());
        std::stable_sort(ids.begin(), ids.end(), [&](qint64 a, qint64 b) {
            for (const auto& k : keys) {
                const auto& ra = rows.at(a);
                const auto& rb = rows.at(b);
                int c = k.field == 0 ? compareForOrder(Value(ra.first), Value(rb.first)) : compareForOrder(ra.second, rb.second);
                if (c)
                    return k.desc ? c > 0 : c < 0;
            }
            return false;
        });
        return ids;
    }
    // Rebuilds visible from all rows under the current filter. Until it is called, rows posted or
    // edited since stay visible, as they do in the view.
    void refilter()
    {
        visible.clear();
        for (const auto& [id, r] : rows)
            if (!filter || filter(r.second))
                visible.insert(id);
    }
};

// Checks the count and each visible name in order, then that every live row's bookmark is valid,
// hidden rows included.
void expectSame(MemTable& t, const Reference& ref, const char* step)
{
    SCOPED_TRACE(step);
    const std::vector<qint64> want = ref.order();
    ASSERT_EQ(t.recordCount(), int(want.size()));
    for (int i = 0; i < t.recordCount(); ++i) {
        EXPECT_EQ(t.valueAt(i, 0).toText(), ref.rows.at(want[size_t(i)]).first) << "row " << i;
    }
    for (const auto& [id, r] : ref.rows)
        ASSERT_TRUE(t.bookmarkValid(id));
}

} // namespace

// One table of steps, run in order against a reference. Each step names what it
// does and, when the cursor matters, which row must be current after it.
TEST(DataSetView, StepsKeepRowsOrderCursorAndBookmarks)
{
    MemTable t;
    t.setFieldDefs({{"Name", ftString, 0}, {"Qty", ftInteger, 0}});
    t.open();
    Reference ref;
    std::map<QString, qint64> ids;  // name -> bookmark
    // After post the new row is current, so bookmark() identifies it for both the name map and the
    // reference.
    auto insertRow = [&](const QString& name, Value qty) {
        t.append();
        t.setValue(0, Value(name));
        t.setValue(1, qty);
        t.post();
        ids[name] = t.bookmark();
        ref.rows[t.bookmark()] = {name, qty};
        ref.visible.insert(t.bookmark());  // a posted row shows until the next refilter
    };
    // Fails the step if the bookmark no longer finds its row.
    auto go = [&](const QString& name) { ASSERT_TRUE(t.gotoBookmark(ids.at(name))) << qPrintable(name); };
    for (const char* n : {"Eva", "Ján", "Adam", "Peter", "Zoe", "Ida"})
        insertRow(QString::fromUtf8(n), Value(qint64(QString::fromUtf8(n).size())));
    insertRow("Nul", Value());
    expectSame(t, ref, "seven rows in stored order");

    struct Step {
        const char* what;
        std::function<void()> run;
        const char* current;  // name of the current row afterwards; nullptr: any
    };
    // Steps build on each other: an earlier step's sort, filter and deleted rows stay in force for
    // the later ones.
    const Step steps[] = {
        {"sort by name keeps the current row", [&] { go("Adam"); t.setIndexFieldNames("Name"); ref.keys = {{0, false}}; }, "Adam"},
        {"insert into a sorted view lands in place", [&] { insertRow("Bea", Value(qint64(3))); }, "Bea"},
        {"edit moves the row down", [&] { go("Bea"); t.edit(); t.setValue(0, Value("Zara")); t.post();
                                          // Renaming Bea to Zara moves the row from just after
                                          // Adam to just before Zoe, and the cursor follows it.
                                          ref.rows[ids["Bea"]].first = "Zara"; }, "Zara"},
        {"edit that keeps its place", [&] { go("Ida"); t.edit(); t.setValue(1, Value(qint64(9))); t.post();
                                            ref.rows[ids["Ida"]].second = Value(qint64(9)); }, "Ida"},
        {"sort by qty descending, NULL last", [&] { go("Peter"); t.setIndexFieldNames("Qty:D"); ref.keys = {{1, true}}; }, "Peter"},
        {"delete the first row", [&] { t.first(); ref.visible.erase(t.bookmark()); ref.rows.erase(t.bookmark()); t.deleteRecord(); }, nullptr},
        {"filter hides rows, the current one stays", [&] {
             // Ida (9) was first under the descending sort and is gone, so only the NULL row fails
             // Qty >= 3 here.
             go("Eva"); t.setFilterText("Qty >= 3"); t.setFiltered(true);
             ref.filter = [](const Value& q) { return !q.isNull() && q.toInt64() >= 3; }; ref.refilter(); }, "Eva"},
        {"an insert the filter would hide still shows", [&] { insertRow("Tom", Value(qint64(1))); }, "Tom"},
        {"an edit out of the filter keeps the row", [&] { go("Eva"); t.edit(); t.setValue(1, Value(qint64(0))); t.post();
                                                          ref.rows[ids["Eva"]].second = Value(qint64(0)); }, "Eva"},
        {"refilter applies to all", [&] { go("Peter"); t.setFilterText("Qty >= 3 AND Qty <= 5"); ref.filter = [](const Value& q) {
             // After this refilter Eva (0), Tom (1) and Nul (NULL) are hidden, leaving Ján, Adam,
             // Peter, Zoe and Zara.
             return !q.isNull() && q.toInt64() >= 3 && q.toInt64() <= 5; }; ref.refilter(); }, "Peter"},
        {"delete in the middle of a filtered, sorted view", [&] { go("Ján"); ref.visible.erase(ids["Ján"]); ref.rows.erase(ids["Ján"]);
                                                                   t.deleteRecord(); }, nullptr},
        {"two sort keys, the filter applied again", [&] { t.setIndexFieldNames("Qty;Name:D"); ref.keys = {{1, false}, {0, true}}; ref.refilter(); }, nullptr},
        {"filter off", [&] { t.setFiltered(false); ref.filter = nullptr; ref.refilter(); }, nullptr},
        {"stored order again", [&] { go("Zoe"); t.setIndexFieldNames(""); ref.keys.clear(); ref.refilter(); }, "Zoe"},
        {"delete the last row", [&] { t.last(); ref.visible.erase(t.bookmark()); ref.rows.erase(t.bookmark()); t.deleteRecord(); }, nullptr},
    };
    for (const Step& s : steps) {
        s.run();
        expectSame(t, ref, s.what);
        if (s.current)
            EXPECT_EQ(t.value(0).toText(), QString::fromUtf8(s.current)) << s.what;
    }
    // A deleted row's bookmark stays dead: gotoBookmark reports false and does not land on another
    // row.
    EXPECT_FALSE(t.bookmarkValid(ids["Ján"]));
    EXPECT_FALSE(t.gotoBookmark(ids["Ján"]));
}

// Many random steps against the reference: catches a reverse map that drifts
// after a front or middle removal, a move to the wrong place, or a stale position.
TEST(DataSetView, RandomStepsMatchTheReference)
{
    MemTable t;
    t.setFieldDefs({{"Name", ftString, 0}, {"Qty", ftInteger, 0}});
    t.open();
    Reference ref;
    // A fixed seed repeats the same sequence, so a failure reported with its step number can be
    // reproduced.
    QRandomGenerator rnd(1234);
    // About one quantity in eight is NULL; the rest fall in 0 to 19.
    auto randomQty = [&] { return rnd.bounded(8) == 0 ? Value() : Value(qint64(rnd.bounded(20))); };
    for (int step = 0; step < 3000; ++step) {
        const int op = rnd.bounded(100);
        // The table is filled whenever the view is empty, because the edit and delete branches
        // need a current row.
        if (op < 35 || t.recordCount() == 0) {
            const QString name = QStringLiteral("r%1").arg(rnd.bounded(500));
            const Value q = randomQty();
            t.append();
            t.setValue(0, Value(name));
            t.setValue(1, q);
            t.post();
            ref.rows[t.bookmark()] = {name, q};
            ref.visible.insert(t.bookmark());
        } else if (op < 55) {
            t.moveTo(rnd.bounded(t.recordCount()));
            const Value q = randomQty();
            const QString name = QStringLiteral("e%1").arg(rnd.bounded(500));
            t.edit();
            t.setValue(0, Value(name));
            t.setValue(1, q);
            t.post();
            ref.rows[t.bookmark()] = {name, q};
        } else if (op < 80) {
            // A quarter of the deletes target the first position, which exercises removal at the
            // front of the view.
            const int at = rnd.bounded(4) == 0 ? 0 : rnd.bounded(t.recordCount());
            t.moveTo(at);
            const qint64 b = t.bookmark();
            t.deleteRecord();
            ref.rows.erase(b);
            ref.visible.erase(b);
        } else if (op < 88) {
            const char* sorts[] = {"", "Name", "Qty:D", "Qty;Name", "Name:D;Qty"};
            // Each entry pairs with the sort text at the same index in sorts.
            const std::vector<DataView::SortKey> keys[] = {{}, {{0, false}}, {{1, true}}, {{1, false}, {0, false}}, {{0, true}, {1, false}}};
            const int k = rnd.bounded(5);
            const qint64 keep = t.bookmark();
            t.setIndexFieldNames(sorts[k]);
            ref.keys = keys[k];
            ref.refilter();  // a new order applies the filter again
            // A bookmark of 0 is skipped; otherwise the current row must survive the order change
            // while it stays visible.
            if (keep && ref.visible.count(keep))
                ASSERT_EQ(t.bookmark(), keep) << "step " << step;
        } else if (op < 96) {
            const int limit = rnd.bounded(20);
            if (rnd.bounded(3) == 0) {
                t.setFiltered(false);
                ref.filter = nullptr;
            } else {
                t.setFilterText(QStringLiteral("Qty < %1").arg(limit));
                t.setFiltered(true);
                ref.filter = [limit](const Value& q) { return !q.isNull() && q.toInt64() < limit; };
            }
            ref.refilter();
        } else {
            // Every visible bookmark finds its own row.
            for (int i = 0; i < t.recordCount(); i += 7) {
                t.moveTo(i);
                const qint64 b = t.bookmark();
                t.first();
                ASSERT_TRUE(t.gotoBookmark(b));
                // recNo counts from 1, so position i must give i + 1.
                ASSERT_EQ(t.recNo(), i + 1);
            }
        }
        const std::vector<qint64> want = ref.order();
        ASSERT_EQ(t.recordCount(), int(want.size())) << "step " << step;
        for (int i = 0; i < t.recordCount(); ++i) {
            ASSERT_EQ(t.valueAt(i, 0).toText(), ref.rows.at(want[size_t(i)]).first) << "step " << step << " row " << i;
        }
    }
    // The stored count includes hidden rows, so it must equal every live row in the reference.
    EXPECT_EQ(t.storedRowCount(), int(ref.rows.size()));
}

// Target deletion removes rows one by one from the start of a large set.
TEST(DataSetView, DeletingAHundredThousandRowsFromTheStart)
{
    MemTable t;
    t.setFieldDefs({{"N", ftInteger, 0}, {"Text", ftString, 0}});
    t.open();
    const int n = 100000;
    t.disableControls();
    for (int i = 0; i < n; ++i) {
        t.append();
        t.setValue(0, Value(qint64(i)));
        t.setValue(1, Value(QStringLiteral("row %1").arg(i)));
        t.post();
    }
    t.enableControls();
    t.first();
    // The comma operator moves to the last row before its bookmark is read.
    const qint64 last = (t.last(), t.bookmark());
    t.first();
    // Each delete of the front row makes the next row current, so its N value must equal i.
    for (int i = 0; i < n - 1; ++i) {
        ASSERT_EQ(t.value(0).toInt64(), i);
        t.deleteRecord();
    }
    EXPECT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.storedRowCount(), 1);
    // The survivor is the row that was last.
    EXPECT_EQ(t.bookmark(), last);
    EXPECT_EQ(t.value(1).toText(), QStringLiteral("row %1").arg(n - 1));
    t.deleteRecord();
    // Deleting the only row leaves the table empty with the cursor at eof.
    EXPECT_TRUE(t.isEmpty());
    EXPECT_TRUE(t.eof());
}
