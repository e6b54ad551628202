#pragma once
// DataSet: a client-side row set with a cursor, edit states, bookmarks, a filter
// text and index field names. Query and MemTable fill it; grids observe it.
#include "db/dataview.h"
#include "db/driver.h"
#include "db/filterexpression.h"
#include "db/rowstore.h"
#include <QList>
#include <memory>
#include <vector>

namespace movaro::db {

class DataSet;

// Views attached to a data set (the table model) hear about every change.
class DataSetObserver {
public:
    enum class Event {
        Reset,          // opened, closed, refiltered, resorted, resumed: everything may differ
        RowsAppended,   // rows were fetched and added at the end of the view
        // Each of these three comes first as "about to" (nothing changed yet), then
        // as done; changedRows() names the rows in both.
        RowsAboutToBeInserted,
        RowsInserted,   // view rows changedRows().first..last are new
        RowsAboutToBeRemoved,
        RowsRemoved,    // view rows changedRows().first..last are gone (positions before the removal)
        RowAboutToMove,
        RowMoved,       // the row at changedRows().first goes to changedRows().to (counted after the move; -1: hidden)
        RowChanged,     // the current row's values changed (post, cancel)
        CurrentChanged, // the cursor moved
        StateChanged,   // edit state changed (edit, insert, browse)
        TotalChanged,   // totalRowCount() may differ (a count came back)
        FetchFailed,    // a background fetch failed: fetchError() says why
        Destroyed       // the data set is going away: drop every pointer to it
    };
    virtual ~DataSetObserver() = default;
    virtual void dataSetEvent(DataSet* ds, Event ev) = 0;
};

class DataSet {
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Bookmark = qint64;  // stable id of a stored row; 0 is "no row"

    DataSet();
    virtual ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    // -- open / close
    void open();
    void close();
    bool active() const { return state_ != State::Inactive; }
    State state() const { return state_; }

    // -- fields
    const FieldDefs& fields() const { return fields_; }
    int fieldCount() const { return int(fields_.size()); }
    // Index of the first field with that name, letter case ignored; -1 if none.
    int fieldIndex(const QString& name) const;
    // Index of the last field whose name is exactly `name` (case counts); -1 if none.
    int lastFieldIndexExact(const QString& name) const;

    // -- cursor over the visible rows (filtered and ordered)
    int recordCount() const { return view_.size(); }  // rows fetched and visible so far
    bool isEmpty() const { return view_.empty(); }
    int recNo() const;  // 1-based; 0 when there is no current row
    int currentIndex() const { return cur_; }  // 0-based view index, -1 when empty
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    void first();
    void last();   // fetches every remaining row first
    void next();   // fetches the next packet when the cursor passes the fetched rows
    void prior();
    void moveTo(int viewIndex);  // clamps; fetches as needed

    // -- values
    Value value(int field) const;  // of the current row (or of the edit buffer)
    Value value(const QString& fieldName) const;
    Value valueAt(int viewIndex, int field) const;
    Row rowAt(int viewIndex) const;

    // -- editing
    void append();   // new empty row at the end, state Insert
    void insert();   // the same; rows of a data set have no physical position
    void edit();
    void setValue(int field, const Value& v);  // Edit/Insert state; converts to the field's type
    void setValue(const QString& fieldName, const Value& v);
    void post();     // stores the edit; on error stays in Edit/Insert and rethrows
    void cancel();   // drops the edit
    void deleteRecord();
    bool modified() const { return modified_; }
    // Completes a pending edit: posts when something changed, else cancels.
    void checkBrowseMode();

    // -- bookmarks
    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark b) const;
    bool gotoBookmark(Bookmark b);  // false (cursor unchanged) when the row is gone or hidden

    // -- search: the first visible row from the start whose field equals `v`
    // (text compared as text; caseInsensitive / partial prefix optional).
    bool locate(const QString& fieldName, const Value& v, bool caseInsensitive = false, bool partial = false);

    // -- filter: condition text in the filter grammar; applied while filtered() is true.
    // A text that does not parse throws DbError and the previous filter stays.
    void setFilterText(const QString& text);
    const QString& filterText() const { return filterText_; }
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }

    // -- order: "NAME;CITY:D" (":D" descending); empty restores the stored order.
    // The current record stays current.
    void setIndexFieldNames(const QString& names);
    const QString& indexFieldNames() const { return indexFieldNames_; }

    // -- views
    void disableControls();  // nested; views stop following until the last enable
    void enableControls();   // resuming sends one Reset
    bool controlsDisabled() const { return disableCount_ > 0; }
    void addObserver(DataSetObserver* o);
    // The rows of the RowsInserted, RowsRemoved or RowMoved event being sent.
    struct ChangedRows {
        int first = -1;
        int last = -1;
        int to = -1;
    };
    const ChangedRows& changedRows() const { return changed_; }
    void removeObserver(DataSetObserver* o);

    // -- packets
    virtual bool canFetchMore() const { return false; }
    virtual void fetchMore() {}
    void fetchAll();
    // Adds the next packet without waiting for the server (a grid's view asks):
    // a packet read ahead is added at once, otherwise its rows arrive later,
    // through the event loop, as RowsAppended, a failure as FetchFailed. The
    // packet after it is then read ahead. False when this data set cannot fetch
    // in the background (fetch with fetchMore()) or nothing is left.
    virtual bool fetchMoreInBackground() { return false; }
    // Reads the next packet ahead, in the background, without adding it: the
    // view's next request finds it there.
    virtual void readAheadInBackground() {}
    // Rows were asked for in the background and are not in yet.
    virtual bool fetchingInBackground() const { return false; }
    // Blocks until a running background fetch lets go of the session (its rows
    // still arrive later): whoever uses the session next has it alone.
    virtual void waitForBackgroundFetch() {}
    // Why the last background fetch failed (the text a FetchFailed event brings).
    const QString& fetchError() const { return fetchError_; }

    // -- the total: the rows the view will hold once all are fetched; -1 while
    // unknown. Known once everything is fetched; before that when a count asked
    // with countInBackground() came back (and no filter hides rows).
    virtual qint64 totalRowCount() const { return canFetchMore() ? -1 : recordCount(); }
    // Starts counting the rows on the server without waiting (TotalChanged when
    // the count is in); does nothing where there is nothing to count.
    virtual void countInBackground() {}

    // Called by a connection that is being destroyed: drop every pointer to it.
    virtual void connectionDestroyed() {}

    // -- whole-table access that ignores the view filter and order
    int storedRowCount() const { return int(store_.size()); }
    Row storedRow(int i) const { return store_.row(store_.idAt(i)); }

protected:
    // Subclass hooks.
    virtual void doOpen() = 0;   // sets fields_ via setFields() and adds rows
    virtual void doClose() {}
    virtual void doInsertRow(Row& values, const std::vector<bool>& assigned) { (void)values; (void)assigned; }
    virtual void doUpdateRow(const Row& oldValues, const Row& newValues, const std::vector<bool>& changed) {
        (void)oldValues; (void)newValues; (void)changed; }
    virtual void doDeleteRow(const Row& values) { (void)values; }
    // Gives an assigned value its final form (a memory table cuts long text).
    virtual Value prepareAssigned(int field, const Value& v) const;

    void setFields(const FieldDefs& f);
    // Adds fetched rows at the end of the store and, when they pass the filter, of the view.
    void appendFetchedRows(std::vector<Row>&& rows);
    void clearRows();
    void notify(DataSetObserver::Event ev);
    // Tells the views that a background fetch failed.
    void reportFetchError(const QString& text);
    // A filter hides rows (the view holds fewer than the store).
    bool filterActive() const { return filtered_ && filter_ != nullptr && !filterText_.trimmed().isEmpty(); }

private:
    void rebuildView(Bookmark keep);
    void syncFilter();
    void requireCurrent(const char* what) const;
    void requireActive(const char* what) const;
    void setCursor(int idx);
    void notifyRows(DataSetObserver::Event ev, int first, int last, int to = -1);

    FieldDefs fields_;
    RowStore store_;
    DataView view_{store_};
    ChangedRows changed_;
    int cur_ = -1;
    bool eof_ = true, bof_ = true;
    State state_ = State::Inactive;
    Row editRow_;
    std::vector<bool> editAssigned_;
    bool modified_ = false;
    QString filterText_;
    bool filtered_ = false;
    std::unique_ptr<RowPredicate> filter_;
    QString indexFieldNames_;
    std::vector<DataView::SortKey> sortKeys_;
    int disableCount_ = 0;
    QList<DataSetObserver*> observers_;
    QString fetchError_;
};

} // namespace movaro::db
