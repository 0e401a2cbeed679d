// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/FileSizeLimit.h"
#include "log/LogClass.h"

#include "LogFixture.h"
#include "platform/Errors.h"

#include <QDir>

#include <cerrno>
#include <limits>

namespace {

using LogLineTest = LogTest;

// Checks how one log record becomes a line of text and how such a line becomes a record again.
// Rendering is compared byte for byte, splitting is checked by itself, and reading must give back
// the fields or refuse the line. After that the tests go to the disk and look at the log's bytes
// after appends that succeed and appends that fail. Expected lines are written without their CR
// LF, which LogLine adds.
TEST_F(LogLineTest, RendersTheNineQuotedFields) {
    // The date and time is written with six decimals, right-aligned to twelve places: 0 gets four
    // blanks in front. 12345678.9999996 rounds up to 12345679.000000 and simply grows wider, and
    // -1e-9 rounds to zero without keeping a minus sign.
    struct Case {
        const char* locale;
        double dateTime;
        const char* service;
        qint32 tweak;
        const char* line;
    } const cases[] = {
        {"C", 36892.604167, "Direct Connection", 0,
         R"("36892.604167", "12", "Direct Connection", "56000", "85", "a01", "Default Group                 ", "80", "0")"},
        {"de_DE", 36892.604167, "Direct Connection", 0,
         R"("36892,604167", "12", "Direct Connection", "56000", "85", "a01", "Default Group                 ", "80", "0")"},
        {"C", 0, "", -3,
         R"("    0.000000", "12", "", "56000", "85", "a01", "Default Group                 ", "80", "-3")"},
        // 00:11:15 is 0.0078125 exactly: the tie goes away from zero, as the clock showed it.
        {"C", 0.0078125, "x", 5,
         R"("    0.007813", "12", "x", "56000", "85", "a01", "Default Group                 ", "80", "5")"},
        {"C", -1.25, "x", 0,
         R"("   -1.250000", "12", "x", "56000", "85", "a01", "Default Group                 ", "80", "0")"},
        {"C", -1e-9, "x", 0,
         R"("    0.000000", "12", "x", "56000", "85", "a01", "Default Group                 ", "80", "0")"},
        {"C", 12345678.9999996, "x", 0,
         R"("12345679.000000", "12", "x", "56000", "85", "a01", "Default Group                 ", "80", "0")"},
        // A quote is doubled and a line break becomes a blank, so the line reads back whole.
        {"C", 1, "My \"Home\"\r\nLink", 0,
         R"("    1.000000", "12", "My ""Home""  Link", "56000", "85", "a01", "Default Group                 ", "80", "0")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case sets its own locale, so the comma left by the de_DE case cannot reach the next
        // one.
        LocaleFormat::setLocaleForTest(QLocale(QString::fromLatin1(c.locale)));
        TLogClass r = record(c.dateTime, 56000, c.service);
        r.TweakLevel = c.tweak;
        EXPECT_EQ(r.LogLine(), QByteArray(c.line) + "\r\n");
    }
}

TEST_F(LogLineTest, SplitsByTheReadingRules) {
    using Texts = QList<QByteArray>;
    // Outside quotes, bytes up to the blank separate texts just as a comma does, but two commas in
    // a row hold an empty text between them and a comma at the very end adds none. A lone opening
    // quote at the end still counts as an empty text. The case with NUL bytes passes its length of
    // 10, since a plain literal would be cut at the first NUL.
    struct Case {
        QByteArray line;
        Texts texts;
    } const cases[] = {
        {R"("36892.604167", "12", "Direct Connection", "56000")",
         {"36892.604167", "12", "Direct Connection", "56000"}},
        {"", {}},
        {" \t\x01 ", {}},
        {"a,,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"a,", {"a"}},
        {R"(  "x""y" ,	z)", {"x\"y", "z"}},
        {R"("a"b)", {"a", "b"}},
        {"plain text, here", {"plain", "text", "here"}},
        {R"("a", "open, ""to the"" end)", {"a", "open, \"to the\" end"}},
        {R"("a", ")", {"a", ""}},
        {QByteArray("\"x\0y\", z\0w", 10), {QByteArray("x\0y", 3), QByteArray("z\0w", 3)}},
        {"\"caf\xe9\"\x1f,\x7f", {"caf\xe9", "\x7f"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TLogClass::SplitLine(c.line), c.texts) << c.line.toStdString();
}

// What a line should read as. Cases that are refused leave it empty, and it is not looked at for
// them.
struct Fields {
    double dateTime;
    qint32 seconds;
    const char* service;
    qint64 speed;
    qint32 sitePercent;
    const char* siteId;
    const char* groupName;
    qint32 groupPercent, tweak;
};

void expectFields(const TLogClass& r, const Fields& f) {
    // The time is compared within a few units in the last place, because the decimal text need not
    // give the exact double. The other fields must match exactly, trailing blanks in the group
    // name included.
    EXPECT_DOUBLE_EQ(r.DateTime, f.dateTime);
    EXPECT_EQ(r.Seconds, f.seconds);
    EXPECT_EQ(r.Service, QByteArray(f.service));
    EXPECT_EQ(r.Speed, f.speed);
    EXPECT_EQ(r.SitePercent, f.sitePercent);
    EXPECT_EQ(r.SiteId, QByteArray(f.siteId));
    EXPECT_EQ(r.GroupName, QByteArray(f.groupName));
    EXPECT_EQ(r.GroupPercent, f.groupPercent);
    EXPECT_EQ(r.TweakLevel, f.tweak);
}

// A line is a record only when it reads whole: nine texts, each quoted one closed, each number
// converted. Anything else (an append cut short, a damaged line) is no record, never one of zeros.
TEST_F(LogLineTest, ReadsWholeLinesAsRecordsAndNothingElse) {
    // The lowest 32-bit number must still convert; 2147483648, one past the highest, is among the
    // refused lines.
    constexpr qint32 Min = std::numeric_limits<qint32>::min();
    // Texts after the ninth are ignored, and unquoted texts are as good as quoted ones. Leading
    // blanks, a plus sign and an exponent are accepted in numbers. An empty text is fine for a
    // name but not for a number, and nan or a value too large for a double is refused.
    struct Case {
        const char* locale;
        const char* line;
        bool whole;
        Fields fields; // when whole
    } const cases[] = {
        {"C",
         R"("36892.500000", "12", "Dial", "56000", "85", "a01", "G  ", "80", "-3")",
         true,
         {36892.5, 12, "Dial", 56000, 85, "a01", "G  ", 80, -3}},
        {"C",
         R"("1", "2", "S", "3", "4", "a", "G", "5", "6", "extra", "more")",
         true,
         {1, 2, "S", 3, 4, "a", "G", 5, 6}},
        {"C",
         R"("   2.25", " 12", "S", "+5", "4", "a", "", "0", "-2147483648")",
         true,
         {2.25, 12, "S", 5, 4, "a", "", 0, Min}},
        {"C", R"(1,2,S,3,4,a,G,5,6)", true, {1, 2, "S", 3, 4, "a", "G", 5, 6}},
        {"C",
         R"("1", "2", "say ""hi""", "3", "4", "a", "G", "5", "6")",
         true,
         {1, 2, "say \"hi\"", 3, 4, "a", "G", 5, 6}},
        // Either separator reads, whatever the locale writes.
        {"C",
         R"("36892,250000", "1", "S", "3", "4", "a", "G", "5", "6")",
         true,
         {36892.25, 1, "S", 3, 4, "a", "G", 5, 6}},
        {"de_DE",
         R"("36892.250000", "1", "S", "3", "4", "a", "G", "5", "6")",
         true,
         {36892.25, 1, "S", 3, 4, "a", "G", 5, 6}},
        {"de_DE",
         R"("36892,250000", "1", "S", "3", "4", "a", "G", "5", "6")",
         true,
         {36892.25, 1, "S", 3, 4, "a", "G", 5, 6}},
        {"C", R"("1e3", "1", "S", "3", "4", "a", "G", "5", "6")", true, {1000, 1, "S", 3, 4, "a", "G", 5, 6}},
        // Not whole.
        {"C", "", false, {}},
        {"C", "   ", false, {}},
        {"C", R"("1.5", "7")", false, {}},
        {"C", R"("1", "2", "S", "3", "4", "a", "G", "5")", false, {}},
        {"C", R"("1", "2", "S", "3", "4", "a", "G", "5", "6)", false, {}},
        {"C", R"("1", "2", "S", "3", "4", "a", "G", "5", ")", false, {}},
        {"C", R"("1", "2", "S", "3", "4", "a", "G)", false, {}},
        {"C", R"("abc", "12", "Dial", "56000", "85", "a01", "G", "80", "0")", false, {}},
        {"C", R"("1", "2s", "S", "3", "4", "a", "G", "5", "6")", false, {}},
        {"C", R"("1", "2", "S", "56k", "4", "a", "G", "5", "6")", false, {}},
        {"C", R"("1", "2", "S", "3", "", "a", "G", "5", "6")", false, {}},
        {"C", R"("1", "2", "S", "3", "4", "a", "G", "2147483648", "6")", false, {}},
        {"C", R"("1", "2", "S", "3", "12 ", "a", "G", "0x10", "--1")", false, {}},
        {"C", R"("1.2.3", "1", "S", "3", "4", "a", "G", "5", "6")", false, {}},
        {"C", R"("nan", "1", "S", "3", "4", "a", "G", "5", "6")", false, {}},
        {"C", R"("1e400", "1", "S", "3", "4", "a", "G", "5", "6")", false, {}},
        {"C", R"("-", "1", "S", "3", "4", "a", "G", "5", "6")", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        LocaleFormat::setLocaleForTest(QLocale(QString::fromLatin1(c.locale)));
        // A fresh record for each case, so that fields read from an earlier line cannot make a
        // later one pass.
        TLogClass r;
        EXPECT_EQ(TLogClass::ReadFields(r, c.line), c.whole);
        if (c.whole)
            expectFields(r, c.fields);
    }
}

// The speed takes 64 bits both ways; the other numbers keep their 32 bits.
TEST_F(LogLineTest, SpeedsBeyond32BitsWriteAndReadBackWhole) {
    // 2147483648 is the first value that no longer fits 32 bits; the last two cases are the ends
    // of the 64-bit range.
    struct Case {
        qint64 speed;
        const char* line;
    } const cases[] = {
        {10'000'000'000,
         R"("36892.604167", "12", "Direct Connection", "10000000000", "85", "a01", "Default Group                 ", "80", "0")"},
        {2'147'483'648,
         R"("36892.604167", "12", "Direct Connection", "2147483648", "85", "a01", "Default Group                 ", "80", "0")"},
        {std::numeric_limits<qint64>::max(),
         R"("36892.604167", "12", "Direct Connection", "9223372036854775807", "85", "a01", "Default Group                 ", "80", "0")"},
        {std::numeric_limits<qint64>::min(),
         R"("36892.604167", "12", "Direct Connection", "-9223372036854775808", "85", "a01", "Default Group                 ", "80", "0")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const TLogClass r = record(36892.604167, c.speed);
        EXPECT_EQ(r.LogLine(), QByteArray(c.line) + "\r\n");
        TLogClass back;
        // Stops here on failure, as the speed of a record that was not read says nothing.
        ASSERT_TRUE(TLogClass::ReadFields(back, c.line));
        EXPECT_EQ(back.Speed, c.speed);
    }

    // Beyond 64 bits the speed does not convert, and a 64-bit value is no 32-bit percentage.
    TLogClass r;
    // 9223372036854775808 is one more than the highest 64-bit value.
    EXPECT_FALSE(
        TLogClass::ReadFields(r, R"("1", "2", "S", "9223372036854775808", "4", "a", "G", "5", "6")"));
    EXPECT_FALSE(TLogClass::ReadFields(r, R"("1", "2", "S", "3", "10000000000", "a", "G", "5", "6")"));
}

TEST_F(LogLineTest, EveryRecordReadsBackWhole) {
    // The service holds a comma and doubled quotes. Written, each quote is doubled again, so
    // ""twice"" stands in the line as """"twice"""", and the comma inside the quotes must not
    // split the text.
    TLogClass original = record(45000.123456, -1, "say \"hi\", \"\"twice\"\"", "a\"1");
    original.GroupName = "trailing blanks   ";
    original.TweakLevel = -5;
    TLogClass back;
    // Takes off the CR LF, leaving the bare line as the other reading tests pass it.
    ASSERT_TRUE(TLogClass::ReadFields(back, original.LogLine().chopped(2)));
    EXPECT_EQ(back.LogLine(), original.LogLine());
    // Equal lines alone would not show a text that changed in reading and yet renders alike, so
    // the texts are compared as well.
    EXPECT_EQ(back.Service, original.Service);
    EXPECT_EQ(back.SiteId, original.SiteId);
    EXPECT_EQ(back.GroupName, original.GroupName);
}

TEST_F(LogLineTest, AppendsOneWholeLinePerCall) {
    const TLogClass first = record(1, 100), second = record(2, 200);
    EXPECT_TRUE(first.AppendToLog());
    EXPECT_EQ(logBytes(), first.LogLine());
    EXPECT_TRUE(second.AppendToLog());
    EXPECT_EQ(logBytes(), first.LogLine() + second.LogLine());

    // A last line without its line end is ended first instead of being joined to the new one.
    writeLog("\"old\"");
    // The old line gets its CR LF first; joined, "old" and the new first field would run into one
    // damaged line.
    first.AppendToLog();
    EXPECT_EQ(logBytes(), "\"old\"\r\n" + first.LogLine());
}

TEST_F(LogLineTest, AppendFailuresRaiseWithTheSystemCode) {
    // A folder in the log's place makes opening it for writing fail with EISDIR, even for root,
    // whom permission bits would not stop.
    ASSERT_TRUE(QDir().mkdir(logPath()));
    try {
        record(1, 1).AppendToLog();
        // Reached when nothing was thrown; it ends the test as failed.
        FAIL() << "no error";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.errorCode(), EISDIR);
        EXPECT_TRUE(error.message().contains(QString::fromLatin1(QuorizerLogName)));
    }
}

TEST_F(LogLineTest, AFullDiskLeavesNoHalfLine) {
    // With its CR LF the old line takes 102 bytes, so a limit of 150 leaves room for 48. The new
    // line is longer than that, so its write can begin but not finish, and the part already
    // written has to be taken away again.
    const QByteArray before(100, 'x');
    writeLog(before + "\r\n");
    // Stays 0 if no error is raised, which then fails the check for EFBIG.
    int code = 0;
    {
        FileSizeLimit limit(150);
        try {
            record(1, 1).AppendToLog();
        } catch (const EInOutError& error) {
            code = error.errorCode();
        }
    }
    EXPECT_EQ(code, EFBIG);
    EXPECT_EQ(logBytes(), before + "\r\n");
}

} // namespace
