// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProfileFile.h"

#include "data/FileSizeLimit.h"
#include "platform/Errors.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using Lines = QList<QByteArray>;

// Checks splitTextLines on byte strings alone, then ProfileFile on a real file in a temporary
// folder. The read tests write a file and compare what readSection or readString gives; the write
// tests queue changes with writeString, call updateFile and compare the whole file byte by byte.
// The last tests make updateFile fail and check the error and what is left on the disk.
struct SplitCase {
    const char* name;
    QByteArray text;
    Lines lines;
};

class SplitTextLinesTest : public ::testing::TestWithParam<SplitCase> {};

// A line end closes a line and does not start another: "a\r\n" is one line, "\r\n" one empty line,
// and empty text has none. Only CR followed by LF counts as a single end, so "a\n\rb" has an empty
// line in the middle.
TEST_P(SplitTextLinesTest, EndsLinesAtCrLfAndCrLf) {
    EXPECT_EQ(splitTextLines(GetParam().text), GetParam().lines);
}

// The NUL case passes its length, 6, because a QByteArray made from a plain literal would stop at
// the NUL.
INSTANTIATE_TEST_SUITE_P(
    LineEnds, SplitTextLinesTest,
    ::testing::Values(SplitCase{"Empty", "", {}}, SplitCase{"OneLine", "a", {"a"}},
                      SplitCase{"CrLfAtEnd", "a\r\n", {"a"}}, SplitCase{"CrLf", "a\r\nb", {"a", "b"}},
                      SplitCase{"Lf", "a\nb\n", {"a", "b"}}, SplitCase{"LoneCr", "a\rb\r", {"a", "b"}},
                      SplitCase{"OnlyALineEnd", "\r\n", {""}},
                      SplitCase{"EmptyLineKept", "a\r\n\r\nb", {"a", "", "b"}},
                      SplitCase{"LfThenCr", "a\n\rb", {"a", "", "b"}},
                      SplitCase{"NulKept", QByteArray("a\0b\r\nc", 6), {QByteArray("a\0b", 3), "c"}}),
    [](const auto& tested) { return std::string(tested.param.name); });

class ProfileFileTest : public ::testing::Test {
protected:
    // Must stay declared before m_path, whose initialiser uses it. The fixture itself creates no
    // file at that path, so a test can put a file, a folder or nothing there.
    TempCwd m_cwd;
    QString m_path = m_cwd.filePath("test.ini");
};

struct SectionCase {
    const char* name;
    QByteArray text;
    QList<std::pair<QByteArray, QByteArray>> entries; // of section "Speeds"
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from ProfileFileTest.
class ReadSectionTest : public ProfileFileTest, public ::testing::WithParamInterface<SectionCase> {};

TEST_P(ReadSectionTest, GivesTheKeysInFileOrder) {
    writeFileBytes(m_path, GetParam().text);
    QList<std::pair<QByteArray, QByteArray>> entries;
    for (const ProfileEntry& e : ProfileFile(m_path).readSection("Speeds")) {
        entries.append({e.key, e.value});
    }
    EXPECT_EQ(entries, GetParam().entries);
}

// Names match without regard to case, so "a=3" repeats "A" and is dropped. Blanks go from both
// ends of key and value but stay inside, giving "1 2". Quotes go only as a matching pair, so the
// value "s with no closing quote keeps its mark. A second section of the same name is not merged
// into the first.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadSectionTest,
    ::testing::Values(
        SectionCase{"Plain", "[Speeds]\r\nB=2\r\nA=1\r\n", {{"B", "2"}, {"A", "1"}}},
        SectionCase{"SectionCaseIgnored", "[other]\nA=0\n[sPEEDS]\nA=1\n", {{"A", "1"}}},
        SectionCase{"FirstOfRepeatedKeyWins", "[Speeds]\nA=1\nB=2\na=3\n", {{"A", "1"}, {"B", "2"}}},
        SectionCase{"ValueAfterFirstEquals", "[Speeds]\nA=x=y\nB=\n", {{"A", "x=y"}, {"B", ""}}},
        SectionCase{"BlanksAndQuotesDropped",
                    "[Speeds]\n  A =  1 2  \nB=\"q\"\nC='r'\nD=\"s\n",
                    {{"A", "1 2"}, {"B", "q"}, {"C", "r"}, {"D", "\"s"}}},
        SectionCase{"JunkAndCommentsSkipped", "[Speeds]\njunk\n;A=0\n=nokey\n\x01\xff\nA=1\n", {{"A", "1"}}},
        SectionCase{"KeysBeforeAnySectionIgnored", "A=0\n[Speeds]\nB=1\n", {{"B", "1"}}},
        SectionCase{"OnlyTheFirstSectionOfTheName", "[Speeds]\nA=1\n[Speeds]\nB=2\n", {{"A", "1"}}},
        SectionCase{"NoSection", "[Other]\nA=1\n", {}},
        SectionCase{"HighBytesKept", "[Speeds]\nA=\xe9\x80\xff\n", {{"A", "\xe9\x80\xff"}}}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(ProfileFileTest, MissingOrUnreadableFilesReadAsEmpty) {
    EXPECT_TRUE(ProfileFile(m_path).readSection("Speeds").isEmpty());
    // A folder cannot be read as a file even by root, whom a file without read permission would
    // not stop.
    ASSERT_TRUE(QDir().mkdir(m_path));
    EXPECT_TRUE(ProfileFile(m_path).readSection("Speeds").isEmpty());
}

TEST_F(ProfileFileTest, ReadStringFallsBackForMissingKeys) {
    writeFileBytes(m_path, "[Speeds]\nA=1\n");
    const ProfileFile file(m_path);
    EXPECT_EQ(file.readString("speeds", "a", "none"), "1");
    EXPECT_EQ(file.readString("Speeds", "B", "none"), "none");
    EXPECT_EQ(file.readString("Other", "A", "none"), "none");
}

struct WriteCase {
    const char* name;
    QByteArray before; // empty: no file
    QList<std::array<QByteArray, 3>> writes;
    QByteArray after;
};

class WriteStringTest : public ProfileFileTest, public ::testing::WithParamInterface<WriteCase> {};

// The comparison covers untouched lines too: they keep their text and order, but each line end
// becomes CR LF, and a last line without one gains it.
TEST_P(WriteStringTest, ChangesOnlyTheKeysLine) {
    if (!GetParam().before.isEmpty()) {
        writeFileBytes(m_path, GetParam().before);
    }
    ProfileFile file(m_path);
    for (const auto& [section, key, value] : GetParam().writes) {
        file.writeString(section, key, value);
    }
    file.updateFile();
    EXPECT_EQ(readFileBytes(m_path), GetParam().after);
}

// A replaced key keeps its old spelling and place: after B=2 and C=3 are appended, writing b=4
// gives B=4 still ahead of C. New keys go before the blank lines that close the section. The key "
// A" is never found again, so writing it twice adds two lines. CR and LF in a value each turn into
// a blank, hence the two blanks in "A=1  B=2". The lengths 10 and 17 count the bytes around the
// NUL; the result is longer by two CRs and the five bytes of the new line.
INSTANTIATE_TEST_SUITE_P(
    Files, WriteStringTest,
    ::testing::Values(
        WriteCase{"NewFile", "", {{"S", "A", "1"}, {"S", "B", "2"}}, "[S]\r\nA=1\r\nB=2\r\n"},
        WriteCase{"ReplaceInPlaceKeepingJunk",
                  "junk\n[S]\nA=1\n;note\nB=2\nbroken line\n[T]\nA=9\n",
                  {{"s", "a", "7"}},
                  "junk\r\n[S]\r\nA=7\r\n;note\r\nB=2\r\nbroken line\r\n[T]\r\nA=9\r\n"},
        WriteCase{"AppendAfterLastLineOfSection",
                  "[S]\r\nA=1\r\n\r\n[T]\r\nX=1\r\n",
                  {{"S", "B", "2"}},
                  "[S]\r\nA=1\r\nB=2\r\n\r\n[T]\r\nX=1\r\n"},
        WriteCase{"NewSectionAtEnd", "[T]\nX=1", {{"S", "A", "1"}}, "[T]\r\nX=1\r\n[S]\r\nA=1\r\n"},
        WriteCase{
            "FirstOfRepeatedKeyReplaced", "[S]\nA=1\nA=2\n", {{"S", "A", "3"}}, "[S]\r\nA=3\r\nA=2\r\n"},
        WriteCase{"EmptyValue", "[S]\nA=1\n", {{"S", "A", ""}}, "[S]\r\nA=\r\n"},
        WriteCase{"KeysAppendedOneAfterAnotherBeforeTheBlankLines",
                  "[S]\nA=1\n\n\n[T]\nA=1\n",
                  {{"S", "B", "2"}, {"T", "B", "5"}, {"s", "C", "3"}, {"S", "b", "4"}, {"S", "D", "6"}},
                  "[S]\r\nA=1\r\nB=4\r\nC=3\r\nD=6\r\n\r\n\r\n[T]\r\nA=1\r\nB=5\r\n"},
        WriteCase{"NewSectionWrittenTwice",
                  "",
                  {{"S", "A", "1"}, {"T", "A", "2"}, {"s", "A", "3"}, {"S", "B", "4"}},
                  "[S]\r\nA=3\r\nB=4\r\n[T]\r\nA=2\r\n"},
        WriteCase{"AKeyWithBlanksMatchesNoLine",
                  "[S]\nA=1\n",
                  {{"S", " A", "2"}, {"S", " A", "3"}},
                  "[S]\r\nA=1\r\n A=2\r\n A=3\r\n"},
        WriteCase{"OnlyTheFirstSectionOfTheNameIsWritten",
                  "[S]\nA=1\n[s]\nB=1\n",
                  {{"S", "B", "2"}},
                  "[S]\r\nA=1\r\nB=2\r\n[s]\r\nB=1\r\n"},
        WriteCase{"LineBreaksCannotInventKeys", "", {{"S", "A", "1\r\nB=2"}}, "[S]\r\nA=1  B=2\r\n"},
        WriteCase{"NulAndHighBytesKept",
                  QByteArray("[S]\nX=a\0b\n", 10),
                  {{"S", "A", "\xff"}},
                  QByteArray("[S]\r\nX=a\0b\r\nA=\xff\r\n", 17)}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(ProfileFileTest, AFolderInTheFilesPlaceGivesUnableToWrite) {
    ASSERT_TRUE(QDir().mkdir(m_path));
    ProfileFile file(m_path);
    file.writeString("S", "A", "1");
    try {
        file.updateFile();
        // Without this, an updateFile that raised nothing would pass the test unnoticed.
        FAIL() << "no error";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.message(), "Unable to write to " + m_path);
    }
    // A failed update must not have removed the folder to make room for the file.
    EXPECT_TRUE(QFileInfo(m_path).isDir());
}

TEST_F(ProfileFileTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    const QByteArray before = "[S]\r\nA=1\r\n";
    writeFileBytes(m_path, before);
    ProfileFile file(m_path);
    file.writeString("S", "B", QByteArray(100, '2'));
    {
        // The old file has 10 bytes and the new text would have 114, so the limit stops the write.
        // It applies only within this block, after the old file has been written.
        FileSizeLimit full(before.size());
        EXPECT_THROW(file.updateFile(), EIniFileException);
    }
    EXPECT_EQ(readFileBytes(m_path), before);
    // QDir::Hidden matters here: without it a leftover whose name starts with a dot would not be
    // listed.
    EXPECT_EQ(QDir(m_cwd.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"test.ini"});
}

} // namespace
