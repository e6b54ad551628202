#pragma once
// The program-wide language state.
#include <QString>

namespace movaro {

// Active interface language: "cz" selects the English texts (column Text_cz),
// "sk" the Slovak ones. Every run starts in English; nothing stores it.
extern QString sLngType;

// Shows the "Language" buttons that open the language editor. The one switch for
// maintainers: nothing in the program changes it.
extern bool bLngVisible;

} // namespace movaro
