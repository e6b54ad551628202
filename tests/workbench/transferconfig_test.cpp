// The six configuration files: settings order and omissions, reading rules,
// code page or UTF-8 with a byte-order mark, and round trips.
#include "db/textfile.h"
#include "workbench/transferconfig.h"
#include "db/dberror.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace movaro;

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// putFile plants hand-written bytes over a generated file. Its ASSERT only leaves this helper, so
// the calling test goes on.
void putFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Only the six name settings are set. Flags, CommitEvery, fields, mapping and statements stay at
// their defaults.
TransferConfig fullConfig()
{
    TransferConfig c;
    c.serverNameSrc = QStringLiteral("Stock");
    c.serverNameDst = QStringLiteral("Archive");
    c.dbNameSrc = QStringLiteral("shop");
    c.dbNameDst = QStringLiteral("ARCH");
    c.tableSrc = QStringLiteral("orders");
    c.tableDst = QStringLiteral("ORDERS_OLD");
    return c;
}

} // namespace

TEST(TransferConfig, writesTheSettingsInTheirOrderAsInTheExample)
{
    QTemporaryDir dir;
    writeTransferConfig(dir.path(), fullConfig());
    // Server names, database names, both flags, then tables, each closed by CR LF. CommitEvery at
    // its default 0 is not written, nor is an unset RejectFile.
    EXPECT_EQ(fileBytes(dir.filePath("RepCfg.ini")),
              QByteArray("ServerNameSrc=Stock\r\nServerNameDst=Archive\r\nDbNameSrc=shop\r\nDbNameDst=ARCH\r\n"
                         "TblFromSqlSrc=N\r\nTblFromSqlDst=N\r\nTableSrc=orders\r\nTableDst=ORDERS_OLD\r\n"));
}

TEST(TransferConfig, nothingSelectedWritesOnlyTheFlagsAndFiveEmptyFiles)
{
    QTemporaryDir dir;
    writeTransferConfig(dir.path(), TransferConfig{});
    // Empty names are left out entirely, but both flags are always written, as N here.
    EXPECT_EQ(fileBytes(dir.filePath("RepCfg.ini")), QByteArray("TblFromSqlSrc=N\r\nTblFromSqlDst=N\r\n"));
    // The five other files are still created, empty, because reading fails on any missing one (see
    // aMissingFileIsNamed).
    for (const char* name : {"RepFldSrc.ini", "RepFldDst.ini", "RepJoinFldSrc.ini", "RepSqlSrc.ini", "RepSqlDst.ini"}) {
        EXPECT_TRUE(QFile::exists(dir.filePath(name))) << name;
        EXPECT_TRUE(fileBytes(dir.filePath(name)).isEmpty()) << name;
    }
}

TEST(TransferConfig, roundTripKeepsEveryPart)
{
    QTemporaryDir dir;
    TransferConfig c = fullConfig();
    c.serverNameSrc = QStringLiteral("a=b==c");  // everything after the first "=" is the value
    c.tblFromSqlSrc = true;
    c.commitEvery = 5000;
    c.sourceFields = {QStringLiteral("NAME [ftString]"), QStringLiteral("PRICE [ftFMTBcd]")};
    c.targetFields = {QStringLiteral("NOTE [ftWideString]")};
    // The second constant itself contains " >> " and quotes. Its exact return shows each mapping
    // line is stored and read back whole.
    c.mapping = {QStringLiteral("ID [ftInteger] >> ID [ftInteger]"), QStringLiteral("\"x >> \"y\" >> STATUS [ftInteger]")};
    c.sqlSrc = QStringLiteral("select *\nfrom orders\nwhere note = 'Žltý kôň'");
    c.sqlDst = QStringLiteral("select * from ORDERS_OLD");
    writeTransferConfig(dir.path(), c);

    // The LF breaks are written as CR LF, and these characters fit the code page, so single bytes
    // with no mark follow.
    EXPECT_EQ(fileBytes(dir.filePath("RepSqlSrc.ini")),
              QByteArray("select *\r\nfrom orders\r\nwhere note = '\x8Elt\xFD" " k\xF4\xF2'\r\n"));

    // A trailing slash on the folder is accepted. Reading rejoins the statement's lines with LF,
    // so sqlSrc comes back with the same LF breaks it was written with.
    const TransferConfig r = readTransferConfig(dir.path() + "/");
    EXPECT_EQ(r.serverNameSrc, c.serverNameSrc);
    EXPECT_EQ(r.serverNameDst, c.serverNameDst);
    EXPECT_EQ(r.dbNameSrc, c.dbNameSrc);
    EXPECT_EQ(r.dbNameDst, c.dbNameDst);
    EXPECT_TRUE(r.tblFromSqlSrc);
    EXPECT_FALSE(r.tblFromSqlDst);
    EXPECT_EQ(r.tableSrc, c.tableSrc);
    EXPECT_EQ(r.tableDst, c.tableDst);
    EXPECT_EQ(r.commitEvery, 5000);
    EXPECT_EQ(r.sourceFields, c.sourceFields);
    EXPECT_EQ(r.targetFields, c.targetFields);
    EXPECT_EQ(r.mapping, c.mapping);
    EXPECT_EQ(r.sqlSrc, c.sqlSrc);
    EXPECT_EQ(r.sqlDst, c.sqlDst);
}

TEST(TransferConfig, readingRulesOfTheSettings)
{
    struct Case {
        const char* file;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"tblfromsqlsrc=A\r\n", "TblFromSqlSrc", "A"},             // names ignore letter case
        {"ServerNameSrc=x=y\r\n", "ServerNameSrc", "x=y"},          // value after the first "="
        {"TableSrc=first\r\nTABLESRC=second\r\n", "TableSrc", "first"},  // the first match counts
        {"TableSrc=\r\n", "TableSrc", ""},
        {"DbNameSrc=shop\r\n", "TableSrc", ""},                    // a missing name reads as empty
        {"TableSrcX=no\nTableSrc=yes", "TableSrc", "yes"},         // LF and no final break
        {"TableSrc=a\rTableDst=b\r", "TableDst", "b"},             // CR alone
        {"TableSrc orders\r\n", "TableSrc", ""},                   // a line without "=" names nothing
    };
    for (const Case& c : cases) {
        // Decoding and then splitting is the same path a file takes, so each case checks the rules
        // as they apply to real files.
        const QStringList lines = splitTextLines(decodeTextFile(QByteArray(c.file)));
        EXPECT_EQ(configSetting(lines, QLatin1String(c.name)), QString::fromUtf8(c.expected)) << c.file;
    }
    // Only an exact "A" is true: lowercase, a trailing space or empty text all read false.
    EXPECT_TRUE(StrToBool("A"));
    EXPECT_FALSE(StrToBool("a"));
    EXPECT_FALSE(StrToBool("A "));
    EXPECT_FALSE(StrToBool(""));
    EXPECT_EQ(BoolToStr(true), "A");
    EXPECT_EQ(BoolToStr(false), "N");
}

TEST(TransferConfig, handWrittenFlagsAndAnOlderFileWithoutCommitEvery)
{
    QTemporaryDir dir;
    writeTransferConfig(dir.path(), TransferConfig{});
    // Only RepCfg.ini is replaced; the other five files stay from the write, so the read reaches
    // the flags. The name matches in any letter case, but the value "a" is not "A".
    putFile(dir.filePath("RepCfg.ini"), "tblfromsqlsrc=A\r\nTblFromSqlDst=a\r\n");
    TransferConfig r = readTransferConfig(dir.path());
    EXPECT_TRUE(r.tblFromSqlSrc);
    EXPECT_FALSE(r.tblFromSqlDst);
    // A file without CommitEvery reads as 0.
    EXPECT_EQ(r.commitEvery, 0);
    EXPECT_EQ(r.rejectFile, "");  // older files: a bad row stops the run

    // A file holding nothing but commitevery still reads; every other setting comes back empty.
    putFile(dir.filePath("RepCfg.ini"), "commitevery=250\r\n");
    EXPECT_EQ(readTransferConfig(dir.path()).commitEvery, 250);

    // The reject file is one more line, written only when set.
    TransferConfig cfg;
    cfg.rejectFile = "/data/bad rows=1.csv";
    // RejectFile is the last settings line, and its value keeps its space and "=" through the
    // write and the read.
    EXPECT_EQ(configSettingsLines(cfg).last(), "RejectFile=/data/bad rows=1.csv");
    writeTransferConfig(dir.path(), cfg);
    EXPECT_EQ(readTransferConfig(dir.path()).rejectFile, "/data/bad rows=1.csv");
    EXPECT_FALSE(configSettingsLines(TransferConfig{}).join("").contains("RejectFile"));
}

TEST(TransferConfig, aBadCommitEveryNamesTheFileAndLine)
{
    // Text, a negative number and an overlong number are all rejected.
    for (const char* bad : {"CommitEvery=ten", "CommitEvery=-5", "CommitEvery=99999999999"}) {
        TransferConfig c;
        try {
            applyConfigSettings({QStringLiteral("TableSrc=t"), QString::fromLatin1(bad)}, &c, QStringLiteral("/x/RepCfg.ini"));
            // ADD_FAILURE, unlike FAIL, does not leave the test, so the remaining bad values are
            // still tried.
            ADD_FAILURE() << bad;
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.text().contains("/x/RepCfg.ini")) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains("line 2")) << e.text().toStdString();
        }
    }
}

TEST(TransferConfig, aMissingFileIsNamed)
{
    QTemporaryDir dir;
    try {
        // The folder is empty, so the first error names RepCfg.ini.
        readTransferConfig(dir.path());
        FAIL();
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.text().contains(dir.filePath("RepCfg.ini"))) << e.text().toStdString();
    }
    writeTransferConfig(dir.path(), TransferConfig{});
    // With all six written and only RepSqlDst.ini removed, the error names that file, so each file
    // is required, not only the settings.
    QFile::remove(dir.filePath("RepSqlDst.ini"));
    try {
        readTransferConfig(dir.path());
        FAIL();
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.text().contains("RepSqlDst.ini")) << e.text().toStdString();
    }
}

TEST(TransferConfig, anUnwritableFolderFailsWithTheFileName)
{
    QTemporaryDir dir;
    // The folders are not created; the write fails and the error names RepCfg.ini.
    const QString missing = dir.filePath("no/such/folder");
    try {
        writeTransferConfig(missing, fullConfig());
        FAIL();
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.text().contains("RepCfg.ini")) << e.text().toStdString();
    }
}

TEST(TextFile, codePageOrUtf8WithByteOrderMark)
{
    // Fits Windows-1250: single bytes, no mark.
    EXPECT_EQ(encodeTextFile(QStringLiteral("Šťastný\r\n")), QByteArray("\x8A\x9D" "astn\xFD\r\n"));
    // A character the code page cannot hold: the whole file becomes UTF-8 with a mark.
    const QString mixed = QStringLiteral("Šťastný Ωμέγα 中\r\n");
    // The mixed text forces the UTF-8 form with the mark.
    const QByteArray bytes = encodeTextFile(mixed);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(decodeTextFile(bytes), mixed);
    // Decoding the single-byte form gives back the same text, so both forms round-trip.
    EXPECT_EQ(decodeTextFile(encodeTextFile(QStringLiteral("Šťastný\r\n"))), QStringLiteral("Šťastný\r\n"));
}

TEST(TextFile, readsUtf16WithByteOrderMarks)
{
    const QString text = QStringLiteral("TableSrc=Kôň\r\n");
    // The UTF-16 bytes are built by hand: a mark, then each code unit low byte first (le) or high
    // byte first (be). For example 'T' (0x0054) becomes 54 00 or 00 54. Every character here is
    // one code unit.
    QByteArray le("\xFF\xFE", 2), be("\xFE\xFF", 2);
    for (QChar c : text) {
        const ushort u = c.unicode();
        le.append(char(u & 0xFF)).append(char(u >> 8));
        be.append(char(u >> 8)).append(char(u & 0xFF));
    }
    EXPECT_EQ(decodeTextFile(le), text);
    EXPECT_EQ(decodeTextFile(be), text);
}

TEST(TextFile, lineSplitting)
{
    struct Case {
        const char* text;
        QStringList lines;
    };
    // LF, CR and CR LF each end a line. A final break adds no empty line, and empty text gives
    // none. "a\r\r\n" is CR then CR LF, so it yields "a" and one empty line.
    const Case cases[] = {
        {"", {}},
        {"\r\n", {""}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\rc\r\n\r\nd", {"a", "b", "c", "", "d"}},
        {"a\r\r\n", {"a", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitTextLines(QString::fromLatin1(c.text)), c.lines) << c.text;

    QTemporaryDir dir;
    const QStringList three = {"select *", "from orders", "where id > 1"};
    // writeTextLines closes every line with CR LF, the last included, and readTextLines returns
    // the same three lines.
    writeTextLines(dir.filePath("t.ini"), three);
    EXPECT_EQ(fileBytes(dir.filePath("t.ini")), QByteArray("select *\r\nfrom orders\r\nwhere id > 1\r\n"));
    EXPECT_EQ(readTextLines(dir.filePath("t.ini")), three);
}
