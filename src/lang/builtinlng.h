#pragma once
// The built-in language tables: one record-line text per localised form, compiled
// into the program from the language units the language editor exports.
#include <QString>

namespace movaro {

// Each starts with the rows of the program's documents; rows for texts added
// since follow them.
QString sMain_Lng();          // main window, 74 rows
QString sServerNameU_Lng();   // server catalogue dialog, 17 rows, then 15 added
QString sPrVyraz_Lng();       // add-expression dialog, 8 rows

// The built-in table of a module ("Main", "ServerNameU", "PrVyraz"); empty text
// for any other module, whose texts then come from its language file.
QString builtInLngTable(const QString& moduleName);

} // namespace movaro
