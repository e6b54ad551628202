/*
 * Keeps the registry of database drivers and the engines they serve, and supplies the default SQL
 * behaviour of a driver connection. Registration stores each engine under its upper-cased driver
 * identifier in two maps guarded by one mutex. The first lookup registers the built-in drivers
 * exactly once. connectDriver checks every parameter value, then hands the list to the driver its
 * "DriverID" names. The default connection methods build quoted one-row INSERT, UPDATE and DELETE
 * statements with "?" parameters, read table columns from an empty SELECT, and bulk-insert through
 * one prepared INSERT run for each row.
 */
#include "db/driver.h"
#include "db/sqlplaceholders.h"
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <mutex>

namespace movaro::db {

void registerBuiltinDrivers();

// Scans the list in order, so the first parameter with a matching name wins. A missing name and an
// empty value both give an empty string.
QString paramValue(const ParamList& params, const QString& name)
{
    for (const auto& p : params)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return p.second;
    return {};
}

// ---------------------------------------------------------------- registry

namespace {
// Guards both maps. It is a plain std::mutex, so no function may take it twice in one call chain.
std::mutex registryMutex;
QHash<QString, std::shared_ptr<Driver>>& registry()
{
    static QHash<QString, std::shared_ptr<Driver>> r;
    return r;
}
// Keyed by the upper-cased driver identifier; entries are never removed, so
// pointers to them stay valid.
std::map<QString, std::unique_ptr<const EngineInfo>>& engineRegistry()
{
    static std::map<QString, std::unique_ptr<const EngineInfo>> r;
    return r;
}
// Each lookup calls this before taking registryMutex, and registerDriver takes that mutex itself.
// Calling it while holding the lock would therefore deadlock.
void ensureBuiltins()
{
    static std::once_flag once;
    std::call_once(once, [] { registerBuiltinDrivers(); });
}
} // namespace

void registerDriver(std::shared_ptr<Driver> driver)
{
    // Identifiers differing only in letter case share one key, so a later registration replaces
    // the earlier entry in both maps.
    std::lock_guard lock(registryMutex);
    for (const EngineInfo& e : driver->engines()) {
        registry().insert(e.driverId.toUpper(), driver);
        engineRegistry()[e.driverId.toUpper()] = std::make_unique<const EngineInfo>(e);
    }
}

const EngineInfo* engineFor(const QString& driverId)
{
    ensureBuiltins();
    std::lock_guard lock(registryMutex);
    auto it = engineRegistry().find(driverId.toUpper());
    return it == engineRegistry().end() ? nullptr : it->second.get();
}

// Both lists must name the same EngineInfo, and that engine must allow only one connection per
// database; otherwise the answer is false.
bool sameOneConnectionDatabase(const ParamList& a, const ParamList& b)
{
    const QString id = QStringLiteral("DriverID"), file = QStringLiteral("Database");
    const EngineInfo* e = engineFor(paramValue(a, id));
    if (!e || !e->oneConnectionPerDatabase || engineFor(paramValue(b, id)) != e)
        return false;
    const QString fa = paramValue(a, file), fb = paramValue(b, file);
    if (fa == fb)
        return true;
    // A file that does not exist (yet) has no canonical path: only the same text names it.
    const QString ca = QFileInfo(fa).canonicalFilePath(), cb = QFileInfo(fb).canonicalFilePath();
    return !ca.isEmpty() && ca == cb;
}

const EngineInfo* engineForCatalogueName(const QString& driverName)
{
    ensureBuiltins();
    std::lock_guard lock(registryMutex);
    // Walks the engines in key order and returns the first that declares the name. The name must
    // match exactly in letter case.
    for (const auto& [id, e] : engineRegistry())
        if (e->catalogueNames.contains(driverName, Qt::CaseSensitive))
            return e.get();
    return nullptr;
}

QList<EngineInfo> registeredEngines()
{
    ensureBuiltins();
    std::lock_guard lock(registryMutex);
    QList<EngineInfo> all;
    for (const auto& [id, e] : engineRegistry())
        all << *e;
    // The map is ordered by upper-cased keys; this sorts again by the identifiers as the engines
    // spell them.
    std::sort(all.begin(), all.end(), [](const EngineInfo& a, const EngineInfo& b) { return a.driverId < b.driverId; });
    return all;
}

std::shared_ptr<Driver> driverFor(const QString& driverId)
{
    ensureBuiltins();
    std::lock_guard lock(registryMutex);
    auto d = registry().value(driverId.toUpper());
    if (!d)
        throw DbError(driverId.isEmpty()
                          ? QStringLiteral("No database driver chosen: the connection has no DriverID parameter")
                          : QStringLiteral("Unknown database driver '%1' (known: %2)")
                                .arg(driverId, QStringList(registry().keys()).join(QStringLiteral(", "))));
    return d;
}

QStringList registeredDriverIds()
{
    ensureBuiltins();
    std::lock_guard lock(registryMutex);
    QStringList ids = registry().keys();
    ids.sort();
    return ids;
}

// ---------------------------------------------------------------- defaults

QString DriverConnection::quoteIdentifier(const QString& name) const
{
    // A schema-qualified name of plain parts ("sales.orders") needs no quotes either.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*(\\.[A-Za-z_][A-Za-z0-9_$]*)*$"));
    // Words most engines reserve; a column named "order" or "key" must be quoted.
    static const QStringList reserved = {
        QStringLiteral("ADD"), QStringLiteral("ALL"), QStringLiteral("ALTER"), QStringLiteral("AND"), QStringLiteral("AS"),
        QStringLiteral("ASC"), QStringLiteral("BETWEEN"), QStringLiteral("BY"), QStringLiteral("CASE"), QStringLiteral("CHECK"),
        QStringLiteral("COLUMN"), QStringLiteral("CONSTRAINT"), QStringLiteral("CREATE"), QStringLiteral("CROSS"),
        QStringLiteral("CURRENT_DATE"), QStringLiteral("CURRENT_TIME"), QStringLiteral("CURRENT_TIMESTAMP"),
        QStringLiteral("DATE"), QStringLiteral("DEFAULT"), QStringLiteral("DELETE"), QStringLiteral("DESC"),
        QStringLiteral("DISTINCT"), QStringLiteral("DROP"), QStringLiteral("ELSE"), QStringLiteral("END"),
        QStringLiteral("EXISTS"), QStringLiteral("FOR"), QStringLiteral("FOREIGN"), QStringLiteral("FROM"),
        QStringLiteral("FULL"), QStringLiteral("GROUP"), QStringLiteral("HAVING"), QStringLiteral("IN"),
        QStringLiteral("INDEX"), QStringLiteral("INNER"), QStringLiteral("INSERT"), QStringLiteral("INTO"),
        QStringLiteral("IS"), QStringLiteral("JOIN"), QStringLiteral("KEY"), QStringLiteral("LEFT"),
        QStringLiteral("LIKE"), QStringLiteral("LIMIT"), QStringLiteral("NOT"), QStringLiteral("NULL"),
        QStringLiteral("ON"), QStringLiteral("OR"), QStringLiteral("ORDER"), QStringLiteral("OUTER"),
        QStringLiteral("PRIMARY"), QStringLiteral("REFERENCES"), QStringLiteral("RIGHT"), QStringLiteral("ROW"),
        QStringLiteral("ROWS"), QStringLiteral("SELECT"), QStringLiteral("SET"), QStringLiteral("TABLE"),
        QStringLiteral("THEN"), QStringLiteral("TIME"), QStringLiteral("TIMESTAMP"), QStringLiteral("TO"),
        QStringLiteral("UNION"), QStringLiteral("UNIQUE"), QStringLiteral("UPDATE"), QStringLiteral("USER"),
        QStringLiteral("USING"), QStringLiteral("VALUES"), QStringLiteral("VALUE"), QStringLiteral("WHEN"),
        QStringLiteral("WHERE"), QStringLiteral("WITH")};
    // Both conditions are needed. "first name" fails the pattern, and "Order" passes the pattern
    // but upper-cases to the reserved "ORDER", so both get quotes.
    if (plain.match(name).hasMatch() && !reserved.contains(name.toUpper()))
        return name;
    return forceQuoteIdentifier(name);
}

FieldDefs DriverConnection::tableFields(const QString& table)
{
    // "1 = 0" selects no rows, but the result still describes every column.
    auto c = query(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(quoteIdentifier(table)));
    FieldDefs fields = c->fields();
    Row row;
    // Fetches until false to consume the result before returning; the field list was copied from
    // the cursor beforehand.
    while (c->fetch(row)) {
    }
    return fields;
}

// The facts of a catalogue's column list laid over the fields of a table; a
// column the list lacks keeps what the result said.
void applyColumnFacts(FieldDefs& fields, const QHash<QString, ColumnFacts>& facts)
{
    for (FieldDef& f : fields) {
        // Looks up by exact field name. Only `required` and `hasDefault` are replaced, and the
        // type facts of the result stay.
        auto it = facts.find(f.name);
        if (it == facts.end())
            continue;
        f.required = it->notNull;
        f.hasDefault = it->hasDefault;
    }
}

QString DriverConnection::forceQuoteIdentifier(const QString& name) const
{
    QString n = name;
    // An embedded quote is doubled: a"b becomes "a""b".
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString DriverConnection::locatorClause(const DriverConnection& self, const QStringList& columns,
                                        const Row& values, Row* params)
{
    QStringList parts;
    for (int i = 0; i < columns.size(); ++i) {
        QString c = self.quoteIdentifier(columns[i]);
        // `values` must have one entry per column, by position. A NULL adds no parameter, so
        // parameters stay aligned with the "?" marks. Columns id and name with values 7 and NULL
        // give `id = ? AND name IS NULL` with parameters [7].
        if (values[size_t(i)].isNull()) {
            parts << c + QStringLiteral(" IS NULL");
        } else {
            parts << c + QStringLiteral(" = ?");
            params->push_back(values[size_t(i)]);
        }
    }
    return parts.join(QStringLiteral(" AND "));
}

QString DriverConnection::assignments(const QStringList& columns) const
{
    QStringList parts;
    for (const QString& c : columns)
        parts << quoteIdentifier(c) + QStringLiteral(" = ?");
    return parts.join(QStringLiteral(", "));
}

void DriverConnection::refuseSeveralStatements(const QString& sql, bool mysqlSyntax)
{
    const qsizetype at = secondStatementAt(sql, mysqlSyntax ? SqlDialect::MySql : SqlDialect::Postgres);
    if (at < 0)
        return;
    QString second = sql.mid(at).simplified();
    // Quotes at most 60 characters of the second statement: 57 characters and "...".
    if (second.size() > 60)
        second = second.left(57) + QStringLiteral("...");
    throw DbError(QStringLiteral("the text holds more than one statement (the second begins \"%1\"): "
                                 "only one statement that reads is run here")
                      .arg(second));
}

std::unique_ptr<Cursor> DriverConnection::queryReadOnly(const QString& sql)
{
    // The default only refuses a second statement; whether the query can write is left to the
    // engine.
    refuseSeveralStatements(sql);
    return query(sql);
}

qint64 DriverConnection::insertRow(const QString& table, const QStringList& columns, const Row& values)
{
    QStringList cols, marks;
    for (const QString& c : columns) {
        cols << quoteIdentifier(c);
        marks << QStringLiteral("?");
    }
    // With no columns the row takes every default. Otherwise the values bind by position in column
    // order.
    QString sql = columns.isEmpty()
                      ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(table))
                      : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(quoteIdentifier(table), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    return execute(sql, values);
}

qint64 DriverConnection::updateRow(const QString& table, const QStringList& setColumns, const Row& setValues,
                                   const QStringList& whereColumns, const Row& whereValues)
{
    const QString sets = assignments(setColumns);
    // Parameters follow the order of the "?" marks: first the SET values, then the locator's
    // non-NULL values.
    Row params = setValues;
    QString where = locatorClause(*this, whereColumns, whereValues, &params);
    return execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3%4")
                       .arg(quoteIdentifier(table), sets, where, oneRowLimit()),
                   params);
}

qint64 DriverConnection::deleteRow(const QString& table, const QStringList& whereColumns, const Row& whereValues)
{
    Row params;
    QString where = locatorClause(*this, whereColumns, whereValues, &params);
    // oneRowLimit() comes after the WHERE clause. It is empty by default, in which case the
    // statement changes every matching row.
    return execute(QStringLiteral("DELETE FROM %1 WHERE %2%3").arg(quoteIdentifier(table), where, oneRowLimit()), params);
}

namespace {
class PreparedBulkWriter : public BulkWriter {
public:
    PreparedBulkWriter(std::unique_ptr<PreparedStatement> st, QStringList columns)
        : st_(std::move(st)), columns_(std::move(columns))
    {
    }
    // Each row runs at once, which is why flush() has nothing to do. `added_` is raised before the
    // call so a failure names its row counted from 1.
    void addRow(const Row& values) override
    {
        ++added_;
        try {
            st_->execute(values);
        } catch (const DbError& e) {
            StoreSite site = e.site();
            site.row = added_;
            // The INSERT lists its parameters in column order. A parameter index the engine
            // reports therefore names its column when the engine gave no column name.
            if (site.column.isEmpty() && site.value >= 0 && site.value < columns_.size())
                site.column = columns_[site.value];
            throw e.withSite(site);
        }
    }
    void flush() override {}
private:
    std::unique_ptr<PreparedStatement> st_;
    QStringList columns_;
    qint64 added_ = 0;
};
} // namespace

std::unique_ptr<BulkWriter> DriverConnection::bulkInsert(const QString& table, const QStringList& columns,
                                                         const FieldDefs&)
{
    QStringList cols, marks;
    for (const QString& c : columns) {
        cols << quoteIdentifier(c);
        marks << QStringLiteral("?");
    }
    return std::make_unique<PreparedBulkWriter>(prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                            .arg(quoteIdentifier(table), cols.join(QStringLiteral(", ")),
                                                                 marks.join(QStringLiteral(", ")))),
                                                columns);
}

std::unique_ptr<DriverConnection> connectDriver(const ParamList& params)
{
    // Any character below 0x20 except tab is refused, newline and carriage return included. A
    // Password value is shown as "…" so the message does not reveal it.
    for (const auto& [name, value] : params)
        for (const QChar c : value)
            if (c.unicode() < 0x20 && c != QLatin1Char('\t'))
                throw DbError(QStringLiteral("The connection parameter %1 \"%2\" holds a control character: not connecting")
                                  .arg(name, name.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0
                                                 ? QStringLiteral("…") : readableText(value)));
    // An empty or unknown DriverID makes driverFor throw before any connection is attempted.
    return driverFor(paramValue(params, QStringLiteral("DriverID")))->connect(params);
}

} // namespace movaro::db
