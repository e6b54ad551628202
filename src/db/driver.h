#pragma once
// The driver interface: what each engine's driver offers over its native client
// library. Statements use "?" for parameters on every engine; a driver whose
// engine numbers its parameters rewrites them.
#include "db/dberror.h"
#include "db/engineinfo.h"
#include "db/fielddef.h"
#include "db/value.h"
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace movaro::db {

using Row = std::vector<Value>;

// Ordered name=value connection parameters ("DriverID", "Server", "User_Name",
// "Password", "Database", ...).
using ParamList = QList<QPair<QString, QString>>;
QString paramValue(const ParamList& params, const QString& name);  // names compare case-insensitively

// A forward-only result that streams: memory does not grow with the row count.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual const FieldDefs& fields() const = 0;
    // Fills `row` with the next row (one value per field); false past the last.
    virtual bool fetch(Row& row) = 0;
};

// A statement prepared once and executed many times with new parameters.
class PreparedStatement {
public:
    virtual ~PreparedStatement() = default;
    virtual int paramCount() const = 0;
    // Runs the statement with one value per "?"; returns the rows affected.
    virtual qint64 execute(const Row& params) = 0;
};

// Appends rows to one table through the engine's fastest path (array binding,
// COPY, EXECUTE BLOCK, multi-row INSERT). Rows may be buffered until flush().
class BulkWriter {
public:
    virtual ~BulkWriter() = default;
    virtual void addRow(const Row& values) = 0;
    virtual void flush() = 0;
};

// One open session with an engine.
class DriverConnection {
public:
    virtual ~DriverConnection() = default;

    virtual std::unique_ptr<Cursor> query(const QString& sql, const Row& params = {}) = 0;
    virtual qint64 execute(const QString& sql, const Row& params = {}) = 0;
    virtual std::unique_ptr<PreparedStatement> prepare(const QString& sql) = 0;

    virtual void beginTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;

    // Quotes an identifier with the engine's quote when it needs one (blanks,
    // reserved words, case the engine would fold); returns it unchanged otherwise.
    virtual QString quoteIdentifier(const QString& name) const;
    // Always quotes.
    virtual QString forceQuoteIdentifier(const QString& name) const;

    // One statement that only reads (the source of a transfer). A text of several
    // statements is refused with a message saying so; engines with read-only
    // transactions run it in one, so a statement that writes fails there too.
    virtual std::unique_ptr<Cursor> queryReadOnly(const QString& sql);

    // From now on a value that does not fit its column (too long, out of range) is
    // an error on this session instead of being stored cut or changed with only a
    // warning. Engines that always refuse such values do nothing here.
    virtual void setStrictWrites() {}

    // Safe from any other thread: ends the call this session is waiting in (a
    // statement, a fetch, a commit) at once. The engine is asked to cancel the
    // statement and the call throws its answer as a DbError; when it does not
    // answer within a moment (a silent server) the session is cut off, the call
    // throws a DbError of kind Interrupted, and the session is unusable afterwards.
    // Does nothing when no call is waiting.
    virtual void interrupt() {}

    // Runs `change`, a one-row INSERT, UPDATE or DELETE (insertRow(), updateRow()
    // or deleteRow() on the session it is handed), without first reading the rest
    // of a result that still streams on this session where the engine allows it.
    // The change is committed as it would be here, and this session's next
    // statements see it.
    virtual qint64 changeOneRow(const std::function<qint64(DriverConnection&)>& change) { return change(*this); }

    // Rows this session has taken from the server's results so far; -1 when the
    // driver does not count them.
    virtual qint64 rowsReceived() const { return -1; }

    // The columns of a table as its definition declares them: the type codes a
    // read gives, declared size, precision and scale, NOT NULL, whether a default
    // exists, the key. The default reads the fields of an empty SELECT; drivers
    // add what the engine's catalogue knows and a result does not say.
    virtual FieldDefs tableFields(const QString& table);

    // Primary-key column names of a table, in key order; empty when it has none.
    virtual QStringList primaryKey(const QString& table) = 0;

    // Statements that change exactly one row: `where` is the row's locator made of
    // key columns (or all columns) with NULL-safe comparison. The default builds
    // plain SQL; drivers narrow it to one row with the engine's row identity
    // (rowid, ctid, RDB$DB_KEY, LIMIT 1) so duplicates lose one row, not all.
    virtual qint64 insertRow(const QString& table, const QStringList& columns, const Row& values);
    virtual qint64 updateRow(const QString& table, const QStringList& setColumns, const Row& setValues,
                             const QStringList& whereColumns, const Row& whereValues);
    virtual qint64 deleteRow(const QString& table, const QStringList& whereColumns, const Row& whereValues);

    // The engine's bulk path; the default prepares one INSERT and runs it per row
    // inside the caller's transaction.
    virtual std::unique_ptr<BulkWriter> bulkInsert(const QString& table, const QStringList& columns,
                                                   const FieldDefs& columnTypes);

protected:
    // Throws when `sql` holds a second statement, naming where it starts.
    static void refuseSeveralStatements(const QString& sql, bool mysqlSyntax = false);
    // Appended to the default one-row UPDATE and DELETE: the engine's way of
    // changing only the first matching row (" LIMIT 1", " ROWS 1"); empty when the
    // engine has none and the driver narrows the statement itself.
    virtual QString oneRowLimit() const { return {}; }
    // "a = ?, b = ?" with each column quoted as it needs: the SET list of an UPDATE.
    QString assignments(const QStringList& columns) const;
    // "(a = ? OR (a IS NULL AND ? IS NULL)) AND ..." with its parameter values;
    // NULL values compare with IS NULL directly.
    static QString locatorClause(const DriverConnection& self, const QStringList& columns,
                                 const Row& values, Row* params);
};

// What a catalogue says of a table's column beyond its type.
struct ColumnFacts {
    bool notNull = false;
    bool hasDefault = false;
};
void applyColumnFacts(FieldDefs& fields, const QHash<QString, ColumnFacts>& facts);

// A driver: makes connections from a parameter list, and describes the engines it
// serves, one per "DriverID" ("SQLite", "MySQL", "FB", "IB", "PG", "MSSQL", "Ora", ...).
class Driver {
public:
    virtual ~Driver() = default;
    virtual QList<EngineInfo> engines() const = 0;
    virtual std::unique_ptr<DriverConnection> connect(const ParamList& params) = 0;
};

// Registry of the drivers built into the program.
void registerDriver(std::shared_ptr<Driver> driver);
// Throws DbError naming the identifier when no driver has it.
std::shared_ptr<Driver> driverFor(const QString& driverId);
QStringList registeredDriverIds();
// Connects with the driver the "DriverID" parameter names. A parameter holding a
// control character (a NUL byte from a damaged catalogue) is refused: client
// libraries would read its value only up to it and reach another server or file.
std::unique_ptr<DriverConnection> connectDriver(const ParamList& params);

// The engine of a "DriverID" (letter case aside, as connecting does); nullptr when
// no driver serves it. The description lives as long as the program.
const EngineInfo* engineFor(const QString& driverId);
// The engine a catalogue "DriverName" means (exact case); nullptr for a name no
// driver declares.
const EngineInfo* engineForCatalogueName(const QString& driverName);
// Both parameter sets reach one database of an engine that locks a second
// connection out: the same file, however its path was typed (relative, through a
// link, with "." or ".." in it).
bool sameOneConnectionDatabase(const ParamList& a, const ParamList& b);
// Every engine of the built-in drivers, ordered by driver identifier.
QList<EngineInfo> registeredEngines();

} // namespace movaro::db
