#pragma once
// A connection of the Firebird/InterBase driver ("FB", "IB").
#include "db/driver.h"
#include "db/firebird/firebirdsession.h"

namespace movaro::db::firebird {

class FirebirdConnection : public DriverConnection {
public:
    explicit FirebirdConnection(std::shared_ptr<FbSession> session) : s_(std::move(session)) {}

    std::unique_ptr<Cursor> query(const QString& sql, const Row& params = {}) override;
    // In a read-only transaction of its own (outside beginTransaction()).
    std::unique_ptr<Cursor> queryReadOnly(const QString& sql) override;
    qint64 execute(const QString& sql, const Row& params = {}) override;
    std::unique_ptr<PreparedStatement> prepare(const QString& sql) override;

    // Outside beginTransaction() every statement is committed as soon as it ran.
    void beginTransaction() override;
    void commit() override;
    void rollback() override;

    // Unquoted names are folded to upper case, so any other case needs quotes;
    // a dialect-1 database has no quoted names at all.
    QString quoteIdentifier(const QString& name) const override;
    QString forceQuoteIdentifier(const QString& name) const override;

    QStringList primaryKey(const QString& table) override;
    FieldDefs tableFields(const QString& table) override;

    // Narrowed with ROWS 1 so that of two identical rows only one changes.
    // Of two identical rows only the one being edited changes.
    QString oneRowLimit() const override { return QStringLiteral(" ROWS 1"); }

    // Rows go in EXECUTE BLOCK statements of many inserts each: one round trip
    // for a whole batch instead of one per row.
    std::unique_ptr<BulkWriter> bulkInsert(const QString& table, const QStringList& columns,
                                           const FieldDefs& columnTypes) override;

    void interrupt() override { s_->interrupt(); }
    qint64 rowsReceived() const override { return s_->rowsReceived(); }

    FbSession& session() { return *s_; }

private:

    std::shared_ptr<FbSession> s_;
};

} // namespace movaro::db::firebird
