// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/SpeedList.h"

#include "data/FileSizeLimit.h"
#include "platform/Errors.h"
#include "platform/ProfileFile.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using Speeds = QList<QByteArray>;

// Checks how the list of connection speeds travels between memory and the [ConnectionSpeeds]
// section of Quorizer.ini in a scratch working directory. LoadSpeeds takes the section's non-empty
// values in file order and falls back to the defaults when there are none; SaveSpeeds writes the
// list under Speed0, Speed1 and so on, leaving other lines in place. The tests compare whole files
// byte for byte, so line ends, key spelling and line order all count. This text is what saving the
// defaults into an empty directory must give.
const QByteArray kDefaultFile = "[ConnectionSpeeds]\r\n"
                                "Speed0=Auto Detect\r\n"
                                "Speed1=28800\r\n"
                                "Speed2=33600\r\n"
                                "Speed3=56000\r\n"
                                "Speed4=64000\r\n"
                                "Speed5=128000\r\n";

class SpeedListTest : public ::testing::Test {
protected:
    // Built from the scratch directory, not from SpeedsFilePath, so that a wrong path from that
    // function cannot hide itself.
    QString path() const { return m_cwd.filePath("Quorizer.ini"); }

    TempCwd m_cwd;
};

TEST_F(SpeedListTest, TheFileLiesInTheWorkingDirectory) {
    const QFileInfo file(SpeedsFilePath());
    EXPECT_EQ(file.fileName(), "Quorizer.ini");
    EXPECT_TRUE(file.isAbsolute());
    // Both sides are made canonical because the temp folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QDir(file.absolutePath()).canonicalPath(), QDir(m_cwd.path()).canonicalPath());
}

TEST_F(SpeedListTest, WithoutAFileTheDefaultsAreSavedAsTheirSection) {
    const Speeds speeds = LoadSpeeds();
    EXPECT_EQ(speeds, Speeds({"Auto Detect", "28800", "33600", "56000", "64000", "128000"}));
    EXPECT_EQ(speeds, DefaultSpeeds());
    // Loading alone must not create the file; only the save below does.
    EXPECT_FALSE(QFileInfo::exists(path()));
    SaveSpeeds(speeds);
    EXPECT_EQ(readFileBytes(path()), kDefaultFile);
}

struct LoadCase {
    const char* name;
    QByteArray file;
    Speeds speeds;
};

class LoadSpeedsTest : public SpeedListTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadSpeedsTest, TakesTheValuesInFileOrder) {
    writeFileBytes(path(), GetParam().file);
    EXPECT_EQ(LoadSpeeds(), GetParam().speeds);
}

// The number in a key does not set the order: Speed2 written first is loaded first, and a key such
// as Other counts as well. SPEED0 repeats Speed0 because case is ignored, and the first value
// wins. A section with only empty values acts like a missing one.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadSpeedsTest,
    ::testing::Values(
        LoadCase{
            "FileOrderNotKeyNumbers", "[ConnectionSpeeds]\nSpeed2=b\nSpeed0=a\nOther=c\n", {"b", "a", "c"}},
        LoadCase{"EmptyValuesGiveNoEntry",
                 "[ConnectionSpeeds]\nSpeed0=Auto\nSpeed1=\nSpeed2=9600\n",
                 {"Auto", "9600"}},
        LoadCase{"RepeatedKeyCountsOnce", "[connectionspeeds]\nSpeed0=a\nSPEED0=b\nSpeed1=c\n", {"a", "c"}},
        LoadCase{"JunkLinesIgnored",
                 "\x01junk\n[ConnectionSpeeds]\nnot a key\n;Speed9=1\nSpeed0=a\n[Other]\nX=1\n",
                 {"a"}},
        LoadCase{"OnlyEmptyValues", "[ConnectionSpeeds]\nSpeed0=\n", DefaultSpeeds()},
        LoadCase{"NoSection", "[Other]\nSpeed0=1\n", DefaultSpeeds()},
        LoadCase{"EmptyFile", "", DefaultSpeeds()}),
    [](const auto& tested) { return std::string(tested.param.name); });

// The same obstacle is treated in two ways: a load quietly gives the defaults, while a save
// throws, so the user's list is not lost unnoticed.
TEST_F(SpeedListTest, AFolderInTheFilesPlaceReadsAsDefaultsAndCannotBeWritten) {
    ASSERT_TRUE(QDir().mkdir(path()));
    EXPECT_EQ(LoadSpeeds(), DefaultSpeeds());
    try {
        SaveSpeeds(DefaultSpeeds());
        // Reached only if the save did not throw; without it the test would pass with no error
        // raised.
        FAIL() << "no error";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.message(), "Unable to write to " + SpeedsFilePath());
    }
    EXPECT_TRUE(QFileInfo(path()).isDir());
}

TEST_F(SpeedListTest, AnAddedSpeedBecomesSpeed6) {
    SaveSpeeds(DefaultSpeeds());
    // A key's number is the position in the list. The six defaults hold 0 to 5, so the seventh
    // entry becomes Speed6 and is added after them.
    SaveSpeeds(DefaultSpeeds() << "256000");
    EXPECT_EQ(readFileBytes(path()), kDefaultFile + "Speed6=256000\r\n");
    EXPECT_EQ(LoadSpeeds(), DefaultSpeeds() << "256000");
}

TEST_F(SpeedListTest, AnAddedEmptySpeedIsSavedAndGoneNextTime) {
    SaveSpeeds(DefaultSpeeds() << "");
    EXPECT_EQ(readFileBytes(path()), kDefaultFile + "Speed6=\r\n");
    // The save keeps the place as "Speed6=", but a load skips empty values, so six entries come
    // back.
    EXPECT_EQ(LoadSpeeds(), DefaultSpeeds());
}

// Keys and the section are found whatever their letter case: a save replaces the lines in place,
// with their spelling, instead of adding second ones that a load would never see.
TEST_F(SpeedListTest, KeysWrittenInOtherLetterCaseAreFoundForReadsAndWrites) {
    writeFileBytes(path(), "[CONNECTIONSPEEDS]\r\nsPEED0=Auto\r\nSPEED1=9600\r\nspeed2=14400\r\n");
    EXPECT_EQ(LoadSpeeds(), Speeds({"Auto", "9600", "14400"}));
    // The first three values replace existing lines and keep their spelling; the fourth finds no
    // Speed3, so that line is added in the usual spelling.
    SaveSpeeds({"Auto Detect", "19200", "28800", "33600"});
    EXPECT_EQ(readFileBytes(path()),
              "[CONNECTIONSPEEDS]\r\nsPEED0=Auto Detect\r\nSPEED1=19200\r\nspeed2=28800\r\nSpeed3=33600\r\n");
    EXPECT_EQ(LoadSpeeds(), Speeds({"Auto Detect", "19200", "28800", "33600"}));
    ProfileFile file(path());
    // Reads through ProfileFile directly; "none" would come back if the key were not found.
    EXPECT_EQ(file.readString("ConnectionSpeeds", "Speed1", "none"), "19200");
    EXPECT_EQ(file.readString("connectionspeeds", "SPEED2", "none"), "28800");
}

TEST_F(SpeedListTest, AKeyOfAnotherNameStaysAndItsValueAppearsTwice) {
    writeFileBytes(path(), "[ConnectionSpeeds]\r\nFast=64000\r\n");
    const Speeds speeds = LoadSpeeds();
    EXPECT_EQ(speeds, Speeds{"64000"});
    SaveSpeeds(speeds);
    // The value came from Fast, but a save writes by position to Speed0. No such line exists, so
    // one is added and Fast stays, which makes the next load return both.
    EXPECT_EQ(readFileBytes(path()), "[ConnectionSpeeds]\r\nFast=64000\r\nSpeed0=64000\r\n");
    EXPECT_EQ(LoadSpeeds(), Speeds({"64000", "64000"}));
}

TEST_F(SpeedListTest, OtherSectionsAndJunkSurviveASave) {
    writeFileBytes(path(),
                   "; note\n[Window]\nTop=3\n\n[ConnectionSpeeds]\nSpeed0=Auto Detect\nbroken\n\n[Z]\nA=1");
    SaveSpeeds({"Auto Detect", "9600"});
    // Speed1 goes behind the section's last non-blank line, ahead of the blank line before [Z].
    // Every line now ends in CR LF, including the last, which had no line end.
    EXPECT_EQ(readFileBytes(path()), "; note\r\n[Window]\r\nTop=3\r\n\r\n[ConnectionSpeeds]\r\nSpeed0=Auto "
                                     "Detect\r\nbroken\r\nSpeed1=9600\r\n\r\n[Z]\r\nA=1\r\n");
}

TEST_F(SpeedListTest, AFailedSaveLeavesTheOldFile) {
    SaveSpeeds(DefaultSpeeds());
    {
        // The limit equals the size of the old file, and the added Speed6 line needs 15 bytes
        // more, so the save cannot finish. The block ends the limit's lifetime before the checks.
        FileSizeLimit full(kDefaultFile.size());
        EXPECT_THROW(SaveSpeeds(DefaultSpeeds() << "256000"), EIniFileException);
    }
    EXPECT_EQ(readFileBytes(path()), kDefaultFile);
    // Hidden files are listed too, so a leftover from the failed save would show up here.
    EXPECT_EQ(QDir(m_cwd.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Quorizer.ini"});
}

} // namespace
