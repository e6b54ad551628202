/*
 * Text helpers that turn QString into code-point text and back and find, skip and replace
 * characters by 1-based positions. Each QString overload converts its arguments with toSclText, or
 * with charsOf for lists of one-character strings, and calls the code-point version. Because
 * positions index code points, a surrogate pair in the QString counts as one position.
 */
#include "filter/sclstrings.h"

#include <QChar>
#include <algorithm>

namespace movaro {

namespace {

// The members of a list of one-character strings; longer or empty entries can never
// equal one character, so they are dropped.
SclText charsOf(const QStringList& set)
{
    SclText chars;
    for (const QString& entry : set) {
        const SclText c = toSclText(entry);
        if (c.size() == 1)
            chars += c;
    }
    return chars;
}

// Linear search of the set. A set comes from charsOf, or from the caller on the code-point
// overloads.
bool inSet(char32_t c, std::u32string_view set)
{
    return set.find(c) != std::u32string_view::npos;
}

int length(std::u32string_view text)
{
    return int(text.size());
}

} // namespace

SclText toSclText(const QString& text)
{
    SclText result;
    result.reserve(size_t(text.size()));
    // toUcs4 joins each surrogate pair into one char32_t, so element p - 1 is the character at
    // position p.
    for (char32_t c : text.toUcs4())
        result += c;
    return result;
}

QString fromSclText(std::u32string_view text)
{
    return QString::fromUcs4(text.data(), qsizetype(text.size()));
}

SclText sclUpper(std::u32string_view text)
{
    SclText result(text);
    for (char32_t& c : result)
        c = QChar::toUpper(c);
    return result;
}

SclText sclTrim(std::u32string_view text)
{
    size_t first = 0;
    size_t last = text.size();
    // Codes up to 32 cover NUL, tab, line breaks, space and the other control characters. An
    // all-blank text moves first up to last and gives an empty result.
    while (first < last && text[first] <= 32)
        ++first;
    while (last > first && text[last - 1] <= 32)
        --last;
    return SclText(text.substr(first, last - first));
}

int StrPosEx(std::u32string_view aLookFor, std::u32string_view aSource, int aStartPos, bool aIgnoreCase)
{
    // Example: StrPosEx("b", "abc", 0, false) searches from index 0, finds index 1 and returns 2.
    const int start = std::max(aStartPos, 1);
    // A start of Length is still searched; a start of Length + 1 or beyond can match nothing and
    // returns 0 at once.
    if (aLookFor.empty() || aSource.empty() || start > length(aSource))
        return 0;
    size_t found;
    // Both sides are upper-cased with sclUpper's one-to-one mapping, so an index found in the copy
    // is the same index in aSource.
    if (aIgnoreCase)
        found = sclUpper(aSource).find(sclUpper(aLookFor), size_t(start - 1));
    else
        found = aSource.find(aLookFor, size_t(start - 1));
    return found == std::u32string_view::npos ? 0 : int(found) + 1;
}

int StrPosEx(const QString& aLookFor, const QString& aSource, int aStartPos, bool aIgnoreCase)
{
    return StrPosEx(toSclText(aLookFor), toSclText(aSource), aStartPos, aIgnoreCase);
}

bool StrIsStrInArray(const QString& aStr, const QStringList& aToSearchIn, bool aEmptyStringAsTrue)
{
    // Only this one-NUL string is special. A genuinely empty aStr is searched like any other
    // string.
    if (aStr.size() == 1 && aStr.at(0).unicode() == 0)
        return aEmptyStringAsTrue;
    return aToSearchIn.contains(aStr, Qt::CaseSensitive);
}

int StrFindNextCharOtherThan(std::u32string_view aStr, int aStartPos, std::u32string_view aCharsToSkip)
{
    // A start beyond the text skips the loop and comes back unchanged, not as Length + 1.
    int position = std::max(aStartPos, 1);
    while (position <= length(aStr)) {
        const char32_t c = aStr[size_t(position - 1)];
        // NUL never stops the scan, even when aCharsToSkip does not list it.
        if (c != 0 && !inSet(c, aCharsToSkip))
            break;
        ++position;
    }
    return position;
}

int StrFindNextCharOtherThan(const QString& aStr, int aStartPos, const QStringList& aCharsToSkip)
{
    return StrFindNextCharOtherThan(toSclText(aStr), aStartPos, charsOf(aCharsToSkip));
}

SclText StrReplaceSequenceBy(std::u32string_view aSource, int& aPosition, std::u32string_view aReplaceWhat,
                             std::u32string_view aReplaceBy)
{
    const int len = length(aSource);
    const auto inRun = [&](int position) {
        const char32_t c = aSource[size_t(position - 1)];
        return c != 0 && inSet(c, aReplaceWhat);
    };
    // Clamping to 1..Length + 1 keeps both inRun index expressions inside aSource. For empty text
    // every position becomes 1 and aReplaceBy alone is returned.
    const int position = std::clamp(aPosition, 1, len + 1);
    int startPos = position;
    int endPos = position;
    // Example: aSource "a  b", aPosition 3, set " ", aReplaceBy ",": startPos moves back to 2 and
    // endPos forward to 4, so the result is "a,b" and aPosition becomes 3, the "b".
    while (startPos - 1 >= 1 && inRun(startPos - 1))
        --startPos;
    while (endPos <= len && inRun(endPos))
        ++endPos;

    SclText result(aSource.substr(0, size_t(startPos - 1)));
    result += aReplaceBy;
    result += aSource.substr(size_t(endPos - 1));
    // Pointing past the inserted text lets a caller repeat the call without matching its own
    // insertion again.
    aPosition = startPos + length(aReplaceBy);
    return result;
}

QString StrReplaceSequenceBy(const QString& aSource, int& aPosition, const QStringList& aReplaceWhat,
                             const QString& aReplaceBy)
{
    return fromSclText(StrReplaceSequenceBy(toSclText(aSource), aPosition, charsOf(aReplaceWhat),
                                            toSclText(aReplaceBy)));
}

} // namespace movaro
