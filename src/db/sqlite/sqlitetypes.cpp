#include "db/sqlite/sqlitetypes.h"
#include <QRegularExpression>

namespace movaro::db::sqlite {

// Declared column type -> type code. SQLite stores any value in any column, so
// the declared type is what tells us what the column means. The first matching
// row wins; names compare without regard to case; "(n)" gives the size,
// "(p,s)" precision and scale.
//
//   declared type                                   type code         size
//   TINYINT                                         ftShortint
//   SMALLINT, INT2                                  ftSmallint
//   INT, INTEGER, MEDIUMINT                         ftInteger
//   BIGINT, INT8, UNSIGNED BIG INT                  ftLargeint
//   BOOLEAN, BOOL, BIT                              ftBoolean
//   REAL, FLOAT, DOUBLE, DOUBLE PRECISION           ftFloat
//   MONEY, CURRENCY                                 ftCurrency
//   DECIMAL(p,s), NUMERIC(p,s), NUMBER(p,s)         ftFMTBcd          precision p, scale s
//   DATE                                            ftDate
//   TIME                                            ftTime
//   DATETIME                                        ftDateTime
//   TIMESTAMP                                       ftTimeStamp
//   CHAR(n), CHARACTER(n), NCHAR(n), VARCHAR(n),
//   NVARCHAR(n), VARYING CHARACTER(n), STRING       ftWideString      n (0 without)
//   TEXT, CLOB, NTEXT, JSON                         ftWideMemo
//   BLOB, BINARY, VARBINARY, IMAGE                  ftBlob
//   GUID, UUID                                      ftGuid            38
//   anything else, by SQLite's affinity rules:
//     contains INT                                  ftLargeint
//     contains CHAR, CLOB or TEXT                   ftWideMemo
//     contains BLOB                                 ftBlob
//     contains REAL, FLOA or DOUB                   ftFloat
//     otherwise                                     ftWideMemo (kept as text: nothing is lost)
//   no declared type (expression): by the first row's value
//     integer ftLargeint, float ftFloat, text ftWideMemo, blob ftBlob, NULL ftWideMemo
FieldDef fieldFromDeclaredType(const QString& name, const QString& declType, int firstStorageClass)
{
    FieldDef f;
    f.name = name;
    f.nativeType = declType;
    static const QRegularExpression re(QStringLiteral("^\\s*([A-Za-z_ ]*?)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?\\s*$"));
    auto m = re.match(declType);
    const QString base = m.hasMatch() ? m.captured(1).toUpper().simplified() : declType.toUpper().simplified();
    const int a = m.captured(2).toInt(), b = m.captured(3).toInt();

    struct Entry { const char* name; int type; };
    static const Entry exact[] = {
        {"TINYINT", ftShortint}, {"SMALLINT", ftSmallint}, {"INT2", ftSmallint},
        {"INT", ftInteger}, {"INTEGER", ftInteger}, {"MEDIUMINT", ftInteger},
        {"BIGINT", ftLargeint}, {"INT8", ftLargeint}, {"UNSIGNED BIG INT", ftLargeint},
        {"BOOLEAN", ftBoolean}, {"BOOL", ftBoolean}, {"BIT", ftBoolean},
        {"REAL", ftFloat}, {"FLOAT", ftFloat}, {"DOUBLE", ftFloat}, {"DOUBLE PRECISION", ftFloat},
        {"MONEY", ftCurrency}, {"CURRENCY", ftCurrency},
        {"DECIMAL", ftFMTBcd}, {"NUMERIC", ftFMTBcd}, {"NUMBER", ftFMTBcd},
        {"DATE", ftDate}, {"TIME", ftTime}, {"DATETIME", ftDateTime}, {"TIMESTAMP", ftTimeStamp},
        {"CHAR", ftWideString}, {"CHARACTER", ftWideString}, {"NCHAR", ftWideString},
        {"VARCHAR", ftWideString}, {"NVARCHAR", ftWideString}, {"VARYING CHARACTER", ftWideString},
        {"NATIVE CHARACTER", ftWideString}, {"STRING", ftWideString},
        {"TEXT", ftWideMemo}, {"CLOB", ftWideMemo}, {"NTEXT", ftWideMemo}, {"JSON", ftWideMemo},
        {"BLOB", ftBlob}, {"BINARY", ftBlob}, {"VARBINARY", ftBlob}, {"IMAGE", ftBlob},
        {"GUID", ftGuid}, {"UUID", ftGuid},
    };
    int type = -1;
    for (const Entry& e : exact)
        if (base == QLatin1String(e.name)) {
            type = e.type;
            break;
        }
    if (type < 0) {
        if (base.isEmpty() && declType.trimmed().isEmpty()) {
            switch (firstStorageClass) {
            case 1: type = ftLargeint; break;
            case 2: type = ftFloat; break;
            case 4: type = ftBlob; break;
            default: type = ftWideMemo; break;
            }
        } else if (base.contains(QLatin1String("INT"))) {
            type = ftLargeint;
        } else if (base.contains(QLatin1String("CHAR")) || base.contains(QLatin1String("CLOB")) || base.contains(QLatin1String("TEXT"))) {
            type = ftWideMemo;
        } else if (base.contains(QLatin1String("BLOB"))) {
            type = ftBlob;
        } else if (base.contains(QLatin1String("REAL")) || base.contains(QLatin1String("FLOA")) || base.contains(QLatin1String("DOUB"))) {
            type = ftFloat;
        } else {
            type = ftWideMemo;
        }
    }
    f.type = type;
    if (type == ftWideString)
        f.size = a;
    else if (type == ftFMTBcd) {
        f.precision = a;
        f.scale = b;
    } else if (type == ftGuid)
        f.size = 38;
    return f;
}

} // namespace movaro::db::sqlite
