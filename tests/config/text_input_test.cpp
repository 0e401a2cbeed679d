// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/TextInput.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Checks how typed text becomes a number and which texts an eight-bit file can hold. Each table
// pairs a text with the value it must give, or with none where it must be refused. The three
// 32-bit conversions share one table, so they have to agree on what they accept; connect speeds
// have their own, with a higher upper limit. Where a refusal raises an error, its message must
// quote the text as it was typed.
struct IntCase {
    const char* text;
    std::optional<qint32> value;
};

void PrintTo(const IntCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class StrToIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(StrToIntTest, ReadsA32BitDecimalOrRefuses) {
    const IntCase& c = GetParam();
    const QByteArray text(c.text);
    // A starting value that shows whether a refused text has touched it: for "abc" the variable
    // must still be 7, while StrToIntDef returns its default of 80.
    qint32 value = 7;
    EXPECT_EQ(TextInput::TryStrToInt(text, value), c.value.has_value());
    EXPECT_EQ(value, c.value.value_or(7)) << "a refused text leaves the value alone";
    EXPECT_EQ(TextInput::StrToIntDef(text, 80), c.value.value_or(80));
    if (c.value) {
        EXPECT_EQ(TextInput::StrToInt(text), *c.value);
    } else {
        try {
            TextInput::StrToInt(text);
            ADD_FAILURE() << "no error raised";
        } catch (const EConvertError& error) {
            // The text is quoted with its blanks, so "56000 " keeps the trailing space in the
            // message.
            EXPECT_EQ(error.message(),
                      QStringLiteral("'%1' is not a valid integer value").arg(QLatin1String(c.text)));
        }
    }
}

// Leading blanks, a sign and leading zeros are accepted; a trailing blank is not. Both ends of the
// 32-bit range are tried together with the next number beyond. The smallest is written as
// -2147483647 - 1 because 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrToIntTest,
    ::testing::Values(IntCase{"56000", 56000}, IntCase{"0", 0}, IntCase{"-1", -1}, IntCase{"+8080", 8080},
                      IntCase{"  33600", 33600}, IntCase{"007", 7}, IntCase{"2147483647", 2147483647},
                      IntCase{"-2147483648", -2147483647 - 1}, IntCase{"2147483648", std::nullopt},
                      IntCase{"-2147483649", std::nullopt}, IntCase{"99999999999999999999", std::nullopt},
                      IntCase{"", std::nullopt}, IntCase{"-", std::nullopt}, IntCase{"abc", std::nullopt},
                      IntCase{"12a", std::nullopt}, IntCase{"56000 ", std::nullopt},
                      IntCase{"5 6", std::nullopt}, IntCase{"--5", std::nullopt}));

// A connect speed entry: what StrToInt reads, and the speeds of today's links beyond 32 bits.
struct SpeedCase {
    const char* text;
    // 64 bits wide, as the highest accepted speed is 1000000000000.
    std::optional<qint64> value;
};

void PrintTo(const SpeedCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class StrToSpeedTest : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(StrToSpeedTest, ReadsSpeedsUpToATerabitOrRefuses) {
    const SpeedCase& c = GetParam();
    const QByteArray text(c.text);
    if (c.value) {
        EXPECT_EQ(TextInput::StrToSpeed(text), *c.value);
        return;
    }
    try {
        TextInput::StrToSpeed(text);
        ADD_FAILURE() << "no error raised";
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("'%1' is not a valid integer value").arg(QLatin1String(c.text)));
    }
}

// Only the upper limit is raised: 2147483648 is read, but -2147483649 is refused just as in the
// 32-bit table. One above the terabit fails, and so do units and exponents.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrToSpeedTest,
    ::testing::Values(SpeedCase{"56000", 56000}, SpeedCase{"-1", -1}, SpeedCase{"  128000", 128000},
                      SpeedCase{"-2147483648", -2'147'483'648LL}, SpeedCase{"2147483647", 2'147'483'647},
                      SpeedCase{"2147483648", 2'147'483'648LL}, SpeedCase{"2500000000", 2'500'000'000LL},
                      SpeedCase{"10000000000", 10'000'000'000LL},
                      SpeedCase{"1000000000000", 1'000'000'000'000LL},
                      SpeedCase{"1000000000001", std::nullopt}, SpeedCase{"-2147483649", std::nullopt},
                      SpeedCase{"99999999999999999999", std::nullopt}, SpeedCase{"10 Gbit/s", std::nullopt},
                      SpeedCase{"2.5e9", std::nullopt}, SpeedCase{"", std::nullopt}));

TEST(IsStorable, TextsThatComeBackFromAnEightBitFileUnchanged) {
    EXPECT_TRUE(TextInput::IsStorable(QStringLiteral("Europe")));
    // The euro sign is in Windows-1252 but not in Latin-1, so a check against Latin-1 would
    // wrongly refuse this text.
    EXPECT_TRUE(TextInput::IsStorable(QStringLiteral("M\u00fcnchen \u20ac")));
    EXPECT_FALSE(TextInput::IsStorable(QStringLiteral("\u4e2d\u6587")));
    // A line break would split one stored entry into two when the file is read back.
    EXPECT_FALSE(TextInput::IsStorable(QStringLiteral("two\r\nlines")));
    EXPECT_FALSE(TextInput::IsStorable(QStringLiteral("two\nlines")));
}

} // namespace
