// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/Placement.h"

#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/LocaleFormat.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Checks WindowPlacement, which keeps window bounds as text lines, mostly against real files in a
// temporary folder. StackRest loads the file's lines, or creates the file, and gives the bounds
// found for a key or else the defaults passed in; StackSave then writes the loaded lines back with
// the key's line changed or added. Every test here calls StackRest before StackSave on the same
// object, because the saved text is built from what was loaded. The static helpers that parse a
// number, choose the file's path and fit bounds to screens are tested without that load and save
// cycle.
constexpr PlacementBounds Defaults{246, 128, 730, 559};

// A fixed clock and an English locale, so that the file's first line is known to the byte.
class PlacementTest : public ::testing::Test {
protected:
    // Both setters are static, so the replaced locale and clock outlast this object until the
    // destructor resets them.
    PlacementTest() {
        LocaleFormat::setLocaleForTest(QLocale(QLocale::English, QLocale::UnitedStates));
        Clock::setNowForTest(QDateTime(QDate(2024, 3, 9), QTime(14, 5, 7)));
    }
    // Without the resets, tests that run later in the same process would still see the fixed time
    // and locale.
    ~PlacementTest() override {
        Clock::resetForTest();
        LocaleFormat::resetForTest();
    }

    QString path() const { return cwd.filePath(QStringLiteral("quorizer.wqz")); }
    // Raw bytes, so that the comparisons also see which line ends were written.
    QByteArray bytes() const { return readFileBytes(path()); }

    // As a member it exists before the constructor's body runs and goes after the destructor's, so
    // path() points into a living folder for the whole test.
    TempCwd cwd;
};

// The fixture's 14:05:07 on 9 March 2024 in US English: month first, two-digit year, and a
// twelve-hour clock that turns 14 into 2 PM.
const QByteArray FirstLine = "New Screen-File created: 3/9/24 - 2:05:07 PM";

TEST_F(PlacementTest, FirstOpeningCreatesTheFileWithItsFirstLineAndGivesTheDefaults) {
    EXPECT_EQ(WindowPlacement::FirstLine(), FirstLine);

    WindowPlacement placement(path());
    // The file does not exist yet. StackRest makes it with the first line alone; the defaults it
    // returns are not stored.
    EXPECT_EQ(placement.StackRest("Quorizer Report", Defaults), Defaults);
    EXPECT_EQ(bytes(), FirstLine + "\r\n");

    // Saving bounds equal to the defaults still adds a line, so the file tells a saved window from
    // one never saved.
    placement.StackSave("Quorizer Report", 246, 128, 730, 559);
    EXPECT_EQ(bytes(), FirstLine + "\r\nQuorizer Report: L246 T128 W730 H559   XXX\r\n");
}

TEST_F(PlacementTest, StoredBoundsComeBackInANewWindowNegativeEdgesIncluded) {
    WindowPlacement first(path());
    first.StackRest("Quorizer Report", Defaults);
    first.StackSave("Quorizer Report", -1200, -5, 800, 600);

    // A second object has loaded nothing yet, so the bounds it returns must come from the disk and
    // not from the first one's memory.
    WindowPlacement second(path());
    EXPECT_EQ(second.StackRest("Quorizer Report", Defaults), (PlacementBounds{-1200, -5, 800, 600}));
    // The minus sign follows the letter directly; a blank between them would end the number before
    // it began.
    EXPECT_TRUE(bytes().contains("Quorizer Report: L-1200 T-5 W800 H600   XXX\r\n"));
}

// StackRest on a file that exists: which line is taken, what comes back, and what the file holds after.
struct RestCase {
    // Becomes the end of the test's name, so it must be unique in its table and hold only
    // characters that GoogleTest accepts there.
    const char* name;
    QByteArray file;
    QByteArray key;
    PlacementBounds expected;
    // Differs from the file before in the OtherLineEnds case only; elsewhere a load must leave the
    // bytes as they were.
    QByteArray fileAfter;
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class PlacementRest : public PlacementTest, public ::testing::WithParamInterface<RestCase> {};

TEST_P(PlacementRest, TakesTheLastLineContainingTheKey) {
    const RestCase& c = GetParam();
    writeFileBytes(path(), c.file);
    WindowPlacement placement(path());
    EXPECT_EQ(placement.StackRest(c.key, Defaults), c.expected);
    // Compared after StackRest alone, with no StackSave, so whatever changed in the file was
    // changed by the load.
    EXPECT_EQ(bytes(), c.fileAfter);
}

// One bad number spoils the whole line: with T2x, or with no H at all, the defaults come back for
// all four bounds, not just for the bad one. In LastOfTwo the second line wins, giving 5, 6, 7, 8.
// An existing empty file is not treated like a missing one: it does not get the first line.
INSTANTIATE_TEST_SUITE_P(
    Lines, PlacementRest,
    ::testing::Values(
        RestCase{"OneLine",
                 "Head\r\nQuorizer Report: L1 T2 W3 H4   XXX\r\n",
                 "Quorizer Report",
                 {1, 2, 3, 4},
                 "Head\r\nQuorizer Report: L1 T2 W3 H4   XXX\r\n"},
        RestCase{"LastOfTwo",
                 "Head\r\nQuorizer Report: L1 T2 W3 H4   XXX\r\nQuorizer Report: L5 T6 W7 H8   XXX\r\n",
                 "Quorizer Report",
                 {5, 6, 7, 8},
                 "Head\r\nQuorizer Report: L1 T2 W3 H4   XXX\r\nQuorizer Report: L5 T6 W7 H8   XXX\r\n"},
        // The key is searched as part of a line, letter case mattering.
        RestCase{
            "SortCaptionIsNotTheKey",
            "Head\r\nQuorizer Report: L1 T2 W3 H4   XXX\r\nQuorizer  - 15 milliseconds to sort: L9 T9 W9 "
            "H9   XXX\r\n",
            "Quorizer Report",
            {1, 2, 3, 4},
            "Head\r\nQuorizer Report: L1 T2 W3 H4   XXX\r\nQuorizer  - 15 milliseconds to sort: L9 T9 W9 "
            "H9   XXX\r\n"},
        RestCase{"CaseMatters", "Head\r\nquorizer report: L1 T2 W3 H4   XXX\r\n", "Quorizer Report", Defaults,
                 "Head\r\nquorizer report: L1 T2 W3 H4   XXX\r\n"},
        RestCase{"NoLineForTheKey", "Head\r\nOther: L1 T2 W3 H4   XXX\r\n", "Quorizer Report", Defaults,
                 "Head\r\nOther: L1 T2 W3 H4   XXX\r\n"},
        RestCase{"UnconvertibleNumber", "Head\r\nQuorizer Report: L1 T2x W3 H4   XXX\r\n", "Quorizer Report",
                 Defaults, "Head\r\nQuorizer Report: L1 T2x W3 H4   XXX\r\n"},
        RestCase{"MissingMarker", "Head\r\nQuorizer Report: L1 T2 W3   XXX\r\n", "Quorizer Report", Defaults,
                 "Head\r\nQuorizer Report: L1 T2 W3   XXX\r\n"},
        // Bare LF and CR end lines too; the file is written back with CR LF, its last line ended.
        RestCase{"OtherLineEnds",
                 "Head\nQuorizer Report: L1 T2 W3 H4   XXX\rTail",
                 "Quorizer Report",
                 {1, 2, 3, 4},
                 "Head\r\nQuorizer Report: L1 T2 W3 H4   XXX\r\nTail\r\n"},
        RestCase{"EmptyFileStaysEmpty", "", "Quorizer Report", Defaults, ""}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(PlacementTest, StackSaveReplacesTheKeysLastLineOrAppendsOne) {
    writeFileBytes(path(),
                   "Head\r\nA: L1 T1 W1 H1   XXX\r\nB: L2 T2 W2 H2   XXX\r\nA: L3 T3 W3 H3   XXX\r\n");
    WindowPlacement placement(path());
    placement.StackRest("A", Defaults);
    // Of the two lines for A only the lower one changes, from L3 T3 W3 H3 to L7 T8 W9 H10, and it
    // keeps its place; L1 T1 W1 H1 stays.
    placement.StackSave("A", 7, 8, 9, 10);
    // C was never asked for with StackRest. The one load made for A serves this save too, and the
    // result of the save before it is kept.
    placement.StackSave("C", 4, 4, 4, 4);
    EXPECT_EQ(bytes(), "Head\r\nA: L1 T1 W1 H1   XXX\r\nB: L2 T2 W2 H2   XXX\r\nA: L7 T8 W9 H10   XXX\r\n"
                       "C: L4 T4 W4 H4   XXX\r\n");
}

TEST_F(PlacementTest, StackSaveWritesTheLinesItLoadedWithoutReadingTheFileAgain) {
    WindowPlacement placement(path());
    placement.StackRest("Quorizer Report", Defaults);
    // Replaces the file behind the object's back, after its lines were loaded.
    writeFileBytes(path(), "Changed meanwhile\r\n");
    placement.StackSave("Quorizer Report", 1, 2, 3, 4);
    // The text written meanwhile is gone: the lines held in the object win over those on the disk.
    EXPECT_EQ(bytes(), FirstLine + "\r\nQuorizer Report: L1 T2 W3 H4   XXX\r\n");
}

// A file that cannot be read gives the defaults and is left as it is; one that cannot be written gives
// the defaults all the same. Neither raises.
TEST_F(PlacementTest, AnUnreadableFileGivesTheDefaultsAndIsLeftAlone) {
    // A folder under the file's name cannot be read as a file whatever the user's rights, which
    // removing permissions would not ensure for root.
    ASSERT_TRUE(QDir().mkdir(path()));
    WindowPlacement placement(path());
    EXPECT_EQ(placement.StackRest("Quorizer Report", Defaults), Defaults);
    // The load before it failed, so this save must neither raise nor put a file in the folder's
    // place.
    placement.StackSave("Quorizer Report", 1, 2, 3, 4);
    EXPECT_TRUE(QFileInfo(path()).isDir());
}

TEST_F(PlacementTest, AnUnwritableFileGivesTheDefaults) {
    // A regular file used as a parent folder makes each path below it impossible to create.
    writeFileBytes(cwd.filePath(QStringLiteral("plain")), "not a folder");
    const QString inside = cwd.filePath(QStringLiteral("plain/quorizer.wqz"));
    WindowPlacement placement(inside);
    EXPECT_EQ(placement.StackRest("Quorizer Report", Defaults), Defaults);
    EXPECT_NO_THROW(placement.StackSave("Quorizer Report", 1, 2, 3, 4));
    EXPECT_EQ(readFileBytes(cwd.filePath(QStringLiteral("plain"))), "not a folder");
}

struct NumberCase {
    const char* name;
    // Starts with a blank, so a letter in the middle of a word is not taken for the marker.
    const char* marker;
    QByteArray line;
    qint32 expected; // unused when the line does not convert
    bool converts;
};

// Needs neither the temporary folder nor the fixed clock, as PlacementNumber works on the line it
// is given.
class PlacementNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(PlacementNumberTest, ReadsTheNumberAfterTheFirstMarker) {
    const NumberCase& c = GetParam();
    if (c.converts) {
        EXPECT_EQ(WindowPlacement::PlacementNumber(c.marker, c.line), c.expected);
    } else {
        // This is the exception behind the defaults in the table above; StackRest does not let it
        // out to its caller.
        EXPECT_THROW(WindowPlacement::PlacementNumber(c.marker, c.line), EConvertError);
    }
}

// The number runs from the marker to the next blank and may be a minus and decimal digits within
// 32 signed bits: 2147483647 passes, 2147483648 raises. In NinetyNineCharacters 98 zeros and the 5
// fill the limit, so the 7 is dropped and the result is 5. In MarkerInsideKey the blank and L of
// "My Lab" match first, leaving "ab:", which does not convert although L5 follows.
INSTANTIATE_TEST_SUITE_P(
    Numbers, PlacementNumberTest,
    ::testing::Values(NumberCase{"Left", " L", "Quorizer Report: L246 T128 W730 H559   XXX", 246, true},
                      NumberCase{"Height", " H", "Quorizer Report: L246 T128 W730 H559   XXX", 559, true},
                      NumberCase{"Negative", " L", "Q: L-1200 T1 W1 H1   XXX", -1200, true},
                      NumberCase{"Largest", " W", "Q: W2147483647 ", 2147483647, true},
                      NumberCase{"Smallest", " W", "Q: W-2147483648 ", -2147483648, true},
                      NumberCase{"TooLarge", " W", "Q: W2147483648 ", 0, false},
                      NumberCase{"Letters", " T", "Q: L1 T12ab W1 H1   XXX", 0, false},
                      NumberCase{"PlusSign", " T", "Q: T+5 ", 0, false},
                      NumberCase{"Hex", " T", "Q: T0x10 ", 0, false},
                      NumberCase{"LoneMinus", " T", "Q: T- ", 0, false},
                      NumberCase{"NothingAfterMarker", " H", "Q: H", 0, false},
                      NumberCase{"NoMarker", " H", "Q: L1 T1 W1", 0, false},
                      // Up to the end of the line when no blank follows.
                      NumberCase{"AtLineEnd", " H", "Q: H42", 42, true},
                      // At most 99 characters after the marker: the 100th digit is not read.
                      NumberCase{"NinetyNineCharacters", " L", " L" + QByteArray(98, '0') + "57", 5, true},
                      // The first occurrence counts, even inside the key.
                      NumberCase{"MarkerInsideKey", " L", "My Lab: L5 T1 W1 H1   XXX", 0, false}),
    [](const auto& tested) { return std::string(tested.param.name); });

// Where the file lies: beside the executable, or in the user's folder when that cannot be written.
TEST(PlacementFile, LiesBesideTheExecutableOrInTheFallbackFolder) {
    TempCwd cwd;
    // Not created here: the path is expected below it all the same.
    const QString fallback = cwd.filePath(QStringLiteral("config"));
    // The dot in the folder's name checks that the suffix is cut from the file name and not from
    // the whole path.
    ASSERT_TRUE(QDir().mkpath(cwd.filePath(QStringLiteral("bin.d"))));
    writeFileBytes(cwd.filePath(QStringLiteral("file")), "x");
    struct Case {
        QString executable;
        QString expected;
    };
    // Only the last suffix gives way to .wqz, so quorizer.x.exe becomes quorizer.x.wqz. The
    // fallback folder changes where the file lies, not how its name is made.
    const Case cases[] = {
        {cwd.filePath(QStringLiteral("bin.d/quorizer")), cwd.filePath(QStringLiteral("bin.d/quorizer.wqz"))},
        {cwd.filePath(QStringLiteral("bin.d/quorizer.bin")),
         cwd.filePath(QStringLiteral("bin.d/quorizer.wqz"))},
        {cwd.filePath(QStringLiteral("bin.d/quorizer.x.exe")),
         cwd.filePath(QStringLiteral("bin.d/quorizer.x.wqz"))},
        // Folders that cannot be written: missing, or a file in place of the folder.
        {cwd.filePath(QStringLiteral("missing/quorizer")), fallback + QStringLiteral("/quorizer.wqz")},
        {cwd.filePath(QStringLiteral("file/quorizer.exe")), fallback + QStringLiteral("/quorizer.wqz")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowPlacement::PlacementFileFor(c.executable, fallback), c.expected)
            << c.executable.toStdString();
}

TEST(PlacementFile, TheConfigurationFolderAndTheProgramsFile) {
    // The test main points the user's configuration folder at a private one.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset variable reads as empty, and the folder expected below would then be a relative
    // one.
    ASSERT_FALSE(config.isEmpty());
    EXPECT_EQ(WindowPlacement::ConfigFolder(), QDir(config).filePath(QStringLiteral("Quorizer")));

    // A path given to the constructor is kept as it is; this test neither creates nor opens the
    // file.
    EXPECT_EQ(WindowPlacement(QStringLiteral("/tmp/elsewhere.wqz")).fileName(),
              QStringLiteral("/tmp/elsewhere.wqz"));
    // With no path given, the name follows the running executable, here the test program itself,
    // so its folder has to be writable for this to hold.
    const QFileInfo program(QCoreApplication::applicationFilePath());
    EXPECT_EQ(WindowPlacement().fileName(),
              QDir(program.path()).filePath(program.completeBaseName() + QStringLiteral(".wqz")));
}

} // namespace

namespace {

struct FitCase {
    const char* name;
    PlacementBounds given;
    PlacementBounds fitted;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of FitCase.
// Failures then show the case's name instead of raw bytes.
void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

class FitToAreasTest : public ::testing::TestWithParam<FitCase> {};

// A primary screen of 1920 by 1040 available pixels and a second one of 1280 by 1024 left of it.
const QList<QRect> Screens{QRect(0, 0, 1920, 1040), QRect(-1280, 0, 1280, 1024)};

// The screens are passed in as plain rectangles, so the result does not depend on the display of
// the machine that runs the test.
TEST_P(FitToAreasTest, CutsAbsurdSizesAndBringsLostWindowsBack) {
    EXPECT_EQ(GetParam().fitted, WindowPlacement::FitToAreas(GetParam().given, Screens));
}

// Sizes are cut to the screen first, then the window is moved. FarRightBroughtBack ends at 1920 -
// 730 = 1190 and 1040 - 559 = 481. TooTallOnTheLeftScreenCutThere is cut to that screen's 1024,
// not to 1040, and keeps its left edge. A window that sticks out only a little, as at top -20, is
// not moved. In HugeSizeCutAndWithin left plus width exceeds 32 signed bits, so the right edge
// needs a wider type.
INSTANTIATE_TEST_SUITE_P(
    Placement, FitToAreasTest,
    ::testing::Values(
        FitCase{"TheFormsBoundsStay", {246, 128, 730, 559}, {246, 128, 730, 559}},
        FitCase{"HugeSizeCutAndWithin", {246, 128, 2147483647, 2147483647}, {0, 0, 1920, 1040}},
        FitCase{"TooWideMovedWithin", {1500, 100, 2000, 559}, {0, 100, 1920, 559}},
        FitCase{"FarRightBroughtBack", {40000, 30000, 730, 559}, {1190, 481, 730, 559}},
        FitCase{"MostNegativeBroughtBack", {-2147483647 - 1, -2147483647 - 1, 730, 559}, {0, 0, 730, 559}},
        FitCase{"OnTheLeftScreenStays", {-1200, 40, 740, 570}, {-1200, 40, 740, 570}},
        FitCase{"TooTallOnTheLeftScreenCutThere", {-1200, 40, 740, 5000}, {-1200, 0, 740, 1024}},
        FitCase{"PartlyAboveTheTopStays", {10, -20, 731, 560}, {10, -20, 731, 560}},
        FitCase{"NoSizeGetsOnePixel", {100, 100, 0, -5}, {100, 100, 1, 1}}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(FitToAreas, WithoutScreensNothingChanges) {
    // With the two screens above these same bounds would become 0, 0, 1920, 1040; an empty list
    // must skip the size cut as well as the move.
    const PlacementBounds huge{246, 128, 2147483647, 2147483647};
    EXPECT_EQ(huge, WindowPlacement::FitToAreas(huge, {}));
}

} // namespace
