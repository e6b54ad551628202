// The data module's catalogue store: record-line text and the seven operations.
#include "catalogue/dm1.h"
#include "catalogue/recordline.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace movaro;
using namespace movaro::db;

namespace {

// Reads the whole file as raw bytes, so tests can compare exact output on disk, the byte-order
// mark and line ends included.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Replaces the file's contents with the given bytes, so a test can plant any encoding or damage
// before a load.
void writeAll(const QString& path, const QByteArray& b)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(b);
}

// Joins each stored row's field texts with '|', so a table's whole contents compare against one
// QStringList; with seven fields and only the first set to "a" the result is "a||||||". It walks
// storedRowCount and storedRow, not the visible view, so a sort or filter on the table does not
// change what it reports.
QStringList rowsOf(MemTable& t)
{
    QStringList out;
    for (int i = 0; i < t.storedRowCount(); ++i) {
        QStringList vals;
        for (const Value& v : t.storedRow(i))
            vals << v.toText();
        out << vals.join('|');
    }
    return out;
}

} // namespace

// Each case feeds raw bytes through decodeRecordFile and appendRecordLines into a table shaped by
// the server field definitions, then compares every stored row. A line's fields are the pieces
// before each ';', so text after the last ';' is lost and pieces past the seven fields are
// ignored. Values are cut to the field length, so 40 'x' become 30. CR, LF or CRLF each end a
// line, a final line end adds no row, and an empty line still gives an all-empty row.
TEST(RecordLine, Reading)
{
    struct Case { const char* name; QByteArray bytes; QStringList rows; };
    const Case cases[] = {
        {"catalogue line", "Stock;srv01;MYSQL;admin;;Utf8;;\r\n", {"Stock|srv01|MYSQL|admin||Utf8|"}},
        {"byte-order mark skipped", "\xEF\xBB\xBFStock;;;;;;;\r\n", {"Stock||||||"}},
        {"LF and CR line ends", "a;\nb;\rc;\r\nd;", {"a||||||", "b||||||", "c||||||", "d||||||"}},
        {"no extra line at the end", "a;\r\n", {"a||||||"}},
        {"empty line is an empty row", "a;\r\n\r\nb;\r\n", {"a||||||", "||||||", "b||||||"}},
        {"text after the last ; dropped", "a;b", {"a||||||"}},
        {"line without ; is empty", "abc\r\n", {"||||||"}},
        {"more pieces than fields", "1;2;3;4;5;6;7;8;9;\r\n", {"1|2|3|4|5|6|7"}},
        {"cut to the field length", QByteArray(40, 'x') + ";\r\n", {QString(30, 'x') + "||||||"}},
        {"UTF-8 text", "Žilina;Košice ľ;\r\n", {"Žilina|Košice ľ|||||"}},
        {"empty text", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh table per case keeps one case's rows out of the next comparison.
        MemTable t;
        t.setFieldDefs(TDM::serverFieldDefs());
        appendRecordLines(decodeRecordFile(c.bytes), t);
        EXPECT_EQ(rowsOf(t), c.rows);
    }
}

// Builds UTF-16 copies of a valid catalogue line by pairing each byte with a NUL: low byte first
// for little-endian, NUL first for big-endian. Each variant must be refused with a message naming
// the path and the reason: the mark, NULs at every other position, or a bad byte on a given line.
TEST(RecordLine, AFileThatIsNotUtf8IsRefusedNamingIt)
{
    const QByteArray line("Stock;srv01;MYSQL;admin;;Utf8;;\r\n");
    QByteArray le, be;
    for (char c : line) {
        le.append(c).append('\0');
        be.append('\0').append(c);
    }
    struct Case { const char* name; QByteArray bytes; const char* why; };
    const Case cases[] = {
        {"UTF-16LE with its mark", "\xFF\xFE" + le, "byte-order mark"},
        {"UTF-16BE with its mark", "\xFE\xFF" + be, "byte-order mark"},
        {"UTF-16LE without a mark", le, "every other position"},
        {"Windows-1250 on line 2", line + "\x8Ailina;;\r\n", "line 2"},
    };
    // One path is rewritten for every case; a new TDM per case lets the record count check see
    // only that load.
    QTemporaryDir dir;
    const QString file = dir.filePath("RepConn.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(file, c.bytes);
        TDM dm;
        try {
            dm.LoadFromMemTable(file, dm.quServers, {});
            FAIL() << "loaded";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().contains("\"" + file + "\" is not UTF-8 text")) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(c.why)) << e.text().toStdString();
        }
        // A refused file leaves no partial rows behind, even when its first line was valid, as in
        // the last case.
        EXPECT_EQ(dm.quServers.recordCount(), 0);
    }

    // A stray NUL byte is text: the row keeps everything after it.
    writeAll(file, QByteArray("Sto\0ck;srv01;\r\n", 15));
    TDM dm;
    dm.LoadFromMemTable(file, dm.quServers, {});
    // The first field is "Sto", a NUL character, then "ck", so the NUL is kept as a character and
    // does not end the text. The byte count of 15 is passed explicitly so the literal is not cut
    // at the NUL.
    EXPECT_EQ(rowsOf(dm.quServers), QStringList({QString("Sto") + QChar(0) + "ck|srv01|||||"}));
}

// Saving writes the byte-order mark, then one CRLF-ended line per row with every field followed by
// ';'. Line breaks inside a value are stripped, so "ab\r\ncd" is saved as "abcd", and backslashes
// pass unchanged. Afterwards the cursor is at the end, and a reload restores the rows with the
// cursor on record 1.
TEST(RecordLine, WritingAndRoundTrip)
{
    TDM dm;
    QTemporaryDir dir;
    const QString file = dir.filePath("RepConn.ini");
    dm.quServers.open();
    dm.quServers.append();  // all fields empty
    dm.quServers.post();
    dm.quServers.append();
    dm.quServers.setValue(fServerName, Value("ab\r\ncd"));
    dm.quServers.setValue(fDriverName, Value("MYSQL"));
    dm.quServers.setValue(fPathFileIB, Value("C:\\Data\\Stock.fdb"));
    dm.quServers.post();
    dm.MemTableToSave(file, dm.quServers);
    EXPECT_EQ(readAll(file), QByteArray("\xEF\xBB\xBF;;;;;;;\r\nabcd;;MYSQL;;;;C:\\Data\\Stock.fdb;\r\n"));
    EXPECT_TRUE(dm.quServers.eof());

    // Closing empties the table first, because LoadFromMemTable appends to rows already present,
    // as LoadFromTextKeepsEarlierRecords shows.
    dm.quServers.close();
    dm.LoadFromMemTable(file, dm.quServers, {});
    EXPECT_EQ(rowsOf(dm.quServers), QStringList({"||||||", "abcd||MYSQL||||C:\\Data\\Stock.fdb"}));
    EXPECT_EQ(dm.quServers.recNo(), 1);
}

// A value holding ';' would split into two fields on reading, so saving refuses the whole table.
// The error names the file, the 1-based row and the field, and the existing file's bytes stay
// untouched.
TEST(RecordLine, ASemicolonIsRefusedAndTheFileKept)
{
    TDM dm;
    QTemporaryDir dir;
    const QString file = dir.filePath("RepConn.ini");
    writeAll(file, "old;\r\n");
    dm.quServers.open();
    dm.quServers.append();
    dm.quServers.setValue(fServerName, Value("ok"));
    dm.quServers.post();
    dm.quServers.append();
    dm.quServers.setValue(fPassword, Value("pa;ss"));
    dm.quServers.post();
    try {
        dm.MemTableToSave(file, dm.quServers);
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains("RepConn.ini")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("row 2")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("Password")) << e.text().toStdString();
    }
    EXPECT_EQ(readAll(file), QByteArray("old;\r\n"));
}

// Saving follows the view's sort but ignores its filter: the file holds c, b, a while only "a" is
// visible, and the filter is still in force afterwards.
TEST(RecordLine, SortCarriesOverButAFilterDoesNot)
{
    TDM dm;
    QTemporaryDir dir;
    // When record text is passed it is loaded in place of reading a file; here the name is empty
    // as well.
    dm.LoadFromMemTable({}, dm.quServers, "b;;\r\na;;\r\nc;;\r\n");
    dm.quServers.setIndexFieldNames("ServerName:D");
    dm.quServers.setFilterText("ServerName = 'a'");
    dm.quServers.setFiltered(true);
    ASSERT_EQ(dm.quServers.recordCount(), 1);
    dm.MemTableToSave(dir.filePath("x.ini"), dm.quServers);
    EXPECT_EQ(readAll(dir.filePath("x.ini")), QByteArray("\xEF\xBB\xBF" "c;;;;;;;\r\nb;;;;;;;\r\na;;;;;;;\r\n"));
    EXPECT_EQ(dm.quServers.recordCount(), 1);  // the view is as it was
    // Lists and lookups see every row too.
    QStringList items;
    // The list gives b, a, c, which is stored order, so neither the descending sort nor the filter
    // applies here.
    dm.LoadServerToCmb(items, dm.quServers);
    EXPECT_EQ(items, QStringList({"b", "a", "c"}));
    // locateServer finds "c" even though the filter hides it.
    EXPECT_TRUE(dm.locateServer("c").has_value());
}

// The table is already open and empty when the unreadable file raises DbError, so a caller that
// catches it can still use the table.
TEST(DataModule, MissingFileRaisesAfterOpeningTheTable)
{
    TDM dm;
    EXPECT_THROW(dm.LoadFromMemTable("/nonexistent/RepConn.ini", dm.quServers, {}), DbError);
    EXPECT_TRUE(dm.quServers.active());
    EXPECT_EQ(dm.quServers.recordCount(), 0);
}

// The second call loads only its text, not the path, and appends to the row already there; the
// cursor ends on record 1, not on the new row.
TEST(DataModule, LoadFromTextKeepsEarlierRecords)
{
    TDM dm;
    dm.LoadFromMemTable({}, dm.quServers, "a;\r\n");
    dm.LoadFromMemTable("/not/read", dm.quServers, "b;\r\n");
    EXPECT_EQ(dm.quServers.recordCount(), 2);
    EXPECT_EQ(dm.quServers.recNo(), 1);
}

// For these file engines the list holds one item, the base name of the path. Both '\' and '/'
// separators are handled and only the last extension is removed, so "demo.source.db" gives
// "demo.source". An empty path gives one empty item and no connection is opened. Earlier items are
// replaced, and an unknown driver name leaves the list empty.
TEST(DataModule, DatabaseListOfFileEnginesIsTheFileName)
{
    TDM dm;
    struct Case { const char* driver; const char* path; const char* item; };
    const Case cases[] = {{"FIREBIRD", "D:\\db\\EMPLOYEE.FDB", "EMPLOYEE"},
                          {"INTERBASE", "C:\\Data\\Stock.fdb", "Stock"},
                          {"FIREBIRD", "", ""},
                          {"SQLITE", "/home/u/demo.source.db", "demo.source"}};
    for (const Case& c : cases) {
        QStringList items = {"old"};
        dm.LoadDatabaseToCmb(items, dm.quDbNameSrc, c.driver, c.path);
        EXPECT_EQ(items, QStringList({c.item})) << c.driver << " " << c.path;
        EXPECT_FALSE(dm.FDConSrc.isOpen());  // no connection was made
    }
    QStringList items = {"old"};
    dm.LoadDatabaseToCmb(items, dm.quDbNameSrc, "NOSUCH", "");
    EXPECT_TRUE(items.isEmpty());
}

// Server engines list databases with a driver-specific query and read a driver-specific column; a
// file engine gets an empty statement.
TEST(DataModule, DatabaseListStatements)
{
    EXPECT_EQ(databaseListStatement("MSSQL"), "SELECT name FROM sys.databases;");
    EXPECT_EQ(databaseListStatement("MYSQL"), "Show databases;");
    EXPECT_EQ(databaseListStatement("ORACLE"), "SELECT DISTINCT owner as name FROM all_tables");
    EXPECT_EQ(databaseListStatement("FIREBIRD"), "");
    EXPECT_EQ(databaseListColumn("MYSQL"), "Database");
    EXPECT_EQ(databaseListColumn("MSSQL"), "name");
    EXPECT_EQ(databaseListColumn("ORACLE"), "name");
}

// The source connection points at a database that cannot open, so the server-engine list request
// throws. The list is already cleared by then, so no stale names survive a failed refresh.
TEST(DataModule, FailingDatabaseListLeavesTheListEmpty)
{
    TDM dm;
    dm.FDConSrc.setParam("DriverID", "SQLite");
    dm.FDConSrc.setParam("Database", "/nonexistent/x.db");
    QStringList items = {"old"};
    EXPECT_THROW(dm.LoadDatabaseToCmb(items, dm.quDbNameSrc, "MYSQL", ""), DbError);
    EXPECT_TRUE(items.isEmpty());
}

// GetID counts calls per TDM, the first giving 1 and the second 2. RemoveCRLF drops CR and LF
// anywhere but keeps tabs. GetPathFileIBFromSrvName compares names with letter case, returns the
// first match's path or "" when none matches, and leaves the cursor on record 1.
TEST(DataModule, GetIdPathLookupAndRemoveCRLF)
{
    TDM dm;
    EXPECT_EQ(dm.GetID("x"), 1);
    EXPECT_EQ(dm.GetID("y"), 2);
    EXPECT_EQ(TDM().GetID("x"), 1);  // starts again with every program start
    EXPECT_EQ(TDM::RemoveCRLF("a\r\nb\tc\rd\n"), "ab\tcd");
    dm.LoadFromMemTable({}, dm.quServers, "Stock;;FIREBIRD;;;;C:\\a.fdb;\r\nStock;;FIREBIRD;;;;C:\\b.fdb;\r\n");
    EXPECT_EQ(dm.GetPathFileIBFromSrvName("Stock"), "C:\\a.fdb");  // the first of two
    EXPECT_EQ(dm.GetPathFileIBFromSrvName("stock"), "");           // letter case counts
    EXPECT_EQ(dm.quServers.recNo(), 1);
}
