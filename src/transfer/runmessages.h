#pragma once
// The texts a transfer run writes into its log and its errors, by message name,
// with their English text. The main window keeps them in its message list, whose
// language table gives each in both languages; movaro-transfer takes English, or
// the table's Slovak column with --sk.
#include <QList>
#include <QString>
#include <functional>

namespace movaro {

struct RunMessage {
    const char* name;  // "rsRun..."
    const char* text;  // English, with %1, %2, ... for what the run fills in
};
const QList<RunMessage>& runMessages();

// A message's text in the run's language by name; empty text: the English one.
using RunTexts = std::function<QString(const QString& name)>;

// The text of run message `name`: from `texts`, else English.
QString runText(const RunTexts& texts, const char* name);

// "1 row", "3 rows", "5 rows" in the run's language (Slovak has a form for two to
// four).
QString rowsText(const RunTexts& texts, qint64 n);

} // namespace movaro
