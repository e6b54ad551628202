/*
 * Names the 52 field type codes and sorts them into value kinds. Names come from one table indexed
 * directly by the code, and each kind test is a plain membership check with no state, so the kinds
 * can overlap only where one test calls another.
 */
#include "db/fieldtype.h"

namespace movaro::db {

// The order must match the FieldType enum exactly, because fieldTypeName indexes this array with
// the code itself; a name added here without its enum value shifts every later name.
const std::array<const char*, kFieldTypeCount> aTbFieldS = {
    "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat",
    "ftCurrency", "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes",
    "ftAutoInc", "ftBlob", "ftMemo", "ftGraphic", "ftFmtMemo", "ftParadoxOle",
    "ftDBaseOle", "ftTypedBinary", "ftCursor", "ftFixedChar", "ftWideString",
    "ftLargeint", "ftADT", "ftArray", "ftReference", "ftDataSet", "ftOraBlob",
    "ftOraClob", "ftVariant", "ftInterface", "ftIDispatch", "ftGuid", "ftTimeStamp",
    "ftFMTBcd", "ftFixedWideChar", "ftWideMemo", "ftOraTimeStamp", "ftOraInterval",
    "ftLongWord", "ftShortint", "ftByte", "ftExtended", "ftConnection", "ftParams",
    "ftStream", "ftTimeStampOffset", "ftObject", "ftSingle"};

QString fieldTypeName(int code)
{
    // Any code outside 0..51, negative ones included, falls back to index 0, so the array is never
    // read past either end: 52 and -1 both give "ftUnknown".
    if (code < 0 || code >= kFieldTypeCount)
        code = ftUnknown;
    return QString::fromLatin1(aTbFieldS[size_t(code)]);
}

bool isIntegerType(int c)
{
    switch (c) {
    // ftAutoInc counts as an integer, so auto-increment columns also count as numeric wherever
    // isNumericType is asked.
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
    case ftLongWord: case ftShortint: case ftByte:
        return true;
    default:
        return false;
    }
}

// Floats and exact decimals are separate kinds; isNumericType is the union of all three tests.
bool isFloatType(int c) { return c == ftFloat || c == ftExtended || c == ftSingle; }
bool isDecimalType(int c) { return c == ftBCD || c == ftFMTBcd || c == ftCurrency; }
bool isNumericType(int c) { return isIntegerType(c) || isFloatType(c) || isDecimalType(c); }

bool isTextType(int c)
{
    switch (c) {
    // ftGuid and ftOraInterval count as text alongside the string and memo codes.
    case ftString: case ftMemo: case ftFmtMemo: case ftFixedChar: case ftWideString:
    case ftOraClob: case ftGuid: case ftFixedWideChar: case ftWideMemo: case ftOraInterval:
        return true;
    default:
        return false;
    }
}

bool isBinaryType(int c)
{
    switch (c) {
    // ftStream counts as binary alongside the byte and blob codes.
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftParadoxOle:
    case ftDBaseOle: case ftTypedBinary: case ftOraBlob: case ftStream:
        return true;
    default:
        return false;
    }
}

bool isDateTimeType(int c)
{
    switch (c) {
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: case ftOraTimeStamp:
    case ftTimeStampOffset:
        return true;
    default:
        return false;
    }
}

} // namespace movaro::db
