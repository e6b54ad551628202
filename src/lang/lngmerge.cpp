/*
 * Merges one form text into the language table and turns the table's rows into
 * semicolon-terminated lines for a language unit. saveToLngText finds a row by a case-insensitive
 * linear scan, then either fills its empty Slovak text or appends a new row. If posting fails, it
 * cancels the pending edit. lngRowTexts reads every field of every row in table order and refuses
 * values that would break the ';' separation.
 */
#include "lang/lngmerge.h"
#include "lang/lngtable.h"
#include "db/dberror.h"

namespace movaro {

void saveToLngText(db::DataSet& lngText, const QString& sFormName, const QString& sCompoName,
                   const QString& sTypeCompo, const QString& sTextSk, const std::function<int()>& newId)
{
    if (sTextSk.isEmpty() || sTextSk == QLatin1String("-"))
        return;
    lngText.checkBrowseMode();
    lngText.fetchAll();
    int found = -1;
    // The first matching row wins, so a later row with the same pair is never updated.
    for (int i = 0; i < lngText.recordCount(); ++i) {
        if (lngText.valueAt(i, fComponame).toText().compare(sCompoName, Qt::CaseInsensitive) == 0
            && lngText.valueAt(i, fTypecompo).toText().compare(sTypeCompo, Qt::CaseInsensitive) == 0) {
            found = i;
            break;
        }
    }
    if (found >= 0) {
        lngText.moveTo(found);
        if (!lngText.value(fText_sk).toText().isEmpty())
            return;
        lngText.edit();
    } else {
        lngText.append();
        // Only an appended row gets a number from newId; an edited row keeps its IdLngText.
        lngText.setValue(fIdLngText, db::Value(newId()));
    }
    try {
        lngText.setValue(fFormname, db::Value(sFormName));
        lngText.setValue(fComponame, db::Value(sCompoName));
        lngText.setValue(fTypecompo, db::Value(sTypeCompo));
        lngText.setValue(fText_sk, db::Value(sTextSk));
        lngText.post();
    } catch (...) {
        // cancel drops the half-set edit or append so the dataset is not left in that state, then
        // the same exception reaches the caller.
        lngText.cancel();
        throw;
    }
}

QStringList lngRowTexts(db::DataSet& lngText)
{
    QStringList rows;
    if (!lngText.active())
        return rows;
    lngText.checkBrowseMode();
    lngText.fetchAll();
    for (int i = 0; i < lngText.recordCount(); ++i) {
        QString line;
        for (int f = 0; f < lngText.fieldCount(); ++f) {
            QString v = lngText.valueAt(i, f).toText();
            v.remove(QLatin1Char('\r'));
            v.remove(QLatin1Char('\n'));
            if (v.contains(QLatin1Char(';')))
                throw db::DbError(QStringLiteral("row %1, field %2 holds \"%3\": a \";\" cannot be stored in a language table")
                                      .arg(i + 1).arg(lngText.fields()[f].name, v));
            // Every value, the last included, ends with ';', so a six-field row gives lines like
            // "6;btnToIso;Form1;TSpeedButton;Cp1250->Iso8859-2;;".
            line += v + QLatin1Char(';');
        }
        rows << line;
    }
    return rows;
}

} // namespace movaro
