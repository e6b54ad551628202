// Throughput of the filter expression (rows per second) and of the .xls export
// (a full sheet of 16,383 rows by 10 columns). Prints the timings; asserts nothing.
#include "db/memtable.h"
#include "db/filterexpression.h"
#include "grid/xlsexport.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace movaro;
using namespace movaro::db;

// The filter is compiled once, before the clock starts, so only matches() is timed. The xls export
// then reads its 16,383 rows from the first rows of the same vector.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    FieldDefs fields;
    // Column Fi takes types[i], and each row below puts a value of that kind at index i. For
    // example, F8 is a memo column that every row leaves NULL, and F9 is a large integer holding i
    // × 1,000,000.
    const int types[] = {ftInteger, ftString, ftFloat, ftDate, ftBCD, ftSmallint, ftString, ftBoolean, ftMemo, ftLargeint};
    for (int i = 0; i < 10; ++i) {
        FieldDef d;
        d.name = QStringLiteral("F%1").arg(i);
        d.type = types[i];
        d.size = 40;
        fields << d;
    }
    std::vector<Row> rows;
    const int n = 200000;
    rows.reserve(n);
    for (int i = 0; i < n; ++i)
        rows.push_back({Value(qint64(i)), Value(QStringLiteral("name %1").arg(i)), Value(i * 0.5),
                        Value(QDate(2000, 1, 1).addDays(i % 9000)), Value::fromDecimalText(QStringLiteral("%1.25").arg(i)),
                        Value(qint64(i % 30000)), Value(QStringLiteral("Žilina")), Value(i % 2 == 0), Value(),
                        Value(qint64(i) * 1000000)});

    // F8 is NULL in every row, so NOT(F8 IS NULL) is false throughout. The text keeps its doubled
    // spaces and CR LF breaks as the compiler gets them.
    auto pred = compileFilter(QStringLiteral("(F1 LIKE  '%7%') AND \r\n(F2 > 100.5) OR \r\n"
                                             "(F3 >= '1.1.2010') AND \r\n(NOT(F8 IS NULL ))\r\n"),
                              fields);
    QElapsedTimer t;
    t.start();
    int passed = 0;
    // Five passes over 200,000 rows give 1,000,000 evaluations. Each true match adds one to
    // passed.
    for (int rep = 0; rep < 5; ++rep)
        for (const Row& r : rows)
            passed += pred->matches(r);
    double secs = t.nsecsElapsed() / 1e9;
    std::printf("filter: %d rows in %.3f s, %.0f rows/s (%d passed)\n", 5 * n, secs, 5 * n / secs, passed);

    MemTable table;
    table.setFieldDefs(fields);
    table.open();
    // Each row is copied value by value through append, setValue and post, so the export reads a
    // table filled the way a data set is.
    for (int i = 0; i < 16383; ++i) {
        table.append();
        for (int f = 0; f < 10; ++f)
            table.setValue(f, rows[size_t(i)][size_t(f)]);
        table.post();
    }
    // The temporary folder and the file written into it are removed when dir goes out of scope.
    QTemporaryDir dir;
    t.restart();
    XlsExportResult r = DataSetToXLS(table, dir.filePath(QStringLiteral("bench.xls")));
    // rowsWritten comes from the export's result, not from the loop count above.
    std::printf("xls export: %d rows x 10 columns in %.3f s\n", r.rowsWritten, t.nsecsElapsed() / 1e9);
    return 0;
}
