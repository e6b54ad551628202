#pragma once
#include "db/fielddef.h"

namespace movaro::db::sqlite {

// Field definition of a result column from its declared type ("VARCHAR(40)",
// "NUMERIC(12,2)", ...). An empty declared type (an expression) is decided by the
// storage class of the first row: 1 integer, 2 float, 3 text, 4 blob, 5 NULL.
FieldDef fieldFromDeclaredType(const QString& name, const QString& declType, int firstStorageClass);

} // namespace movaro::db::sqlite
