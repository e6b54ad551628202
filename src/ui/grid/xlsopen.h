#pragma once
// Opening an exported .xls file from a window.
#include <QString>

namespace movaro {

// Opens the file with the desktop's default program through the prompter; the
// outcome is not reported, as no program may be associated with .xls files.
void OpenXLSFileName(const QString& fname);

} // namespace movaro
