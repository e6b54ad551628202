#pragma once
// Data-aware controls over a data set: the record navigator and the link that
// binds a text editor (a line edit or an editable combo box) to one field of the
// current row. Typing into a linked editor starts editing the row (a new row when
// the data set is empty); the value reaches the row's edit buffer at once and the
// row when it is posted.
#include "db/dataset.h"
#include <QWidget>
#include <functional>

class QComboBox;
class QLineEdit;
class QToolButton;

namespace movaro {

// Hears a data set's events and forgets it when it goes away.
class DataSetLink : private db::DataSetObserver {
public:
    using Handler = std::function<void(db::DataSetObserver::Event)>;
    DataSetLink() = default;
    ~DataSetLink() override;
    DataSetLink(const DataSetLink&) = delete;
    DataSetLink& operator=(const DataSetLink&) = delete;
    void setDataSet(db::DataSet* ds);
    db::DataSet* dataSet() const { return ds_; }
    void setHandler(Handler h) { handler_ = std::move(h); }

private:
    void dataSetEvent(db::DataSet* ds, Event ev) override;
    db::DataSet* ds_ = nullptr;
    Handler handler_;
};

// A line edit or an editable combo box bound to one field of the current row.
class TDBFieldLink : public QObject {
    Q_OBJECT
public:
    TDBFieldLink(QLineEdit* edit, QObject* parent = nullptr);
    TDBFieldLink(QComboBox* combo, QObject* parent = nullptr);
    // Binds to `field` of `ds` (null unbinds); text longer than the field's size is
    // refused by the editor.
    void setDataSet(db::DataSet* ds, const QString& field);
    void setReadOnly(bool ro);
    // Shows the current row's value (the edit buffer while editing).
    void refresh();
    QWidget* editor() const;
    int field() const { return field_; }

signals:
    // Starting the edit or assigning the value failed.
    void errorOccurred(const QString& text);

private:
    void userChanged(const QString& text);
    void setText(const QString& text);
    QLineEdit* edit_ = nullptr;
    QComboBox* combo_ = nullptr;
    DataSetLink link_;
    int field_ = -1;
    QString fieldName_;
    bool loading_ = false;
    bool readOnly_ = false;
};

// The record navigator: first, prior, next, last, insert, delete (after a
// confirmation), edit, post, cancel and refresh, each enabled when it can act.
// Failures (a row its check refuses) are handed to errorOccurred, never thrown.
class TDBNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
    static constexpr int kButtons = 10;

    explicit TDBNavigator(QWidget* parent = nullptr);
    void setDataSet(db::DataSet* ds);
    db::DataSet* dataSet() const { return link_.dataSet(); }
    QToolButton* button(Button b) const { return buttons_[b]; }
    // Asked before a delete; false keeps the row. Default: delete at once.
    void setConfirmDelete(std::function<bool()> ask) { confirmDelete_ = std::move(ask); }
    // Leaves only browsing enabled.
    void setReadOnly(bool ro);
    void click(Button b);
    void updateButtons();

signals:
    void errorOccurred(const QString& text);
    // Refresh was pressed: show the current row again.
    void refreshed();

private:
    QToolButton* buttons_[kButtons] = {};
    DataSetLink link_;
    std::function<bool()> confirmDelete_;
    bool readOnly_ = false;
};

} // namespace movaro
