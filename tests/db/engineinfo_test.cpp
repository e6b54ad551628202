// What the drivers declare about their engines: the lookups the workbench makes,
// and the rules every declaration must keep so that a new engine cannot be half
// described.
#include "db/driver.h"
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace movaro::db;

// Walks every registered engine. Driver identifiers must be unique ignoring case, and catalogue
// names unique exactly as written. Each engine must resolve through engineFor in either letter
// case and build a driver without throwing.
TEST(EngineInfo, EveryDeclarationIsWholeAndUnambiguous)
{
    const QList<EngineInfo> engines = registeredEngines();
    ASSERT_FALSE(engines.isEmpty());
    QSet<QString> ids, names;
    for (const EngineInfo& e : engines) {
        SCOPED_TRACE(e.driverId.toStdString());
        EXPECT_FALSE(ids.contains(e.driverId.toUpper())) << "driver identifier declared twice";
        ids.insert(e.driverId.toUpper());
        for (const QString& n : e.catalogueNames) {
            EXPECT_FALSE(names.contains(n)) << "catalogue name " << n.toStdString() << " means two engines";
            names.insert(n);
        }
        EXPECT_FALSE(e.title.isEmpty());
        // Own and OwnAlways are the two table-list kinds that need an ownTableList statement; any
        // other kind must leave it null.
        const bool own = e.tableList == TableList::Own || e.tableList == TableList::OwnAlways;
        EXPECT_EQ(own, e.ownTableList != nullptr) << "an own table list needs its statement, and only then";
        // A file engine lists its file's name; asking a server as well would connect for nothing.
        if (e.fileBased)
            EXPECT_TRUE(e.databaseListSql.isEmpty());
        EXPECT_FALSE(e.databaseListColumn.isEmpty());
        EXPECT_EQ(engineFor(e.driverId), engineFor(e.driverId.toLower())) << "identifiers ignore letter case, as connecting does";
        EXPECT_NO_THROW(driverFor(e.driverId));
    }
    // There must be one registered driver identifier per declared engine, so no driver is left
    // without a declaration.
    EXPECT_EQ(registeredDriverIds().size(), engines.size());
}

TEST(EngineInfo, LookupsByCatalogueNameAndIdentifier)
{
    struct Case { const char* catalogueName; const char* driverId; bool fileBased; bool schema; };
    // Among these engines only Oracle treats a database as a schema. Firebird, InterBase and
    // SQLite are the file-based ones.
    const Case cases[] = {
        {"MYSQL", "MySQL", false, false},   {"MSSQL", "MSSQL", false, false}, {"ORACLE", "Ora", false, true},
        {"FIREBIRD", "FB", true, false},    {"INTERBASE", "IB", true, false}, {"SQLITE", "SQLite", true, false},
        {"POSTGRES", "PG", false, false},
    };
    for (const Case& c : cases) {
        const EngineInfo* e = engineForCatalogueName(c.catalogueName);
        ASSERT_NE(e, nullptr) << c.catalogueName;
        EXPECT_EQ(e, engineFor(c.driverId)) << c.catalogueName;
        EXPECT_EQ(e->fileBased, c.fileBased) << c.catalogueName;
        EXPECT_EQ(e->databaseIsSchema(), c.schema) << c.catalogueName;
    }
    // Catalogue names compare exactly; unknown names and identifiers have no engine.
    EXPECT_EQ(engineForCatalogueName("Firebird"), nullptr);
    EXPECT_EQ(engineForCatalogueName(""), nullptr);
    EXPECT_EQ(engineFor("NOSUCH"), nullptr);
    EXPECT_EQ(engineFor(""), nullptr);
    // SQLite allows one connection per database and Firebird does not, a difference the next test
    // relies on.
    EXPECT_TRUE(engineFor("SQLite")->oneConnectionPerDatabase);
    EXPECT_FALSE(engineFor("FB")->oneConnectionPerDatabase);
}

TEST(EngineInfo, OneConnectionDatabaseIsOneFileOfSuchAnEngine)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.db"), b = dir.filePath("b.db");
    // Both files are created first so that their paths can be resolved to real files.
    for (const QString& f : {a, b}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    auto p = [](const char* driver, const QString& file) { return ParamList{{"DriverID", driver}, {"Database", file}}; };
    struct Case { ParamList x, y; bool same; };
    const Case cases[] = {
        {p("SQLite", a), p("sqlite", dir.path() + "/../" + QFileInfo(dir.path()).fileName() + "/a.db"), true},
        {p("SQLite", a), p("SQLite", b), false},
        {p("SQLite", dir.filePath("new.db")), p("SQLite", dir.filePath("new.db")), true},
        {p("SQLite", a), p("FB", a), false},
        {p("FB", a), p("FB", a), false},  // the server keeps its own locks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(paramValue(c.y, "Database").toStdString());
        // Each pair is checked in both orders, so the comparison must be symmetric.
        EXPECT_EQ(sameOneConnectionDatabase(c.x, c.y), c.same);
        EXPECT_EQ(sameOneConnectionDatabase(c.y, c.x), c.same);
    }
}
