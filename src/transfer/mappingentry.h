#pragma once
// Mapping entries: "SOURCE [ftType] >> TARGET [ftType]" or "\"constant\" >> TARGET [ftType]",
// the text the mapping list shows and the configuration files store.
#include <QString>
#include <QStringList>

namespace movaro {

inline const QString kMapSeparator = QStringLiteral(" >> ");

// Part `Cislo` of a mapping entry: 1 gives the source field name, or "#" and the
// constant of a constant entry; 2 gives the target field name; any other number
// gives empty text. A constant may itself hold double quotes or ">": the entry is
// split at its " >> " separator, not at the first quote or ">".
QString RozbiText(const QString& Text, int Cislo);

// The text before the first blank; empty when there is none.
QString IbaNazov(const QString& Text);

// The type part of a field entry: from its first "[" to the end.
QString fieldEntryType(const QString& entry);

// A field entry: "NAME [ftType]".
QString fieldEntry(const QString& name, int typeCode);

// Pairing by name: the mapping entries for every source and target entry whose
// names (IbaNazov, without regard to letter case) agree, in list order; the
// entries paired are taken out of both lists (the first entry with that text,
// without regard to case).
QStringList pairByName(QStringList& source, QStringList& target);

// Taking an entry back: the two texts that return to the source and target lists.
void takeBack(const QString& entry, QString* sourceText, QString* targetText);

} // namespace movaro
