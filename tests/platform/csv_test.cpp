// SPDX-License-Identifier: GPL-3.0-or-later
// CSV: the one quoting rule every export writes, and the reader of those exports and of hand-made files.

#include "platform/Csv.h"

#include <gtest/gtest.h>

#include <variant>

namespace {

// A text and the exact form it takes in an exported record, outer quotes included. The name
// becomes the suffix of the test's name, so it has to be unique and made of letters, digits or
// underscores.
struct FieldCase {
    const char* name;
    QString text;
    QString written;
};

class CsvField : public ::testing::TestWithParam<FieldCase> {};

// The second field, "next", shows that the tested text ends where it should. Written without
// quotes, "Stockholm, Sweden" would come back as three fields instead of two, and a bare line feed
// would split the record in two.
TEST_P(CsvField, IsQuotedOnlyWhereAReaderWouldReadItOtherwise) {
    EXPECT_EQ(Csv::field(GetParam().text), GetParam().written);
    // Written and read back, strictly, it is the same text.
    const QByteArray record = Csv::record({GetParam().text, QStringLiteral("next")});
    const auto read = Csv::read(record);
    // Both this check and the one on the size have to stop the test: std::get throws on the wrong
    // alternative, and records[0] needs an element.
    ASSERT_TRUE(std::holds_alternative<QList<Csv::Record>>(read)) << record.constData();
    const QList<Csv::Record>& records = std::get<QList<Csv::Record>>(read);
    ASSERT_EQ(records.size(), 1) << record.constData();
    EXPECT_EQ(records[0].fields, (QStringList{GetParam().text, QStringLiteral("next")}));
}

// A quote inside a text is doubled and the whole is then put in quotes: a lone quote becomes four.
// Spaces and tabs at the edges call for quotes too, although a strict read keeps them, because a
// lenient read drops them when they stand outside quotes.
INSTANTIATE_TEST_SUITE_P(
    Fields, CsvField,
    ::testing::Values(
        FieldCase{"Plain", QStringLiteral("Stockholm"), QStringLiteral("Stockholm")},
        FieldCase{"Empty", QString(), QString()},
        FieldCase{"InnerSpace", QStringLiteral("Default Group"), QStringLiteral("Default Group")},
        FieldCase{"Comma", QStringLiteral("Stockholm, Sweden"), QStringLiteral("\"Stockholm, Sweden\"")},
        FieldCase{"Quote", QStringLiteral("Say \"hi\""), QStringLiteral("\"Say \"\"hi\"\"\"")},
        FieldCase{"LoneQuote", QStringLiteral("\""), QStringLiteral("\"\"\"\"")},
        FieldCase{"LineFeed", QStringLiteral("one\nline"), QStringLiteral("\"one\nline\"")},
        FieldCase{"CrLf", QStringLiteral("two\r\nlines"), QStringLiteral("\"two\r\nlines\"")},
        FieldCase{"CarriageReturn", QStringLiteral("a\rb"), QStringLiteral("\"a\rb\"")},
        FieldCase{"LeadingSpace", QStringLiteral(" x"), QStringLiteral("\" x\"")},
        FieldCase{"TrailingTab", QStringLiteral("x\t"), QStringLiteral("\"x\t\"")},
        FieldCase{"TrailingNoBreakSpace", QStringLiteral("x\u00A0"), QStringLiteral("\"x\u00A0\"")},
        FieldCase{"NonAscii", QStringLiteral("S\u00E3o Paulo \u20AC"),
                  QStringLiteral("S\u00E3o Paulo \u20AC")}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(CsvRecord, EndsWithCrLfAndIsUtf8) {
    // The euro sign takes three bytes in UTF-8, and an empty text leaves nothing between its two
    // commas.
    EXPECT_EQ(Csv::record({QStringLiteral("a01"), QStringLiteral("\u20AC"), QString(), QStringLiteral("5")}),
              QByteArray("a01,\xE2\x82\xAC,,5\r\n"));
    // Appending keeps what the buffer holds and adds neither a comma nor a line end; those are up
    // to the caller.
    QByteArray appended = "x,";
    Csv::appendField(appended, u"a,b");
    EXPECT_EQ(appended, QByteArray("x,\"a,b\""));
}

// A case expects either records or an error. An errorLine above 0 selects the error, and fields
// and lines then stay empty; lines count from 1, so 0 is free to mean success.
struct ReadCase {
    const char* name;
    QByteArray text;
    bool lenient;
    QList<QStringList> fields; // when it reads
    QList<int> lines;          // where each record begins
    int errorLine = 0;         // when it does not
    const char* error = "";
};

class CsvRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CsvRead, ReadsRecordsOrNamesTheFirstFault) {
    const ReadCase& c = GetParam();
    const auto read = Csv::read(c.text, {.lenient = c.lenient});
    if (c.errorLine > 0) {
        ASSERT_TRUE(std::holds_alternative<Csv::ReadError>(read));
        EXPECT_EQ(std::get<Csv::ReadError>(read).line, c.errorLine);
        EXPECT_EQ(std::get<Csv::ReadError>(read).message, QString::fromUtf8(c.error));
        return;
    }
    // The message is evaluated only if the check fails, so the std::get in it does not throw after
    // a good read.
    ASSERT_TRUE(std::holds_alternative<QList<Csv::Record>>(read))
        << std::get<Csv::ReadError>(read).message.toStdString();
    const QList<Csv::Record>& records = std::get<QList<Csv::Record>>(read);
    QList<QStringList> fields;
    QList<int> lines;
    for (const Csv::Record& record : records) {
        fields << record.fields;
        lines << record.line;
    }
    EXPECT_EQ(fields, c.fields);
    EXPECT_EQ(lines, c.lines);
}

QStringList row(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* text : texts) {
        out << QString::fromUtf8(text);
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CsvRead,
    ::testing::Values(
        ReadCase{"CrLfAndLf",
                 "a,b\r\nc,d\ne,f",
                 false,
                 {row({"a", "b"}), row({"c", "d"}), row({"e", "f"})},
                 {1, 2, 3}},
        ReadCase{"ByteOrderMark", "\xEF\xBB\xBFid,x\r\n", false, {row({"id", "x"})}, {1}},
        ReadCase{"QuotedLineBreaksCountLines",
                 "\"a\r\nb\",\"c\nd\"\r\nnext\r\n",
                 false,
                 {row({"a\r\nb", "c\nd"}), row({"next"})},
                 {1, 4}},
        ReadCase{"DoubledQuotes", "\"\"\"\",\"x\"\"y\"\n", false, {row({"\"", "x\"y"})}, {1}},
        ReadCase{"EmptyFields", ",,\n", false, {row({"", "", ""})}, {1}},
        ReadCase{"StrictKeepsBlanks", " a , b \n\n", false, {row({" a ", " b "}), row({""})}, {1, 2}},
        ReadCase{
            "LenientDropsBlanks", " a ,\t\"b\" \n  \n\"\"\n", true, {row({"a", "b"}), row({""})}, {1, 3}},
        ReadCase{"NoClosingQuote", "a\n\"b,c\n", false, {}, {}, 2, "field 1 has no closing quote"},
        ReadCase{
            "TextAfterQuote", "x,\"a\"b\n", false, {}, {}, 1, "field 2 has text after its closing quote"},
        ReadCase{"QuoteInside",
                 "ok\nx,a\"b\n",
                 false,
                 {},
                 {},
                 2,
                 "field 2 has a quote but does not start with one"},
        ReadCase{"NotUtf8", "a\n\"b\nc\xFF\"\n", false, {}, {}, 2, "the line is not valid UTF-8"}),
    [](const auto& tested) { return std::string(tested.param.name); });

} // namespace
