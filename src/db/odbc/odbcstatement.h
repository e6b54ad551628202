#pragma once
// One ODBC statement handle: runs SQL with "?" parameters bound from values,
// describes the result columns and reads rows through SQLGetData, text through
// the wide-character API so that every character arrives intact.
#include "db/driver.h"
#include "db/odbc/odbcapi.h"
#include "db/odbc/odbctypes.h"
#include <deque>
#include <memory>

namespace movaro::db::odbc {

class OdbcSession;

class OdbcStatement {
public:
    explicit OdbcStatement(std::shared_ptr<OdbcSession> session);
    ~OdbcStatement();
    OdbcStatement(const OdbcStatement&) = delete;
    OdbcStatement& operator=(const OdbcStatement&) = delete;

    SQLHSTMT handle() const { return h_; }
    const std::shared_ptr<OdbcSession>& session() const { return s_; }

    void prepare(const QString& sql);
    int paramCount() const { return paramCount_; }
    // The parameter's SQL type as the driver describes it; 0 when it cannot.
    SQLSMALLINT paramSqlType(int i);
    // Runs the prepared statement, or `sql` directly when given. Returns the rows
    // affected (-1 when the driver does not say); the result, if any, stays open.
    qint64 run(const Row& params, const QString& sql = {});

    const FieldDefs& fields() const { return fields_; }
    bool hasResult() const { return !fields_.isEmpty() && open_; }
    // Next row of the open result; false after the last (the result is closed then).
    bool next(Row& row);
    // Reads the rest of the result into memory and frees the server side, for
    // drivers that allow one active result per connection.
    void bufferRest();
    void closeResult();  // never throws

    [[noreturn]] void fail(const QString& doing) const;
    const QString& sql() const { return sql_; }

private:
    struct Column {
        OdbcColumnInfo info;
        int fieldType = 0;
        bool trim = false;
    };
    struct Param {
        SQLSMALLINT cType = 0, sqlType = 0, digits = 0;
        SQLULEN size = 0;
        std::vector<char> data;
        SQLLEN indicator = 0;
    };
    void describeResult();
    void bind(const Row& params);
    SQLSMALLINT describedParamType(int i);
    Value readColumn(int i);
    bool fetchFromServer(Row& row);

    std::shared_ptr<OdbcSession> s_;
    SQLHSTMT h_ = SQL_NULL_HSTMT;
    QString sql_;
    bool prepared_ = false;
    int paramCount_ = 0;
    std::vector<Param> params_;
    std::vector<SQLSMALLINT> describedTypes_;  // 0: not asked yet, -9999: not available
    std::vector<Column> cols_;
    FieldDefs fields_;
    bool open_ = false;
    std::deque<Row> buffered_;
    bool bufferedAll_ = false;
};

} // namespace movaro::db::odbc
