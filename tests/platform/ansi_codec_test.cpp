// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AnsiCodec.h"

#include <gtest/gtest.h>

// Each byte value must decode to exactly one character, so a value that the decoder dropped or
// merged with another shows up in the size check.
TEST(AnsiCodec, EveryByteRoundTrips) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) {
        all.append(static_cast<char>(b));
    }
    const QString text = Ansi::decode(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(Ansi::encode(text), all);
    EXPECT_TRUE(Ansi::canEncode(text));
}

TEST(AnsiCodec, WesternCharactersMapToTheirCodePageBytes) {
    // The explicit length fixes the array at the three bytes listed.
    EXPECT_EQ(Ansi::decode(QByteArray("\x80\xe9\x9c", 3)), QString::fromUtf8("€éœ"));
    EXPECT_EQ(Ansi::encode(QString::fromUtf8("São Paulo €")), QByteArray("S\xe3o Paulo \x80"));
}

TEST(AnsiCodec, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    const QString text = QString::fromUtf8("Tōkyō");
    EXPECT_FALSE(Ansi::canEncode(text));
    // Five characters give five bytes: each ō becomes one question mark, although it takes two
    // bytes in UTF-8.
    EXPECT_EQ(Ansi::encode(text), QByteArray("T?ky?"));
}
