// Streaming a million rows from each server engine in memory that does not grow
// with the row count.
#include "servertest.h"

using namespace movaro::db;
using namespace movaro::test;

namespace {

struct Engine {
    const char* name;
    ParamList (*params)(const QString&);
    const char* setup;
    const char* millionRows;  // n, label, amount for n = 1 .. 1,000,000
};

void PrintTo(const Engine& e, std::ostream* os) { *os << e.name; }

const Engine kEngines[] = {
    // MariaDB ends a recursion after 1000 rounds unless told otherwise, silently.
    {"MySQL", mysqlParams, "SET SESSION max_recursive_iterations = 1000000",
     "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 1000000) "
     "SELECT n, CONCAT('row number ', n, ' žluťoučký') AS label, n * 1.5 AS amount FROM s"},
    {"PG", pgParams, "SET work_mem = '4MB'",
     "SELECT n, 'row number ' || n || ' žluťoučký' AS label, n * 1.5 AS amount "
     "FROM (SELECT generate_series(1, 1000000) AS n) s"},
};

class Streaming : public ::testing::TestWithParam<Engine> {};

} // namespace

TEST_P(Streaming, AMillionRowsInBoundedMemory)
{
    // Held in memory, a million rows of these three values take well over 200 MB.
    constexpr qint64 kBoundKb = 48 * 1024;
    auto c = connectTo(GetParam().params(QStringLiteral("$default")));
    c->execute(QString::fromUtf8(GetParam().setup));
    auto cursor = c->query(QString::fromUtf8(GetParam().millionRows));
    const qint64 before = residentKb();
    ASSERT_GT(before, 0);
    qint64 peak = before, count = 0, sum = 0;
    Row row;
    while (cursor->fetch(row)) {
        ++count;
        sum += row[0].toInt64();
        if (count % 50000 == 0)
            peak = std::max(peak, residentKb());
        if (count == 999999)
            EXPECT_EQ(row[1].toText(), QStringLiteral("row number 999999 žluťoučký"));
    }
    EXPECT_EQ(count, 1000000);
    EXPECT_EQ(sum, 500000500000LL);
    EXPECT_LT(peak - before, kBoundKb) << "resident memory grew from " << before << " KiB to " << peak << " KiB";
}

INSTANTIATE_TEST_SUITE_P(ServerEngines, Streaming, ::testing::ValuesIn(kEngines),
                         [](const auto& info) { return std::string(info.param.name); });
