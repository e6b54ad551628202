/*
 * Holds the English texts of a transfer run's messages and picks the text for a name. runText asks
 * the caller's texts function first and falls back to the English table when there is no function
 * or it gives empty text. rowsText chooses among three count forms by the number.
 */
#include "transfer/runmessages.h"

namespace movaro {

// No text holds ";": the language tables' record lines cannot carry one.
const QList<RunMessage>& runMessages()
{
    // Built once on first call and searched linearly by name. rsRunRowsFew and rsRunRows share
    // their English text but stay separate names so another language can word two to four
    // differently.
    static const QList<RunMessage> messages = {
        {"rsRunConnectingSource", "Connecting to the source (%1): %2"},
        {"rsRunConnectingTarget", "Connecting to the target (%1): %2"},
        {"rsRunSettingUpTarget", "Setting up the target (%1): %2"},
        {"rsRunNoSourceTable", "No source table is open"},
        {"rsRunNoTargetTable", "No target table is open"},
        {"rsRunNoTargetTableName", "The target statement does not name one table to insert the rows into"},
        {"rsRunSourceHasNoField", "Mapping entry %1 \"%2\": the source has no field \"%3\""},
        {"rsRunTargetHasNoField", "Mapping entry %1 \"%2\": the target has no field \"%3\""},
        {"rsRunNoTargetField", "the target has no field \"%1\""},
        {"rsRunOpeningSource", "Opening the source statement: %1"},
        {"rsRunSourceLostField", "Mapping entry %1 \"%2\": the source statement no longer gives the field \"%3\""},
        {"rsRunPreparingInsert", "Preparing the insert into %1: %2"},
        {"rsRunReadingRow", "Reading source row %1"},
        {"rsRunRowEntry", "Source row %1, mapping entry %2 \"%3\""},
        {"rsRunRow", "Source row %1"},
        {"rsRunStoringRow", "Source row %1, storing it in %2"},
        {"rsRunStoringRows", "Storing source rows %1 to %2 in %3"},
        {"rsRunCommittingRows", "Committing source rows %1 to %2 in %3"},
        {"rsRunColumn", ", column \"%1\""},
        {"rsRunColumnEntry", " (mapping entry %1 \"%2\")"},
        {"rsRunStoppedAt", "Stopped: %1"},
        {"rsRunStored", "%1 stored"},
        {"rsRunBatchRolledBack", "the open batch was rolled back, %1 committed"},
        {"rsRunAnswerLostFound", "the answer never came, and after reconnecting source row %1 was found in %2: %3 stored"},
        {"rsRunAnswerLostNotFound", "the answer never came, and after reconnecting source row %1 was not found in %2: %3 stored"},
        {"rsRunAnswerLostUnknown", "the answer never came, so the outcome is unknown: at least %1 and at most %2 rows stored, "},
        {"rsRunRowMayBeStored", "source row %1 may be stored"},
        {"rsRunRowsMayBeStored", "source rows %1 to %2 may be stored"},
        {"rsRunStopped", "Transfer stopped after source row %1: %2 stored."},
        {"rsRunOneRow", "1 row"},
        {"rsRunRowsFew", "%1 rows"},
        {"rsRunRows", "%1 rows"},
    };
    return messages;
}

// An empty text from the caller's function counts as no text, so the English entry is used.
QString runText(const RunTexts& texts, const char* name)
{
    const QString key = QString::fromLatin1(name);
    if (texts) {
        const QString t = texts(key);
        if (!t.isEmpty())
            return t;
    }
    for (const RunMessage& m : runMessages())
        if (key == QLatin1String(m.name))
            return QString::fromUtf8(m.text);
    // Returning the name keeps a run going with a readable placeholder.
    return key;  // a name missing from the list is a fault the tests catch
}

// Exactly 1 uses rsRunOneRow with no number. 2 to 4 use rsRunRowsFew, and 0, negatives and 5 up
// use rsRunRows, so 3 gives "3 rows" and 0 gives "0 rows".
QString rowsText(const RunTexts& texts, qint64 n)
{
    if (n == 1)
        return runText(texts, "rsRunOneRow");
    return runText(texts, n >= 2 && n <= 4 ? "rsRunRowsFew" : "rsRunRows").arg(n);
}

} // namespace movaro
