// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ToolRun.h"

#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Checks how the tool turns down bad CSV, unusable files and wrong command lines, and that it says
// so in the right place. Refused input and file problems give exit code 1, misuse gives 2, and
// help gives 0. The build rows combine a valid header with one faulty line made by the with...
// helpers and expect the exact message with its line number, while a sites file already in place
// stays as it was. List is also tried with too many sites and with none.
const QByteArray Header = "id,host,file,location,size,removed\n";
const QByteArray Good = "a01,h.example,f.zip,\"Stockholm, Sweden\",10,0\n";

// A line of CSV with one field replaced.
QByteArray siteLine(const QByteArray& id, const QByteArray& host, const QByteArray& file,
                    const QByteArray& location, const QByteArray& size, const QByteArray& removed) {
    // Joins the fields as they are, with no quoting. A value with a comma has to bring its own
    // quotes, or it would count as two fields.
    return id + "," + host + "," + file + "," + location + "," + size + "," + removed + "\n";
}
QByteArray withHost(const QByteArray& host) {
    return Header + siteLine("a01", host, "f.zip", "Here", "1", "0");
}
QByteArray withFile(const QByteArray& file) {
    return Header + siteLine("a01", "h.example", file, "Here", "1", "0");
}
QByteArray withLocation(const QByteArray& location) {
    return Header + siteLine("a01", "h.example", "f.zip", location, "1", "0");
}
QByteArray withSize(const QByteArray& size) {
    return Header + siteLine("a01", "h.example", "f.zip", "Here", size, "0");
}
QByteArray withRemoved(const QByteArray& removed) {
    return Header + siteLine("a01", "h.example", "f.zip", "Here", "1", removed);
}
QByteArray withId(const QByteArray& id) {
    return Header + Good + siteLine(id, "g.example", "g.zip", "There", "1", "0");
}

struct Refusal {
    const char* name;
    QByteArray csv;
    int line;
    // The text after the file name and line number. Messages repeat the refused value, which may
    // hold letters outside ASCII.
    QByteArray message; // UTF-8
};
void PrintTo(const Refusal& c, std::ostream* os) {
    *os << c.name;
}

class RefusalTest : public ::testing::TestWithParam<Refusal> {
protected:
    TempCwd m_cwd;
};

// Each bad input is named with its line, and the sites file already there keeps every byte.
TEST_P(RefusalTest, NamesTheLineAndWritesNothing) {
    const Refusal& refusal = GetParam();
    // The blank in the name shows that the path is printed as given, without quotes or escapes.
    const QString source = m_cwd.filePath("in put.csv");
    const QString target = m_cwd.filePath("Quorizer.ste");
    writeFileBytes(source, refusal.csv);
    // Two records' worth of bytes that build would not write itself, so any change to the target
    // shows up.
    const QByteArray old(640, 'x');
    writeFileBytes(target, old);

    const ToolRun run = runTool({"build", source, target});

    EXPECT_EQ(run.code, 1);
    // Compares the whole error output, so exactly one message is allowed, even where the input
    // could raise more. The message is inserted last, so nothing in it can be taken for a marker.
    EXPECT_EQ(run.err, QStringLiteral("quorizer-sites: %1:%2: %3\n")
                           .arg(source)
                           .arg(refusal.line)
                           .arg(QString::fromUtf8(refusal.message)));
    EXPECT_TRUE(run.out.isEmpty());
    // Holds only if the input is checked in full before the target is replaced. Opening the target
    // for writing first would already have emptied it.
    EXPECT_EQ(readFileBytes(target), old);
}

// The ending is included in the length: 51 gives 47 times "x" plus ".zip", one more than a file
// name may have. The length must be at least 4.
QByteArray tooLong(int length) {
    return QByteArray(length - 4, 'x') + ".zip";
}

INSTANTIATE_TEST_SUITE_P(
    Build, RefusalTest,
    ::testing::Values(
        Refusal{"EmptyFile", "", 1,
                "the first line is not the header \"id,host,file,location,size,removed\""},
        Refusal{"NoHeader", Good, 1,
                "the first line is not the header \"id,host,file,location,size,removed\""},
        Refusal{"HeaderOnly", Header, 1, "no sites follow the header"},
        Refusal{"TooFewFields", Header + Good + "a02,g.example,g.zip,There,1\n", 3,
                "5 fields instead of 6 (id,host,file,location,size,removed)"},
        Refusal{"TooManyFields", Header + "a01,h.example,f.zip,Stockholm, Sweden,10,0\n", 2,
                "7 fields instead of 6 (id,host,file,location,size,removed)"},
        Refusal{"UnclosedQuote", Header + "a01,h.example,f.zip,\"Stockholm, Sweden,10,0\n", 2,
                "field 4 has no closing quote"},
        Refusal{"TextAfterClosingQuote", Header + "a01,h.example,f.zip,\"Stock\"holm,10,0\n", 2,
                "field 4 has text after its closing quote"},
        Refusal{"QuoteInsideUnquotedField", Header + "a01,h.example,f.zip,Stock\"holm,10,0\n", 2,
                "field 4 has a quote but does not start with one"},
        Refusal{"NotUtf8", Header + Good + "a02,g.example,g.zip,S\xE3o Paulo,1,0\n", 3,
                "the line is not valid UTF-8"},
        Refusal{"IdUppercase", withId("A02"), 3, "ID \"A02\" is not \"a\" followed by two digits"},
        Refusal{"IdOneDigit", withId("a2"), 3, "ID \"a2\" is not \"a\" followed by two digits"},
        Refusal{"IdThreeDigits", withId("a002"), 3, "ID \"a002\" is not \"a\" followed by two digits"},
        Refusal{"IdRepeated", withId("a01"), 3, "ID \"a01\" is already used on line 2"},
        Refusal{"HostEmpty", withHost(""), 2, "host is empty"},
        Refusal{"HostTooLong", withHost(QByteArray(151, 'h')), 2,
                "host \"" + QByteArray(151, 'h') + "\" has 151 characters; at most 150 fit"},
        Refusal{"HostWithScheme", withHost("http://h.example"), 2,
                "host \"http://h.example\" must not start with a scheme such as \"http://\""},
        Refusal{"HostTrailingSlash", withHost("h.example/dir/"), 2,
                "host \"h.example/dir/\" must not end with \"/\""},
        Refusal{"HostWithBlank", withHost("\"h example\""), 2,
                "host \"h example\" has a character that does not belong in a web address: \" \""},
        Refusal{"HostNotAscii",
                withHost("b\xC3\xBC"
                         "cher.example"),
                2,
                "host \"b\xC3\xBC"
                "cher.example\" has a character that does not belong in a web address: "
                "\"\xC3\xBC\""},
        Refusal{"FileTooLong", withFile(tooLong(51)), 2,
                "file \"" + tooLong(51) + "\" has 51 characters; at most 50 fit"},
        Refusal{"FileLeadingSlash", withFile("/f.zip"), 2, "file \"/f.zip\" must not start with \"/\""},
        Refusal{"LocationTooLong", withLocation(QByteArray(101, 'L')), 2,
                "location \"" + QByteArray(101, 'L') + "\" has 101 characters; at most 100 fit"},
        Refusal{"LocationOutsideCodePage",
                withLocation("\"\xC5\x81\xC3\xB3"
                             "d\xC5\xBA, Poland\""),
                2,
                "location \"\xC5\x81\xC3\xB3"
                "d\xC5\xBA, Poland\" has a character outside Windows-1252: "
                "\"\xC5\x81\""},
        Refusal{
            "LocationOutsideBasicPlane", withLocation("Here \xF0\x9F\x8C\x8D"), 2,
            "location \"Here \xF0\x9F\x8C\x8D\" has a character outside Windows-1252: \"\xF0\x9F\x8C\x8D\""},
        Refusal{"LocationControlCharacter", withLocation("\"Here\tThere\""), 2,
                "location \"Here\tThere\" contains a control character"},
        Refusal{"SizeZero", withSize("0"), 2, "size \"0\" is not a whole number from 1 to 2147483647"},
        Refusal{"SizeNegative", withSize("-5"), 2, "size \"-5\" is not a whole number from 1 to 2147483647"},
        Refusal{"SizeAbove32Bits", withSize("2147483648"), 2,
                "size \"2147483648\" is not a whole number from 1 to 2147483647"},
        Refusal{"SizeWithUnit", withSize("10MB"), 2,
                "size \"10MB\" is not a whole number from 1 to 2147483647"},
        Refusal{"SizeEmpty", withSize(""), 2, "size \"\" is not a whole number from 1 to 2147483647"},
        Refusal{"RemovedTwo", withRemoved("2"), 2, "removed \"2\" is neither 0 nor 1"},
        Refusal{"RemovedWord", withRemoved("yes"), 2, "removed \"yes\" is neither 0 nor 1"},
        // Blank lines and CR LF line ends still count as lines.
        Refusal{"LineNumbersCountBlankLinesAndCrLf",
                "id,host,file,location,size,removed\r\n\r\na01,h.example,f.zip,Here,1,0\r\n\r\n"
                "a02,g.example,g.zip,There,1,x\r\n",
                5, "removed \"x\" is neither 0 nor 1"}),
    [](const auto& tested) { return std::string(tested.param.name); });

// The counterpart for a target that does not exist yet: a refusal must not leave an empty or
// partial file behind.
TEST(BuildTest, RefusedInputCreatesNoFile) {
    TempCwd cwd;
    // Both sites use the ID a01, so the fault appears after a line that was accepted.
    writeFileBytes(cwd.filePath("sites.csv"), Header + Good + "a01,g.example,g.zip,There,1,0\n");
    EXPECT_EQ(runTool({"build", cwd.filePath("sites.csv"), cwd.filePath("Quorizer.ste")}).code, 1);
    EXPECT_FALSE(QFile::exists(cwd.filePath("Quorizer.ste")));
}

struct FileFailure {
    const char* name;
    // The row's own text is const; the test replaces the "@" in a copy.
    QStringList arguments; // "@" stands for the temporary folder
    QByteArray input;      // written to "@/input" unless empty
    // Just the beginning is compared, because some messages go on with a reason that depends on
    // the system.
    const char* message;
};
void PrintTo(const FileFailure& c, std::ostream* os) {
    *os << c.name;
}

class FileFailureTest : public ::testing::TestWithParam<FileFailure> {};

TEST_P(FileFailureTest, SaysWhatFailedAndFindsAProblem) {
    TempCwd cwd;
    const FileFailure& failure = GetParam();
    // Rows with no input leave the folder empty, and their arguments name files that are therefore
    // missing.
    if (!failure.input.isEmpty()) {
        writeFileBytes(cwd.filePath("input"), failure.input);
    }
    QStringList arguments = failure.arguments;
    // Taken by reference, so the replacement changes the list that is passed to the tool.
    for (QString& argument : arguments) {
        argument.replace(u'@', cwd.path());
    }
    const ToolRun run = runTool(arguments);
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.startsWith(QString(failure.message).replace(u'@', cwd.path())))
        << run.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileFailureTest,
    ::testing::Values(
        FileFailure{"ListMissing", {"list", "@/none.ste"}, {}, "quorizer-sites: cannot open @/none.ste: "},
        FileFailure{"ListPartialRecord",
                    {"list", "@/input"},
                    QByteArray(321, '\0'),
                    "quorizer-sites: @/input: 321 bytes are not a whole number of 320-byte records\n"},
        FileFailure{"CheckPartialRecord",
                    {"check", "@/input"},
                    QByteArray(319, '\0'),
                    "quorizer-sites: @/input: 319 bytes are not a whole number of 320-byte records\n"},
        FileFailure{"BuildMissingSource",
                    {"build", "@/none.csv", "@/out.ste"},
                    {},
                    "quorizer-sites: cannot open @/none.csv: "},
        FileFailure{"BuildIntoMissingFolder",
                    {"build", "@/input", "@/no/such/folder/out.ste"},
                    "id,host,file,location,size,removed\na01,h.example,f.zip,Here,1,0\n",
                    "quorizer-sites: cannot write @/no/such/folder/out.ste: "}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(ListTest, AFileLongerThanTheProgramReadsIsListedWholeAndFlagged) {
    TempCwd cwd;
    QByteArray bytes;
    // One site more than the 101 the program reads, so the surplus is as small as it can be.
    for (int i = 0; i < 102; ++i) {
        QByteArray record(320, '\0');
        // Offset 305 holds the ID's length byte and its text starts at 306. The record's other
        // bytes stay zero, which makes the other texts empty.
        record[305] = 3;
        // Keeps the ID at three characters: 7 gives "a07", while 100 and 101 wrap round to "a00"
        // and "a01". List accepts such repeated IDs, though build refuses them. Three bytes
        // replace three, so the record stays 320 long.
        record.replace(306, 3, "a" + QByteArray::number(i % 100).rightJustified(2, '0'));
        bytes += record;
    }
    writeFileBytes(cwd.filePath("Quorizer.ste"), bytes);
    const ToolRun run = runTool({"list", cwd.filePath("Quorizer.ste")});
    // The listing is complete, but the surplus site still counts as a problem for the exit code.
    EXPECT_EQ(run.code, 1);
    const QStringList lines = run.out.split(u'\n');
    ASSERT_EQ(lines.size(), 1 + 102 + 1 + 1); // header, rows, count, the empty text after the last line end
    // The header is lines[0], so the site at position n is at lines[n + 1]. The last one, position
    // 101, has the wrapped ID a01.
    EXPECT_TRUE(lines[102].startsWith(QStringLiteral("101  a01 "))) << lines[102].toStdString();
    EXPECT_EQ(lines[103], QStringLiteral("102 sites"));
    EXPECT_EQ(run.err,
              QStringLiteral("quorizer-sites: %1 holds 102 sites; the program reads only the first 101\n")
                  .arg(cwd.filePath("Quorizer.ste")));
}

// Zero bytes are a whole number of records, namely none, so this is a valid file and not a partial
// one.
TEST(ListTest, AnEmptyFileHoldsNoSites) {
    TempCwd cwd;
    writeFileBytes(cwd.filePath("Quorizer.ste"), {});
    const ToolRun run = runTool({"list", cwd.filePath("Quorizer.ste")});
    EXPECT_EQ(run.code, 0);
    // The line break in front of the count makes it a line of its own, so that "10 sites" could
    // not pass.
    EXPECT_TRUE(run.out.endsWith("\n0 sites\n")) << run.out.toStdString();
}

struct Usage {
    const char* name;
    QStringList arguments;
    // 0 for help and 2 for misuse. It also tells the test which of the two outputs should hold the
    // text.
    int code;
    const char* start; // what the output (help) or the error output (misuse) begins with
};
void PrintTo(const Usage& c, std::ostream* os) {
    *os << c.name;
}

class UsageTest : public ::testing::TestWithParam<Usage> {};

TEST_P(UsageTest, HelpGoesToOutputAndMisuseToErrors) {
    const Usage& usage = GetParam();
    const ToolRun run = runTool(usage.arguments);
    EXPECT_EQ(run.code, usage.code);
    // Both choices are strings inside run, so the references bind to them without a copy and stay
    // valid as long as run does.
    const QString& shown = usage.code == 0 ? run.out : run.err;
    const QString& silent = usage.code == 0 ? run.err : run.out;
    EXPECT_TRUE(shown.startsWith(QString::fromUtf8(usage.start))) << shown.toStdString();
    // The other output must be empty, so help can be piped without stray errors and misuse puts
    // nothing into a redirected result.
    EXPECT_TRUE(silent.isEmpty()) << silent.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, UsageTest,
    ::testing::Values(
        Usage{"ToolHelp", {"--help"}, 0, "Usage: quorizer-sites COMMAND"},
        Usage{"ListHelp", {"list", "--help"}, 0, "Usage: quorizer-sites list [--csv] FILE"},
        Usage{"BuildHelp", {"build", "--help"}, 0, "Usage: quorizer-sites build SOURCE.csv FILE"},
        Usage{"CheckHelp", {"check", "x.ste", "--help"}, 0, "Usage: quorizer-sites check [OPTIONS] FILE"},
        Usage{"NoCommand", {}, 2, "quorizer-sites: no command given\nUsage: quorizer-sites COMMAND"},
        Usage{"UnknownCommand", {"frobnicate"}, 2, "quorizer-sites: unknown command \"frobnicate\""},
        Usage{"ListWithoutFile", {"list"}, 2, "quorizer-sites list: too few arguments"},
        Usage{"ListTwoFiles",
              {"list", "a.ste", "b.ste"},
              2,
              "quorizer-sites list: unexpected argument \"b.ste\""},
        Usage{"BuildOneFile", {"build", "sites.csv"}, 2, "quorizer-sites build: too few arguments"},
        Usage{"UnknownOption",
              {"list", "--bogus", "a.ste"},
              2,
              "quorizer-sites list: unknown option \"--bogus\""},
        Usage{"CsvIsNoBuildOption",
              {"build", "--csv", "a.csv", "b.ste"},
              2,
              "quorizer-sites build: unknown option \"--csv\""},
        Usage{"OptionWithoutValue",
              {"check", "a.ste", "--max-time"},
              2,
              "quorizer-sites check: --max-time needs a value"},
        Usage{"ZeroSeconds",
              {"check", "--max-time", "0", "a.ste"},
              2,
              "quorizer-sites check: --max-time takes whole seconds from 1 to 3600, not \"0\""},
        Usage{"SecondsNotANumber",
              {"check", "--connect-timeout=soon", "a.ste"},
              2,
              "quorizer-sites check: --connect-timeout takes whole seconds from 1 to 3600, not \"soon\""}),
    [](const auto& tested) { return std::string(tested.param.name); });

} // namespace
