/*
 * Holds the interface language and the language-editor switch, with their start values.
 */
#include "lang/langstate.h"

namespace movaro {

QString sLngType = QStringLiteral("cz");
bool bLngVisible = false;

} // namespace movaro
