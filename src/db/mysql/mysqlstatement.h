#pragma once
// Server-side prepared statements (mysql_stmt) and the bulk writer that binds
// arrays of rows to one of them.
#include "db/mysql/mysqlconnection.h"

namespace movaro::db::mysql {

class MysqlStatement : public PreparedStatement, public SessionStatement {
public:
    MysqlStatement(MysqlConnection* connection, const QString& sql);
    ~MysqlStatement() override;
    int paramCount() const override { return paramCount_; }
    qint64 execute(const Row& params) override;

    MYSQL_STMT* handle() const { return stmt_; }
    MysqlConnection* connection() const { return connection_; }
    const QString& sql() const { return sql_; }
    void close() override;  // the session is closing
    [[noreturn]] void fail() const;

private:
    MysqlConnection* connection_;
    MYSQL_STMT* stmt_ = nullptr;
    QString sql_;
    int paramCount_ = 0;
};

// Collects rows and sends them in batches: with MariaDB's array binding (one
// round trip per batch) when the server offers it, else one execution of the
// prepared INSERT per row.
class MysqlBulkWriter : public BulkWriter {
public:
    MysqlBulkWriter(MysqlConnection* connection, const QString& table, const QStringList& columns,
                    const FieldDefs& columnTypes);
    ~MysqlBulkWriter() override;
    void addRow(const Row& values) override;
    void flush() override;

private:
    enum class BindKind { Unknown, Int, Double, Text, Binary };
    void sendArray();
    bool bulkSupported() const;
    BindKind bindKindOf(int column) const;

    MysqlConnection* connection_;
    QString table_;
    QStringList columns_;
    std::vector<BindKind> kinds_;
    std::unique_ptr<MysqlStatement> statement_;
    std::vector<Row> rows_;
    qint64 rowsSent_ = 0;
    qint64 pendingBytes_ = 0;
};

// The text form a value is sent in where the server converts text to the
// column's type: Booleans as 1 and 0, zoned date-times as their UTC time.
QByteArray sendText(const Value& v);

} // namespace movaro::db::mysql
