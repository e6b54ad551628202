#pragma once
// Text helpers of the SQL clause parser.
//
// Positions are 1-based and count characters (Unicode code points), so a character
// outside the Basic Multilingual Plane is one position even though QString stores it
// as two UTF-16 units. 0 means "not found"; Length + 1 is the end of the text.
// Positions outside the text are clamped to it rather than trusted.
#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

namespace movaro {

// Text as code points: the character at position p is element p - 1. The parser works
// on this form internally; QString is converted at its boundary.
using SclText = std::u32string;

SclText toSclText(const QString& text);
QString fromSclText(std::u32string_view text);

// One-to-one upper-case mapping of each character. Full case mapping would turn "ß"
// into "SS" and shift every position after it, so positions found in the upper-cased
// text would no longer point into the original.
SclText sclUpper(std::u32string_view text);

// Removes characters with codes up to 32 from both ends.
SclText sclTrim(std::u32string_view text);

// Position of aLookFor in aSource at or after aStartPos (below 1 counts as 1), or 0.
// Either text empty gives 0.
int StrPosEx(const QString& aLookFor, const QString& aSource, int aStartPos, bool aIgnoreCase);

// Whether aStr equals an element of aToSearchIn exactly. The one-character string made
// of NUL answers aEmptyStringAsTrue without searching.
bool StrIsStrInArray(const QString& aStr, const QStringList& aToSearchIn, bool aEmptyStringAsTrue);

// First position at or after aStartPos whose character is not in aCharsToSkip (a list of
// one-character strings); Length + 1 when all remaining characters are. NUL is always
// skipped.
int StrFindNextCharOtherThan(const QString& aStr, int aStartPos, const QStringList& aCharsToSkip);

// Replaces the run of aReplaceWhat characters around the boundary in front of
// aPosition (the characters just before and from aPosition on) by aReplaceBy; with no
// such run aReplaceBy is inserted at aPosition. aPosition then points right after the
// inserted text. NUL never belongs to a run.
QString StrReplaceSequenceBy(const QString& aSource, int& aPosition, const QStringList& aReplaceWhat,
                             const QString& aReplaceBy);

// The same helpers on code-point text; a character set is the string of its members.
int StrPosEx(std::u32string_view aLookFor, std::u32string_view aSource, int aStartPos, bool aIgnoreCase);
int StrFindNextCharOtherThan(std::u32string_view aStr, int aStartPos, std::u32string_view aCharsToSkip);
SclText StrReplaceSequenceBy(std::u32string_view aSource, int& aPosition, std::u32string_view aReplaceWhat,
                             std::u32string_view aReplaceBy);

} // namespace movaro
