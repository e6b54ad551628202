// The parser's text helpers: 1-based positions that count characters, so Slovak
// diacritics and characters outside the BMP (two UTF-16 units each) are one position.
#include "filter/sclstrings.h"
#include "sqltextprint.h"

#include <gtest/gtest.h>

using namespace movaro;

namespace {

QString u8(const char* text) { return QString::fromUtf8(text); }

QStringList u8List(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts)
        list.append(u8(text));
    return list;
}

const QString nul(1, QChar(0));

} // namespace

TEST(SclStrings, StrPosExFindsPositionsInCharacters)
{
    struct Case { const char* lookFor; const char* source; int start; bool ignoreCase; int expected; };
    const Case cases[] = {
        {"B", "ABAB", 1, false, 2},
        {"B", "ABAB", 3, false, 4},
        {"AB", "ABAB", 2, false, 3},
        {"b", "ABAB", 1, false, 0},
        {"b", "ABAB", 1, true, 2},
        {"A", "ABA", 0, false, 1},       // a start below 1 searches from 1
        {"A", "ABA", -5, false, 1},
        {"A", "ABA", 4, false, 0},       // a start beyond the end finds nothing
        {"", "ABC", 1, false, 0},
        {"A", "", 1, false, 0},
        {"ž", "Čučoriedky a žirafa", 1, false, 14},
        {"Ž", "Čučoriedky a žirafa", 1, true, 14},
        {"ČUČ", "čučoriedky", 1, true, 1},
        {"B", "😀B", 1, false, 2},           // not 3: the emoji is one position
        {"😀", "😀x😀B", 2, false, 3},
        {"X", "ßX", 1, true, 2},             // upper-casing keeps "ß" one character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lookFor) + " in " + c.source);
        EXPECT_EQ(StrPosEx(u8(c.lookFor), u8(c.source), c.start, c.ignoreCase), c.expected);
    }
}

TEST(SclStrings, StrIsStrInArrayIsExactWithNulAsTheSpecialCase)
{
    EXPECT_TRUE(StrIsStrInArray("a", {"b", "a"}, false));
    EXPECT_FALSE(StrIsStrInArray("A", {"a"}, false));
    EXPECT_FALSE(StrIsStrInArray("", {"a"}, true));
    EXPECT_TRUE(StrIsStrInArray("", {"", "a"}, false));
    EXPECT_TRUE(StrIsStrInArray(u8("č"), u8List({"c", "č"}), false));
    // NUL answers the flag without looking at the list.
    EXPECT_TRUE(StrIsStrInArray(nul, {}, true));
    EXPECT_FALSE(StrIsStrInArray(nul, {nul}, false));
}

TEST(SclStrings, StrFindNextCharOtherThanStopsAtTheFirstCharacterOutsideTheSet)
{
    struct Case { QString text; int start; QStringList skip; int expected; };
    const Case cases[] = {
        {"  x", 1, {" "}, 3},
        {"abc", 1, {" "}, 1},
        {"ab  ", 3, {" "}, 5},                            // Length + 1 when all are skipped
        {QString("a") + nul + " b", 2, {" "}, 4},          // NUL is always skipped
        {u8("😀😀x"), 1, u8List({"😀"}), 3},
        {u8("ľ \t\r\nš"), 2, {" ", "\t", "\r", "\n"}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(StrFindNextCharOtherThan(c.text, c.start, c.skip), c.expected);
    }
}

TEST(SclStrings, StrReplaceSequenceByReplacesTheRunAroundThePosition)
{
    struct Case { QString source; int position; QString by; QString expected; int expectedPosition; };
    const Case cases[] = {
        {"A  B", 3, "_", "A_B", 3},                       // both spaces around the boundary
        {"AB", 2, "_", "A_B", 3},                         // no run: inserted
        {"", 1, "_", "_", 2},
        {"A  ", 4, "\r\n", "A\r\n", 4},                   // a run at the end
        {QString("A ") + nul + " B", 3, "_", QString("A_") + nul + " B", 3},  // NUL ends a run
        {u8("😀  😀"), 2, "_", u8("😀_😀"), 3},
        {u8("čaj  s mliekom"), 5, "_", u8("čaj_s mliekom"), 5},
        {"AB", 10, "_", "AB_", 4},                        // positions are clamped to the text
        {"AB", 0, "_", "_AB", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString() + " at " + std::to_string(c.position));
        int position = c.position;
        EXPECT_EQ(StrReplaceSequenceBy(c.source, position, {" "}, c.by), c.expected);
        EXPECT_EQ(position, c.expectedPosition);
    }
}
