/*
 * Finds a message's text by scanning the list backwards, so the last duplicate wins.
 */
#include "lang/resstr.h"

namespace movaro {

QString GetResStr(const QString& aName, const TAResStr& aResStr)
{
    for (auto it = aResStr.crbegin(); it != aResStr.crend(); ++it)
        if (it->Name == aName)
            return it->Value;
    return {};
}

} // namespace movaro
