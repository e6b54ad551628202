#pragma once
// DataSetModel: the one Qt table model over any data set. Columns are its fields,
// rows appear as they are fetched, the current row follows the data set's cursor
// both ways, and edits go through the data set. A query reads its next packet
// ahead on a thread of its own, so when the view reaches the end (fetchMore) the
// rows are there, or come in through the event loop: the window never waits for
// the server. Only the view's request adds rows; reading cells (an auto-fit, an
// export) fetches nothing. rowCount() is the rows fetched so far, totalRowCount()
// the rows there are, once known.
#include "db/dataset.h"
#include <QAbstractTableModel>
#include <QSet>

namespace movaro {

class DataSetModel : public QAbstractTableModel, private db::DataSetObserver {
    Q_OBJECT
public:
    explicit DataSetModel(QObject* parent = nullptr);
    ~DataSetModel() override;

    void setDataSet(db::DataSet* ds);
    db::DataSet* dataSet() const { return ds_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    void setReadOnly(bool ro) { readOnly_ = ro; }
    // Title shown for a field (grids rename columns); defaults to the field name.
    void setColumnTitle(int field, const QString& title);

    // A field whose values show as a mask (a password column): the cells say only
    // whether there is a value; editors still get the value itself.
    void setMaskedField(int field, bool masked = true);

    // Moves the data set's cursor to a view row (what a grid calls on selection).
    void setCurrentRow(int row);

    // The rows the view will hold once every row is fetched; -1 while unknown (a
    // statement over more than one table is not counted: it is known once fetched).
    qint64 totalRowCount() const { return total_; }

signals:
    // The data set's cursor moved to `row` (view index); the grid selects it.
    void currentRowChanged(int row);
    // Reading, editing or fetching failed (a lost connection, a value the field
    // cannot take): the text names what failed. Nothing escapes into Qt's event
    // loop; the window shows the text in its message box. A failure that repeats
    // on every repaint is reported once until the model changes.
    void errorOccurred(const QString& text) const;
    // totalRowCount() changed (a count came back, rows were fetched, added or deleted).
    void totalRowCountChanged(qint64 total);

private:
    void report(const QString& text) const;
    template <typename F>
    bool guarded(F&& f) const;
    mutable QString lastError_;
    void dataSetEvent(db::DataSet* ds, db::DataSetObserver::Event ev) override;
    void updateTotal();
    // A background fetch failed: the view stops asking until the data set is reset.
    mutable bool fetchFailed_ = false;
    qint64 total_ = -1;
    db::DataSet* ds_ = nullptr;
    int rows_ = 0;
    int cols_ = 0;
    bool readOnly_ = false;
    // A begin...Rows() is open until the data set says the change is done.
    enum class Pending { None, Insert, Remove, Move } pending_ = Pending::None;
    QHash<int, QString> titles_;
    QSet<int> masked_;
};

} // namespace movaro
