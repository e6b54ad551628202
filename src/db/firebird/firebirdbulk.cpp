// The Firebird bulk path: rows are gathered into EXECUTE BLOCK statements that
// insert a whole batch in one round trip to the server.
#include "db/firebird/firebirdconnection.h"
#include "db/firebird/firebirdstatement.h"
#include "db/valuepreview.h"
#include <algorithm>

namespace movaro::db::firebird {

namespace {

// Longest message and statement text a batch may make; well inside the
// engine's 64 KB limits, with room for text parameters that widen.
constexpr int kBatchMessageBytes = 32000;
constexpr int kBatchSqlChars = 48000;
constexpr int kMaxBatchRows = 200;
// Values held for one batch: blobs travel outside the message, so a batch of
// large blobs is sent row by row once the rows held reach this.
constexpr qint64 kBatchValueBytes = 4 * 1024 * 1024;

class FbBulkWriter : public BulkWriter {
public:
    FbBulkWriter(std::shared_ptr<FbSession> s, QString table, QStringList columns)
        : s_(std::move(s)), table_(std::move(table)), columns_(std::move(columns))
    {
    }

    // `quoted` are the table and column names as the statements write them.
    void prepare(const QString& quotedTable, const QStringList& quotedColumns)
    {
        QStringList marks;
        for (int i = 0; i < quotedColumns.size(); ++i)
            marks << QStringLiteral("?");
        insertSql_ = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(quotedTable, quotedColumns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        single_ = std::make_unique<FbStatement>(s_, insertSql_);
        if (s_->dialect() < 3 || quotedColumns.isEmpty())
            return;  // dialect 1 has no TYPE OF COLUMN to declare the block's inputs with
        try {
            auto one = std::make_unique<FbStatement>(s_, blockSql(1, quotedTable, quotedColumns));
            int rowBytes = qMax(1, one->messageLength());
            int rowChars = int(blockSql(1, quotedTable, quotedColumns).size());
            int rows = std::min({kMaxBatchRows, kBatchMessageBytes / rowBytes, kBatchSqlChars / qMax(1, rowChars)});
            if (rows < 4)
                return;
            batch_ = std::make_unique<FbStatement>(s_, blockSql(rows, quotedTable, quotedColumns));
            batchRows_ = rows;
        } catch (const DbError&) {
            // An engine without EXECUTE BLOCK (InterBase): one insert per row.
            batch_.reset();
            batchRows_ = 0;
        }
    }

    void addRow(const Row& values) override
    {
        if (values.size() != size_t(columns_.size()))
            throw DbError(QStringLiteral("Firebird, %1: a row for %2 has %3 values for %4 columns")
                              .arg(s_->where(), table_).arg(values.size()).arg(columns_.size()));
        ++added_;
        if (!batch_) {
            runSingle(values, added_);
            return;
        }
        pending_.insert(pending_.end(), values.begin(), values.end());
        pendingBytes_ += memoryBytes(values);
        if (pendingBytes_ >= kBatchValueBytes && pendingRows_ + 1 < batchRows_) {
            ++pendingRows_;
            flush();
            return;
        }
        if (++pendingRows_ == batchRows_) {
            const qint64 first = added_ - pendingRows_ + 1;
            const Row rows = std::exchange(pending_, {});
            pendingRows_ = 0;
            pendingBytes_ = 0;
            try {
                auto tx = s_->currentTransaction();
                batch_->execute(rows, tx->handle());
                s_->autoCommit();
            } catch (const DbError& e) {
                // The block fails as a whole: the engine does not say which row.
                // A value that could not be sent names its own row and column.
                StoreSite site = e.site();
                site.firstRow = first;
                site.lastRow = added_;
                if (site.value >= 0) {
                    site.row = first + site.value / columns_.size();
                    site.column = columns_[site.value % columns_.size()];
                }
                throw e.withSite(site);
            }
        }
    }

    void flush() override
    {
        const size_t n = size_t(columns_.size());
        const Row rows = std::exchange(pending_, {});
        const int count = std::exchange(pendingRows_, 0);
        pendingBytes_ = 0;
        for (int r = 0; r < count; ++r)
            runSingle(Row(rows.begin() + long(r * n), rows.begin() + long((r + 1) * n)), added_ - count + r + 1);
    }

private:
    void runSingle(const Row& values, qint64 ordinal)
    {
        try {
            auto tx = s_->currentTransaction();
            single_->execute(values, tx->handle());
            s_->autoCommit();
        } catch (const DbError& e) {
            StoreSite site = e.site();
            site.row = ordinal;
            if (site.value >= 0 && site.value < columns_.size())
                site.column = columns_[site.value];
            throw e.withSite(site);
        }
    }

    QString blockSql(int rows, const QString& quotedTable, const QStringList& quotedColumns) const
    {
        QStringList inputs, body;
        for (int r = 0; r < rows; ++r) {
            QStringList vars;
            for (int c = 0; c < quotedColumns.size(); ++c) {
                QString var = QStringLiteral("P%1_%2").arg(r).arg(c);
                inputs << QStringLiteral("%1 TYPE OF COLUMN %2.%3 = ?").arg(var, quotedTable, quotedColumns[c]);
                vars << QLatin1Char(':') + var;
            }
            body << QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
                        .arg(quotedTable, quotedColumns.join(QStringLiteral(", ")), vars.join(QStringLiteral(", ")));
        }
        return QStringLiteral("EXECUTE BLOCK (%1) AS BEGIN %2 END")
            .arg(inputs.join(QStringLiteral(", ")), body.join(QLatin1Char(' ')));
    }

    std::shared_ptr<FbSession> s_;
    QString table_;
    QStringList columns_;
    QString insertSql_;
    std::unique_ptr<FbStatement> single_, batch_;
    int batchRows_ = 0;
    Row pending_;
    int pendingRows_ = 0;
    qint64 added_ = 0;  // rows given to addRow
    qint64 pendingBytes_ = 0;
};

} // namespace

std::unique_ptr<BulkWriter> FirebirdConnection::bulkInsert(const QString& table, const QStringList& columns,
                                                           const FieldDefs&)
{
    auto w = std::make_unique<FbBulkWriter>(s_, table, columns);
    QStringList quoted;
    for (const QString& c : columns)
        quoted << quoteIdentifier(c);
    w->prepare(quoteIdentifier(table), quoted);
    return w;
}

} // namespace movaro::db::firebird
