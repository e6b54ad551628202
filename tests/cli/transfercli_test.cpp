// movaro-transfer, the program itself: the SQLite demo that tools/make-demo.sh
// writes is copied whole, and set-up errors, run errors and bad arguments end
// with a non-zero status and a message naming what is wrong.
#include "db/connection.h"
#include "support/programwindow.h"
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace movaro::db;

namespace {

// A run's result; status stays -1 unless the process exited normally, so a crash never passes as
// success or as a specific failure code.
struct Outcome {
    int status = -1;
    QString out, err;
};

// Runs the built program, waits up to two minutes, and decodes both output streams as UTF-8; the
// exit code is used only after a normal exit.
Outcome runCli(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(MOVARO_TRANSFER_EXE), args);
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

const auto scalar = movaro::test::sqliteScalar;

// Each test gets its own temporary directory filled by the demo script, so edits to the catalogue,
// mapping or configuration files never reach another test. SetUp stops the test, showing the
// script's stderr, if the script fails.
class Demo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QProcess make;
        make.start(QStringLiteral(MOVARO_SOURCE_DIR "/tools/make-demo.sh"), {dir.path()});
        ASSERT_TRUE(make.waitForFinished(60000));
        ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    }
    QString file(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// The copy runs twice, with --commit-every 0 and then 700. The target table is emptied before each
// run, so the counts reflect that run alone.
TEST_F(Demo, CopiesTheDemoTableWhole)
{
    for (const char* batch : {"0", "700"}) {
        Connection t;
        t.setParam("DriverID", "SQLite");
        t.setParam("Database", file("demo_target.db"));
        t.session().execute("delete from customers_copy");
        t.close();
        Outcome o = runCli({"--quiet", "--commit-every", batch, dir.path()});
        ASSERT_EQ(o.status, 0) << o.err.toStdString();
        const QStringList lines = o.out.split('\n', Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines.first(), "Start Transfer...");
        EXPECT_EQ(lines[lines.size() - 2], "End of Transfer.");
        // The summary is the last output line, with "End of Transfer." just before it; the row log
        // sits between those and the first line.
        EXPECT_TRUE(lines.last().startsWith("Rows read: 5000, stored: 5000, skipped: 0, in ")) << lines.last().toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("[city]=Košice")));
        EXPECT_TRUE(o.err.contains("5000 rows stored")) << o.err.toStdString();
        EXPECT_EQ(scalar(file("demo_target.db"), "select count(*) from customers_copy"), 5000);
        // Every value of every row arrived unchanged, NULLs included.
        Connection s;
        s.setParam("DriverID", "SQLite");
        s.setParam("Database", file("demo_source.db"));
        // Attaching the target to the source connection lets one EXCEPT query compare the tables;
        // a count of zero means every source row has an identical copy in the target.
        s.session().execute("attach '" + file("demo_target.db") + "' as t");
        Row differing;
        ASSERT_TRUE(s.session().query("select count(*) from (select * from customers except select * from t.customers_copy)")
                        ->fetch(differing));
        EXPECT_EQ(differing[0], Value(0));
    }
}

// --check reports findings without copying anything: it exits 0 when nothing is found and 1 when
// an error is found.
TEST_F(Demo, CheckListsTheFindingsAndFailsOnlyOnErrors)
{
    // The demo maps every column onto its twin: nothing to report.
    Outcome o = runCli({"--check", dir.path()});
    EXPECT_EQ(o.status, 0) << o.out.toStdString() << o.err.toStdString();
    EXPECT_EQ(o.out, "The check found nothing that would fail or lose data.\n");

    // Appending a line whose source is the quoted text "x" makes mapping entry 13 an error. Under
    // --sk the message is in Slovak and the last line totals the errors.
    QFile map(file("RepJoinFldSrc.ini"));
    ASSERT_TRUE(map.open(QIODevice::Append));
    map.write("\"x\" >> id [ftLargeint]\r\n");
    map.close();
    o = runCli({"--check", "--sk", dir.path()});
    EXPECT_EQ(o.status, 1);
    const QStringList lines = o.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2) << o.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8("Chyba: položka 13 \"\"x\" >> id [ftLargeint]\": konštanta \"x\""))) << o.out.toStdString();
    EXPECT_TRUE(lines.last().startsWith("Chyby: 1, ")) << o.out.toStdString();
    EXPECT_EQ(scalar(file("demo_target.db"), "select count(*) from customers_copy"), 0) << "a check copies nothing";
}

// Customers 1 to 3 are pre-loaded under a unique index on id, so the run's inserts of those rows
// fail. The run still exits 0 and reports 4997 stored, which with the 3 pre-loaded rows makes
// 5000.
TEST_F(Demo, RejectFileTakesTheRowsThatDoNotGo)
{
    // Customers 1 to 3 already there: their rows are refused by the key and skipped.
    Connection t;
    t.setParam("DriverID", "SQLite");
    t.setParam("Database", file("demo_target.db"));
    t.session().execute("create unique index one_id on customers_copy(id)");
    t.session().execute(QStringLiteral("attach database '%1' as s").arg(file("demo_source.db")));
    t.session().execute("insert into customers_copy select * from s.customers where id <= 3");
    t.close();
    Outcome o = runCli({"--quiet", "--no-row-log", "--commit-every", "700", "--reject", file("bad.csv"), dir.path()});
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    EXPECT_TRUE(o.out.split('\n', Qt::SkipEmptyParts).last().startsWith("Rows read: 5000, stored: 4997, skipped: 3, in "))
        << o.out.toStdString();
    EXPECT_TRUE(o.err.contains("3 rows skipped, written to " + file("bad.csv"))) << o.err.toStdString();
    QFile f(file("bad.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The reject file uses CRLF line ends. It holds a header line and one line per skipped row,
    // starting with its 1-based source row number.
    const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("source_row,mapping_entry,error,")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("1,")) << lines[1].toStdString();
    EXPECT_TRUE(lines[3].startsWith("3,")) << lines[3].toStdString();
    EXPECT_EQ(scalar(file("demo_target.db"), "select count(*) from customers_copy"), 5000);
}

// A bad mapping entry, an unknown source server and a missing configuration each exit with status
// 1 and a message. A non-numeric --commit-every is an argument error and exits with 2.
TEST_F(Demo, FailuresEndWithAStatusAndTheirText)
{
    // A mapping entry naming a field the source lacks: nothing copied.
    QFile map(file("RepJoinFldSrc.ini"));
    ASSERT_TRUE(map.open(QIODevice::Append));
    map.write("surname [ftWideString] >> name [ftWideString]\r\n");
    map.close();
    Outcome o = runCli({"--quiet", dir.path()});
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.err.contains("Mapping entry 13 \"surname [ftWideString] >> name [ftWideString]\": the source has no field "
                               "\"surname\"")) << o.err.toStdString();
    EXPECT_EQ(scalar(file("demo_target.db"), "select count(*) from customers_copy"), 0);
    // With --sk the same error, and the log, speak Slovak.
    o = runCli({"--quiet", "--sk", dir.path()});
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.out.startsWith(QString::fromUtf8("Štart Prevodu..."))) << o.out.toStdString();
    EXPECT_TRUE(o.err.contains(QString::fromUtf8("Položka definície 13 \"surname [ftWideString] >> name [ftWideString]\": "
                                                 "zdroj nemá field \"surname\""))) << o.err.toStdString();

    // A server the catalogue lacks.
    QFile cfg(file("RepCfg.ini"));
    // The mapping entry that names "surname" is still in place, yet the run reports the unknown
    // server.
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    cfg.write("ServerNameSrc=Elsewhere\r\nServerNameDst=Demo Target\r\nTblFromSqlSrc=N\r\nTblFromSqlDst=N\r\n");
    cfg.close();
    o = runCli({"--quiet", dir.path()});
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.err.contains("The source server \"Elsewhere\" is not in the catalogue")) << o.err.toStdString();

    // No configuration at all.
    QTemporaryDir empty;
    // With no RepCfg.ini in the directory, the error names that file.
    o = runCli({empty.path()});
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.err.contains("RepCfg.ini")) << o.err.toStdString();

    o = runCli({"--commit-every", "many", dir.path()});
    EXPECT_EQ(o.status, 2);
    EXPECT_TRUE(o.err.contains("--commit-every needs a whole number")) << o.err.toStdString();
}

// A NUL in a catalogue path is shown escaped, together with the text after it, and is called a
// control character. A UTF-16 catalogue is refused as not UTF-8 before any server lookup, and
// nothing is copied.
TEST_F(Demo, DamagedCataloguesAreNamedInFull)
{
    QFile f(file("RepConn.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray catalogue = f.readAll();
    f.close();
    auto writeCatalogue = [&](const QByteArray& bytes) {
        QFile w(file("RepConn.ini"));
        ASSERT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
        w.write(bytes);
    };

    // A NUL byte inside the source's database path: the message shows it and
    // everything after it, and nothing is opened in its place.
    QByteArray withNul = catalogue;
    // Inserting after the fourth byte of "demo_source.db" puts a NUL and "x" after "demo", giving
    // the escaped form demo\x00x_source.db checked below.
    const qsizetype at = withNul.indexOf("demo_source.db");
    ASSERT_GT(at, 0);
    withNul.insert(at + 4, QByteArray("\0x", 2));
    writeCatalogue(withNul);
    Outcome o = runCli({"--quiet", dir.path()});
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.err.contains("The source server \"Demo Source\"")) << o.err.toStdString();
    EXPECT_TRUE(o.err.contains("demo\\x00x_source.db")) << o.err.toStdString();
    EXPECT_TRUE(o.err.contains("control character")) << o.err.toStdString();

    // The catalogue saved as UTF-16.
    QByteArray utf16("\xFF\xFE", 2);
    // The catalogue's first three bytes are skipped before decoding. Each UTF-16 unit is then
    // written low byte first after the little-endian mark, the same way the RecordLine tests build
    // UTF-16.
    for (const QChar c : QString::fromUtf8(catalogue.mid(3)))
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    writeCatalogue(utf16);
    o = runCli({"--quiet", dir.path()});
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.err.contains(QStringLiteral("\"%1\" is not UTF-8 text").arg(file("RepConn.ini")))) << o.err.toStdString();
    EXPECT_FALSE(o.err.contains("is not in the catalogue")) << o.err.toStdString();
    EXPECT_EQ(scalar(file("demo_target.db"), "select count(*) from customers_copy"), 0);
}

} // namespace
