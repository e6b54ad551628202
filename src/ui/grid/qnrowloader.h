#pragma once
// Loads the rest of a data set's rows (a query's rows still on the server) in
// steps from the event loop, with a progress box that counts them and can cancel.
// The window stays live: each step fetches for a few tens of milliseconds.
#include <QObject>
#include <QPointer>

#include <QProgressDialog>
class QWidget;

namespace movaro::db { class DataSet; }

namespace movaro {

class TQnRowLoader : public QObject {
    Q_OBJECT
public:
    // The progress box is window-modal over `parent`'s window and appears after a
    // short moment, so a quick load does not flash it.
    TQnRowLoader(db::DataSet* ds, QWidget* parent);
    ~TQnRowLoader() override;

    void start();
    // Stops at the next step; the rows fetched so far stay. Reports finished(false).
    void cancel();
    bool running() const { return running_; }
    QProgressDialog* progress() const { return progress_; }

signals:
    // `complete`: every row is in memory. Otherwise cancelled, or `error` says why.
    void finished(bool complete, const QString& error);

private:
    void step();
    void finish(bool complete, const QString& error = {});

    db::DataSet* ds_;
    QPointer<QProgressDialog> progress_;
    bool running_ = false;
};

} // namespace movaro
