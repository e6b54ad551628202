#pragma once
// Moving texts between the language table and a live form: applying one
// language's texts to the form and its message list, collecting the form's texts
// into the table for the language editor, and the language switch.
#include "ui/lang/localizedform.h"
#include "db/memtable.h"
#include <functional>

namespace movaro {

// The language table and its services, as the data module offers them. Tests and
// the program both use the data module's; the struct keeps the algorithms free of
// where the table lives.
struct LngTableAccess {
    db::MemTable* table = nullptr;
    // LoadFromMemTable: appends the rows of `fileData`, or of the file when it is empty.
    std::function<void(const QString& fileName, const QString& fileData)> load;
    std::function<int()> newId;  // GetID
};
LngTableAccess dataModuleLngTable();

// "RepLng" + module + ".ini" in the program's folder.
QString lngFileName(const QString& moduleName);

// SetCaptionsForm: loads the form's built-in table (or, for a module without one,
// its language file), applies every row in table order to the form and to
// `aResStr`, then closes the table. Load errors are ignored.
void applyLngTable(LocalizedForm& form, const QString& lng, TAResStr& aResStr, const LngTableAccess& lt);

// LoadForm: reopens the table with the form's language file and merges every text
// the form shows now, then `aResStr`; the cursor ends on the first row. A missing
// file is no error; a file that is there but cannot be read (or is not UTF-8
// text) throws db::DbError naming it.
void collectFormTexts(LocalizedForm& form, const TAResStr& aResStr, const LngTableAccess& lt);

// Step 4 of a localised form's show handler: the active language (sLngType) on
// the form and its message list.
void applyLanguage(LocalizedForm& form);

// The main window's language commands: sets sLngType to `lng` ("cz" English,
// "sk" Slovak) and applies it to `form` only; dialogs follow when next shown.
void switchLanguage(LocalizedForm& form, const QString& lng);

} // namespace movaro
