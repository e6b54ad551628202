/*
 * Checks conversion between Qt strings and the Windows-1250 single-byte code page. toCp1250 writes
 * '?' for characters with no byte and reports through its optional flag whether every character
 * had one. fromCp1250 turns bytes with no assigned character into U+FFFD, and empty and long texts
 * must round-trip unchanged.
 */
#include "db/codepage.h"
#include <gtest/gtest.h>

using namespace movaro::db;

TEST(Cp1250, EncodesCentralEuropeanLettersToTheirBytes)
{
    bool lossless = false;
    QByteArray b = toCp1250(QStringLiteral("Žltý kôň € šč"), &lossless);
    EXPECT_TRUE(lossless);
    EXPECT_EQ(b, QByteArray("\x8E" "lt\xFD" " k\xF4\xF2" " \x80" " \x9A\xE8"));
    EXPECT_EQ(fromCp1250(b), QStringLiteral("Žltý kôň € šč"));
}

TEST(Cp1250, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    bool lossless = true;
    // A CJK character, an emoji (surrogate pair in UTF-16) and a Cyrillic letter.
    QByteArray b = toCp1250(QStringLiteral("a中b😀cЖ"), &lossless);
    EXPECT_FALSE(lossless);
    // The surrogate-pair emoji yields a single '?', not one per UTF-16 unit.
    EXPECT_EQ(b, QByteArray("a?b?c?"));
}

TEST(Cp1250, AsciiAndEmptyTextPassUnchanged)
{
    bool lossless = false;
    EXPECT_EQ(toCp1250(QString(), &lossless), QByteArray());
    EXPECT_TRUE(lossless);
    EXPECT_EQ(toCp1250(QStringLiteral("plain ASCII 123")), QByteArray("plain ASCII 123"));
    EXPECT_EQ(fromCp1250(QByteArray()), QString());
}

TEST(Cp1250, UndefinedBytesDecodeAsReplacementCharacter)
{
    EXPECT_EQ(fromCp1250(QByteArray("a\x81" "b\x98")), QStringLiteral("a\uFFFDb\uFFFD"));
}

TEST(Cp1250, LongTextSurvivesTheRoundTrip)
{
    // Longer than the converter's internal buffer.
    QString s = QStringLiteral("ľščťžýáíé").repeated(500);
    bool lossless = false;
    QByteArray b = toCp1250(s, &lossless);
    EXPECT_TRUE(lossless);
    // Each of these letters maps to exactly one byte, so the byte count equals the string length.
    EXPECT_EQ(b.size(), s.size());
    EXPECT_EQ(fromCp1250(b), s);
}
