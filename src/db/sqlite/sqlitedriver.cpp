// SQLite driver over the native libsqlite3. The "Database" parameter is the
// database file; it must exist unless "OpenMode=Create" is given.
#include "db/driver.h"
#include "db/codepage.h"
#include "db/sqlite/sqlitetypes.h"
#include <QFileInfo>
#include <cmath>
#include <optional>
#include <sqlite3.h>
#include <vector>

namespace movaro::db {

namespace {

class SqliteSession;

// Takes its message from sqlite3_errmsg, which describes the latest failed call on `db`, so it
// must run before any other call on that connection. For example, file "a.db" with `what` "cannot
// open" gives "SQLite a.db: cannot open: <message>".
QString sqliteError(sqlite3* db, const QString& file, const QString& what = {})
{
    QString msg = QString::fromUtf8(sqlite3_errmsg(db));
    return what.isEmpty() ? QStringLiteral("SQLite %1: %2").arg(file, msg)
                          : QStringLiteral("SQLite %1: %2: %3").arg(file, what, msg);
}

// Significant digits of a decimal number's text ("-0012.3400" has 4).
int significantDigits(const QString& t)
{
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < t.size(); ++i)
        if (t[i] >= QLatin1Char('1') && t[i] <= QLatin1Char('9')) {
            if (first < 0)
                first = i;
            last = i;
        }
    if (first < 0)
        return 0;
    int n = 0;
    // Counts only digits from the first to the last nonzero digit, so the point and leading and
    // trailing zeros are left out: "100" counts 1, and "0.000" counts 0.
    for (qsizetype i = first; i <= last; ++i)
        n += t[i].isDigit() ? 1 : 0;
    return n;
}

// Text forms SQLite's date functions understand. A value that a numeric column
// would change is refused rather than stored changed: SQLite turns decimal text
// into a REAL keeping 15 significant digits, and writes -0.0 as 0.
// With `keep`, text and bytes are bound in place and `keep` holds them until the
// parameter is bound again or the statement goes: SQLite then copies nothing.
void bindValue(sqlite3_stmt* st, int i, const Value& v, QByteArray* keep = nullptr)
{
    // Without `keep`, SQLITE_TRANSIENT makes SQLite copy the temporary. With `keep`, the bytes
    // move into *keep first and are bound SQLITE_STATIC, so *keep must stay unchanged until this
    // parameter is bound again or the statement is finalized.
    auto bindText = [&](QByteArray b) {
        if (!keep) {
            sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            return;
        }
        *keep = std::move(b);
        sqlite3_bind_text(st, i, keep->constData(), int(keep->size()), SQLITE_STATIC);
    };
    using K = Value::Kind;
    switch (v.kind()) {
    case K::Null: sqlite3_bind_null(st, i); break;
    case K::Int: sqlite3_bind_int64(st, i, v.toInt64()); break;
    case K::Double: {
        const double d = v.toDouble();
        // -0.0 compares equal to 0, so only signbit tells the two apart.
        if (d == 0 && std::signbit(d))
            throw DbError(QStringLiteral("SQLite stores -0 as 0 in a numeric column"));
        sqlite3_bind_double(st, i, d);
        break;
    }
    case K::Decimal: {
        const QString t = v.toText();
        bool isInt = false;
        // Whole-number text goes in as an integer: "42" binds 42. "12.5", or a number too big for
        // qint64, fails toLongLong and takes the text path, where a value with 20 significant
        // digits is refused.
        const qint64 n = t.toLongLong(&isInt);
        if (isInt) {
            sqlite3_bind_int64(st, i, n);
            break;
        }
        if (significantDigits(t) > 15)
            throw DbError(QStringLiteral("SQLite keeps 15 significant digits of a number in a numeric column; %1 has more").arg(t));
        bindText(t.toUtf8());
        break;
    }
    case K::Bool: sqlite3_bind_int(st, i, v.toBool() ? 1 : 0); break;
    case K::Currency: {
        Currency c = v.toCurrency();
        // Scaled 50000 binds the integer 5. Scaled 50001 is not a multiple of 10000, so the
        // Currency's text form is bound instead.
        if (c.scaled % 10000 == 0)
            sqlite3_bind_int64(st, i, c.scaled / 10000);
        else
            bindText(c.toText().toUtf8());
        break;
    }
    case K::Binary: {
        QByteArray b = v.toBytes();
        if (!keep) {
            sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        *keep = std::move(b);  // shares the value's bytes
        sqlite3_bind_blob(st, i, keep->constData(), int(keep->size()), SQLITE_STATIC);
        break;
    }
    // Every remaining kind is bound as the UTF-8 text of its value.
    default:
        bindText(v.toText().toUtf8());
    }
}

// Turns one column of the current row into a Value, choosing by the storage class the cell really
// holds and by the declared type code. When a conversion to the declared type throws DbError, the
// stored text is returned instead.
Value readColumn(sqlite3_stmt* st, int i, int type)
{
    // The storage class is read first because the later column_text and column_blob calls may
    // convert the stored value.
    const int sc = sqlite3_column_type(st, i);
    if (sc == SQLITE_NULL)
        return {};
    // Blob storage is always returned as bytes. A column declared binary also returns text or
    // numbers as their bytes.
    if (sc == SQLITE_BLOB || isBinaryType(type)) {
        const void* p = sqlite3_column_blob(st, i);
        return Value(QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(st, i)));
    }
    auto text = [&] {
        const unsigned char* p = sqlite3_column_text(st, i);
        return fromUtf8Value(QByteArrayView(reinterpret_cast<const char*>(p), sqlite3_column_bytes(st, i)));
    };
    // A value whose storage does not fit the declared type is kept as it is
    // stored: a copy must not lose it.
    try {
        if (isIntegerType(type)) {
            if (sc == SQLITE_INTEGER)
                return Value(qint64(sqlite3_column_int64(st, i)));
            // An integer column holding 2.5 keeps the double and one holding "abc" keeps the text,
            // rather than a truncated or zero integer.
            return sc == SQLITE_FLOAT ? Value(sqlite3_column_double(st, i)) : Value(text());
        }
        if (type == ftBoolean)
            return sc == SQLITE_TEXT ? Value(text()).convertedTo(ftBoolean) : Value(sqlite3_column_int64(st, i) != 0);
        if (isFloatType(type))
            return sc == SQLITE_TEXT ? Value(text()) : Value(sqlite3_column_double(st, i));
        if (type == ftCurrency || type == ftFMTBcd || type == ftBCD) {
            Value raw = sc == SQLITE_INTEGER ? Value(qint64(sqlite3_column_int64(st, i)))
                        : sc == SQLITE_FLOAT ? Value(sqlite3_column_double(st, i))
                                             : Value(text());
            return raw.convertedTo(type);
        }
        if (isDateTimeType(type)) {
            if (sc == SQLITE_TEXT)
                return Value(text()).convertedTo(type);
            // A number stored in a date column is not converted: 12345 comes back as the text
            // "12345".
            return Value(text());
        }
    } catch (const DbError&) {
        return Value(text());
    }
    // These are declared types not handled above: numeric storage stays numeric unless the column
    // is declared as text.
    if (sc == SQLITE_INTEGER && !isTextType(type))
        return Value(qint64(sqlite3_column_int64(st, i)));
    if (sc == SQLITE_FLOAT && !isTextType(type))
        return Value(sqlite3_column_double(st, i));
    return Value(text());
}

// Owns one compiled statement and the buffers its bound texts and blobs point into.
// sqlite3_prepare_v2 compiles only the first statement of the text and the tail is not used, so
// anything after it is ignored.
class Stmt {
public:
    Stmt(sqlite3* db, const QString& file, const QString& sql) : db_(db)
    {
        QByteArray s = sql.toUtf8();
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db, s.constData(), int(s.size()), &st_, &tail) != SQLITE_OK)
            throw DbError(sqliteError(db, file));
        // prepare_v2 succeeds with a null statement when the text holds only blanks or comments.
        if (!st_)
            throw DbError(QStringLiteral("SQLite %1: empty statement").arg(file));
    }
    ~Stmt() { sqlite3_finalize(st_); }
    sqlite3_stmt* get() const { return st_; }
    void bind(const Row& params, const QString& file)
    {
        // Every parameter is bound again below, so the old bindings need no clearing.
        sqlite3_reset(st_);
        const int n = sqlite3_bind_parameter_count(st_);
        // The count must match exactly: two markers with three values throws instead of ignoring
        // the third.
        if (int(params.size()) != n)
            throw DbError(QStringLiteral("SQLite %1: the statement has %2 parameters, %3 values given")
                              .arg(file).arg(n).arg(params.size()));
        // There is one holder per parameter, and each bind replaces that parameter's holder, so
        // the vector needs no clearing between runs.
        bound_.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            try {
                bindValue(st_, i + 1, params[size_t(i)], &bound_[size_t(i)]);
            } catch (const DbError& e) {
                // site.value carries the zero-based index of the parameter that could not be
                // bound.
                StoreSite site;
                site.value = i;
                throw DbError(QStringLiteral("SQLite %1: %2").arg(file, e.text()), site);
            }
        }
    }
private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
    // The bound texts and bytes, alive while the statement may read them.
    std::vector<QByteArray> bound_;
};

// Walks a query's rows one step ahead. The constructor steps to the first row before building the
// column list, so an expression column takes its type from that row's storage class. With no rows
// such a column gets SQLITE_NULL, which gives ftWideMemo.
class SqliteCursor : public Cursor {
public:
    SqliteCursor(std::unique_ptr<Stmt> st, sqlite3* db, QString file)
        : st_(std::move(st)), db_(db), file_(std::move(file))
    {
        step();
        sqlite3_stmt* s = st_->get();
        const int n = sqlite3_column_count(s);
        for (int i = 0; i < n; ++i) {
            // decltype is null for an expression column and is passed on as an empty string.
            const char* decl = sqlite3_column_decltype(s, i);
            int sc = hasRow_ ? sqlite3_column_type(s, i) : SQLITE_NULL;
            fields_.append(sqlite::fieldFromDeclaredType(QString::fromUtf8(sqlite3_column_name(s, i)),
                                                         decl ? QString::fromUtf8(decl) : QString(), sc));
        }
    }
    const FieldDefs& fields() const override { return fields_; }
    bool fetch(Row& row) override
    {
        // failed_ is never cleared, so after a failed step every later fetch throws the same
        // error.
        if (failed_)
            throw *failed_;
        if (!hasRow_)
            return false;
        sqlite3_stmt* s = st_->get();
        row.resize(size_t(fields_.size()));
        for (int i = 0; i < fields_.size(); ++i)
            row[size_t(i)] = readColumn(s, i, fields_[i].type);
        // The step to the next row runs now (so a finished statement lets go of
        // the file at once); when it fails, this row is still delivered and the
        // failure is the next fetch's.
        try {
            step();
        } catch (const DbError& e) {
            failed_ = e;
            hasRow_ = false;
        }
        return true;
    }
private:
    void step()
    {
        int rc = sqlite3_step(st_->get());
        if (rc == SQLITE_ROW)
            hasRow_ = true;
        else if (rc == SQLITE_DONE)
            hasRow_ = false;
        else
            throw DbError(sqliteError(db_, file_));
    }
    std::unique_ptr<Stmt> st_;
    sqlite3* db_;
    QString file_;
    FieldDefs fields_;
    bool hasRow_ = false;
    std::optional<DbError> failed_;
};

// Compiles once in its constructor and reruns for each execute with new values. st_ is declared
// after file_, so file_ is already set when Stmt's constructor reads it; reordering the members
// would hand Stmt an unconstructed name.
class SqlitePrepared : public PreparedStatement {
public:
    SqlitePrepared(sqlite3* db, QString file, const QString& sql)
        : db_(db), file_(std::move(file)), st_(db, file_, sql) {}
    int paramCount() const override { return sqlite3_bind_parameter_count(st_.get()); }
    qint64 execute(const Row& params) override
    {
        st_.bind(params, file_);
        int rc;
        // Rows a SELECT produces are stepped through and dropped.
        while ((rc = sqlite3_step(st_.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            throw DbError(sqliteError(db_, file_));
        // sqlite3_changes counts the rows changed by the most recent INSERT, UPDATE or DELETE on
        // the connection.
        return sqlite3_changes(db_);
    }
private:
    sqlite3* db_;
    QString file_;
    Stmt st_;
};

class SqliteSession : public DriverConnection {
public:
    explicit SqliteSession(const ParamList& params)
    {
        file_ = paramValue(params, QStringLiteral("Database"));
        if (file_.isEmpty())
            throw DbError(QStringLiteral("SQLite: no database file given (the server's PathFileIB is empty)"));
        const bool create = paramValue(params, QStringLiteral("OpenMode")).compare(QLatin1String("Create"), Qt::CaseInsensitive) == 0;
        // ":memory:" names an in-memory database, which has no file to look for.
        if (!create && file_ != QLatin1String(":memory:") && !QFileInfo::exists(file_))
            throw DbError(QStringLiteral("SQLite database file '%1' not found").arg(file_));
        int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
        // A session that one thread at a time uses needs no lock of the library's
        // own around every call.
        if (paramValue(params, QStringLiteral("OneThread")).compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0)
            flags |= SQLITE_OPEN_NOMUTEX;
        // sqlite3_open_v2 can return a handle even when it fails, so the message is read from it
        // before it is closed. sqlite3_close on null does nothing.
        if (sqlite3_open_v2(file_.toUtf8().constData(), &db_, flags, nullptr) != SQLITE_OK) {
            QString err = db_ ? sqliteError(db_, file_, QStringLiteral("cannot open")) : QStringLiteral("SQLite %1: cannot open").arg(file_);
            sqlite3_close(db_);
            db_ = nullptr;
            throw DbError(err);
        }
        // A locked database is retried for up to 5000 ms before a call fails with SQLITE_BUSY.
        sqlite3_busy_timeout(db_, 5000);
        sqlite3_extended_result_codes(db_, 1);
    }
    // sqlite3_close_v2 defers the real close until every statement on the connection has been
    // finalized.
    ~SqliteSession() override { sqlite3_close_v2(db_); }

    // Only the first statement of `sql` runs, and the values must match its markers in number.
    std::unique_ptr<Cursor> query(const QString& sql, const Row& params) override
    {
        auto st = std::make_unique<Stmt>(db_, file_, sql);
        st->bind(params, file_);
        return std::make_unique<SqliteCursor>(std::move(st), db_, file_);
    }

    // sqlite3_interrupt is safe from any thread; the running statement fails with
    // SQLITE_INTERRUPT.
    void interrupt() override { sqlite3_interrupt(db_); }

    std::unique_ptr<Cursor> queryReadOnly(const QString& sql) override
    {
        // query() would run the first statement and drop the rest without a word.
        refuseSeveralStatements(sql);
        auto st = std::make_unique<Stmt>(db_, file_, sql);
        // sqlite3_stmt_readonly is true only for a statement that makes no direct change to the
        // database.
        if (!sqlite3_stmt_readonly(st->get()))
            throw DbError(QStringLiteral("SQLite %1: the statement changes data; only a statement that reads is run here: %2")
                              .arg(file_, sql.simplified().left(200)));
        // Binding no values makes a statement with parameter markers throw here.
        st->bind({}, file_);
        return std::make_unique<SqliteCursor>(std::move(st), db_, file_);
    }

    // Each pass compiles the statement that starts at p and moves p to its tail. Statements
    // already run stay applied when a later one fails. The count returned is sqlite3_changes after
    // the last statement only, so two INSERTs of 3 and 2 rows return 2.
    qint64 execute(const QString& sql, const Row& params) override
    {
        // Runs every statement of the text in turn (scripts); parameters bind to the first.
        QByteArray all = sql.toUtf8();
        const char* p = all.constData();
        const char* end = p + all.size();
        qint64 changes = 0;
        bool first = true;
        while (p < end) {
            sqlite3_stmt* st = nullptr;
            const char* tail = nullptr;
            if (sqlite3_prepare_v2(db_, p, int(end - p), &st, &tail) != SQLITE_OK)
                throw DbError(sqliteError(db_, file_));
            p = tail;
            // A stretch of only blanks or comments, such as what follows the last ';', yields no
            // statement and is skipped.
            if (!st)
                continue;
            if (first) {
                const int n = sqlite3_bind_parameter_count(st);
                // Values are bound up to the smaller of the first statement's marker count and
                // params.size(). Extra values are ignored, and unbound markers stay NULL.
                for (int i = 0; i < n && i < int(params.size()); ++i)
                    bindValue(st, i + 1, params[size_t(i)]);
                first = false;
            }
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            }
            // The statement is finalized before its result is checked, so a failing step does not
            // leave it open.
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE)
                throw DbError(sqliteError(db_, file_));
            changes = sqlite3_changes(db_);
        }
        return changes;
    }

    std::unique_ptr<PreparedStatement> prepare(const QString& sql) override
    {
        return std::make_unique<SqlitePrepared>(db_, file_, sql);
    }

    // A plain BEGIN is SQLite's deferred form: locks are taken at the first read or write, not
    // here.
    void beginTransaction() override { execute(QStringLiteral("BEGIN"), {}); }
    void commit() override { execute(QStringLiteral("COMMIT"), {}); }
    void rollback() override { execute(QStringLiteral("ROLLBACK"), {}); }

    FieldDefs tableFields(const QString& table) override
    {
        FieldDefs fields = DriverConnection::tableFields(table);
        // An INTEGER PRIMARY KEY is the rowid: left out, SQLite numbers the row.
        auto c = query(QStringLiteral("SELECT name, \"notnull\", dflt_value IS NOT NULL, "
                                      "pk = 1 AND upper(type) = 'INTEGER' AND (SELECT count(*) FROM pragma_table_info(?1) WHERE pk > 0) = 1 "
                                      "FROM pragma_table_info(?1)"),
                       {Value(table)});
        // Facts are keyed by column name: whether the column is NOT NULL, and whether it may be
        // left out because it has a default or is the single-column INTEGER primary key. With a
        // key on (a, b) the count is 2, so neither column qualifies.
        QHash<QString, ColumnFacts> facts;
        Row r;
        while (c->fetch(r))
            facts.insert(r[0].toText(), {r[1].toBool(), r[2].toBool() || r[3].toBool()});
        applyColumnFacts(fields, facts);
        return fields;
    }

    // Key columns come in key order because pk numbers them from 1. The list is empty when the
    // table has no key.
    QStringList primaryKey(const QString& table) override
    {
        auto c = query(QStringLiteral("SELECT name, pk FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"), {Value(table)});
        QStringList keys;
        Row r;
        while (c->fetch(r))
            keys << r[0].toText();
        return keys;
    }

    // Without a key the locator may match duplicates: change only the first of them.
    qint64 updateRow(const QString& table, const QStringList& setColumns, const Row& setValues,
                     const QStringList& whereColumns, const Row& whereValues) override
    {
        // The SET values come first in params and locatorClause appends the locator's values after
        // them, matching the order of the markers in the statement.
        const QString sets = assignments(setColumns);
        Row params = setValues;
        QString where = locatorClause(*this, whereColumns, whereValues, &params);
        QString t = quoteIdentifier(table);
        try {
            // The rowid subquery with LIMIT 1 changes a single row even when several rows match
            // the locator.
            return execute(QStringLiteral("UPDATE %1 SET %2 WHERE rowid IN (SELECT rowid FROM %1 WHERE %3 LIMIT 1)")
                               .arg(t, sets, where), params);
        } catch (const DbError&) {
            // The base class's statement is used only when the table has no rowid; any other error
            // is rethrown as it came.
            if (!hasRowid(table))
                return DriverConnection::updateRow(table, setColumns, setValues, whereColumns, whereValues);
            throw;
        }
    }

    qint64 deleteRow(const QString& table, const QStringList& whereColumns, const Row& whereValues) override
    {
        Row params;
        QString where = locatorClause(*this, whereColumns, whereValues, &params);
        QString t = quoteIdentifier(table);
        try {
            // This uses the same single-row rowid form as updateRow, and params holds only the
            // locator's values.
            return execute(QStringLiteral("DELETE FROM %1 WHERE rowid IN (SELECT rowid FROM %1 WHERE %2 LIMIT 1)").arg(t, where), params);
        } catch (const DbError&) {
            if (!hasRowid(table))
                return DriverConnection::deleteRow(table, whereColumns, whereValues);
            throw;
        }
    }

private:
    // LIMIT 0 only needs the statement to compile and finish without a row. It throws, giving
    // false, when the table has no rowid or the statement cannot run.
    bool hasRowid(const QString& table)
    {
        try {
            query(QStringLiteral("SELECT rowid FROM %1 LIMIT 0").arg(quoteIdentifier(table)), {});
            return true;
        } catch (const DbError&) {
            return false;
        }
    }

    sqlite3* db_ = nullptr;
    QString file_;
};

class SqliteDriver : public Driver {
public:
    QList<EngineInfo> engines() const override
    {
        EngineInfo e;
        e.driverId = QStringLiteral("SQLite");
        e.catalogueNames = {QStringLiteral("SQLITE")};
        e.title = QStringLiteral("SQLite");
        e.fileBased = true;
        e.tableList = TableList::Own;
        // The first argument is unused. In LIKE an '_' matches any character, so the ESCAPE makes
        // sqlite\_% match only names that begin with the literal "sqlite_"; a user table named
        // "sqliteX" stays listed.
        e.ownTableList = [](const QString&, bool sorted) {
            QString sql = QStringLiteral("SELECT name AS TABLE_NAME FROM sqlite_master WHERE type = 'table' "
                                         "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
            if (sorted)
                sql += QStringLiteral(" ORDER BY name");
            return sql;
        };
        // Two connections to one file lock each other out.
        e.oneConnectionPerDatabase = true;
        return {e};
    }
    std::unique_ptr<DriverConnection> connect(const ParamList& params) override
    {
        return std::make_unique<SqliteSession>(params);
    }
};

} // namespace

// Registers one shared SqliteDriver, whose connect() opens a new SqliteSession on each call.
void registerSqliteDriver()
{
    registerDriver(std::make_shared<SqliteDriver>());
}

} // namespace movaro::db
