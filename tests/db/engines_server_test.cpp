// One table of cases run against every engine the tests can start: connect with
// the parameters a catalogue row gives, list databases and tables, open a table,
// check every column's type code, read values back, insert with a prepared
// statement and in bulk, and delete a row through the query.
#include "workbench/workbenchsql.h"
#include "catalogue/dm1.h"
#include "db/connection.h"
#include "db/query.h"
#include "support/testsupport.h"
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace movaro;
using namespace movaro::db;
using test::testServerSetting;

namespace {

// Describes one engine under test: how to reach it, the database name its list must offer, the DDL
// for ENG_T and the type code each of the nine columns must read back as.
struct Engine {
    const char* label;
    QString driverName;   // catalogue DriverName
    QString address, user, password, pathFileIB;
    QString database;     // the entry the database list must offer
    ParamList extra;      // creation options for file engines
    QString create;       // DDL of table eng_t
    QString drop;
    std::vector<int> types;  // expected type code per column
};

// Column names in the order used by the DDL, the sample row and the expected type codes.
const QStringList kColumns = {"ID", "BIG", "AMOUNT", "RATIO", "NAME", "BORN", "STAMP", "FLAG", "DATA"};

// A function-local static, so the file engines share one temporary directory that lives until the
// program ends.
QTemporaryDir& files()
{
    static QTemporaryDir d;
    return d;
}

std::vector<Engine> engines()
{
    // Drops ENG_T only when the relation table lists it, so the drop also succeeds on a database
    // that has no such table.
    const QString fbDrop = "execute block as begin if (exists(select 1 from rdb$relations where rdb$relation_name = 'ENG_T')) "
                           "then execute statement 'drop table ENG_T'; end";
    const QString fbCreate = "create table ENG_T (ID integer not null primary key, BIG bigint, AMOUNT numeric(18,4), "
                             "RATIO double precision, NAME varchar(40) character set UTF8, BORN date, STAMP timestamp, "
                             "FLAG boolean, DATA blob sub_type binary)";
    // Shared by the embedded and the TCP Firebird entries, which use the same DDL.
    const std::vector<int> fbTypes = {ftInteger, ftLargeint, ftBCD, ftFloat, ftWideString, ftDate, ftTimeStamp, ftBoolean, ftBlob};
    std::vector<Engine> e;
    // SQLite reads AMOUNT as ftFMTBcd where the server engines read ftBCD. Its database list
    // entry, "engines", is the base name of engines.db.
    e.push_back({"SQLite", "SQLITE", "", "", "", files().filePath("engines.db"), "engines", {{"OpenMode", "Create"}},
                 "create table ENG_T (ID integer primary key, BIG bigint, AMOUNT decimal(18,4), RATIO double, NAME varchar(40), "
                 "BORN date, STAMP timestamp, FLAG boolean, DATA blob)",
                 "drop table if exists ENG_T",
                 {ftInteger, ftLargeint, ftFMTBcd, ftFloat, ftWideString, ftDate, ftTimeStamp, ftBoolean, ftBlob}});
    // MariaDB's datetime column must read back as ftDateTime, where the others read ftTimeStamp.
    // FLAG is declared bit(1) and must still read as ftBoolean.
    e.push_back({"MariaDB", "MYSQL", testServerSetting("MYSQL_HOST") + ":" + testServerSetting("MYSQL_PORT"),
                 testServerSetting("MYSQL_USER"), testServerSetting("MYSQL_PASSWORD"), "", testServerSetting("MYSQL_DATABASE"), {},
                 "create table ENG_T (ID int not null primary key, BIG bigint, AMOUNT decimal(18,4), RATIO double, "
                 "NAME varchar(40) character set utf8mb4, BORN date, STAMP datetime(3), FLAG bit(1), DATA blob)",
                 "drop table if exists ENG_T",
                 {ftInteger, ftLargeint, ftBCD, ftFloat, ftWideString, ftDate, ftDateTime, ftBoolean, ftBlob}});
    e.push_back({"PostgreSQL", "POSTGRES", testServerSetting("PG_HOST") + ":" + testServerSetting("PG_PORT"),
                 testServerSetting("PG_USER"), testServerSetting("PG_PASSWORD"), "", testServerSetting("PG_DATABASE"), {},
                 "create table ENG_T (ID integer primary key, BIG bigint, AMOUNT numeric(18,4), RATIO double precision, "
                 "NAME varchar(40), BORN date, STAMP timestamp(3), FLAG boolean, DATA bytea)",
                 "drop table if exists ENG_T",
                 {ftInteger, ftLargeint, ftBCD, ftFloat, ftWideString, ftDate, ftTimeStamp, ftBoolean, ftBlob}});
    // Embedded Firebird has no server address and creates its file. Its list must offer the file's
    // base name.
    e.push_back({"Firebird embedded", "FIREBIRD", "", "SYSDBA", "", files().filePath("ENGINES.FDB"), "ENGINES",
                 {{"CreateDatabase", "Yes"}}, fbCreate, fbDrop, fbTypes});
    // Over TCP the host and port are joined by a slash instead of a colon. The database is given
    // by its file path, while the list entry is that path's base name.
    e.push_back({"Firebird over TCP", "FIREBIRD", testServerSetting("FB_HOST") + "/" + testServerSetting("FB_PORT"),
                 testServerSetting("FB_USER"), testServerSetting("FB_PASSWORD"), testServerSetting("FB_DATABASE"),
                 QFileInfo(testServerSetting("FB_DATABASE")).completeBaseName(), {}, fbCreate, fbDrop, fbTypes});
    return e;
}

Row sampleRow(int id)
{
    // Edge values for each column: the largest qint64, a negative decimal with four places, a
    // double with no exact decimal form, text beyond ASCII including an emoji, a date before 1900,
    // a leap-day timestamp with milliseconds, true, and a short binary value.
    return {Value(qint64(id)), Value(qint64(9223372036854775807LL)), Value::fromDecimalText("-12345678901.2345"),
            Value(-1.0 / 3.0), Value("Ľaľa Šťúrová 😀 ŐŰ"), Value(QDate(1899, 12, 31)),
            Value(Value::naiveDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 125))), Value(true),
            Value(QByteArray("\x00\x01\xfe\xff", 4))};
}

} // namespace

TEST(Engines, SameCasesOnEveryEngine)
{
    for (const Engine& e : engines()) {
        SCOPED_TRACE(e.label);
        TDM dm;
        // The parameters a catalogue row gives the side's connection.
        Connection& con = dm.FDConSrc;
        con.setParam("DriverID", driverIdFor(e.driverName));
        con.setParam("Server", e.address);
        con.setParam("User_Name", e.user);
        con.setParam("Password", e.password);
        con.setParam("Database", e.pathFileIB);
        for (const auto& p : e.extra)
            con.setParam(p.first, p.second);

        QStringList dbs;
        ASSERT_NO_THROW(dm.LoadDatabaseToCmb(dbs, dm.quDbNameSrc, e.driverName, e.pathFileIB));
        EXPECT_TRUE(dbs.contains(e.database)) << dbs.join(", ").toStdString();
        // Server engines have no file path, so the database taken from the list becomes the
        // connection's Database.
        if (e.pathFileIB.isEmpty())
            con.setParam("Database", e.database);

        DriverConnection& s = con.session();
        // Dropping first removes any ENG_T left from an earlier run, so the create cannot collide
        // with it.
        ASSERT_NO_THROW(s.execute(e.drop));
        ASSERT_NO_THROW(s.execute(e.create));

        // The table list of the target side (sorted) holds the table.
        Query names(&con);
        names.setSQL(tableListStatement(driverIdFor(e.driverName), false, false, e.database));
        ASSERT_NO_THROW(names.open());
        QStringList tables;
        // Names are trimmed so that padded values still compare equal.
        for (; !names.eof(); names.next())
            tables << names.value("Table_name").toText().trimmed();
        EXPECT_TRUE(tables.contains("ENG_T", Qt::CaseInsensitive)) << tables.join(", ").toStdString();

        // Prepared insert, bulk insert, and NULLs.
        const QString table = tables.filter("eng_t", Qt::CaseInsensitive).value(0, "ENG_T");
        QStringList cols;
        for (const QString& c : kColumns)
            cols << s.quoteIdentifier(e.driverName == "POSTGRES" ? c.toLower() : c);
        auto ins = s.prepare(QStringLiteral("insert into %1 (%2) values (?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(table, cols.join(", ")));
        ins->execute(sampleRow(1));
        // Row id 2 has NULL in every other column.
        Row nulls(kColumns.size());
        nulls[0] = Value(qint64(2));
        ins->execute(nulls);
        FieldDefs defs;
        // The bulk insert of ids 10 to 14 runs inside one transaction, which is committed after
        // flush.
        s.beginTransaction();
        QStringList bulkCols;
        for (const QString& c : kColumns)
            bulkCols << (e.driverName == "POSTGRES" ? c.toLower() : c);
        auto bulk = s.bulkInsert(table, bulkCols, defs);
        for (int id = 10; id < 15; ++id)
            bulk->addRow(sampleRow(id));
        bulk->flush();
        s.commit();

        // Open the table as the workbench does and check every column.
        Query q(&con);
        // Ordered by the first column: ids 1, 2 and 10 to 14, seven rows in all.
        q.setSQL(QStringLiteral("select * from %1 order by 1").arg(table));
        ASSERT_NO_THROW(q.open());
        ASSERT_EQ(q.fieldCount(), kColumns.size());
        for (int i = 0; i < q.fieldCount(); ++i)
            EXPECT_EQ(fieldTypeName(q.fields()[i].type), fieldTypeName(e.types[size_t(i)])) << q.fields()[i].name.toStdString();
        const Row expected = sampleRow(1);
        for (int i = 0; i < q.fieldCount(); ++i) {
            // FLAG is checked only for being true and DATA byte for byte; every other column is
            // compared through its text.
            if (i == 7)
                EXPECT_TRUE(q.value(i).toBool());
            else if (i == 8)
                EXPECT_EQ(q.value(i).toBytes(), expected[8].toBytes());
            else
                EXPECT_EQ(q.value(i).toText(), expected[size_t(i)].toText()) << q.fields()[i].name.toStdString();
        }
        q.next();
        for (int i = 1; i < q.fieldCount(); ++i)
            EXPECT_TRUE(q.value(i).isNull()) << q.fields()[i].name.toStdString();
        q.last();
        EXPECT_EQ(q.recordCount(), 7);
        EXPECT_EQ(q.value(0).toInt32(), 14);
        EXPECT_EQ(q.value(4).toText(), expected[4].toText());

        // Delete a row through the query.
        q.first();
        q.next();
        ASSERT_NO_THROW(q.deleteRecord());
        Query count(&con);
        count.setSQL(QStringLiteral("select count(*) from %1").arg(table));
        count.open();
        EXPECT_EQ(count.value(0).toInt32(), 6);
        // Queries are closed and statements released before the drop, so nothing still refers to
        // ENG_T when it goes.
        q.close();
        count.close();
        names.close();
        ins.reset();
        bulk.reset();
        s.execute(e.drop);
    }
}

// What the mapping check needs of a target table: declared sizes, precision and
// scale, NOT NULL and whether a default fills a column left out.
TEST(Engines, TableFieldsDeclareSizesNullabilityAndDefaults)
{
    for (const Engine& e : engines()) {
        SCOPED_TRACE(e.label);
        TDM dm;
        Connection& con = dm.FDConSrc;
        con.setParam("DriverID", driverIdFor(e.driverName));
        con.setParam("Server", e.address);
        con.setParam("User_Name", e.user);
        con.setParam("Password", e.password);
        // Database is set directly: the file for file engines, the database name for servers.
        con.setParam("Database", e.pathFileIB.isEmpty() ? e.database : e.pathFileIB);
        for (const auto& p : e.extra)
            if (p.first != "CreateDatabase" || !QFileInfo::exists(e.pathFileIB))
                con.setParam(p.first, p.second);
        DriverConnection& s = con.session();
        QString drop = e.drop;
        // replace changes drop itself, so the same ENG_D drop is reused at the end.
        ASSERT_NO_THROW(s.execute(drop.replace("ENG_T", "ENG_D")));
        ASSERT_NO_THROW(s.execute("create table ENG_D (ID integer not null primary key, CODE varchar(12) not null, "
                                  "NOTE varchar(30), QTY integer default 5 not null, PRICE decimal(10,2) default 0 not null)"));
        FieldDefs f;
        // PostgreSQL folds an unquoted name to lower case.
        ASSERT_NO_THROW(f = s.tableFields(e.driverName == "POSTGRES" ? "eng_d" : "ENG_D"));
        ASSERT_EQ(f.size(), 5);
        struct Want { int size, precision, scale; bool required, hasDefault; };
        // One entry per column: ID; CODE varchar(12) not null; NOTE varchar(30), nullable; QTY
        // integer with a default; PRICE decimal(10,2) with a default.
        const Want want[] = {{0, 0, 0, true, false}, {12, 0, 0, true, false}, {30, 0, 0, false, false},
                             {0, 0, 0, true, true}, {0, 10, 2, true, true}};
        // ID is skipped here, and only its NOT NULL is checked below. hasDefault is compared only
        // for required columns, so NOTE's is not checked.
        for (int i = 1; i < 5; ++i) {
            SCOPED_TRACE(f[i].name.toStdString());
            EXPECT_EQ(f[i].size, want[i].size);
            EXPECT_EQ(f[i].precision, want[i].precision);
            EXPECT_EQ(f[i].scale, want[i].scale);
            EXPECT_EQ(f[i].required, want[i].required);
            if (want[i].required)
                EXPECT_EQ(f[i].hasDefault, want[i].hasDefault);
        }
        EXPECT_TRUE(f[0].required);
        if (e.driverName == "FIREBIRD") {
            // A before-insert trigger may fill a column left out (the generator
            // pattern): not certain to fail.
            s.execute("create trigger ENG_D_BI for ENG_D active before insert position 0 as begin "
                      "if (new.CODE is null) then new.CODE = 'x'; end");
            // Once the trigger exists, CODE (field 1) counts as having a default.
            EXPECT_TRUE(s.tableFields("ENG_D")[1].hasDefault);
        }
        s.execute(drop);
    }
}
