// The built-in language tables hold exactly the texts the forms show, in the form
// the language editor exports.
#include "lang/builtinlng.h"
#include "lang/lngunit.h"
#include <gtest/gtest.h>
#include <QStringList>

namespace movaro {
// Source texts of the three language units as C strings. The export test compares each one with
// the export of the matching table, once CR LF has become LF.
extern const char kMainLngUnit[];
extern const char kServerNameULngUnit[];
extern const char kPrVyrazLngUnit[];
}

using namespace movaro;

namespace {

// Splits only at CR LF, so a lone LF would stay inside a row. A table that ended in CR LF would
// give an empty last row, which the first test rules out.
QStringList rowsOf(const QString& table) { return table.split(QStringLiteral("\r\n")); }

// Fetches row `id` by position, counting from 1 like the ids. An id past the end makes value()
// return an empty row, which splits into one empty field and fails the size check instead of
// crashing.
QStringList fieldsOf(const QString& table, int id)
{
    const QString row = rowsOf(table).value(id - 1);
    QStringList f = row.split(QLatin1Char(';'));
    // For example, "1;tsPrevodDat;Form1;TTabSheet;&Prevod dát;&Data transfer;" gives id,
    // component, form, tag, Slovak, English and a final empty part. A ';' inside a text would give
    // eight parts.
    EXPECT_EQ(f.size(), 7) << qPrintable(row);  // six values, each followed by ";"
    EXPECT_EQ(f.value(6), QString()) << "text after the last \";\"";
    return f;
}

// `specifiedRows`: the rows every table starts with; rows for texts the program
// added later follow them.
struct TableCase { const char* module; QString (*table)(); int specifiedRows; const char* formName; };

// Each table is reached both through its own function and by module name. specifiedRows is only a
// lower bound, and formName is the third field every row of that table must hold.
const TableCase kTables[] = {
    {"Main", sMain_Lng, 74, "Form1"},
    {"ServerNameU", sServerNameU_Lng, 17, "ServerName"},
    {"PrVyraz", sPrVyraz_Lng, 8, "Form3"},
};

} // namespace

TEST(BuiltInLngTables, RowsNumberedFromOneWithTheFormNameAndNoTrailingLineBreak)
{
    for (const auto& c : kTables) {
        SCOPED_TRACE(c.module);
        const QString t = c.table();
        // Looking up by module name must return exactly the text of the direct function.
        EXPECT_EQ(t, builtInLngTable(QString::fromLatin1(c.module)));
        EXPECT_FALSE(t.endsWith(QLatin1Char('\n')));
        // Together with the CR check below, every LF and every CR must belong to a CR LF pair. For
        // example, "a\r\nb\n" has two LFs but one pair, so it fails.
        EXPECT_EQ(t.count(QLatin1Char('\n')), t.count(QStringLiteral("\r\n")));  // CR LF only
        EXPECT_EQ(t.count(QLatin1Char('\r')), t.count(QStringLiteral("\r\n")));
        const QStringList rows = rowsOf(t);
        // An ASSERT failure returns from the whole test, so tables later in kTables go unchecked.
        ASSERT_GE(rows.size(), c.specifiedRows);
        for (int i = 0; i < rows.size(); ++i) {
            const QStringList f = fieldsOf(t, i + 1);
            // Ids must run 1, 2, 3… in row order with no gap, which is what lets fieldsOf find a
            // row by its id.
            EXPECT_EQ(f[0], QString::number(i + 1));
            EXPECT_EQ(f[2], QString::fromLatin1(c.formName)) << qPrintable(rows[i]);
            EXPECT_FALSE(f[1].isEmpty());
            // English may be empty (rows 6 and 40 in the next test); Slovak may not.
            EXPECT_FALSE(f[4].isEmpty()) << "every built-in row has a Slovak text: " << qPrintable(rows[i]);
        }
    }
    // Only the three listed names resolve. "About" has no built-in table and "main" differs from
    // "Main" only in case, and both give an empty text.
    EXPECT_TRUE(builtInLngTable(QStringLiteral("About")).isEmpty());
    EXPECT_TRUE(builtInLngTable(QStringLiteral("main")).isEmpty());
}

TEST(BuiltInLngTables, SpotRowsKeepBlanksAccentsAndAccelerators)
{
    struct Row { QString (*table)(); int id; const char* compo; const char* tag; const char* sk; const char* cz; };
    // The chosen rows keep doubled inner spaces, trailing blanks before the closing quote, '&'
    // accelerators, quotes with a %s placeholder, and empty English texts. Any trimming or
    // normalising in a table breaks one of them.
    const Row rows[] = {
        {sMain_Lng, 1, "tsPrevodDat", "TTabSheet", "&Prevod dát", "&Data transfer"},
        {sMain_Lng, 6, "btnToIso", "TSpeedButton", "Cp1250->Iso8859-2", ""},
        {sMain_Lng, 10, "btnSave", "TSpeedButton.Hint", "Uložiť konfiguráciu", "Save  configuration"},
        {sMain_Lng, 11, "btnExportToDlpCode", "TSpeedButton.Hint", "Uložiť konfiguráciu", "Save  configuration"},
        {sMain_Lng, 16, "GroupBox2", "TGroupBox", "&Cieľová databáza: ", "&Target database:"},
        {sMain_Lng, 23, "GroupBox1", "TGroupBox", "Z&drojová databáza: ", "&Source database:"},
        {sMain_Lng, 31, "GroupBox3", "TGroupBox", "Položky Tabuliek: ", "Tables Items:"},
        {sMain_Lng, 37, "SpeedButton5", "TSpeedButton.Hint", "Zrušit definiciu pre prevod", "Cancel definition for transfer"},
        {sMain_Lng, 40, "Label47", "TLabel", "<None>", ""},
        {sMain_Lng, 42, "GroupBox4", "TGroupBox", "Zdrojová tabuľka: ", "Source table:"},
        {sMain_Lng, 47, "GroupBox5", "TGroupBox", "Cieľova tabuľka: ", "Target table:"},
        {sMain_Lng, 60, "Slovencina1", "TMenuItem", "Slovenčina", "Slovak"},
        {sMain_Lng, 68, "Form1", "TForm", "Movaro X SK", "Movaro X EN"},
        {sMain_Lng, 71, "rsCfgSaveTo", "TAResStr", "Konfigurácia bola uložená do súboru:", "The configuration was saved to the file:"},
        {sMain_Lng, 72, "rsChceteSkutocneZmazatCielovuTabulku", "TAResStr",
         "Chcete skutočne zmazať  cieľovú tabuľku \"%s\" !!!", "Do you really want to delete the target table \"%s\" !!!"},
        {sMain_Lng, 74, "rsKoniecPrevodu", "TAResStr", "Koniec Prevodu.", "End of Transfer."},
        {sServerNameU_Lng, 1, "grpServerNameTop", "TGroupBox", "Pridať Nový Server", "Add New Server Name  "},
        {sServerNameU_Lng, 4, "lblUserName", "TLabel", "Užívateľské Meno", "User Name"},
        {sServerNameU_Lng, 9, "grpGrid", "TGroupBox", "Zoznam Serverov  ", "Listing of Servers  "},
        {sServerNameU_Lng, 10, "btnOk", "TSpeedButton", "OK", ""},
        {sServerNameU_Lng, 15, "rsConnectionConnectedSuccesfully", "TAResStr", "Pripojenie úspešne nadviazané!!!", "Connection successfully connected!!!"},
        {sServerNameU_Lng, 17, "btnGetPathFIleIB", "TSpeedButton.Hint",
         "Pridať cestu aj s nazvom súboru ku súboru databázy IB/FB", "Add path including file name to IB/FB database file"},
        {sPrVyraz_Lng, 3, "Label2", "TLabel", ">>", ""},
        {sPrVyraz_Lng, 6, "Form3", "TForm", "Pridať Nový Výraz", "Add New Expresion"},
        {sPrVyraz_Lng, 8, "RadioButton2", "TRadioButton", "Priradiť Hodnotu", "Assign Value"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        const QStringList f = fieldsOf(r.table(), r.id);
        // fromUtf8 because the expected literals carry accented letters in the source's UTF-8.
        EXPECT_EQ(f.value(1), QString::fromUtf8(r.compo));
        EXPECT_EQ(f.value(3), QString::fromUtf8(r.tag));
        EXPECT_EQ(f.value(4), QString::fromUtf8(r.sk));
        EXPECT_EQ(f.value(5), QString::fromUtf8(r.cz));
    }
}

TEST(BuiltInLngTables, SourceIsExactlyWhatTheExportWrites)
{
    struct Unit { const char* text; const char* module; QString (*table)(); };
    const Unit units[] = {{kMainLngUnit, "Main", sMain_Lng},
                          {kServerNameULngUnit, "ServerNameU", sServerNameU_Lng},
                          {kPrVyrazLngUnit, "PrVyraz", sPrVyraz_Lng}};
    for (const auto& u : units) {
        SCOPED_TRACE(u.module);
        // The table is split back into rows and exported again. The export ends lines with CR LF
        // while the embedded sources use LF, so the line ends are normalised before comparing.
        QString exported = lngUnitText(QString::fromLatin1(u.module), rowsOf(u.table()));
        exported.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));  // source lines end in LF
        EXPECT_EQ(exported, QString::fromUtf8(u.text));
    }
}

TEST(LngUnit, ExportedConstantEvaluatesBackToTheRows)
{
    // The rows test quoting. "Tom's" must become "Tom''s" and "it''s" must become "it''''s", while
    // double quotes stay as they are. One row holds only separators, and "#13+CRLF" looks like
    // Pascal syntax but must remain plain text.
    const QStringList rows = {QStringLiteral("1;Label1;Form9;TLabel;Tom's \"x\";it''s;"),
                              QStringLiteral("2;;;;;;"), QStringLiteral("3;a;b;c;#13+CRLF;;")};
    const QString unit = lngUnitText(QStringLiteral("Abc"), rows);
    // The unit is named module + "_Lng", declares a CRLF constant, then opens the string constant
    // s<module>_Lng.
    EXPECT_TRUE(unit.startsWith(QStringLiteral("unit Abc_Lng;\r\n\r\ninterface\r\n\r\nconst CRLF = #13#10;\r\n\r\n"
                                               "const sAbc_Lng: string =\r\n")));
    // Every row but the last ends in "'+ CRLF +", so the evaluated value has CR LF between rows
    // and none after the last.
    EXPECT_TRUE(unit.contains(QStringLiteral("  '1;Label1;Form9;TLabel;Tom''s \"x\";it''''s;'+ CRLF +\r\n")));
    EXPECT_TRUE(unit.endsWith(QStringLiteral("  '3;a;b;c;#13+CRLF;;';\r\n\r\nimplementation\r\n\r\nend.\r\n")));
    QString value, error;
    ASSERT_TRUE(lngUnitConstant(unit, QStringLiteral("Abc"), &value, &error)) << qPrintable(error);
    // Evaluation must undo the doubled apostrophes and leave the quoted "#13+CRLF" unevaluated,
    // giving back the rows joined with CR LF.
    EXPECT_EQ(value, rows.join(QStringLiteral("\r\n")));
    // Asking for another module makes the parser look for sMain_Lng, which this unit lacks; the
    // error names that constant.
    EXPECT_FALSE(lngUnitConstant(unit, QStringLiteral("Main"), &value, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("sMain_Lng")));
}

TEST(LngUnit, NoRowsWritesNoRowLinesAndMalformedUnitsNameTheLine)
{
    // With no rows, "implementation" follows the declaration line directly, with no value and no
    // closing ';'.
    EXPECT_EQ(lngUnitText(QStringLiteral("M"), {}),
              QStringLiteral("unit M_Lng;\r\n\r\ninterface\r\n\r\nconst CRLF = #13#10;\r\n\r\nconst sM_Lng: string =\r\n"
                             "implementation\r\n\r\nend.\r\n"));
    struct Bad { const char* text; const char* where; };
    // Each malformed unit and the prefix its error must start with. An unclosed quote and a '-'
    // operator are reported where they stand. A '+' followed by a blank line is reported at the
    // lone ';'. Two literals with nothing between them are reported on the empty line after the
    // text.
    const Bad bad[] = {
        {"const sM_Lng: string =\n  'abc+ CRLF +\n  'd';", "line 2"},
        {"const sM_Lng: string =\n  'abc'+ CRLF +\n\n  ;", "line 4"},
        {"const sM_Lng: string =\n  'abc' 'd'\n", "line 3"},
        {"const sM_Lng: string =\n  'abc' - 'd';", "line 2"},
    };
    for (const auto& b : bad) {
        QString value, error;
        EXPECT_FALSE(lngUnitConstant(QString::fromUtf8(b.text), QStringLiteral("M"), &value, &error)) << b.text;
        EXPECT_TRUE(error.startsWith(QString::fromLatin1(b.where))) << qPrintable(error);
    }
    QString value;
    // Keywords, the type and the CRLF name match in any case, spaces may stand before ':' and ';',
    // and #13#10 codes may be glued to the quoted strings. The error pointer is optional. The
    // result here is "a\r\nb\r\nc".
    ASSERT_TRUE(lngUnitConstant(QStringLiteral("CONST sM_Lng : String = 'a'#13#10'b'+crlf+'c' ;"), QStringLiteral("M"), &value));
    EXPECT_EQ(value, QStringLiteral("a\r\nb\r\nc"));
}
