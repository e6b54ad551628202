#pragma once
// Field type codes of the data-access layer: the 52 codes a field of an open data
// set carries, and their names as the field lists show them.
#include <QString>
#include <array>

namespace movaro::db {

enum FieldType : int {
    ftUnknown = 0, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat,
    ftCurrency, ftBCD, ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc,
    ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary,
    ftCursor, ftFixedChar, ftWideString, ftLargeint, ftADT, ftArray, ftReference,
    ftDataSet, ftOraBlob, ftOraClob, ftVariant, ftInterface, ftIDispatch, ftGuid,
    ftTimeStamp, ftFMTBcd, ftFixedWideChar, ftWideMemo, ftOraTimeStamp,
    ftOraInterval, ftLongWord, ftShortint, ftByte, ftExtended, ftConnection,
    ftParams, ftStream, ftTimeStampOffset, ftObject, ftSingle
};

constexpr int kFieldTypeCount = 52;

// aTbFieldS: the type names, indexed by type code.
extern const std::array<const char*, kFieldTypeCount> aTbFieldS;

// Name of a code ("ftUnknown" for a code outside 0..51).
QString fieldTypeName(int code);

// Which kind of value a field of this type holds; drives the data set's
// conversion of assigned values and the grid's alignment.
bool isIntegerType(int code);
bool isFloatType(int code);      // ftFloat, ftExtended, ftSingle
bool isDecimalType(int code);    // ftBCD, ftFMTBcd, ftCurrency
bool isNumericType(int code);    // any of the three above
bool isTextType(int code);       // strings, memos, GUIDs
bool isBinaryType(int code);     // bytes, blobs
bool isDateTimeType(int code);   // date, time, date-time, time stamps

} // namespace movaro::db
