#pragma once
// The mapping check: before a run, what each mapping entry would do wrong or lose,
// told from the two sides' field definitions alone (no row is read). Errors are
// certain to fail; warnings may fail a row or lose part of a value.
#include "db/fielddef.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace movaro {

struct MappingFinding {
    enum class Severity { Warning, Error };
    Severity severity = Severity::Warning;
    int entry = -1;      // 0-based mapping entry; -1: the mapping as a whole or a target column
    QString message;     // name of the message text ("rsKontrola...")
    QStringList args;    // its %1, %2, ...
};

using MappingFindings = QList<MappingFinding>;

// Errors first, then warnings, each in mapping order. The target fields should
// carry NOT NULL and defaults (a table's description) for the checks that need
// them; without them those checks find nothing.
MappingFindings checkMapping(const QStringList& mapping, const db::FieldDefs& source, const db::FieldDefs& target);

bool hasErrors(const MappingFindings& findings);
int countFindings(const MappingFindings& findings, MappingFinding::Severity severity);

// The texts the check writes, by message name, in English: the defaults of the
// main window's message list (the language table holds both languages).
struct CheckMessage {
    const char* name;
    const char* text;
};
const QList<CheckMessage>& mappingCheckMessages();

// A message's text in the active language; empty text falls back to English.
using MessageLookup = std::function<QString(const QString& name)>;

// One line per finding: "Error: entry 2 "A [ftString] >> B [ftInteger]": text
// into a ftInteger field ...".
QString findingLine(const MappingFinding& f, const QStringList& mapping, const MessageLookup& lookup);
QStringList findingLines(const MappingFindings& findings, const QStringList& mapping, const MessageLookup& lookup);

} // namespace movaro
