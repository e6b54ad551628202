/*
 * Checks a list of mapping entries against the source and target field definitions without reading
 * any row, then turns the findings into text lines. checkMapping splits each entry with RozbiText
 * and resolves both names to field indices. It passes field entries to Checker::fieldEntry and
 * constant entries (part 1 starting with "#") to Checker::constantEntry, and both append
 * MappingFinding records to the Checker's out list. It then reports required target columns that
 * no entry writes, and moves errors ahead of warnings. findingLine looks up each message name
 * through the caller's lookup, falls back to the English table of mappingCheckMessages, and fills
 * %1..%9 from the finding's arguments.
 */
#include "transfer/mappingcheck.h"
#include "transfer/mappingentry.h"
#include "transfer/transferplan.h"
#include "db/dberror.h"
#include "db/fieldtype.h"
#include "db/value.h"
#include <QHash>
#include <limits>

namespace movaro {

using namespace movaro::db;
using Severity = MappingFinding::Severity;

namespace {

// Coarse kinds of field type: each check compares categories first and exact type codes only
// within a category.
enum class Cat { Int, Float, Decimal, Bool, Text, Date, Time, DateTime, Binary, Other };

// ftBoolean, ftDate and ftTime are tested before the broader helpers, so these types get their own
// category whatever those helpers would say of them.
Cat category(int t)
{
    if (t == ftBoolean)
        return Cat::Bool;
    if (isIntegerType(t))
        return Cat::Int;
    if (isFloatType(t))
        return Cat::Float;
    if (isDecimalType(t))
        return Cat::Decimal;
    if (isTextType(t))
        return Cat::Text;
    if (t == ftDate)
        return Cat::Date;
    if (t == ftTime)
        return Cat::Time;
    if (isDateTimeType(t))
        return Cat::DateTime;
    if (isBinaryType(t))
        return Cat::Binary;
    return Cat::Other;
}

// Inclusive bounds of an integer type.
struct Range {
    qint64 lo;
    qint64 hi;  // an unsigned 64-bit range does not occur among the integer codes
};

// Any integer code not listed falls into the default case and gets the signed 32-bit range.
Range integerRange(int t)
{
    switch (t) {
    case ftShortint: return {-128, 127};
    case ftByte: return {0, 255};
    case ftSmallint: return {-32768, 32767};
    case ftWord: return {0, 65535};
    case ftLongWord: return {0, 4294967295LL};
    case ftLargeint: return {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
    default: return {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
    }
}

// Counts the digits of |v| without the sign, negating in unsigned arithmetic so the qint64 minimum
// gives 19 without overflow; 0 gives 1, and -32768 gives 5.
int decimalDigits(qint64 v)
{
    int n = 1;
    for (quint64 a = v < 0 ? quint64(0) - quint64(v) : quint64(v); a >= 10; a /= 10)
        ++n;
    return n;
}

// Digits before the point an integer type may need.
int integerDigits(int t)
{
    // The wider of the two bounds decides: ftSmallint gives max(5, 5) = 5, and ftByte gives max(1,
    // 3) = 3.
    const Range r = integerRange(t);
    return qMax(decimalDigits(r.lo), decimalDigits(r.hi));
}

// Precision and scale of a decimal field; 0 precision when not declared.
void decimalShape(const FieldDef& f, int* precision, int* scale)
{
    *precision = f.precision;
    *scale = f.scale;
    // A currency field with no declared precision is treated as decimal(19,4); other decimal types
    // keep precision 0, which the checks read as undeclared.
    if (f.type == ftCurrency && *precision == 0) {
        *precision = 19;
        *scale = 4;
    }
}

// The longest text a value of this field gives, or 0 when it has no bound worth
// comparing.
int longestText(const FieldDef& f)
{
    // Int adds one character when the range goes below zero, so ftShortint gives 3 + 1 = 4 and
    // ftWord gives 5. Decimal gives the precision plus one, or plus two with a scale:
    // decimal(10,2) gives 12. Bool, Binary, Other and undeclared decimals give 0, so the
    // text-length check never fires for them.
    switch (category(f.type)) {
    case Cat::Int: return integerDigits(f.type) + (integerRange(f.type).lo < 0 ? 1 : 0);
    case Cat::Float: return 24;
    case Cat::Decimal: {
        int p = 0, s = 0;
        decimalShape(f, &p, &s);
        return p > 0 ? p + (s > 0 ? 2 : 1) : 0;
    }
    case Cat::Date: return 10;
    case Cat::Time: return 15;
    case Cat::DateTime: return f.type == ftTimeStampOffset ? 32 : 26;
    default: return 0;
    }
}

// A value of the category, to learn whether a conversion can succeed at all.
Value sample(Cat c)
{
    // One value per category, used only to ask convertedTo whether the category converts to a
    // target type at all; Other gives an empty Value.
    switch (c) {
    case Cat::Int: return Value(qint64(1));
    case Cat::Float: return Value(1.5);
    case Cat::Decimal: return Value::fromDecimalText(QStringLiteral("1.5"));
    case Cat::Bool: return Value(true);
    case Cat::Date: return Value(QDate(2024, 1, 2));
    case Cat::Time: return Value(TimeOfDay::of(12, 0, 0));
    case Cat::DateTime: return Value(Value::naiveDateTime(QDate(2024, 1, 2), QTime(12, 0)));
    case Cat::Binary: return Value(QByteArray("\x01", 1));
    default: return {};
    }
}

// Only a DbError counts as "does not convert"; the converted value is thrown away, and other
// exception types pass through.
bool converts(const Value& v, int targetType)
{
    try {
        v.convertedTo(targetType);
        return true;
    } catch (const DbError&) {
        return false;
    }
}

QString n(qint64 v) { return QString::number(v); }

// Gathers findings in out; checkMapping also calls add directly for findings about the mapping as
// a whole.
class Checker {
public:
    MappingFindings out;

    void add(Severity s, int entry, const char* message, QStringList args = {})
    {
        out.append({s, entry, QLatin1String(message), std::move(args)});
    }

    // The NULL check runs first and on its own. Text-to-text and binary-to-binary pairs only
    // compare sizes, a text source only warns about parsing, and a text target only compares
    // lengths, each returning early. Otherwise a trial conversion may give an Error, and only when
    // it does not do the per-category loss warnings follow.
    void fieldEntry(int e, const FieldDef& S, const FieldDef& T)
    {
        const Cat sc = category(S.type), tc = category(T.type);
        const QString sn = fieldTypeName(S.type), tn = fieldTypeName(T.type);
        // This is a warning, not an error, because a nullable source may still hold no NULL
        // values.
        if (!S.required && T.required)
            add(Severity::Warning, e, "rsKontrolaNull", {T.name});
        if (sc == Cat::Text && tc == Cat::Text) {
            // A size of 0 means unbounded. An unbounded source into a sized column gives the "any
            // length" warning, a larger source such as 100 into 50 gives the "too long" warning
            // with both sizes, and an unbounded target never warns.
            if (T.size > 0 && S.size == 0)
                add(Severity::Warning, e, "rsKontrolaTextLubovolny", {n(T.size)});
            else if (T.size > 0 && S.size > T.size)
                add(Severity::Warning, e, "rsKontrolaTextDlhy", {n(S.size), n(T.size)});
            return;
        }
        if (sc == Cat::Binary && tc == Cat::Binary) {
            if (T.size > 0 && S.size == 0)
                add(Severity::Warning, e, "rsKontrolaBajtyLubovolne", {n(T.size)});
            else if (T.size > 0 && S.size > T.size)
                add(Severity::Warning, e, "rsKontrolaBajtyDlhe", {n(S.size), n(T.size)});
            return;
        }
        if (sc == Cat::Text) {
            // A text-to-date conversion code gets its own message; Binary and Other targets get no
            // warning at all.
            if (conversionCode(S.type, T.type) == kCodeDateText)
                add(Severity::Warning, e, "rsKontrolaTextDatum", {tn});
            else if (tc != Cat::Binary && tc != Cat::Other)
                add(Severity::Warning, e, "rsKontrolaTextPrevod", {tn});
            return;
        }
        // A non-text source into text warns only when its longest text exceeds the column.
        // ftShortint (4 characters) into a 3-character column warns, while a longest text of 0
        // never does.
        if (tc == Cat::Text) {
            const int longest = longestText(S);
            if (T.size > 0 && longest > T.size)
                add(Severity::Warning, e, "rsKontrolaTextKratky", {sn, n(T.size)});
            return;
        }
        // The trial is skipped for identical types and for Other on either side. This is
        // fieldEntry's only Error, and its return suppresses the loss warnings below.
        if (S.type != T.type && sc != Cat::Other && tc != Cat::Other && !converts(sample(sc), T.type)) {
            add(Severity::Error, e, "rsKontrolaNeprevedie", {sn, tn});
            return;
        }
        // Read for every pair, but only the Int and Decimal cases use these values.
        int sp = 0, ss = 0, tp = 0, ts = 0;
        decimalShape(S, &sp, &ss);
        decimalShape(T, &tp, &ts);
        switch (sc) {
        case Cat::Int:
            if (tc == Cat::Int) {
                const Range a = integerRange(S.type), b = integerRange(T.type);
                // Warns when the source range is not inside the target range: ftSmallint into
                // ftByte warns because -32768 < 0, while ftByte into ftSmallint does not.
                if (a.lo < b.lo || a.hi > b.hi)
                    add(Severity::Warning, e, "rsKontrolaRozsah", {sn, tn});
            } else if (tc == Cat::Decimal && tp > 0 && integerDigits(S.type) > tp - ts) {
                add(Severity::Warning, e, "rsKontrolaRozsah", {sn, tn});
            } else if (tc == Cat::Float && (T.type == ftSingle ? integerDigits(S.type) > 7 : S.type == ftLargeint)) {
                add(Severity::Warning, e, "rsKontrolaPresnost", {sn, tn});
            }
            break;
        case Cat::Decimal:
            // With both precisions declared, the check warns when the whole part or the scale
            // shrinks: decimal(10,2) into decimal(8,2) gives 8 > 6, and decimal(10,4) into
            // decimal(12,2) gives 4 > 2. Into Int, a scale or an undeclared precision loses the
            // fraction; otherwise decimal(10,0) into ftSmallint gives 10 > 5 and a range warning.
            // Into Float, the limit is 7 digits for ftSingle and 15 for other float types.
            if (tc == Cat::Decimal && sp > 0 && tp > 0 && (sp - ss > tp - ts || ss > ts))
                add(Severity::Warning, e, "rsKontrolaDesatinne", {n(sp), n(ss), n(tp), n(ts)});
            else if (tc == Cat::Int && (ss > 0 || sp == 0))
                add(Severity::Warning, e, "rsKontrolaZlomok", {sn, tn});
            else if (tc == Cat::Int && sp - ss > integerDigits(T.type))
                add(Severity::Warning, e, "rsKontrolaRozsah", {sn, tn});
            else if (tc == Cat::Float && (sp == 0 || sp > (T.type == ftSingle ? 7 : 15)))
                add(Severity::Warning, e, "rsKontrolaPresnost", {sn, tn});
            break;
        case Cat::Float:
            // Any float into Int loses the fraction; any float into Decimal, and any other float
            // type into ftSingle, loses precision.
            if (tc == Cat::Int)
                add(Severity::Warning, e, "rsKontrolaZlomok", {sn, tn});
            else if (tc == Cat::Decimal || (T.type == ftSingle && S.type != ftSingle))
                add(Severity::Warning, e, "rsKontrolaPresnost", {sn, tn});
            break;
        // Only DateTime into Date or Time is checked here; other source categories reaching this
        // switch get no loss warning.
        case Cat::DateTime:
            if (tc == Cat::Date)
                add(Severity::Warning, e, "rsKontrolaCasStrateny", {sn, tn});
            else if (tc == Cat::Time)
                add(Severity::Warning, e, "rsKontrolaDatumStrateny", {sn, tn});
            break;
        default:
            break;
        }
    }

    // text is the constant without its "#". A failed conversion is an Error carrying the DbError
    // text and ends the check for this entry.
    void constantEntry(int e, const QString& text, const FieldDef& T)
    {
        Value v;
        try {
            v = Value(text).convertedTo(T.type);
        } catch (const DbError& err) {
            add(Severity::Error, e, "rsKontrolaKonstanta", {text, fieldTypeName(T.type), err.text()});
            return;
        }
        // The length checked is that of the constant as typed, not of the converted value.
        if (category(T.type) == Cat::Text && T.size > 0 && text.size() > T.size) {
            add(Severity::Error, e, "rsKontrolaKonstantaDlha", {text, n(T.size)});
            return;
        }
        int tp = 0, ts = 0;
        decimalShape(T, &tp, &ts);
        if (category(T.type) == Cat::Decimal && tp > 0) {
            // Digits before and after the point of the constant as a decimal.
            QString digits = v.toText();
            digits.remove(QLatin1Char('-'));
            const qsizetype point = digits.indexOf(QLatin1Char('.'));
            const qsizetype whole = point < 0 ? digits.size() : point;
            const qsizetype fraction = point < 0 ? 0 : digits.size() - point - 1;
            // A lone "0" before the point is not counted, so "0.5" still fits decimal(2,2) even
            // though 1 > 2 - 2.
            if ((whole > tp - ts && digits.left(whole) != QLatin1String("0")) || fraction > ts)
                add(Severity::Error, e, "rsKontrolaKonstantaCislo", {text, n(tp), n(ts)});
        }
    }
};

} // namespace

// An empty mapping gives exactly one Error with entry -1 and returns, skipping the
// unwritten-column check as well.
MappingFindings checkMapping(const QStringList& mapping, const FieldDefs& source, const FieldDefs& target)
{
    Checker c;
    if (mapping.isEmpty()) {
        c.add(Severity::Error, -1, "rsKontrolaPrazdne");
        return c.out;
    }
    QHash<int, int> writtenBy;  // target field index -> last entry writing it
    for (int e = 0; e < mapping.size(); ++e) {
        const QString part1 = RozbiText(mapping[e], 1);
        const QString part2 = RozbiText(mapping[e], 2);
        // RozbiText marks a constant with "#", so constants never look up a source field.
        const bool constant = part1.startsWith(QLatin1Char('#'));
        const int s = constant ? -1 : GetIndexFromFieldName(source, part1);
        const int t = GetIndexFromFieldName(target, part2);
        // A missing source field still lets the target be checked, so one entry may give two
        // errors; a missing target skips the rest of the entry.
        if (!constant && s < 0)
            c.add(Severity::Error, e, "rsKontrolaChybaZdroj", {part1});
        if (t < 0) {
            c.add(Severity::Error, e, "rsKontrolaChybaCiel", {part2});
            continue;
        }
        // The warning names the previous writer as a 1-based number; writtenBy is then moved on,
        // so a third writer names the second one.
        if (writtenBy.contains(t))
            c.add(Severity::Warning, e, "rsKontrolaPrepisuje", {target[t].name, n(writtenBy[t] + 1)});
        writtenBy[t] = e;
        // An entry whose source field is missing gets no type checks.
        if (constant)
            c.constantEntry(e, part1.mid(1), target[t]);
        else if (s >= 0)
            c.fieldEntry(e, source[s], target[t]);
    }
    // This finds something only when the target FieldDefs carry required and hasDefault; ftAutoInc
    // columns are filled by the engine and are exempt.
    for (int t = 0; t < target.size(); ++t)
        if (target[t].required && !target[t].hasDefault && target[t].type != ftAutoInc && !writtenBy.contains(t))
            c.add(Severity::Error, -1, "rsKontrolaNevyplneny", {target[t].name});
    // The comparator is true only for an Error before a non-Error, and stable_sort keeps the order
    // within each severity, so unwritten-column errors follow the per-entry errors.
    std::stable_sort(c.out.begin(), c.out.end(), [](const MappingFinding& a, const MappingFinding& b) {
        return a.severity == Severity::Error && b.severity != Severity::Error;
    });
    return c.out;
}

bool hasErrors(const MappingFindings& findings) { return countFindings(findings, Severity::Error) > 0; }

int countFindings(const MappingFindings& findings, Severity severity)
{
    int k = 0;
    for (const MappingFinding& f : findings)
        k += f.severity == severity;
    return k;
}

// Built once on first call; besides the finding messages it holds the severity headings and the
// entry prefix that findingLine uses.
const QList<CheckMessage>& mappingCheckMessages()
{
    static const QList<CheckMessage> messages = {
        {"rsKontrolaChyba", "Error"},
        {"rsKontrolaVarovanie", "Warning"},
        {"rsKontrolaPolozka", "entry %1 \"%2\""},
        {"rsKontrolaPrazdne", "the mapping is empty: a run would copy nothing"},
        {"rsKontrolaChybaZdroj", "the source has no field \"%1\""},
        {"rsKontrolaChybaCiel", "the target has no field \"%1\""},
        {"rsKontrolaNevyplneny", "the target column \"%1\" is NOT NULL without a default and no entry writes it: every row would fail"},
        {"rsKontrolaNeprevedie", "a %1 value cannot be stored in a %2 field"},
        {"rsKontrolaKonstanta", "the constant \"%1\" does not convert into a %2 field: %3"},
        {"rsKontrolaKonstantaDlha", "the constant \"%1\" is longer than the column's %2 characters"},
        {"rsKontrolaKonstantaCislo", "the constant \"%1\" does not fit a decimal(%2,%3)"},
        {"rsKontrolaNull", "the source may hold NULL, but the target column \"%1\" is NOT NULL: such a row fails"},
        {"rsKontrolaTextPrevod", "text into a %1 field: a value that does not read as one fails"},
        {"rsKontrolaTextDatum", "text into a %1 field is read as YYYYMMDD: any other text fails"},
        {"rsKontrolaTextDlhy", "text of up to %1 characters into a column of %2: a longer value fails"},
        {"rsKontrolaTextLubovolny", "text of any length into a column of %1 characters: a longer value fails"},
        {"rsKontrolaBajtyDlhe", "binary data of up to %1 bytes into a column of %2: a longer value fails"},
        {"rsKontrolaBajtyLubovolne", "binary data of any length into a column of %1 bytes: a longer value fails"},
        {"rsKontrolaTextKratky", "a %1 value as text into a column of %2 characters: a longer one fails"},
        {"rsKontrolaRozsah", "%1 into %2: a number beyond the target's range fails"},
        {"rsKontrolaDesatinne", "decimal(%1,%2) into decimal(%3,%4): more digits fail, more decimals are rounded"},
        {"rsKontrolaZlomok", "%1 into %2: the fraction is rounded away"},
        {"rsKontrolaPresnost", "%1 into %2: digits beyond the target's precision are lost"},
        {"rsKontrolaCasStrateny", "%1 into %2: the time of day is lost"},
        {"rsKontrolaDatumStrateny", "%1 into %2: the date is lost, only the time of day stays"},
        {"rsKontrolaPrepisuje", "writes the column \"%1\" that entry %2 writes too: only the last value is stored"},
    };
    return messages;
}

namespace {

// A linear search; a name missing from the table comes back unchanged.
QString english(const QString& name)
{
    for (const CheckMessage& m : mappingCheckMessages())
        if (name == QLatin1String(m.name))
            return QString::fromUtf8(m.text);
    return name;
}

// %1..%9 replaced in one pass, so an argument holding "%2" stays as it is.
QString fill(const QString& text, const QStringList& args)
{
    // For "%1 into %2" with args {"A", "%2"}, the result is "A into %2". A "%0" or an index beyond
    // args stays literal, and "%10" reads as %1 followed by "0".
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('%') && i + 1 < text.size() && text.at(i + 1) >= QLatin1Char('1') && text.at(i + 1) <= QLatin1Char('9')) {
            const int k = text.at(i + 1).unicode() - '1';
            if (k < args.size()) {
                out += args[k];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

// The line is the severity heading and ": ", then for entry >= 0 the 1-based entry number with
// mapping.value(entry), which is empty text when out of range, then the filled message.
QString findingLine(const MappingFinding& f, const QStringList& mapping, const MessageLookup& lookup)
{
    auto text = [&](const QString& name) {
        const QString t = lookup ? lookup(name) : QString();
        return t.isEmpty() ? english(name) : t;
    };
    QString line = text(f.severity == Severity::Error ? QStringLiteral("rsKontrolaChyba") : QStringLiteral("rsKontrolaVarovanie"))
                   + QStringLiteral(": ");
    if (f.entry >= 0)
        line += fill(text(QStringLiteral("rsKontrolaPolozka")), {n(f.entry + 1), mapping.value(f.entry)}) + QStringLiteral(": ");
    return line + fill(text(f.message), f.args);
}

QStringList findingLines(const MappingFindings& findings, const QStringList& mapping, const MessageLookup& lookup)
{
    QStringList lines;
    for (const MappingFinding& f : findings)
        lines << findingLine(f, mapping, lookup);
    return lines;
}

} // namespace movaro
