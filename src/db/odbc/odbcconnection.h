#pragma once
// A connection of the ODBC driver ("MSSQL", "Ora", "ODBC").
#include "db/driver.h"
#include "db/odbc/odbcsession.h"

namespace movaro::db::odbc {

class OdbcConnection : public DriverConnection {
public:
    explicit OdbcConnection(std::shared_ptr<OdbcSession> s) : s_(std::move(s)) {}

    std::unique_ptr<Cursor> query(const QString& sql, const Row& params = {}) override;
    std::unique_ptr<Cursor> queryReadOnly(const QString& sql) override;
    // MySQL/MariaDB in strict mode, SQL Server with ANSI warnings.
    void setStrictWrites() override;
    qint64 execute(const QString& sql, const Row& params = {}) override;
    std::unique_ptr<PreparedStatement> prepare(const QString& sql) override;

    void beginTransaction() override { s_->beginTransaction(); }
    void commit() override { s_->commit(); }
    void rollback() override { s_->rollback(); }

    // With the driver's own quote character; Oracle folds unquoted names to upper
    // case, so any other case is quoted there.
    QString quoteIdentifier(const QString& name) const override;
    QString forceQuoteIdentifier(const QString& name) const override;

    QStringList primaryKey(const QString& table) override;
    FieldDefs tableFields(const QString& table) override;

    // Narrowed to one row the engine's way: TOP (1) on SQL Server, ROWNUM = 1 on
    // Oracle, LIMIT 1 on MySQL/MariaDB, the rowid on SQLite.
    qint64 updateRow(const QString& table, const QStringList& setColumns, const Row& setValues,
                     const QStringList& whereColumns, const Row& whereValues) override;
    qint64 deleteRow(const QString& table, const QStringList& whereColumns, const Row& whereValues) override;

    // ODBC parameter arrays: a batch of rows per execution where the driver takes
    // them, one execution per row where it does not.
    std::unique_ptr<BulkWriter> bulkInsert(const QString& table, const QStringList& columns,
                                           const FieldDefs& columnTypes) override;

    void interrupt() override { s_->interrupt(); }

    OdbcSession& session() { return *s_; }

private:
    enum class Engine { Other, SqlServer, Oracle, MySql, Sqlite };
    Engine engine() const;

    std::shared_ptr<OdbcSession> s_;
};

} // namespace movaro::db::odbc
