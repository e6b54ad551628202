// The mapping check on SQLite tables, and what it says without any table.
#include "mappingcheckcases.h"
#include <QTemporaryDir>

using namespace movaro;
using namespace movaro::db;

// Runs the shared pair and constant cases against tables in a fresh SQLite file.
TEST(MappingCheck, FieldPairsAndConstantsOnSqlite)
{
    // The database lives in a temporary directory, so each run starts from a new file that goes
    // away with `dir`.
    QTemporaryDir dir;
    auto c = connectDriver({{"DriverID", "SQLite"}, {"Database", dir.filePath("check.db")}, {"OpenMode", "Create"}});
    test::expectCheckCases(*c, "src", "dst");
}

TEST(MappingCheck, EmptyMappingMissingFieldsAndTwoEntriesOnOneColumn)
{
    // An empty mapping yields one error that belongs to no entry, so it is filed under -1.
    EXPECT_EQ(test::findingsByEntry(checkMapping({}, {}, {})).value(-1), "E:rsKontrolaPrazdne");

    const FieldDefs source{{.name = "A", .type = ftInteger}};
    const FieldDefs target{{.name = "X", .type = ftInteger}, {.name = "AUTO", .type = ftAutoInc, .required = true}};
    const QStringList mapping{"A [ftInteger] >> X [ftInteger]", "B [ftInteger] >> X [ftInteger]",
                              "A [ftInteger] >> Y [ftInteger]", "\"1\" >> X [ftInteger]"};
    // Entry 0 is clean. Entry 1 names a source field B that is missing, and it is the second entry
    // writing X. Entry 2's target Y is missing. The constant in entry 3 is yet another writer of
    // X.
    const auto by = test::findingsByEntry(checkMapping(mapping, source, target));
    EXPECT_EQ(by.value(0), "");
    EXPECT_EQ(by.value(1), "E:rsKontrolaChybaZdroj,W:rsKontrolaPrepisuje");
    EXPECT_EQ(by.value(2), "E:rsKontrolaChybaCiel");
    EXPECT_EQ(by.value(3), "W:rsKontrolaPrepisuje");
    EXPECT_FALSE(by.contains(-1)) << "an auto-increment column fills itself";
}

TEST(MappingCheck, LinesInTheLanguageTheLookupGivesWithArgumentsLeftAlone)
{
    const MappingFinding f{MappingFinding::Severity::Error, 0, "rsKontrolaChybaZdroj", {"%2"}};
    const QStringList mapping{"%2 [ftInteger] >> X [ftInteger]"};
    // The argument "%2" is printed as it stands, not expanded. With an empty lookup the English
    // wording is used.
    EXPECT_EQ(findingLine(f, mapping, {}), "Error: entry 1 \"%2 [ftInteger] >> X [ftInteger]\": the source has no field \"%2\"");
    const auto slovak = [](const QString& name) {
        return name == "rsKontrolaChyba" ? QStringLiteral("Chyba") : QString();
    };
    // The lookup's answer replaces the severity word only. The rest of the line keeps its English
    // wording.
    EXPECT_TRUE(findingLine(f, mapping, slovak).startsWith("Chyba: entry 1 "));
}
