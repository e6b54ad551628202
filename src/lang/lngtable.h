#pragma once
// The language table: the six fields of a language row, and the built-in tables
// of the localised forms.
#include "db/fielddef.h"
#include <QString>

namespace movaro {

// Field order is also the column order of the language files and built-in tables.
enum LngField { fIdLngText = 0, fComponame, fFormname, fTypecompo, fText_sk, fText_cz };

// IdLngText (integer), Componame, Formname, Typecompo (80 characters each),
// Text_sk, Text_cz (250 characters each).
db::FieldDefs lngTextFieldDefs();

} // namespace movaro
