// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/GroupList.h"

#include "data/FileSizeLimit.h"
#include "data/Settings.h"
#include "platform/Errors.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Lines = QList<QByteArray>;

// Tests the list of groups and its file, from loading and saving through lookup and editing to the
// order in which groups are shown. A line holds a name padded to 30 characters, then site ids of
// three characters each, up to character 180. Tests work in a temporary current folder, and
// listOf() takes its lines through a real file, so edits start from a loaded list. Edits change
// memory only, and SaveGroups() writes the file.
const QByteArray kDefault = "Default Group                 "; // 30 characters
const QByteArray kEurope = "Europe                        ";

class GroupListTest : public ::testing::Test {
protected:
    // Settings is shared by the whole process, and CurrentGroupSites() reads the group from it.
    // Resetting it before and after keeps the group set by one test out of the next.
    GroupListTest() { Settings = TSettings{}; }
    ~GroupListTest() override { Settings = TSettings{}; }

    QString path() const { return m_cwd.filePath(GroupList::FileName); }
    void writeGroups(const QByteArray& bytes) const { writeFileBytes(path(), bytes); }
    QByteArray groupsFile() const { return readFileBytes(path()); }
    bool fileExists() const { return QFileInfo::exists(path()); }
    // Hidden entries are listed too, so a temporary file left by a failed save shows up even under
    // a hidden name.
    QStringList folderEntries() const {
        return QDir(m_cwd.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // A list holding the given lines, as loading a file of them gives it.
    GroupList listOf(const Lines& lines) const {
        QByteArray text;
        for (const QByteArray& line : lines) {
            text += line + "\r\n";
        }
        // Replaces the groups file of the test, so afterwards the file holds these lines, each
        // with CR LF.
        writeGroups(text);
        GroupList list;
        // With GroupDefault::None no default group can slip into the list.
        list.LoadGroups(GroupDefault::None);
        return list;
    }

    TempCwd m_cwd;
};

// Cutting at 30 also turns a whole line into its name: the default group's line with a01 gives the
// name without the id. An empty name becomes 30 blanks.
TEST(PadGroupName, CutsAndPadsToThirtyCharacters) {
    const QList<std::pair<QByteArray, QByteArray>> cases = {
        {"", QByteArray(30, ' ')},    {"Europe", kEurope},
        {"Default Group", kDefault},  {QByteArray(40, 'x'), QByteArray(30, 'x')},
        {kDefault + "a01", kDefault},
    };
    for (const auto& [name, padded] : cases) {
        EXPECT_EQ(GroupList::PadGroupName(name), padded) << name.constData();
    }
    // The message pads the name itself, so callers can pass it as typed.
    EXPECT_EQ(GroupList::AlreadyCreatedMessage("Europe"), kEurope + " Group already created.");
}

struct FileCase {
    const char* name;
    QByteArray text;
    // The expected lines without their line ends.
    Lines lines;
};

class GroupsFileTest : public GroupListTest, public ::testing::WithParamInterface<FileCase> {};

// Loading accepts any line end and keeps each line's bytes; saving writes CR LF after every line,
// the last one included.
TEST_P(GroupsFileTest, LoadsEveryLineAndSavesItBackWithCrLf) {
    writeGroups(GetParam().text);
    GroupList list;
    // Asks for the default that would be saved, to show that a file that exists, even an empty
    // one, never triggers it.
    list.LoadGroups(GroupDefault::Start);
    EXPECT_EQ(list.lines(), GetParam().lines);
    EXPECT_EQ(groupsFile(), GetParam().text) << "loading must not write";

    list.SaveGroups();
    QByteArray expected;
    for (const QByteArray& line : GetParam().lines) {
        expected += line + "\r\n";
    }
    // An empty list is not written, so the file then keeps the text it had.
    EXPECT_EQ(groupsFile(), GetParam().lines.isEmpty() ? GetParam().text : expected);
}

// 20030 characters, far more than the 180 a group uses; loading and saving must not shorten a
// line.
const QByteArray kLong = kDefault + QByteArray(20000, 'a');

// CR LF counts as one line end, so "one", CR LF, CR LF, LF, "two" has two empty lines between the
// words, not more. The case with a zero byte passes its length, 14, because a QByteArray made from
// a plain literal would stop at that byte.
INSTANTIATE_TEST_SUITE_P(
    Files, GroupsFileTest,
    ::testing::Values(FileCase{"CrLf", kDefault + "a01\r\n" + kEurope + "\r\n", {kDefault + "a01", kEurope}},
                      FileCase{"NoFinalLineEnd", kDefault + "a01\r\n" + kEurope, {kDefault + "a01", kEurope}},
                      FileCase{"LfAndLoneCr", "one\ntwo\rthree\r\n", {"one", "two", "three"}},
                      FileCase{"EmptyLinesKept", "one\r\n\r\n\ntwo", {"one", "", "", "two"}},
                      FileCase{"Empty", "", {}},
                      FileCase{"NulAndHighBytesKept",
                               QByteArray("G\0roup\x80\xff\r\nnext", 14),
                               {QByteArray("G\0roup\x80\xff", 8), "next"}},
                      FileCase{"VeryLongLine", kLong + "\r\n", {kLong}}),
    [](const auto& tested) { return std::string(tested.param.name); });

struct DefaultCase {
    const char* name;
    // Tells LoadGroups() which caller is asking, and so what to put in the list when there is no
    // file.
    GroupDefault fallback;
    Lines lines;
    // Whether loading itself creates the file.
    bool saved;
};

class MissingFileTest : public GroupListTest, public ::testing::WithParamInterface<DefaultCase> {};

// No file is written first, so each case sees the folder empty.
TEST_P(MissingFileTest, GivesTheCallersDefault) {
    GroupList list;
    list.LoadGroups(GetParam().fallback);
    EXPECT_EQ(list.lines(), GetParam().lines);
    EXPECT_EQ(fileExists(), GetParam().saved);
    if (GetParam().saved) {
        EXPECT_EQ(groupsFile(), kDefault + "a01\r\n");
    }
}

// Start alone gives the default group a site, a01, and saves it at once. The two dialogs get the
// name without ids, in memory only, and None leaves the list empty.
INSTANTIATE_TEST_SUITE_P(
    Defaults, MissingFileTest,
    ::testing::Values(DefaultCase{"None", GroupDefault::None, {}, false},
                      DefaultCase{"Start", GroupDefault::Start, {kDefault + "a01"}, true},
                      DefaultCase{"Configure", GroupDefault::ConfigureDialog, {kDefault}, false},
                      DefaultCase{"Groups", GroupDefault::GroupsDialog, {kDefault}, false}),
    [](const auto& tested) { return std::string(tested.param.name); });

// A folder under the file's name exists, so it is not a missing file and no default applies:
// loading has to report an error.
TEST_F(GroupListTest, AFolderInTheFilesPlaceCannotBeReadOrWritten) {
    ASSERT_TRUE(QDir().mkdir(GroupList::FileName));
    GroupList list;
    try {
        list.LoadGroups(GroupDefault::Start);
        ADD_FAILURE() << "no error on loading";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.message().toStdString(), "Cannot open file Quorizer.gop");
    }
    // Gives the list a line, since saving an empty list writes nothing and would raise no error.
    list.AddGroup("Europe");
    try {
        list.SaveGroups();
        ADD_FAILURE() << "no error on saving";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.message().toStdString(), "Cannot create file Quorizer.gop");
    }
    EXPECT_TRUE(QFileInfo(path()).isDir());
    // Nothing else may lie beside the folder, so the failed save has left no temporary file.
    EXPECT_EQ(folderEntries(), QStringList{GroupList::FileName});
}

TEST_F(GroupListTest, AFailedSaveLeavesTheOldFileAndNoTemporaryFile) {
    const QByteArray before = kDefault + "a01\r\n";
    writeGroups(before);
    GroupList list;
    list.LoadGroups(GroupDefault::None);
    list.AddGroup("Europe");
    {
        // The limit is the size of the old file, 35 bytes, while the new text needs 67: the old
        // line and 32 bytes for Europe with its line end. The block ends the limit before the file
        // is checked.
        FileSizeLimit full(before.size());
        EXPECT_THROW(list.SaveGroups(), EFCreateError);
    }
    // The old content has to survive whole, so a failed save must not have started to overwrite
    // it.
    EXPECT_EQ(groupsFile(), before);
    EXPECT_EQ(folderEntries(), QStringList{GroupList::FileName});
}

TEST_F(GroupListTest, AnEmptyListIsNeverWritten) {
    const QByteArray before = kEurope + "a01\r\n";
    writeGroups(before);
    GroupList list;
    list.LoadGroups(GroupDefault::None);
    // Removes the only line, which brings the list to the empty state that SaveGroups() skips.
    list.DeleteGroup("Europe");
    ASSERT_EQ(list.count(), 0);
    list.SaveGroups();
    EXPECT_EQ(groupsFile(), before);
}

struct FindCase {
    // Used as the test's name, since the group names themselves hold blanks or are empty.
    const char* label;
    QByteArray name;
    int position;
};

class FindGroupTest : public GroupListTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindGroupTest, ComparesThePaddedNameCaseSensitively) {
    const GroupList list = listOf(
        {"Default Group", kDefault + "a01", kEurope + "a02", kEurope + "a03", "", QByteArray(30, 'x')});
    EXPECT_EQ(list.FindGroup(GetParam().name), GetParam().position);
}

INSTANTIATE_TEST_SUITE_P(Names, FindGroupTest,
                         ::testing::Values(FindCase{"Unpadded", "Default Group", 1},
                                           FindCase{"Padded", kDefault, 1},
                                           FindCase{"SmallLetters", "default group", -1},
                                           FindCase{"FirstOfTwo", "Europe", 2},
                                           FindCase{"NameWithIds", kEurope + "a02", -1},
                                           FindCase{"LongerThan30", QByteArray(31, 'x'), -1},
                                           FindCase{"Exactly30", QByteArray(30, 'x'), 5},
                                           FindCase{"Empty", "", -1}, FindCase{"Unknown", "Asia", -1}),
                         [](const auto& tested) { return std::string(tested.param.label); });

// The last line has 150 characters of ids and then a99, which starts at character 181 and is
// ignored. Positions -1 and 4 lie outside the four lines and give an empty result, not an error,
// and so does a line shorter than a name.
TEST_F(GroupListTest, SiteIdsAreCharacters31To180) {
    const QByteArray ids = QByteArray(150, 'a');
    const GroupList list = listOf({kEurope, "short", kEurope + "a01a02", kEurope + ids + "a99"});
    const QList<std::pair<int, QByteArray>> cases = {{-1, ""},      {0, ""},  {1, ""},
                                                     {2, "a01a02"}, {3, ids}, {4, ""}};
    for (const auto& [position, expected] : cases) {
        EXPECT_EQ(list.GroupSiteIds(position), expected) << "position " << position;
    }
}

// A rest shorter than three characters is kept as the last piece: "a01a0" gives "a01" and "a0".
TEST(SplitSiteIds, CutsThreeCharacterPieces) {
    const QList<std::pair<QByteArray, Lines>> cases = {
        {"", {}}, {"a01", {"a01"}}, {"a01b02a03", {"a01", "b02", "a03"}}, {"a01a0", {"a01", "a0"}}};
    for (const auto& [ids, pieces] : cases) {
        EXPECT_EQ(GroupList::SplitSiteIds(ids), pieces) << ids.constData();
    }
}

// Returns false and adds nothing if the padded name is already there, so "Europe" and its padded
// form count as one. Case makes a different group. The 40-character name is cut to its first 30.
TEST_F(GroupListTest, AddGroupAppendsOnceAndCutsLongNames) {
    GroupList list = listOf({kDefault + "a01"});
    EXPECT_TRUE(list.AddGroup("Europe"));
    EXPECT_FALSE(list.AddGroup("Europe"));
    EXPECT_FALSE(list.AddGroup(kEurope)); // trailing blanks make no difference
    EXPECT_TRUE(list.AddGroup("europe"));
    EXPECT_TRUE(list.AddGroup(QByteArray(30, 'n') + "0123456789"));
    EXPECT_EQ(list.lines(),
              Lines({kDefault + "a01", kEurope, "europe                        ", QByteArray(30, 'n')}));
    EXPECT_EQ(groupsFile(), kDefault + "a01\r\n") << "the caller saves";
}

// The new name is padded like the old one, which keeps the ids starting at character 31. Renaming
// an unknown group does nothing, and the unpadded first line stays untouched.
TEST_F(GroupListTest, RenameKeepsTheSitesAndThePosition) {
    GroupList list = listOf({"ADSL", kDefault + "a01a02", kEurope + "a03"});
    list.RenameGroup("Default Group", "Home");
    list.RenameGroup("Nowhere", "Else");
    EXPECT_EQ(list.lines(), Lines({"ADSL", "Home                          a01a02", kEurope + "a03"}));
}

TEST_F(GroupListTest, DeleteRemovesExactlyTheGroupsLine) {
    GroupList list = listOf({kDefault + "a01", "ADSL                          a02", kEurope});
    list.DeleteGroup("ADSL");
    list.DeleteGroup("Nowhere");
    EXPECT_EQ(list.lines(), Lines({kDefault + "a01", kEurope}));
}

// Follows one line through its changes: a01, then a01a02, then a02, then no ids. Adding an id
// twice or removing one that is absent leaves the line alone, and a group without sites keeps its
// line.
TEST_F(GroupListTest, TickingAndUntickingSitesRebuildsTheLine) {
    GroupList list = listOf({kDefault + "a01", kEurope});
    EXPECT_EQ(list.AddSiteToGroup(kDefault, "a02"), AddSiteResult::Added);
    EXPECT_EQ(list.line(0), kDefault + "a01a02");
    EXPECT_EQ(list.AddSiteToGroup(kDefault, "a02"), AddSiteResult::AlreadyInGroup);
    EXPECT_EQ(list.line(0), kDefault + "a01a02");
    list.RemoveSiteFromGroup(kDefault, "a01");
    EXPECT_EQ(list.line(0), kDefault + "a02");
    list.RemoveSiteFromGroup(kDefault, "a07");
    EXPECT_EQ(list.line(0), kDefault + "a02");
    list.RemoveSiteFromGroup(kDefault, "a02");
    EXPECT_EQ(list.line(0), kDefault);
    EXPECT_EQ(list.line(1), kEurope);
}

// Taking a01 out of "a01b02" leaves b02, which has no small a in it. Such a rest is not kept, so
// the ids end up empty.
TEST_F(GroupListTest, RemovingTheLastSiteWithAnAClearsTheIds) {
    GroupList list = listOf({kEurope + "a01b02"});
    list.RemoveSiteFromGroup(kEurope, "a01");
    EXPECT_EQ(list.lines(), Lines{kEurope});
}

// Both calls create a missing group at the end of the list. The removal does so too, which leaves
// a line for Asia with a name and no ids.
TEST_F(GroupListTest, SitesGoIntoAGroupThatHasNoLineYet) {
    GroupList list = listOf({kDefault + "a01"});
    EXPECT_EQ(list.AddSiteToGroup("Europe", "a05"), AddSiteResult::Added);
    list.RemoveSiteFromGroup("Asia", "a05");
    EXPECT_EQ(list.lines(), Lines({kDefault + "a01", kEurope + "a05", "Asia                          "}));
}

TEST_F(GroupListTest, AFullGroupRefusesAnotherSite) {
    QByteArray fifty;
    for (int i = 0; i < GroupList::MaxGroupSites; ++i) {
        // Pads the number to two digits, giving a00 to a49, so that each id is three characters
        // wide.
        fifty += "a" + QByteArray::number(i).rightJustified(2, '0');
    }
    // 147 characters are the first 49 ids, a00 to a48, which leaves room for exactly one more.
    GroupList list = listOf({kEurope + fifty.left(147)});
    EXPECT_EQ(list.AddSiteToGroup(kEurope, "a49"), AddSiteResult::Added);
    EXPECT_EQ(list.line(0), kEurope + fifty);
    EXPECT_EQ(list.AddSiteToGroup(kEurope, "a77"), AddSiteResult::GroupFull);
    // Membership is checked before space: a10 is reported as present even though the group is
    // full.
    EXPECT_EQ(list.AddSiteToGroup(kEurope, "a10"), AddSiteResult::AlreadyInGroup);
    EXPECT_EQ(list.line(0), kEurope + fifty);
}

// Loading keeps the whole line, but an edit rebuilds it from the name and characters 31 to 180.
// The 150 letters are 50 equal pieces; one of them goes and 147 letters remain, while "tail" is
// lost.
TEST_F(GroupListTest, EditingALineDropsWhatFollowsCharacter180) {
    GroupList list = listOf({kEurope + QByteArray(150, 'a') + "tail"});
    list.RemoveSiteFromGroup(kEurope, "aaa");
    EXPECT_EQ(list.line(0), kEurope + QByteArray(147, 'a'));
}

struct RunCase {
    const char* name;
    QByteArray file; // null: no file
    // Goes into Settings.Group as it stands, with or without padding.
    QByteArray group;
    Lines sites;
};

class CurrentGroupSitesTest : public GroupListTest, public ::testing::WithParamInterface<RunCase> {};

// The sites come from the file and the group named in Settings, whatever the list held before the
// call.
TEST_P(CurrentGroupSitesTest, ReloadsTheFileAndKeepsIdsWithAnA) {
    // Asks for null, not for empty: an empty QByteArray would still create a file.
    if (!GetParam().file.isNull()) {
        writeGroups(GetParam().file);
    }
    Settings.Group = GetParam().group;
    GroupList list;
    list.AddGroup("stale"); // the reload replaces what was in the list
    EXPECT_EQ(list.CurrentGroupSites(), GetParam().sites);
    EXPECT_EQ(list.FindGroup("stale"), -1);
}

// Only pieces with a small a count, so "a01b02A03" gives a01 alone. A group without a line, a line
// without ids and a missing file all give an empty list instead of an error.
INSTANTIATE_TEST_SUITE_P(
    Runs, CurrentGroupSitesTest,
    ::testing::Values(RunCase{"DefaultGroup", kDefault + "a01a02\r\n", kDefault, {"a01", "a02"}},
                      RunCase{"PiecesWithoutAnADropped", kDefault + "a01b02A03\r\n", kDefault, {"a01"}},
                      RunCase{"UnpaddedSettingFindsTheGroup", kEurope + "a05\r\n", "Europe", {"a05"}},
                      RunCase{"GroupWithoutLine", kDefault + "a01\r\n", "Asia", {}},
                      RunCase{"GroupWithoutIds", kDefault + "\r\n", kDefault, {}},
                      RunCase{"NoFile", QByteArray(), kDefault, {}}),
    [](const auto& tested) { return std::string(tested.param.name); });

// Every window lists groups by the speed their names state, then by name with numbers as numbers.
TEST(GroupOrder, BySpeedThenByNameWithNumbersAsNumbers) {
    // Names that state no speed come first. Units count, so 56 kbit/s is below 1 Mbit/s, and
    // Gigabit falls between 500 Mbit/s and 2.5 Gbit/s. Numbers compare by value, which puts Europe
    // 2 before Europe 10, and case is ignored, so europe leads both.
    const QList<QByteArray> expected = {"Default Group",
                                        "europe",
                                        "Europe 2",
                                        "Europe 10",
                                        "Up to 56 kbit/s",
                                        "Up to 1 Mbit/s - Europe",
                                        "Up to 5 Mbit/s - Europe",
                                        "Up to 10 Mbit/s - Europe",
                                        "Up to 10 Mbit/s - World",
                                        "Up to 20 Mbit/s - Europe",
                                        "Up to 100 Mbit/s - Americas",
                                        "Up to 100 Mbit/s - Asia",
                                        "Up to 200 Mbit/s - Europe",
                                        "Up to 500 Mbit/s - Europe",
                                        "Gigabit - Asia",
                                        "Gigabit - Europe",
                                        "Up to 2.5 Gbit/s"};
    // Every rotation of the list, padded as the file holds the names, sorts back to it.
    for (qsizetype shift = 0; shift < expected.size(); ++shift) {
        QList<QByteArray> names;
        for (qsizetype i = 0; i < expected.size(); ++i)
            names << GroupList::PadGroupName(expected[(i + shift) % expected.size()]);
        // Without this the first round would hand the sort a list already in order.
        std::reverse(names.begin(), names.end());
        // A stable sort leaves names that compare as equal in their input order. After the
        // reversal that order is mostly the wrong one, so a pair ShownBefore() cannot tell apart
        // shows up as a failure.
        std::stable_sort(names.begin(), names.end(), GroupList::ShownBefore);
        QList<QByteArray> trimmed;
        for (const QByteArray& name : names)
            trimmed << name.trimmed();
        EXPECT_EQ(trimmed, expected) << "shift " << shift;
    }
    // Neither goes before the other when only the padding differs.
    EXPECT_FALSE(GroupList::ShownBefore("Europe", GroupList::PadGroupName("Europe")));
    // Asked both ways round, because a comparison for sorting must not put two equal names before
    // each other.
    EXPECT_FALSE(GroupList::ShownBefore(GroupList::PadGroupName("Europe"), "Europe"));
}

} // namespace
