/*
 * Fetches a data set's remaining rows in steps driven by zero-delay timers, so the event loop runs
 * between them. start arms the first step. Each step fetches for about 40 ms, updates the progress
 * box and schedules the next one. This goes on until no rows remain, the data set closes, the box
 * is cancelled or a fetch throws. Each of those ends reaches finish, which clears running_,
 * disposes of the box and emits finished.
 */
#include "ui/grid/qnrowloader.h"
#include "db/dataset.h"
#include "db/dberror.h"
#include <QElapsedTimer>
#include <QLocale>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>
#include <exception>

namespace movaro {

TQnRowLoader::TQnRowLoader(db::DataSet* ds, QWidget* parent) : QObject(parent), ds_(ds)
{
    progress_ = new QProgressDialog(parent);
    progress_->setObjectName(QStringLiteral("dlgQnLoadRows"));
    progress_->setWindowTitle(QStringLiteral("Zoradenie"));
    progress_->setLabelText(QStringLiteral("Načítavam riadky na zoradenie..."));
    progress_->setCancelButtonText(QStringLiteral("Zrušiť"));
    // A range of 0 to 0 shows a busy bar with no percentage.
    progress_->setRange(0, 0);  // the total is not known while rows arrive
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(400);
    progress_->setAutoClose(false);
    // With these off, reaching the maximum neither hides nor resets the box; only finish does.
    progress_->setAutoReset(false);
    connect(progress_, &QProgressDialog::canceled, this, &TQnRowLoader::cancel);
}

TQnRowLoader::~TQnRowLoader()
{
    // The pointer is already null if the box was deleted after finish.
    if (progress_)
        progress_->deleteLater();
}

void TQnRowLoader::start()
{
    running_ = true;
    progress_->setValue(0);
    QTimer::singleShot(0, this, &TQnRowLoader::step);
}

void TQnRowLoader::cancel()
{
    if (running_)
        finish(false);
}

void TQnRowLoader::step()
{
    if (!running_)
        return;
    if (!ds_->active() || (progress_ && progress_->wasCanceled())) {
        finish(false);
        return;
    }
    QElapsedTimer t;
    t.start();
    try {
        while (ds_->canFetchMore() && t.elapsed() < 40)
            ds_->fetchMore();
    } catch (const db::DbError& e) {
        finish(false, e.text());
        return;
    } catch (const std::exception& e) {
        finish(false, QString::fromLocal8Bit(e.what()));
        return;
    }
    if (!ds_->canFetchMore()) {
        finish(true);
        return;
    }
    const QLocale locale;
    const qint64 total = ds_->totalRowCount();
    if (total > 0) {
        progress_->setLabelText(QStringLiteral("Načítavam riadky na zoradenie: %1 z %2")
                                    .arg(locale.toString(ds_->storedRowCount()), locale.toString(total)));
        progress_->setRange(0, 1000);
        // The value is stored rows in thousandths of the total, capped at 999 so the bar never
        // shows full. For example, 250 of 1000 rows gives 250.
        progress_->setValue(int(std::min<qint64>(999, ds_->storedRowCount() * 1000 / total)));
    } else {
        progress_->setLabelText(QStringLiteral("Načítavam riadky na zoradenie: %1").arg(locale.toString(ds_->storedRowCount())));
        progress_->setValue(0);  // lets the box appear once its moment has passed
    }
    QTimer::singleShot(0, this, &TQnRowLoader::step);
}

void TQnRowLoader::finish(bool complete, const QString& error)
{
    running_ = false;
    if (progress_) {
        progress_->hide();
        progress_->deleteLater();
    }
    emit finished(complete, error);
}

} // namespace movaro
