/*
 * Forwards to the two-argument overload, with the prompter's openDocument as the opener.
 */
#include "ui/grid/xlsopen.h"
#include "ui/prompter.h"
#include "grid/xlsexport.h"

namespace movaro {

void OpenXLSFileName(const QString& fname)
{
    OpenXLSFileName(fname, [](const QString& path) { return prompter().openDocument(path); });
}

} // namespace movaro
