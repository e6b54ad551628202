#pragma once
// A prepared Firebird statement with its input and output messages: binds a row
// of values into the input message, runs, and reads result rows out of the
// output message one at a time.
#include "db/driver.h"
#include "db/firebird/firebirdsession.h"
#include "db/firebird/firebirdtypes.h"
#include <memory>
#include <vector>

namespace movaro::db::firebird {

class FbStatement {
public:
    enum Options { Plain = 0, DescribeFromTables = 1 };
    // Prepares `sql` ("?" parameters) in the session's current transaction.
    FbStatement(std::shared_ptr<FbSession> session, const QString& sql, int options = DescribeFromTables);
    ~FbStatement();
    FbStatement(const FbStatement&) = delete;
    FbStatement& operator=(const FbStatement&) = delete;

    const std::shared_ptr<FbSession>& session() const { return session_; }
    const QString& sql() const { return sql_; }
    unsigned statementType() const { return type_; }  // isc_info_sql_stmt_*
    bool returnsRows() const { return !fields_.isEmpty(); }
    bool isSelect() const;
    bool isDdl() const;
    int paramCount() const { return int(params_.size()); }
    const FieldDefs& fields() const { return fields_; }
    int messageLength() const { return int(inBuf_.size()); }  // bytes of the input message

    // Runs a statement that opens no cursor; returns the rows inserted, updated
    // or deleted. A SELECT runs and is closed at once.
    qint64 execute(const Row& params, Firebird::ITransaction* tx);
    // Runs the statement so that next() gives its rows: a cursor for a SELECT,
    // the single output row of EXECUTE PROCEDURE or RETURNING, none otherwise.
    void open(const Row& params, Firebird::ITransaction* tx);
    // Fills `row` with the next row; false after the last (the cursor is closed then).
    bool next(Row& row);
    void close();  // never throws

    [[noreturn]] void fail(const Firebird::FbException& e, const QString& doing) const;

private:
    struct Out {
        FbColumnInfo info;
        unsigned type = 0;    // type in the message (after coercion)
        unsigned offset = 0, nullOffset = 0, length = 0;
        bool trim = false;    // CHAR: trailing blanks removed
    };
    struct In {
        unsigned type = 0;    // statement's own type
        int subType = 0, scale = 0;
        unsigned charSet = 0;
        unsigned length = 0;  // bytes available in the message
        unsigned msgType = 0; // type in the message
        unsigned offset = 0, nullOffset = 0;
    };

    void describeOutput(int options);
    void describeInput();
    void buildInputMessage();
    void bind(const Row& params, Firebird::ITransaction* tx);
    qint64 run(const Row& params, Firebird::ITransaction* tx, bool keepOutput);
    void bindOne(int i, const Value& v, Firebird::ITransaction* tx);
    Value decode(const Out& o, Firebird::ITransaction* tx) const;
    QByteArray readBlob(const ISC_QUAD& id, Firebird::ITransaction* tx) const;
    ISC_QUAD writeBlob(const QByteArray& data, bool text, unsigned charSet, Firebird::ITransaction* tx);
    qint64 affectedRows();
    QString paramName(int i) const { return QStringLiteral("parameter %1").arg(i + 1); }

    std::shared_ptr<FbSession> session_;
    QString sql_;
    Firebird::IStatement* st_ = nullptr;
    unsigned type_ = 0;

    FieldDefs fields_;
    std::vector<Out> out_;
    Firebird::IMessageMetadata* outMeta_ = nullptr;
    std::vector<unsigned char> outBuf_;
    Firebird::IResultSet* rs_ = nullptr;
    Firebird::ITransaction* tx_ = nullptr;  // of the open cursor
    bool singleton_ = false;                // outBuf_ holds a row not yet given out

    std::vector<In> params_;
    Firebird::IMessageMetadata* stmtInMeta_ = nullptr;
    Firebird::IMessageMetadata* inMeta_ = nullptr;
    std::vector<unsigned char> inBuf_;
};

} // namespace movaro::db::firebird
