#pragma once
// Operations on the language table (quLngText) that need no window: merging a
// text collected from a form, and the rows as a language unit quotes them.
#include "db/dataset.h"
#include <QStringList>
#include <functional>

namespace movaro {

// SaveToLngText: a row is identified by Componame and Typecompo (letter case
// ignored). A new pair appends a row numbered by `newId`; a found row whose
// Slovak text is empty takes `sTextSk`; a found row with a Slovak text keeps it.
// Empty texts and "-" (a menu separator) are ignored. Text_cz is never touched.
void saveToLngText(db::DataSet& lngText, const QString& sFormName, const QString& sCompoName,
                   const QString& sTypeCompo, const QString& sTextSk, const std::function<int()>& newId);

// The rows in table order, each value followed by ";" (integers in decimal).
// Line breaks inside values are dropped, as in record-line text: a quoted
// language-unit line cannot hold one, and the table read back could not either.
// A value holding ";" would shift the row's fields when read back: DbError names it.
QStringList lngRowTexts(db::DataSet& lngText);

} // namespace movaro
