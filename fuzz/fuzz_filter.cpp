// Feeds random filter text to the data set's filter compiler and evaluates what compiles
// against rows of every kind of value, NULLs included. DbError is the compiler's answer
// to bad text; a crash, a hang, a sanitizer report or another exception is a finding.
#include "db/dberror.h"
#include "db/filterexpression.h"

#include <cstddef>
#include <cstdint>

using namespace movaro::db;

namespace {

FieldDefs fields()
{
    const auto field = [](const char* name, int type) {
        FieldDef def;
        def.name = QString::fromUtf8(name);
        def.type = type;
        return def;
    };
    return {field("NAME", ftString),     field("TOWN", ftWideString), field("QTY", ftInteger),
            field("BIG", ftLargeint),    field("PRICE", ftFloat),     field("AMOUNT", ftBCD),
            field("COST", ftCurrency),   field("BORN", ftDate),       field("STAMP", ftDateTime),
            field("AT", ftTime),         field("ACTIVE", ftBoolean),  field("NOTE", ftMemo),
            field("CODE", ftFixedChar),  field("FIRST NAME", ftString), field("DATA", ftBlob),
            field("NÁZOV", ftWideString)};
}

std::vector<Row> rows()
{
    Currency cost;
    Currency::fromText(QStringLiteral("-2.5"), &cost);
    const QDateTime stamp = Value::naiveDateTime(QDate(2024, 2, 29), QTime(23, 59, 59));
    return {
        {"O'Neil", "Žilina 😀", qint64(-3), qint64(9223372036854775807LL), 0.1, Value::fromDecimalText("-12.3450"),
         cost, QDate(1999, 12, 31), stamp, QTime(0, 0), true, "", "AB   ", "Ján", QByteArray("\0x", 2), "čaj"},
        Row(16),  // all NULL
        {"", "", qint64(0), qint64(0), -0.0, Value::fromDecimalText("0"), Currency{}, QDate(1, 1, 1),
         Value::naiveDateTime(QDate(9999, 12, 31)), QTime(23, 59, 59, 999), false, "%_", "", "%", QByteArray(), ""},
    };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FieldDefs defs = fields();
    static const std::vector<Row> sample = rows();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const auto predicate = compileFilter(text, defs);
        for (const Row& row : sample)
            predicate->matches(row);
        // A row shorter than the field list (a half-read row) must not be read past.
        predicate->matches(Row(3));
    } catch (const DbError&) {
    }
    return 0;
}
