#pragma once
// What a localised form offers the language machinery: its module name (the
// language file "RepLng" + module + ".ini" and the unit module + "_Lng.pas" are
// named after it), its message list, and the built-in table text it starts from.
#include "lang/resstr.h"

class QWidget;

namespace movaro {

class LocalizedForm {
public:
    virtual ~LocalizedForm() = default;
    virtual QWidget* formWidget() = 0;
    virtual QString moduleName() const = 0;   // e.g. "Main", "ServerNameU", "PrVyraz"
    virtual TAResStr& resStr() = 0;
};

} // namespace movaro
