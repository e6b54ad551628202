#pragma once
// Server-side prepared statements and the COPY-based bulk writer.
#include "db/pg/pgconnection.h"

namespace movaro::db::pg {

class PgStatement : public PreparedStatement, public SessionStatement {
public:
    PgStatement(PgConnection* connection, const QString& sql);
    ~PgStatement() override;
    int paramCount() const override { return paramCount_; }
    qint64 execute(const Row& params) override;
    void close() override;  // the session is closing

private:
    PgConnection* connection_;
    QByteArray name_;
    QString sql_;
    int paramCount_ = 0;
};

// Collects rows and sends each batch with one COPY ... FROM STDIN in text format.
class PgCopyWriter : public BulkWriter {
public:
    PgCopyWriter(PgConnection* connection, const QString& table, const QStringList& columns, const FieldDefs& columnTypes);
    void addRow(const Row& values) override;
    void flush() override;

private:
    PgConnection* connection_;
    QString table_;
    QByteArray copySql_;
    int columnCount_;
    QByteArray data_;
    qint64 rowsInBatch_ = 0;
    qint64 rowsSent_ = 0;
};

// One row in COPY's text format: tab-separated, \N for NULL, backslash escapes,
// ending with a line feed.
void appendCopyRow(QByteArray& out, const Row& values);

} // namespace movaro::db::pg
