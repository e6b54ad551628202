// The code export: the statement literal and "DlpCo.txt" byte for byte.
#include "workbench/dlpcode.h"
#include "db/dberror.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace movaro;

namespace {

// The file is read raw, so comparisons see every CR LF and any byte-order mark exactly as written.
// A failed open is logged as a non-fatal failure naming the path, and the empty result then fails
// the comparison that follows.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// The worked example: orders into ORDERS_OLD, ID paired, STATUS set to 1.
const QByteArray kWorkedExample =
    "procedure TForm1.AddConvert(Sender: TObject);\r\n"
    "begin\r\n"
    "  quSource.Close;\r\n"
    "  quDest.Close;\r\n"
    "  quSource.SQL.Text:=\r\n"
    "'select * from orders';\r\n"
    "\r\n\r\n\r\n\r\n\r\n"
    "  quSource.Open;\r\n"
    " \r\n"
    "  quDest.SQL.Text:=\r\n"
    "'select * from ORDERS_OLD';\r\n"
    "\r\n\r\n\r\n\r\n\r\n"
    "  quDest.Open;\r\n"
    " \r\n"
    "  quSource.First;\r\n"
    "  while not quSource.Eof do begin\r\n"
    "    quDest.Insert;\r\n"
    "    quDest.FieldByName('ID').AsVariant:= quSource.FieldByName('ID').AsVariant;\r\n"
    "    quDest.FieldByName('STATUS').AsVariant:= 1;\r\n"
    "    quDest.Post;\r\n"
    "    quSource.Next;\r\n"
    "  end;\r\n"
    "end;\r\n";

// Each entry is "source >> target". A quoted left side is a constant: here "1" ends up as the bare
// 1 after ":=" for STATUS in kWorkedExample.
const QStringList kExampleMapping = {QStringLiteral("ID [ftInteger] >> ID [ftInteger]"),
                                     QStringLiteral("\"1\" >> STATUS [ftInteger]")};

} // namespace

TEST(DlpCode, ObalApostrofmi)
{
    struct Case {
        QString text;
        QString literal;
    };
    // The returned literal lacks its opening apostrophe, which the writer supplies. Every line
    // break (CR LF, LF or CR alone) becomes " '+CRLF+" followed by CR LF and a new apostrophe. A
    // trailing break adds nothing, as the third case shows. Each apostrophe is doubled, and the
    // result ends with "';" and CR LF. Empty text gives an empty literal, not "';".
    const Case cases[] = {
        {"select * from orders", "select * from orders';\r\n"},
        {"select *\r\nfrom orders", "select * '+CRLF+\r\n'from orders';\r\n"},
        {"select *\nfrom orders\n", "select * '+CRLF+\r\n'from orders';\r\n"},
        {"a\rb\rc", "a '+CRLF+\r\n'b '+CRLF+\r\n'c';\r\n"},
        {"where name = 'O'Brien'", "where name = ''O''Brien''';\r\n"},
        {"", ""},
    };
    // The input text is printed on failure, so a broken case is named.
    for (const Case& c : cases)
        EXPECT_EQ(ObalApostrofmi(c.text), c.literal) << c.text.toStdString();
}

TEST(DlpCode, workedExampleByteForByte)
{
    // QTemporaryDir deletes the folder and its file when the test ends, so each run starts without
    // DlpCo.txt.
    QTemporaryDir dir;
    const QString path = dir.filePath("DlpCo.txt");
    writeDlpCodeFile(path, QStringLiteral("select * from orders"), QStringLiteral("select * from ORDERS_OLD"), kExampleMapping);
    const QByteArray bytes = fileBytes(path);
    EXPECT_EQ(bytes, kWorkedExample);
    // There are 31 lines, each closed by CR LF, including the final "end;". A lost or extra blank
    // line shows up here as a wrong count.
    EXPECT_EQ(bytes.count("\r\n"), 31);

    // A second export replaces the file; nothing is appended.
    writeDlpCodeFile(path, QStringLiteral("select * from orders"), QStringLiteral("select * from ORDERS_OLD"), kExampleMapping);
    EXPECT_EQ(fileBytes(path), kWorkedExample);
}

TEST(DlpCode, constantsAsTypedEmptyStatementsAndMultiLineStatements)
{
    // dlpCodeText returns the text in memory. Because the target literal is empty, the apostrophe
    // line is closed by the first of the five padding breaks, so that block is one line shorter
    // than in the worked example.
    const QString text = dlpCodeText(QStringLiteral("select *\nfrom t"), QString(),
                                     {QStringLiteral("\"abc\" >> X [ftString]"),
                                      QStringLiteral("\"'it''s' + \"q\"\" >> Y [ftString]")});
    // The five padding breaks follow the literal however many lines the statement spans.
    EXPECT_TRUE(text.contains("  quSource.SQL.Text:=\r\n'select * '+CRLF+\r\n'from t';\r\n\r\n\r\n\r\n\r\n\r\n  quSource.Open;\r\n"));
    // No target statement: a lone apostrophe.
    EXPECT_TRUE(text.contains("  quDest.SQL.Text:=\r\n'\r\n\r\n\r\n\r\n\r\n  quDest.Open;\r\n"));
    // A quoted constant loses its outer double quotes and is written after ":=" as is, with no
    // apostrophes added.
    EXPECT_TRUE(text.contains("\r\n    quDest.FieldByName('X').AsVariant:= abc;\r\n"));
    // Only the outer pair of double quotes is removed. The apostrophes and inner double quotes
    // pass through unchanged.
    EXPECT_TRUE(text.contains("\r\n    quDest.FieldByName('Y').AsVariant:= 'it''s' + \"q\";\r\n"));
}

TEST(DlpCode, codePageOrUtf8AndWriteErrors)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("DlpCo.txt");
    writeDlpCodeFile(path, QStringLiteral("select * from Čísla"), {}, {QStringLiteral("ID [ftInteger] >> ID [ftInteger]")});
    // A statement whose characters the single-byte code page holds is written one byte per
    // character, with no byte-order mark.
    EXPECT_TRUE(fileBytes(path).contains("'select * from \xC8\xEDsla';\r\n"));

    // A character outside the code page switches the whole file to UTF-8, with the mark ahead of
    // "procedure".
    writeDlpCodeFile(path, QStringLiteral("select * from 表"), {}, {QStringLiteral("ID [ftInteger] >> ID [ftInteger]")});
    const QByteArray utf8 = fileBytes(path);
    EXPECT_TRUE(utf8.startsWith("\xEF\xBB\xBF" "procedure"));
    EXPECT_TRUE(utf8.contains(QStringLiteral("'select * from 表';").toUtf8()));

    // The missing folder is not created. The write fails with DbError instead of doing nothing.
    EXPECT_THROW(writeDlpCodeFile(dir.filePath("missing/DlpCo.txt"), {}, {}, {QStringLiteral("A [ftInteger] >> B [ftInteger]")}),
                 db::DbError);
}
