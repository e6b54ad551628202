#pragma once
#include "db/fieldtype.h"
#include <QList>
#include <QString>

namespace movaro::db {

// One column of a result or a table.
struct FieldDef {
    QString name;
    int type = ftUnknown;  // one of the 52 type codes
    int size = 0;          // characters for text kinds, bytes for binary kinds, else 0
    int precision = 0;     // digits of decimal kinds
    int scale = 0;         // digits after the point of decimal kinds
    bool required = false; // NOT NULL
    // The engine fills the column when an INSERT leaves it out: a DEFAULT, an
    // identity or auto-increment, a generated value. Known for certain only from
    // a table's description (DriverConnection::tableFields).
    bool hasDefault = false;
    bool primaryKey = false;
    QString nativeType;    // the engine's own type as it reported it ("varchar(40)")
};

using FieldDefs = QList<FieldDef>;

} // namespace movaro::db
