/*
 * Splits and builds mapping entry text. RozbiText takes an entry apart at the position separatorOf
 * finds. fieldEntry and IbaNazov build and read "NAME [ftType]" texts. pairByName and takeBack
 * move entries between the source, target and mapping lists.
 */
#include "transfer/mappingentry.h"
#include "db/fieldtype.h"

namespace movaro {

namespace {

// A constant entry starts with a double quote; its constant runs to the last
// "\" >> " (a constant may contain quotes and ">" itself).
bool isConstantEntry(const QString& t) { return t.startsWith(QLatin1Char('"')); }

// A constant entry uses the last quote-separator match and returns the position just after the
// quote, so kMapSeparator lines up there as it does in field entries; a match at position 0 counts
// as none.
int separatorOf(const QString& t)
{
    if (isConstantEntry(t)) {
        int s = t.lastIndexOf(QStringLiteral("\" >> "));
        return s > 0 ? s + 1 : -1;
    }
    return t.indexOf(kMapSeparator);
}

// No " [" gives empty text, not the whole input.
QString beforeBracket(const QString& t)
{
    int b = t.indexOf(QStringLiteral(" ["));
    return b < 0 ? QString() : t.left(b);
}

} // namespace

QString RozbiText(const QString& Text, int Cislo)
{
    const int sep = separatorOf(Text);
    if (Cislo == 1) {
        if (isConstantEntry(Text)) {
            if (sep < 0)  // no target part: up to the closing quote, as typed
                return QLatin1Char('#') + Text.mid(1).section(QLatin1Char('"'), 0, 0);
            // For "\"abc\" >> T [ftString]", sep is 5 and mid(1, 3) gives "abc", leaving out both
            // quotes.
            return QLatin1Char('#') + Text.mid(1, sep - 2);
        }
        return beforeBracket(sep < 0 ? Text : Text.left(sep));
    }
    if (Cislo == 2) {
        if (sep < 0)
            return {};
        return beforeBracket(Text.mid(sep + kMapSeparator.size()));
    }
    return {};
}

QString IbaNazov(const QString& Text)
{
    int b = Text.indexOf(QLatin1Char(' '));
    return b < 0 ? QString() : Text.left(b);
}

QString fieldEntryType(const QString& entry)
{
    int b = entry.indexOf(QLatin1Char('['));
    return b < 0 ? QString() : entry.mid(b);
}

QString fieldEntry(const QString& name, int typeCode)
{
    return name + QStringLiteral(" [") + db::fieldTypeName(typeCode) + QLatin1Char(']');
}

// Every matching pair gives an entry, so one source name matching two targets gives two entries;
// removal afterwards compares whole texts without regard to case.
QStringList pairByName(QStringList& source, QStringList& target)
{
    QStringList entries, usedSrc, usedDst;
    for (const QString& s : source)
        for (const QString& d : target)
            if (IbaNazov(s).toLower() == IbaNazov(d).toLower()) {
                entries << s + kMapSeparator + d;
                usedSrc << s;
                usedDst << d;
            }
    auto removeFirst = [](QStringList& list, const QString& text) {
        for (int i = 0; i < list.size(); ++i)
            if (list[i].compare(text, Qt::CaseInsensitive) == 0) {
                list.removeAt(i);
                return;
            }
    };
    for (const QString& s : usedSrc)
        removeFirst(source, s);
    for (const QString& d : usedDst)
        removeFirst(target, d);
    return entries;
}

// Without a separator the whole entry goes back to the source list; a constant keeps its quotes in
// sourceText.
void takeBack(const QString& entry, QString* sourceText, QString* targetText)
{
    const int sep = separatorOf(entry);
    if (sep < 0) {
        *sourceText = entry;
        targetText->clear();
        return;
    }
    *sourceText = entry.left(sep);
    *targetText = entry.mid(sep + kMapSeparator.size());
}

} // namespace movaro
