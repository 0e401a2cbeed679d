// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/Performance.h"
#include "measure/RunFixture.h"
#include "support/ClosedPort.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace std::chrono_literals;

namespace {

const QString FailurePrefix = QStringLiteral(
    "Information: Hi!  Please check you connection because I got the following\n\rmessage whilst trying to "
    "quorize:\n\r\n\r");

FixtureResponse testFile(qint64 size) {
    return FixtureResponse::generated(size).chunks(4096, 1ms);
}

// ---------------------------------------------------------------------------------------------------
// Progress of a run whose files arrive

struct ProgressCase {
    const char* label;
    QByteArray group;              // the IDs of the run
    QList<qint32> expectedSizes;   // of a01, a02 in the site table
    QList<qint64> deliveredSizes;  // what the server sends for a01, a02
    QList<int> lastPercentPerSite; // the bar's percentage when each document ended
    QList<int> lastWidthPerSite;
};
void PrintTo(const ProgressCase& c, std::ostream* os) {
    *os << c.label;
}

class RunProgress : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(RunProgress, BarFollowsTheSitesAndOneLinePerSiteIsLogged) {
    const ProgressCase& c = GetParam();
    RunFixture f;
    f.addSite("a01", c.expectedSizes.at(0), testFile(c.deliveredSizes.at(0)));
    f.addSite("a02", c.expectedSizes.at(1), testFile(c.deliveredSizes.at(1)));
    f.writeGroup(c.group);

    // While the downloads go on both buttons are disabled, and a second press starts nothing.
    f.view.onProgress = [&](int percent) {
        EXPECT_FALSE(f.view.reportEnabled) << percent;
        if (percent > 0) {
            EXPECT_FALSE(f.view.analyseEnabled) << percent;
            f.run.btnAnalyseClick();
        }
    };
    ASSERT_TRUE(f.press());
    EXPECT_TRUE(f.lastCompleted);

    EXPECT_EQ(f.view.lastPercentPerSite(), c.lastPercentPerSite);
    ASSERT_FALSE(f.view.progress.isEmpty());
    const auto& first = f.view.progress.first();
    EXPECT_EQ(first.percent, 0);
    EXPECT_EQ(first.width, 0);
    EXPECT_EQ(first.caption, QStringLiteral("0% complete."));
    QList<int> lastWidths;
    for (qsizetype i = 0; i < f.view.progress.size(); ++i) {
        const auto& p = f.view.progress.at(i);
        EXPECT_EQ(p.caption, QStringLiteral("%1% complete.").arg(p.percent));
        EXPECT_EQ(p.width, p.percent * 283 / 100);
        if (i > 0) {
            // The window is told only of a visible change.
            const auto& before = f.view.progress.at(i - 1);
            EXPECT_TRUE(p.percent != before.percent || p.width != before.width);
            EXPECT_GE(p.percent, before.percent);
        }
        if (p.site > lastWidths.size()) {
            lastWidths.resize(p.site);
        }
        lastWidths[p.site - 1] = p.width;
    }
    EXPECT_EQ(lastWidths, c.lastWidthPerSite);
    EXPECT_EQ(f.run.downloadBarWidth(), c.lastWidthPerSite.last());

    const QList<QByteArray> ids = GroupList::SplitSiteIds(c.group);
    QStringList paths;
    for (const QByteArray& id : ids) {
        paths << QStringLiteral("/%1.bin").arg(QString::fromLatin1(id));
    }
    EXPECT_EQ(f.requestedPaths(), paths);
    EXPECT_EQ(f.view.calls, (QStringList{QStringLiteral("panel 1"), QStringLiteral("panel 2")}));
    EXPECT_TRUE(f.view.analyseEnabled);
    EXPECT_TRUE(f.view.reportEnabled);
    EXPECT_TRUE(f.display.resultAnimating());

    const QList<QByteArray> lines = f.logLines();
    ASSERT_EQ(lines.size(), ids.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QList<QByteArray> fields = TLogClass::SplitLine(lines.at(i).chopped(1));
        ASSERT_EQ(fields.size(), 9);
        EXPECT_EQ(fields.at(5), ids.at(i));
        EXPECT_EQ(fields.at(7), QByteArray::number(f.run.averagePercent()));
        EXPECT_EQ(fields.at(2), QByteArray("Direct Connection"));
        EXPECT_EQ(fields.at(6), Settings.Group);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunProgress,
    ::testing::Values(
        ProgressCase{"Complete", "a01a02", {36864, 36864}, {36864, 36864}, {50, 100}, {141, 283}},
        ProgressCase{"FirstHalf", "a01a02", {36864, 36864}, {18432, 36864}, {25, 75}, {70, 212}},
        ProgressCase{"ExpectedSizeZero", "a01a02", {0, 0}, {18432, 36864}, {25, 75}, {70, 212}},
        ProgressCase{"MoreThanExpected", "a01a02", {1000, 36864}, {5000, 36864}, {50, 100}, {141, 283}},
        ProgressCase{"SameSiteTwice", "a01a01", {36864, 36864}, {36864, 36864}, {50, 100}, {141, 283}}),
    [](const ::testing::TestParamInfo<ProgressCase>& tested) { return std::string(tested.param.label); });

// ---------------------------------------------------------------------------------------------------
// The log lines: each dated when its first body bytes arrived, with the state of the moment it was
// stopped (speed) or written (service, group, tweak).

struct LogCase {
    const char* label;
    bool changeDuringSecondSite;
    QList<QByteArray> lines;
};
void PrintTo(const LogCase& c, std::ostream* os) {
    *os << c.label;
}

class RunLog : public ::testing::TestWithParam<LogCase> {};

TEST_P(RunLog, LinesCarryTheirMoments) {
    const LogCase& c = GetParam();
    RunFixture f;
    f.addSite("a01", 36864, testFile(36864));
    f.addSite("a02", 36864, testFile(36864));
    f.writeGroup("a01a02");

    // The clock reads 100 ms per percent of progress shown, so each moment of the run is its own:
    // the press an hour before, site 1 from 0 % (36892.5, noon of 1 January 2001) to 50 %, site 2
    // from there to 100 %: five seconds each.
    const QDateTime noon(QDate(2001, 1, 1), QTime(12, 0));
    Clock::setNowForTest(noon.addSecs(-3600));
    bool changed = false;
    f.view.onProgress = [&](int percent) {
        Clock::setNowForTest(noon.addMSecs(percent * 100));
        if (c.changeDuringSecondSite && !changed && f.run.currentSite() == 2) {
            changed = true;
            Settings.Group = GroupList::PadGroupName("Other Group");
            Settings.Tweak = -3;
            Settings.ConnectSpeed = 28000;
            ServiceName = "My Mobile";
        }
    };
    ASSERT_TRUE(f.press());
    // Written at the end, when the clock has moved on: none of the lines takes that moment.
    EXPECT_EQ(f.logLines(), c.lines);
    // The run keeps the sites it started with.
    EXPECT_EQ(f.requestedPaths(), (QStringList{QStringLiteral("/a01.bin"), QStringLiteral("/a02.bin")}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunLog,
    ::testing::Values(
        LogCase{
            "Unchanged",
            false,
            {R"("36892.500000", "5", "Direct Connection", "56000", "105", "a01", "Default Group                 ", "105", "0")"
             "\r",
             R"("36892.500058", "5", "Direct Connection", "56000", "105", "a02", "Default Group                 ", "105", "0")"
             "\r"}},
        LogCase{
            "ChangedDuringTheRun",
            true,
            {R"("36892.500000", "5", "My Mobile", "56000", "105", "a01", "Other Group                   ", "157", "-3")"
             "\r",
             R"("36892.500058", "5", "My Mobile", "28000", "210", "a02", "Other Group                   ", "157", "-3")"
             "\r"}}),
    [](const ::testing::TestParamInfo<LogCase>& tested) { return std::string(tested.param.label); });

// A plan of 10 Gbit/s, beyond 32 bits, rates a 64 MiB file over loopback by its bytes and seconds, and
// the log line carries the whole speed.
TEST(RunTenGigabit, RatesByTheBytesAndSecondsAndLogsTheWholeSpeed) {
    RunFixture f;
    constexpr qint64 size = qint64(64) << 20;
    f.addSite("a01", qint32(size), FixtureResponse::generated(size));
    f.writeGroup("a01");
    Settings.AutoDetect = 0;
    Settings.ConnectSpeed = 10'000'000'000;
    // The whole file over one connection: the percentage below is of all its bytes.
    Settings.Connections = 1;
    Settings.MaxSeconds = 0;
    ASSERT_TRUE(f.press());
    ASSERT_TRUE(f.lastCompleted);

    const TPerformance* s = f.run.sample(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->BytesRead, size);
    EXPECT_EQ(s->ExpectedSize, size);
    EXPECT_EQ(s->ConnectSpeed, 10'000'000'000);
    EXPECT_EQ(s->BytesPerSec, 1'250'000'000);
    // Whole seconds by the rounding rule, from the time the download took.
    const qint64 ms = std::llround(s->ElapsedSeconds() * 1000);
    EXPECT_EQ(s->Seconds, ms / 1000 + (ms % 1000 > 300 ? 1 : 0)) << ms << " ms";
    // The percentage of what 1.25e9 bytes a second for that many seconds would have brought.
    const qint64 percent = s->Seconds > 0 ? size * 100 / (s->BytesPerSec * s->Seconds) : 0;
    EXPECT_EQ(s->SitePercent, percent) << s->Seconds << " s";
    EXPECT_EQ(f.run.averagePercent(), percent);
    EXPECT_EQ(f.view.hints,
              QStringList{s->TooShortForRating() ? QString::fromLatin1(Run::TooShortHint) : QString()});

    const QList<QByteArray> lines = f.logLines();
    ASSERT_EQ(lines.size(), 1);
    const QList<QByteArray> fields = TLogClass::SplitLine(lines[0].chopped(1));
    ASSERT_GE(fields.size(), 9);
    EXPECT_EQ(fields[1], QByteArray::number(s->Seconds));
    EXPECT_EQ(fields[3], "10000000000");
    EXPECT_EQ(fields[4], QByteArray::number(percent));
    TLogClass record;
    ASSERT_TRUE(TLogClass::ReadFields(record, lines[0].chopped(1)));
    EXPECT_EQ(record.Speed, 10'000'000'000);
}

// The request as the client sends it: direct, or through the proxy of the settings.
struct ProxyCase {
    const char* label;
    bool throughProxy;
    bool portInAddress;
};
void PrintTo(const ProxyCase& c, std::ostream* os) {
    *os << c.label;
}

class RunRequest : public ::testing::TestWithParam<ProxyCase> {};

TEST_P(RunRequest, GoesWhereTheSettingsSay) {
    const ProxyCase& c = GetParam();
    RunFixture f;
    FixtureHttpServer proxy;
    proxy.route(QStringLiteral("/a01.bin"), testFile(36864));
    f.addSite("a01", 36864, testFile(36864));
    f.writeGroup("a01");
    if (c.throughProxy) {
        Settings.UseProxy = 1;
        Settings.ProxyAddress = c.portInAddress ? proxy.address().toLatin1() : proxy.host().toLatin1();
        Settings.ProxyPort = c.portInAddress ? 1 : proxy.port();
    }
    ASSERT_TRUE(f.press());
    EXPECT_TRUE(f.lastCompleted);

    const QList<FixtureRequest> direct = f.server.requests();
    const QList<FixtureRequest> proxied = proxy.requests();
    ASSERT_EQ(direct.size() + proxied.size(), 1);
    ASSERT_EQ(proxied.size(), c.throughProxy ? 1 : 0);
    const FixtureRequest& request = c.throughProxy ? proxied.at(0) : direct.at(0);
    const QByteArray target =
        c.throughProxy ? f.server.url(QStringLiteral("/a01.bin")).toLatin1() : "/a01.bin";
    EXPECT_TRUE(request.raw.startsWith("GET " + target + " HTTP/1.0\r\n")) << request.raw.constData();
    EXPECT_TRUE(
        request.raw.contains("\r\nAccept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"));
    EXPECT_TRUE(
        request.raw.contains("\r\nUser-Agent: Quorizer (www.quorizer.com) Mozilla/3.0 (compatible)\r\n"));
    EXPECT_TRUE(request.raw.contains("Host: " + f.server.address().toLatin1() + "\r\n"));
    EXPECT_EQ(f.logLines().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, RunRequest,
                         ::testing::Values(ProxyCase{"Direct", false, false},
                                           ProxyCase{"ProxyWithPort", true, true},
                                           ProxyCase{"ProxyPortSetting", true, false}),
                         [](const ::testing::TestParamInfo<ProxyCase>& tested) {
                             return std::string(tested.param.label);
                         });

// ---------------------------------------------------------------------------------------------------
// A failure at the third of five sites ends the run with one message and no log line.

enum class Third {
    ServerError,
    NoSuchFile,
    UnknownSite,
    Refused,
    EmptyBody,
    CutShort,
    LongReason,
    LineBreakInHost,
    BlankInFileName,
    NulInFileName
};

struct FailureCase {
    const char* label;
    Third third;
    const char* reason; // the reason phrase shown (UTF-8); nullptr: whatever the client says, not empty
    int requests;       // that reached the server
    int status = 0;     // what siteFailed tells: the server's status, 0 when no answer failed the run
};
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.label;
}

class RunFailure : public ::testing::TestWithParam<FailureCase> {};

// The first 200 characters of the server's reason phrase, and an ellipsis.
const std::string LongReasonShown = std::string(200, 'z') + "\u2026";
const char* const UnfitAddress = "the site's address holds a character that no URL may hold";

TEST_P(RunFailure, EndsTheRunWithOneMessage) {
    const FailureCase& c = GetParam();
    RunFixture f;
    f.addSite("a01", 36864, testFile(36864));
    f.addSite("a02", 36864, testFile(36864));
    f.addSite("a04", 36864, testFile(36864));
    f.addSite("a05", 36864, testFile(36864));
    const ClosedPort closed;
    switch (c.third) {
    case Third::ServerError:
        f.addSite("a03", 36864, FixtureResponse::fail(500, "Internal Trouble"));
        break;
    case Third::NoSuchFile:
        f.addSiteAt("a03", f.server.address().toLatin1(), 36864);
        break;
    case Third::UnknownSite:
        break;
    case Third::Refused:
        f.addSiteAt("a03", "127.0.0.1:" + QByteArray::number(closed.port()), 36864);
        break;
    case Third::EmptyBody:
        f.addSite("a03", 36864, FixtureResponse::empty());
        break;
    case Third::CutShort:
        f.addSite("a03", 36864, testFile(36864).resetAfter(8192));
        break;
    case Third::LongReason:
        f.addSite("a03", 36864, FixtureResponse::fail(503, QByteArray(21000, 'z')));
        break;
    case Third::LineBreakInHost:
        f.addSiteAt("a03", f.server.address().toLatin1() + "\r\nX-Evil: 1", 36864);
        break;
    case Third::BlankInFileName:
    case Third::NulInFileName:
        // Cut at the blank or the NUL, the address would fetch a file that is there.
        f.addSite("a03", 36864, testFile(36864));
        SiteTable.Records[SiteTable.Count - 1].FileName.setText(
            c.third == Third::BlankInFileName ? QByteArray("a03.bin ") : QByteArray("a03.bin\0.exe", 11));
        break;
    }
    f.writeGroup("a01a02a03a04a05");
    QList<std::tuple<int, int, QString>> failedSites;
    QObject::connect(&f.run, &AnalysisRun::siteFailed, &f.run,
                     [&](int slot, int status, const QString& reason) {
                         failedSites.append({slot, status, reason});
                     });

    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        ASSERT_TRUE(f.press());
        EXPECT_FALSE(f.lastCompleted);
        ASSERT_EQ(f.view.failures.size(), press);
        ASSERT_EQ(failedSites.size(), press);
        EXPECT_EQ(std::get<0>(failedSites.last()), 3);
        EXPECT_EQ(std::get<1>(failedSites.last()), c.status);
        EXPECT_EQ(FailurePrefix + std::get<2>(failedSites.last()), f.view.failures.last());
        const QString& failure = f.view.failures.last();
        if (c.reason != nullptr) {
            EXPECT_EQ(failure, FailurePrefix + QString::fromUtf8(c.reason));
        } else {
            EXPECT_TRUE(failure.startsWith(FailurePrefix)) << failure.toStdString();
            EXPECT_GT(failure.size(), FailurePrefix.size());
        }
        EXPECT_EQ(f.view.calls.mid(f.view.calls.size() - 2),
                  (QStringList{QStringLiteral("panel 0"), QStringLiteral("failure")}));
        EXPECT_TRUE(f.view.analyseEnabled);
        EXPECT_TRUE(f.view.reportEnabled);
        EXPECT_FALSE(f.run.isRunning());
        EXPECT_FALSE(QFile::exists(QStringLiteral("Quorizer.log")));
        EXPECT_EQ(f.view.lastPercentPerSite().mid(0, 2), (QList<int>{20, 40}));
        // Each press starts again from the first site and goes no further than the third.
        const QStringList paths = f.requestedPaths();
        ASSERT_EQ(paths.size(), press * c.requests);
        EXPECT_EQ(paths.at((press - 1) * c.requests), QStringLiteral("/a01.bin"));
        EXPECT_EQ(paths.last(), c.requests == 3 ? QStringLiteral("/a03.bin") : QStringLiteral("/a02.bin"));
    }
    // The samples of the sites finished before stay in their slots.
    ASSERT_NE(f.run.sample(2), nullptr);
    EXPECT_EQ(f.run.sample(2)->BytesRead, 36864);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunFailure,
    ::testing::Values(FailureCase{"ServerError", Third::ServerError, "Internal Trouble", 3, 500},
                      FailureCase{"NoSuchFile", Third::NoSuchFile, "Not Found", 3, 404},
                      FailureCase{"UnknownSite", Third::UnknownSite, "can't resolve hostname to IP address",
                                  2},
                      FailureCase{"Refused", Third::Refused, nullptr, 2},
                      FailureCase{"EmptyBody", Third::EmptyBody, "the server sent an empty test file", 3},
                      FailureCase{"CutShort", Third::CutShort, nullptr, 3},
                      FailureCase{"LongReason", Third::LongReason, LongReasonShown.c_str(), 3, 503},
                      // Refused before any request.
                      FailureCase{"LineBreakInHost", Third::LineBreakInHost, UnfitAddress, 2},
                      FailureCase{"BlankInFileName", Third::BlankInFileName, UnfitAddress, 2},
                      FailureCase{"NulInFileName", Third::NulInFileName, UnfitAddress, 2}),
    [](const ::testing::TestParamInfo<FailureCase>& tested) { return std::string(tested.param.label); });

// ---------------------------------------------------------------------------------------------------
// A group without sites: the prompt, and on OK the configuration command; no request.

struct EmptyGroupCase {
    const char* label;
    const char* groupsFile; // nullptr: none
    bool answer;
};
void PrintTo(const EmptyGroupCase& c, std::ostream* os) {
    *os << c.label;
}

class RunEmptyGroup : public ::testing::TestWithParam<EmptyGroupCase> {};

TEST_P(RunEmptyGroup, PromptsAndRequestsNothing) {
    const EmptyGroupCase& c = GetParam();
    RunFixture f;
    f.addSite("a01", 36864, testFile(36864));
    if (c.groupsFile != nullptr) {
        writeFileBytes(QStringLiteral("Quorizer.gop"), c.groupsFile);
    }
    f.view.askAnswer = c.answer;
    f.run.btnAnalyseClick();

    QStringList expected{QStringLiteral(
        "ask Information: Please select at least one download site.\rWould you like to do this now?")};
    if (c.answer) {
        expected << QStringLiteral("configure");
    }
    EXPECT_EQ(f.view.calls, expected);
    EXPECT_FALSE(f.run.isRunning());
    EXPECT_EQ(f.run.runSiteCount(), 0);
    EXPECT_TRUE(f.view.progress.isEmpty());
    EXPECT_EQ(f.server.connectionCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunEmptyGroup,
    ::testing::Values(EmptyGroupCase{"NoGroupsFileOk", nullptr, true},
                      EmptyGroupCase{"GroupWithoutSitesCancel", "Default Group                 \r\n", false},
                      EmptyGroupCase{"NoLineForTheGroupOk", "Other Group                   a01\r\n", true}),
    [](const ::testing::TestParamInfo<EmptyGroupCase>& tested) { return std::string(tested.param.label); });

// ---------------------------------------------------------------------------------------------------

// A log that cannot be appended to: one error, the remaining lines not written, the animation goes on.
TEST(RunLogFailure, ReportsOnceAndEndsTheRun) {
    RunFixture f;
    f.addSite("a01", 36864, testFile(36864));
    f.addSite("a02", 36864, testFile(36864));
    f.writeGroup("a01a02");
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("Quorizer.log")));

    ASSERT_TRUE(f.press());
    EXPECT_TRUE(f.lastCompleted);
    EXPECT_EQ(f.view.logErrors.size(), 1);
    EXPECT_TRUE(f.view.failures.isEmpty());
    EXPECT_TRUE(f.view.analyseEnabled);
    EXPECT_TRUE(f.view.reportEnabled);
    EXPECT_TRUE(f.display.resultAnimating());
}

// A new press while the previous run's result animation goes on: the animation still ends on the
// previous run's result, whatever the new run's count and slots hold.
struct AnimationCase {
    const char* label;
    const char* secondGroup; // the IDs of the group at the second press
};
void PrintTo(const AnimationCase& c, std::ostream* os) {
    *os << c.label;
}

class RunDuringAnimation : public ::testing::TestWithParam<AnimationCase> {};

TEST_P(RunDuringAnimation, EndsOnThePreviousResult) {
    const AnimationCase& c = GetParam();
    RunFixture f;
    f.display.setIntervals(250, 100);
    f.addSite("a01", 36864, testFile(36864));
    f.addSite("a02", 36864, testFile(36864));
    f.addSite("a03", 36864, FixtureResponse::stallAfterHeaders());
    f.writeGroup("a01a02");
    const QDateTime noon(QDate(2001, 1, 1), QTime(12, 0));
    f.view.onProgress = [&](int percent) {
        Clock::setNowForTest(noon.addMSecs(percent * 100));
    };
    int settled = -1;
    QObject::connect(&f.display, &ResultDisplay::finalResultShown, &f.display,
                     [&](int percent) { settled = percent; });

    ASSERT_TRUE(f.press());
    ASSERT_EQ(f.run.averagePercent(), 105);
    f.view.onProgress = nullptr;
    f.writeGroup(c.secondGroup);
    f.run.btnAnalyseClick();
    ASSERT_TRUE(f.display.resultAnimating());

    ASSERT_TRUE(waitUntil([&] { return settled != -1; }));
    EXPECT_EQ(settled, 105);
    // The download animation of the new run may still add calls after the result has settled.
    const QStringList advice = f.displayView.only(QStringLiteral("advice "));
    ASSERT_FALSE(advice.isEmpty());
    EXPECT_EQ(advice.last(), QStringLiteral("advice ") +
                                 QStringLiteral("Don't touch a thing dude!  You're getting the best net "
                                                "performance your money can buy.  This time, this day is "
                                                "good for you!"));
    EXPECT_TRUE(f.displayView.calls.contains(QStringLiteral("caption Your connection performance is: 105%")));
}

INSTANTIATE_TEST_SUITE_P(Cases, RunDuringAnimation,
                         ::testing::Values(AnimationCase{"NoSitesNow", ""},
                                           AnimationCase{"NewRunStalls", "a03a01a02"}),
                         [](const ::testing::TestParamInfo<AnimationCase>& tested) {
                             return std::string(tested.param.label);
                         });

// ---------------------------------------------------------------------------------------------------
// Several connections per site

// From 20 Mbit/s on, Automatic takes eight connections: a server of byte ranges gets them all, and the
// bar and the sample count the bytes of all; a server without ranges is measured over one, and the
// hint says so. The log keeps one line per site.
TEST(RunConnections, AFastLineSplitsEachFileAndSaysWhereAServerWouldNot) {
    RunFixture f;
    f.addSite("a01", 2'000'000, FixtureResponse::generated(2'000'000).ranges());
    f.addSite("a02", 500'000, FixtureResponse::generated(500'000).withContentLength());
    f.writeGroup("a01a02");
    Settings.AutoDetect = 0;
    Settings.ConnectSpeed = 100'000'000;
    Settings.MaxSeconds = 0; // the whole file
    ASSERT_TRUE(f.press());
    ASSERT_TRUE(f.lastCompleted);

    ASSERT_NE(f.run.sample(1), nullptr);
    EXPECT_EQ(f.run.sample(1)->BytesRead, 2'000'000);
    EXPECT_EQ(f.run.sample(2)->BytesRead, 500'000);
    EXPECT_EQ(f.view.lastPercentPerSite(), (QList<int>{50, 100}));
    const AnalysisRun::SiteDetail one = f.run.siteDetail(1);
    EXPECT_EQ(one.connections, 8);
    EXPECT_TRUE(one.ranged);
    EXPECT_FALSE(one.rangesRefused);
    const AnalysisRun::SiteDetail two = f.run.siteDetail(2);
    EXPECT_EQ(two.connections, 1);
    EXPECT_FALSE(two.ranged);
    EXPECT_TRUE(two.rangesRefused);
    int ranged = 0;
    for (const FixtureRequest& request : f.server.requests()) {
        ranged += request.range().isEmpty() ? 0 : 1;
    }
    EXPECT_EQ(ranged, 9); // eight for a01, the first one for a02

    EXPECT_EQ(
        f.view.hints,
        QStringList{QString::fromLatin1(Run::TooShortHint) + u'\n' +
                    QStringLiteral("Site a02 sent the whole file instead of byte ranges: it was measured "
                                   "over one connection.")});
    EXPECT_EQ(f.logLines().size(), 2);

    // One connection as chosen: no range is asked for, and nothing is said about it.
    Settings.Connections = 1;
    const int before = f.server.requestCount();
    ASSERT_TRUE(f.press());
    ASSERT_TRUE(f.lastCompleted);
    const QList<FixtureRequest> requests = f.server.requests();
    ASSERT_EQ(requests.size(), before + 2);
    EXPECT_TRUE(requests[before].range().isEmpty());
    EXPECT_TRUE(requests[before + 1].range().isEmpty());
    EXPECT_EQ(f.view.hints.last(), QString::fromLatin1(Run::TooShortHint));
}

// A server that allows two connections at once: the others' ranges go to the two, the run completes,
// and the hint says how many the server allowed. A body cut short still fails the run.
TEST(RunConnections, RefusedConnectionsFallBackAndAreNamed) {
    RunFixture f;
    const FixtureResponse file = FixtureResponse::generated(3'000'000).chunks(64 * 1024, 5ms).ranges();
    f.addSite("a01", 3'000'000, file.limitConnections(2, FixtureResponse::fail(503, "Service Unavailable")));
    f.addSite("a02", 3'000'000, file.failRange(3, file.cutAfter(1000)));
    f.writeGroup("a01");
    Settings.AutoDetect = 0;
    Settings.ConnectSpeed = 100'000'000;
    Settings.MaxSeconds = 0;
    ASSERT_TRUE(f.press());
    ASSERT_TRUE(f.lastCompleted);
    EXPECT_TRUE(f.view.failures.isEmpty());
    EXPECT_EQ(f.run.sample(1)->BytesRead, 3'000'000);
    const AnalysisRun::SiteDetail detail = f.run.siteDetail(1);
    EXPECT_EQ(detail.connections, 2);
    EXPECT_EQ(detail.refused, 6);
    ASSERT_FALSE(f.view.hints.isEmpty());
    EXPECT_TRUE(
        f.view.hints.last().contains(QStringLiteral("Site a01: the server allowed 2 of 8 connections.")))
        << f.view.hints.last().toStdString();
    EXPECT_EQ(f.logLines().size(), 1);

    f.writeGroup("a02");
    ASSERT_TRUE(f.press());
    EXPECT_FALSE(f.lastCompleted);
    EXPECT_EQ(f.view.failures.size(), 1);
    EXPECT_TRUE(
        f.view.failures.last().endsWith(QStringLiteral("connection closed after 1000 of 375000 bytes")))
        << f.view.failures.last().toStdString();
    EXPECT_EQ(f.logLines().size(), 1);
}

// Under a time bound the bar moves with the bound's time, even while no byte comes, and reaches the
// end when the bound has passed.
TEST(RunConnections, TheBarFollowsTheBoundsTime) {
    RunFixture f;
    // A file far larger than the bound lets through, whose every range stalls after one piece.
    f.addSite("a01", 100'000'000,
              FixtureResponse::generated(100'000'000).chunks(64 * 1024, std::chrono::hours(1)).ranges());
    f.writeGroup("a01");
    Settings.AutoDetect = 0;
    Settings.ConnectSpeed = 100'000'000;
    f.run.setMaxDurationOverride(std::chrono::milliseconds(2000));
    ASSERT_TRUE(f.press());
    ASSERT_TRUE(f.lastCompleted);
    QList<int> percents;
    for (const auto& p : f.view.progress) {
        percents << p.percent;
    }
    // By bytes the bar would stand at 5 % (eight pieces of 64 KiB); the bound's time takes it on.
    EXPECT_GE(percents.size(), 4);
    EXPECT_GE(*std::max_element(percents.cbegin(), percents.cend()), 80);
    EXPECT_TRUE(std::is_sorted(percents.cbegin(), percents.cend()));
}

// A far site that rates poorly is told apart from a poor line; a near one or one rated well is not.
TEST(RunConnections, TheDistanceHintNeedsALongRoundTripAndAPoorRating) {
    const QString far = QStringLiteral(
        "Site a01 is far away (round trip 151 ms): distance limits one download more than your line does.");
    const struct {
        double roundTripMs;
        int percent;
        bool hinted;
    } cases[] = {{151, 27, true},  {100.4, 10, false}, {100.6, 10, true},
                 {151, 50, false}, {151, 49, true},    {1.8, 5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.roundTripMs << " ms " << c.percent << " %");
        AnalysisRun::SiteDetail detail;
        detail.connections = 1;
        detail.roundTripMs = c.roundTripMs;
        const QStringList hints = AnalysisRun::siteHints(QStringLiteral("a01"), detail, c.percent);
        ASSERT_EQ(hints.size(), c.hinted ? 1 : 0);
        // Eight connections make up for the distance: it is not named then.
        detail.connections = 8;
        detail.asked = 8;
        detail.ranged = true;
        EXPECT_TRUE(AnalysisRun::siteHints(QStringLiteral("a01"), detail, c.percent).isEmpty());
        if (c.hinted) {
            EXPECT_TRUE(hints[0].startsWith(QStringLiteral("Site a01 is far away (round trip ")));
            if (c.roundTripMs == 151) {
                EXPECT_EQ(hints[0], far);
            }
        }
    }
}

// A bound of whole seconds rates those seconds, also after a slow answer: the sample and the log line
// count from the first body byte, as the bound does.
TEST(RunConnections, ABoundOfWholeSecondsRatesThoseSeconds) {
    RunFixture f;
    f.addSite("a01", 100'000'000, FixtureResponse::endless().chunks(16 * 1024, 20ms).headerDrip(1, 1500ms));
    f.writeGroup("a01");
    Settings.AutoDetect = 0;
    Settings.ConnectSpeed = 100'000'000;
    for (const int connections : {1, 4}) {
        SCOPED_TRACE(connections);
        f.run.setConnectionsOverride(connections);
        f.run.setMaxDurationOverride(std::chrono::milliseconds(2000));
        ASSERT_TRUE(f.press());
        ASSERT_TRUE(f.lastCompleted);
        // Counted from the request, the bound would have left half a second of body: 1 s rated.
        EXPECT_EQ(f.run.sample(1)->Seconds, 2);
        EXPECT_EQ(f.logLines().size(), connections == 1 ? 1 : 2);
    }
}

// A group whose sites rate far apart names the weakest in the result's hint, with its rating and gap.
TEST(RunConnections, AGroupThatSpreadsNamesItsWeakestSite) {
    RunFixture f;
    f.addSite("a01", 400'000, FixtureResponse::generated(400'000).chunks(40'000, 100ms));
    f.addSite("a02", 400'000, FixtureResponse::generated(400'000).chunks(10'000, 100ms));
    f.writeGroup("a01a02");
    Settings.AutoDetect = 0;
    Settings.ConnectSpeed = 4'000'000;
    ASSERT_TRUE(f.press());
    ASSERT_TRUE(f.lastCompleted);
    const int fast = f.run.sample(1)->SitePercent;
    const int slow = f.run.sample(2)->SitePercent;
    ASSERT_GT(fast - slow, Run::WeakestSpread);
    const QString hint =
        QStringLiteral("Site a02 rated %1 %, %2 points below the best site of the group (round "
                       "trip %3 ms): the site or its distance limits it, not your line.")
            .arg(slow)
            .arg(fast - slow)
            .arg(qRound64(f.run.siteDetail(2).roundTripMs));
    ASSERT_FALSE(f.view.hints.isEmpty());
    EXPECT_TRUE(f.view.hints.last().split(u'\n').contains(hint)) << f.view.hints.last().toStdString();
}

// The hints of one site's connections: how many the server allowed, how many stalled, what it met.
TEST(RunConnections, TheConnectionHintsSayWhatTheServerDid) {
    AnalysisRun::SiteDetail detail;
    detail.asked = 8;
    detail.connections = 2;
    detail.ranged = true;
    detail.refused = 6;
    EXPECT_EQ(AnalysisRun::siteHints(QStringLiteral("a07"), detail, 90),
              QStringList{QStringLiteral("Site a07: the server allowed 2 of 8 connections.")});
    detail.connections = 8;
    detail.refused = 0;
    detail.stalled = 1;
    detail.notes = QStringList{QStringLiteral("the file changed on the server")};
    EXPECT_EQ(AnalysisRun::siteHints(QStringLiteral("a07"), detail, 90),
              (QStringList{QStringLiteral("Site a07: 1 of 8 connections stalled."),
                           QStringLiteral("Site a07: the file changed on the server.")}));
}

// A group whose sites differ by more than 25 points names the weakest, its distance and the gap.
TEST(RunConnections, TheWeakestSiteIsNamedWhereTheGroupSpreads) {
    using Rated = AnalysisRun::RatedSite;
    const struct {
        const char* label;
        QList<Rated> sites;
        const char* hint;
    } cases[] = {
        {"FarAndNear",
         {{"a01", 95, 4.2}, {"a02", 57, 301.4}},
         "Site a02 rated 57 %, 38 points below the best site of the group (round trip 301 ms): the site or "
         "its distance limits it, not your line."},
        {"ExactlyTwentyFive", {{"a01", 95, 4}, {"a02", 70, 300}}, ""},
        {"TwentySix",
         {{"a01", 96, 4}, {"a02", 80, 20}, {"a03", 70, 150}},
         "Site a03 rated 70 %, 26 points below the best site of the group (round trip 150 ms): the site or "
         "its distance limits it, not your line."},
        {"OneSite", {{"a01", 10, 300}}, ""},
        {"EqualLowestTakesTheFirst",
         {{"a01", 40, 100}, {"a02", 90, 5}, {"a03", 40, 200}},
         "Site a01 rated 40 %, 50 points below the best site of the group (round trip 100 ms): the site or "
         "its distance limits it, not your line."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(AnalysisRun::weakestSiteHint(c.sites), QString::fromUtf8(c.hint));
    }
}

} // namespace
