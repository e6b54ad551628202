/*
 * Tests the text form of a mapping entry, "name [type] >> name [type]" with a quoted constant
 * allowed on the left, and the helpers that split it, rebuild it and pair lists of fields by name.
 * Also tests the driver-specific SQL texts the workbench builds: driver IDs, table-list statements
 * and the Oracle schema switch. Each test checks case tables of input against expected text.
 */
#include "transfer/mappingentry.h"
#include "workbench/workbenchsql.h"
#include <gtest/gtest.h>

using namespace movaro;

TEST(MappingEntry, RozbiText)
{
    struct Case { const char* entry; int part; const char* result; };
    // Part 1 is the source side and part 2 the target side; any other part number gives empty
    // text. A constant comes back as "#" plus its text with the outer quotes dropped. The split is
    // at the last separator, so quotes, ">" and even ">>" inside a constant do not cut it. Names
    // keep their spaces and any "#". An entry with no separator gives nothing.
    const Case cases[] = {
        {"CUSTOMER_ID [ftInteger] >> CUST_NO [ftInteger]", 1, "CUSTOMER_ID"},
        {"CUSTOMER_ID [ftInteger] >> CUST_NO [ftInteger]", 2, "CUST_NO"},
        {"CUSTOMER_ID [ftInteger] >> CUST_NO [ftInteger]", 3, ""},
        {"CUSTOMER_ID [ftInteger] >> CUST_NO [ftInteger]", 0, ""},
        {"\"5\" >> QTY [ftInteger]", 1, "#5"},
        {"\"5\" >> QTY [ftInteger]", 2, "QTY"},
        {"\"N\" >> STATUS [ftString]", 1, "#N"},
        {"\"\" >> NOTE [ftString]", 1, "#"},
        {"ORDER#NO [ftInteger] >> NO [ftInteger]", 1, "ORDER#NO"},
        {"FIRST NAME [ftWideString] >> NAME [ftString]", 1, "FIRST NAME"},
        {"FIRST NAME [ftWideString] >> LAST NAME [ftString]", 2, "LAST NAME"},
        // A constant may hold quotes and ">": the entry splits at its separator.
        {"\"a > b\" >> NOTE [ftString]", 1, "#a > b"},
        {"\"a > b\" >> NOTE [ftString]", 2, "NOTE"},
        {"\"say \"hi\"\" >> NOTE [ftString]", 1, "#say \"hi\""},
        {"\"x >> y\" >> NOTE [ftString]", 2, "NOTE"},
        {"NAME", 1, ""},
        {"NAME [ftString]", 2, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RozbiText(QString::fromUtf8(c.entry), c.part), QString::fromUtf8(c.result)) << c.entry << " part " << c.part;
}

TEST(MappingEntry, IbaNazovAndTypes)
{
    // Gives the text before the first space, which cuts "FIRST NAME" to "FIRST", and nothing when
    // the text has no space.
    EXPECT_EQ(IbaNazov("FIRST NAME [ftWideString]"), "FIRST");
    EXPECT_EQ(IbaNazov("NAME"), "");
    EXPECT_EQ(fieldEntryType("ID [ftInteger]"), "[ftInteger]");
    // Type number 24 is printed as the tag [ftWideString] after the unchanged name.
    EXPECT_EQ(fieldEntry("FIRST NAME", 24), "FIRST NAME [ftWideString]");
}

TEST(MappingEntry, PairByNameIgnoresTypesAndCase)
{
    QStringList src = {"NAME [ftWideString]", "ID [ftInteger]", "ONLY [ftString]", "Code [ftString]"};
    QStringList dst = {"id [ftString]", "name [ftString]", "CODE [ftString]", "code [ftString]"};
    // Names match case-insensitively and types are ignored. "Code" pairs with both "CODE" and
    // "code", and pairs follow the source order. Every paired name is removed from both lists,
    // leaving only the unmatched "ONLY" in `src` and nothing in `dst`.
    const QStringList entries = pairByName(src, dst);
    EXPECT_EQ(entries, QStringList({"NAME [ftWideString] >> name [ftString]", "ID [ftInteger] >> id [ftString]",
                                    "Code [ftString] >> CODE [ftString]", "Code [ftString] >> code [ftString]"}));
    EXPECT_EQ(src, QStringList({"ONLY [ftString]"}));
    EXPECT_TRUE(dst.isEmpty());
}

TEST(MappingEntry, TakeBack)
{
    QString s, d;
    // Splits an entry back into its two sides with their type tags; a constant keeps its quotes.
    takeBack("CUSTOMER_ID [ftInteger] >> CUST_NO [ftInteger]", &s, &d);
    EXPECT_EQ(s, "CUSTOMER_ID [ftInteger]");
    EXPECT_EQ(d, "CUST_NO [ftInteger]");
    takeBack("\"N\" >> STATUS [ftString]", &s, &d);
    EXPECT_EQ(s, "\"N\"");
    EXPECT_EQ(d, "STATUS [ftString]");
}

TEST(WorkbenchSql, DriverIdentifiers)
{
    // Upper-case product names map to short driver IDs. Any other text, including mixed-case
    // "Firebird" and the empty string, passes through unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"MYSQL", "MySQL"}, {"MSSQL", "MSSQL"}, {"ORACLE", "Ora"}, {"FIREBIRD", "FB"}, {"INTERBASE", "IB"},
        {"SQLITE", "SQLite"}, {"POSTGRES", "PG"}, {"Firebird", "Firebird"}, {"", ""}};
    for (auto [in, out] : cases)
        EXPECT_EQ(driverIdFor(in), out) << in;
}

TEST(WorkbenchSql, TableListStatements)
{
    struct Case { const char* id; bool checked; bool src; const char* db; const char* sql; };
    // When `checked` is set, MySQL and MSSQL give a fixed one-row statement. Without `src`, "\r\n
    // ORDER BY TABLE_NAME" is appended. A database name has its apostrophes doubled inside the
    // quotes. Oracle filters by owner whether or not `checked` is set. Firebird and InterBase
    // share one statement.
    const Case cases[] = {
        {"MSSQL", false, true, "x", "SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_TYPE = 'BASE TABLE'"},
        {"MSSQL", false, false, "x", "SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_TYPE = 'BASE TABLE' \r\n ORDER BY TABLE_NAME"},
        {"MySQL", false, true, "a_b", "SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_TYPE = 'BASE TABLE' and TABLE_SCHEMA like 'a_b'"},
        {"MySQL", false, false, "o'neil", "SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_TYPE = 'BASE TABLE'  and TABLE_SCHEMA like 'o''neil'\r\n ORDER BY TABLE_NAME"},
        {"MySQL", true, true, "x", "Select 'From SQL' as Table_name;"},
        {"MSSQL", true, false, "x", "Select 'From SQL' as Table_name;"},
        {"Ora", false, true, "o'neil", "SELECT TABLE_NAME FROM all_tables where owner='o''neil'"},
        {"Ora", true, true, "HR", "SELECT TABLE_NAME FROM all_tables where owner='HR'"},
        {"FB", true, true, "x", "SELECT RDB$RELATION_NAME as TABLE_NAME FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0"},
        {"IB", false, false, "x", "SELECT RDB$RELATION_NAME as TABLE_NAME FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tableListStatement(c.id, c.checked, c.src, QString::fromUtf8(c.db)), QString::fromUtf8(c.sql)) << c.id << " " << c.db;
    // The schema is appended with no space after "=" and no quoting.
    EXPECT_EQ(schemaSwitchStatement("Ora", "HR"), "ALTER SESSION SET current_schema =HR");
}
