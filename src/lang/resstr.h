#pragma once
// Message lists: each localised form keeps its messages by name, so the user sees
// the active language's text.
#include <QList>
#include <QString>

namespace movaro {

struct TResourceStr {
    QString Name;
    QString Value;  // at most 255 characters
};

using TAResStr = QList<TResourceStr>;

// The text of the last entry whose name is exactly `aName`; empty text when none.
QString GetResStr(const QString& aName, const TAResStr& aResStr);

} // namespace movaro
