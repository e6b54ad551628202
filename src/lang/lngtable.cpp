/*
 * Builds the language table's field definitions in LngField order: an integer id, then five string
 * fields with their character sizes.
 */
#include "lang/lngtable.h"

namespace movaro {

db::FieldDefs lngTextFieldDefs()
{
    auto text = [](const char* name, int size) {
        db::FieldDef d;
        d.name = QString::fromLatin1(name);
        d.type = db::ftString;
        d.size = size;
        return d;
    };
    db::FieldDef id;
    id.name = QStringLiteral("IdLngText");
    id.type = db::ftInteger;
    return { id, text("Componame", 80), text("Formname", 80), text("Typecompo", 80),
             text("Text_sk", 250), text("Text_cz", 250) };
}

} // namespace movaro
