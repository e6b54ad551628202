#pragma once
// The mapping check against real table definitions: one source and one target
// table made of the pairs below (and constants), described by the engine's
// driver, checked, and the findings compared entry by entry.
#include "transfer/mappingcheck.h"
#include "transfer/mappingentry.h"
#include "workbench/transfercheck.h"
#include "db/driver.h"
#include <gtest/gtest.h>

namespace movaro::test {

struct CheckCase {
    const char* source;      // source column's declaration; null for a constant entry
    const char* target;      // target column's declaration
    const char* constant;    // the constant of a constant entry
    const char* expected;    // "E:rsName" or "W:rsName"; empty: nothing found
};

// Type names both SQLite and PostgreSQL take.
inline const CheckCase kCheckCases[] = {
    {"integer", "integer", nullptr, ""},
    {"varchar(40) not null", "varchar(10)", nullptr, "W:rsKontrolaTextDlhy"},
    {"varchar(10) not null", "varchar(40)", nullptr, ""},
    {"text not null", "varchar(10)", nullptr, "W:rsKontrolaTextLubovolny"},
    {"varchar(20) not null", "integer", nullptr, "W:rsKontrolaTextPrevod"},
    {"bigint not null", "integer", nullptr, "W:rsKontrolaRozsah"},
    {"integer not null", "bigint", nullptr, ""},
    {"decimal(10,2) not null", "decimal(6,1)", nullptr, "W:rsKontrolaDesatinne"},
    {"decimal(6,1) not null", "decimal(10,2)", nullptr, ""},
    {"timestamp not null", "date", nullptr, "W:rsKontrolaCasStrateny"},
    {"integer", "integer not null", nullptr, "W:rsKontrolaNull"},
    {"integer not null", "integer not null", nullptr, ""},
    {"date not null", "integer", nullptr, "E:rsKontrolaNeprevedie"},
    {"double precision not null", "integer", nullptr, "W:rsKontrolaZlomok"},
    {nullptr, "integer", "abc", "E:rsKontrolaKonstanta"},
    {nullptr, "varchar(10)", "12345678901", "E:rsKontrolaKonstantaDlha"},
    {nullptr, "decimal(6,1)", "12.25", "E:rsKontrolaKonstantaCislo"},
    {nullptr, "integer not null", "5", ""},
};

inline QString expectedOf(const db::FieldDefs& f, int i) { return f.value(i).name; }

// Makes the tables (dropped first) on `c` and returns the mapping; the target
// also has a NOT NULL column without a default ("must_fill") and one with a
// default ("has_default"), neither mapped.
inline QStringList makeCheckTables(db::DriverConnection& c, const QString& src, const QString& dst)
{
    QStringList srcCols, dstCols;
    for (size_t i = 0; i < std::size(kCheckCases); ++i) {
        const CheckCase& k = kCheckCases[i];
        if (k.source)
            srcCols << QStringLiteral("s%1 %2").arg(i).arg(QLatin1String(k.source));
        dstCols << QStringLiteral("t%1 %2").arg(i).arg(QLatin1String(k.target));
    }
    dstCols << QStringLiteral("must_fill integer not null") << QStringLiteral("has_default integer default 7 not null");
    c.execute(QStringLiteral("drop table if exists %1").arg(src));
    c.execute(QStringLiteral("drop table if exists %1").arg(dst));
    c.execute(QStringLiteral("create table %1 (%2)").arg(src, srcCols.join(QStringLiteral(", "))));
    c.execute(QStringLiteral("create table %1 (%2)").arg(dst, dstCols.join(QStringLiteral(", "))));
    const db::FieldDefs s = c.tableFields(src), t = c.tableFields(dst);
    QStringList mapping;
    for (size_t i = 0; i < std::size(kCheckCases); ++i) {
        const CheckCase& k = kCheckCases[i];
        const int ti = GetIndexFromFieldName(t, QStringLiteral("t%1").arg(i));
        const QString target = fieldEntry(QStringLiteral("t%1").arg(i), t.value(ti).type);
        if (k.source) {
            const int si = GetIndexFromFieldName(s, QStringLiteral("s%1").arg(i));
            mapping << fieldEntry(QStringLiteral("s%1").arg(i), s.value(si).type) + kMapSeparator + target;
        } else {
            mapping << QLatin1Char('"') + QLatin1String(k.constant) + QLatin1Char('"') + kMapSeparator + target;
        }
    }
    return mapping;
}

// The findings of each entry as "E:name" / "W:name" (joined by ","), and those of
// no entry under -1.
inline QMap<int, QString> findingsByEntry(const MappingFindings& found)
{
    QMap<int, QString> by;
    for (const MappingFinding& f : found) {
        QString& s = by[f.entry];
        if (!s.isEmpty())
            s += QLatin1Char(',');
        s += (f.severity == MappingFinding::Severity::Error ? QStringLiteral("E:") : QStringLiteral("W:")) + f.message;
    }
    return by;
}

inline void expectCheckCases(db::DriverConnection& c, const QString& src, const QString& dst)
{
    const QStringList mapping = makeCheckTables(c, src, dst);
    const MappingFindings found = checkMapping(mapping, c.tableFields(src), c.tableFields(dst));
    const QMap<int, QString> by = findingsByEntry(found);
    for (size_t i = 0; i < std::size(kCheckCases); ++i)
        EXPECT_EQ(by.value(int(i)).toStdString(), kCheckCases[i].expected) << qPrintable(mapping[int(i)]);
    EXPECT_EQ(by.value(-1).toStdString(), "E:rsKontrolaNevyplneny");
    EXPECT_TRUE(hasErrors(found));
    // Errors come first, and each line names its entry.
    EXPECT_EQ(found.first().severity, MappingFinding::Severity::Error);
    const QStringList lines = findingLines(found, mapping, {});
    EXPECT_TRUE(lines.contains(QStringLiteral("Error: the target column \"must_fill\" is NOT NULL without a default "
                                              "and no entry writes it: every row would fail")))
        << qPrintable(lines.join(QLatin1Char('\n')));
    EXPECT_TRUE(lines.contains(QStringLiteral("Warning: entry 2 \"%1\": text of up to 40 characters into a column of 10: "
                                              "a longer value fails").arg(mapping[1])))
        << qPrintable(lines.join(QLatin1Char('\n')));
}

} // namespace movaro::test
