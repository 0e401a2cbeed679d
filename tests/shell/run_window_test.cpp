// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/AnalysisRun.h"
#include "measure/ConnectionMonitor.h"
#include "measure/ResultDisplay.h"

#include "data/Settings.h"
#include "look/Pictures.h"
#include "platform/Clock.h"
#include "platform/MagRas.h"
#include "platform/RangedDownload.h"
#include "shell/WindowFixture.h"

#include <QHelpEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <ostream>

using namespace std::chrono_literals;

namespace {

class RunWindowTest : public WindowTest {
protected:
    QRgb pixel(const char* box, int x) { return control(box)->grab().toImage().pixel(x, 19); }
};

const QByteArray body4k = FixtureResponse::patternBytes(0, 4096);

} // namespace

// The window shows what the run reports, document by document, and then the settled result.
TEST_F(RunWindowTest, TwoSitesThatArriveCompleteEndOnTheResultPanel) {
    writeSites({{"a01", 4096, FixtureResponse::body(body4k)}, {"a02", 4096, FixtureResponse::body(body4k)}});
    writeGroup("a01a02");
    open();

    QStringList captionsAtDocEnd;
    QObject::connect(&window->run().httpClient(), &RangedDownload::OnDocEnd, window.get(),
                     [&] { captionsAtDocEnd << text("lblFilePc"); });
    ASSERT_TRUE(runAndSettle());

    EXPECT_EQ(captionsAtDocEnd, (QStringList{"50% complete.", "100% complete."}));
    EXPECT_EQ(dialogs.count(), 0);
    const QList<TLogClass> records = logRecords();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].SiteId, QByteArray("a01"));
    EXPECT_EQ(records[1].SiteId, QByteArray("a02"));

    const int average = window->run().averagePercent();
    EXPECT_EQ(records[0].GroupPercent, average);
    EXPECT_EQ(records[1].GroupPercent, average);
    EXPECT_TRUE(control("pnlPerformance")->isVisible());
    EXPECT_FALSE(control("pnlDownload")->isVisible());
    EXPECT_EQ(text("lblPerPc"), ResultText::PerformanceCaption(average));
    EXPECT_EQ(text("lblAdvice"), ResultText::AdviceText(average));
    EXPECT_EQ(control<QLabel>("imgPerf")->pixmap().toImage(),
              Pictures::SmileImage(ResultText::AdvicePicture(average)).toImage());
    EXPECT_TRUE(control("btnAnalyse")->isEnabled());
    EXPECT_TRUE(control("btnReport")->isEnabled());

    // Both bars as painted: the download bar full blue, the result bar lime up to its width.
    EXPECT_EQ(pixel("pbDownload", 282), qRgb(0, 0, 255));
    const int width = ResultText::BarWidth(average, 283);
    EXPECT_EQ(pixel("pbPerformance", 0), width > 0 ? qRgb(0, 255, 0) : qRgb(0, 0, 0));
    EXPECT_EQ(pixel("pbPerformance", 282), width >= 283 ? qRgb(0, 255, 0) : qRgb(0, 0, 0));
}

// One run pinned by hand: each 4,096-byte file takes one second of a 56,000 bit/s line (7,000 bytes a
// second), 58 % each, so the group gets 58 %: the fourth picture and its advice, a bar of 164 pixels.
TEST_F(RunWindowTest, ARunAtOneSecondPerSiteShowsFiftyEightPercent) {
    writeSites({{"a01", 4096, FixtureResponse::body(body4k)}, {"a02", 4096, FixtureResponse::body(body4k)}});
    writeGroup("a01a02");
    open();
    ASSERT_EQ(Settings.ConnectSpeed, 56000);

    Clock::setNowForTest(QDateTime(QDate(2001, 1, 1), QTime(12, 0)));
    // After the run has started a site's timing, its document ends one second later.
    QObject::connect(&window->run().httpClient(), &RangedDownload::OnDocBegin, window.get(),
                     [] { Clock::advanceForTest(1000); });
    const bool settled = runAndSettle();
    Clock::resetForTest();
    ASSERT_TRUE(settled);

    const QList<TLogClass> records = logRecords();
    ASSERT_EQ(records.size(), 2);
    for (const TLogClass& record : records) {
        EXPECT_EQ(record.SitePercent, 58);
        EXPECT_EQ(record.GroupPercent, 58);
    }
    EXPECT_EQ(text("lblPerPc"), QStringLiteral("Your connection performance is: 58%"));
    EXPECT_EQ(text("lblAdvice"), QStringLiteral("Hey, you're conection performance ain't too bad but try my "
                                                "tweaker for even better results."));
    EXPECT_EQ(control<QLabel>("imgPerf")->pixmap().toImage(), Pictures::SmileImage(4).toImage());
    EXPECT_EQ(pixel("pbPerformance", 163), qRgb(0, 255, 0));
    EXPECT_EQ(pixel("pbPerformance", 164), qRgb(0, 0, 0));
    // What the line carried beside its connect speed: 2 × 4096 bytes in 2 s.
    EXPECT_EQ(window->RateText(), QStringLiteral("32.8 kbit/s of 56 kbit/s"));
    EXPECT_TRUE(control("btnAnalyse")->accessibleDescription().contains(window->RateText()));
    // Drawn in white on the bar's black part, below the middle.
    const QImage bar = control("pbPerformance")->grab().toImage();
    int white = 0;
    for (int y = 20; y < bar.height(); ++y)
        for (int x = 164; x < bar.width(); ++x)
            white += QColor(bar.pixel(x, y)).lightness() > 200 ? 1 : 0;
    EXPECT_GT(white, 50);
}

TEST_F(RunWindowTest, ClosingTheWindowDuringARunHidesItAndTheRunStillLogs) {
    writeSites({{"a01", 40960,
                 FixtureResponse::body(FixtureResponse::patternBytes(0, 40960))
                     .chunks(4096, std::chrono::milliseconds(5))},
                {"a02", 4096, FixtureResponse::body(body4k)}});
    writeGroup("a01a02");
    open();

    bool closeAccepted = true;
    QObject::connect(&window->run().httpClient(), &RangedDownload::OnDocBegin, window.get(), [&] {
        if (window->isVisible()) {
            closeAccepted = window->close();
        }
    });
    ASSERT_TRUE(runAndSettle());

    EXPECT_FALSE(closeAccepted);
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(logRecords().size(), 2);
}

// The connection monitor's name and detected speed are those of the dial-up link at the time.
TEST_F(RunWindowTest, TheDialUpNameAndDetectedSpeedReachTheLogLines) {
    DBusMock mock;
    mock.startNetworkManager();
    mock.startModemManager();
    const QString device =
        mock.addDevice(QStringLiteral("wwan0"), DBusMock::Modem, {}, mock.addModem({{true, 7200000}}), 4096);
    mock.addActiveConnection({device}, mock.addConnection(QStringLiteral("My Mobile"), QStringLiteral("gsm")),
                             QStringLiteral("0"));
    writeSites({{"a01", 4096, FixtureResponse::body(body4k)}});
    writeGroup("a01");
    open();
    window->monitor().CreateComponents(mock.bus());
    window->monitor().setInterval(20);
    window->monitor().Start();

    ASSERT_TRUE(waitUntil([] { return ServiceName == "My Mobile" && Settings.ConnectSpeed == 7200000; }));
    ASSERT_TRUE(runAndSettle());
    const QList<TLogClass> records = logRecords();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].Service, QByteArray("My Mobile"));
    EXPECT_EQ(records[0].Speed, 7200000);
}

// The result panel's hint says when a site's download was too short to be rated reliably, and is gone
// again after a run whose downloads all lasted long enough.
TEST_F(RunWindowTest, TheResultPanelHintWarnsOfDownloadsTooShortToRate) {
    writeSites({{"a01", 4096, FixtureResponse::body(body4k)}, {"a02", 4096, FixtureResponse::body(body4k)}});
    writeGroup("a01a02");
    open();
    // A connect speed that even the shortest downloads below do not exceed: no speed question comes.
    Settings.ConnectSpeed = 128000;
    QWidget* panel = control("pnlPerformance");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->toolTip(), QString());

    // The clock stands still while a document arrives and moves on by the site's duration when it ends.
    struct ClockGuard {
        ~ClockGuard() { Clock::resetForTest(); }
    } clockGuard;
    Clock::setNowForTest(QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
    QList<qint64> durations;
    QObject::connect(&window->run().httpClient(), &RangedDownload::OnDocEnd, window.get(), [&] {
        if (!durations.isEmpty()) {
            Clock::advanceForTest(durations.takeFirst());
        }
    });

    const QString hint = QStringLiteral(
        "Some downloads were too short for a reliable rating: choose a group with larger files.");
    struct {
        QList<qint64> ms; // of a01 and a02
        QString tip;
    } const runs[] = {
        {{12000, 12100}, QString()}, // both long enough: 12 s exactly is
        {{12100, 11900}, hint},      // one of them is not
        {{20000, 13000}, QString()}, // the warning does not stay
        {{300, 8500}, hint},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(testing::Message() << run.ms[0] << " " << run.ms[1]);
        durations = run.ms;
        ASSERT_TRUE(runAndSettle());
        EXPECT_TRUE(durations.isEmpty());
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->toolTip(), run.tip);
        EXPECT_EQ(window->run().tooShortForRating(), !run.tip.isEmpty());
    }
    EXPECT_EQ(dialogs.count(), 0);

    // Resting the pointer on the result bar shows the hint: the bar passes the request to its panel.
    QWidget* bar = control("pbPerformance");
    ASSERT_NE(bar, nullptr);
    QHelpEvent request(QEvent::ToolTip, QPoint(10, 10), bar->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(bar, &request);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), hint);
    QToolTip::hideText();
}

TEST_F(RunWindowTest, AFailedRequestShowsOneMessageAndTheInstructions) {
    writeSites({{"a01", 4096, FixtureResponse::fail(503, "Service Unavailable")}});
    writeGroup("a01");
    open();
    bool ended = false;
    QObject::connect(&window->run(), &AnalysisRun::runEnded, window.get(), [&] { ended = true; });
    window->btnAnalyseClick();
    ASSERT_TRUE(waitUntil([&] { return ended; }));

    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().title, QStringLiteral("Information"));
    EXPECT_EQ(dialogs.last().text,
              QString::fromLatin1(Run::FailurePrefix) + QStringLiteral("Service Unavailable"));
    EXPECT_EQ(dialogs.last().kind, Dialogs::MsgKind::Information);
    EXPECT_EQ(dialogs.last().buttons, Dialogs::MsgButtons::OK);
    EXPECT_TRUE(control("pnlInstructions")->isVisible());
    EXPECT_TRUE(control("btnAnalyse")->isEnabled());
    EXPECT_TRUE(logRecords().isEmpty());
}

namespace {

struct EmptyGroupCase {
    const char* label;
    Dialogs::MsgResult answer;
    bool configurationOpens;
};

void PrintTo(const EmptyGroupCase& c, std::ostream* out) {
    *out << c.label;
}

class EmptyGroupTest : public RunWindowTest, public ::testing::WithParamInterface<EmptyGroupCase> {};

} // namespace

// A group without sites asks, and on OK opens the configuration dialog; no request is made.
TEST_P(EmptyGroupTest, PromptsAndOnOkOpensTheConfiguration) {
    writeSites({{"a01", 4096, FixtureResponse::body(body4k)}});
    writeGroup("");
    open();
    dialogs.answerMessage(GetParam().answer);

    QString opened;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, window.get(), [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = QString::fromLatin1(modal->metaObject()->className());
            QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
        }
    });
    poll.start(5);
    window->btnAnalyseClick();
    poll.stop();

    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().text,
              QStringLiteral("Please select at least one download site.\rWould you like to do this now?"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("Information"));
    EXPECT_EQ(dialogs.last().kind, Dialogs::MsgKind::Information);
    EXPECT_EQ(dialogs.last().buttons, Dialogs::MsgButtons::OKCancel);
    EXPECT_EQ(opened, GetParam().configurationOpens ? QStringLiteral("TfmConfigure") : QString());
    EXPECT_TRUE(control("pnlInstructions")->isVisible());
    EXPECT_EQ(server.requestCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Run, EmptyGroupTest,
                         ::testing::Values(EmptyGroupCase{"Ok", Dialogs::MsgResult::OK, true},
                                           EmptyGroupCase{"Cancel", Dialogs::MsgResult::Cancel, false}),
                         [](const auto& tested) { return std::string(tested.param.label); });

namespace {

class DisconnectTest : public RunWindowTest, public ::testing::WithParamInterface<Dialogs::MsgResult> {};

} // namespace

// The tool button asks before it hangs up the active dial-up connection.
TEST_P(DisconnectTest, AsksAndHangsUpOnlyOnOk) {
    DBusMock mock;
    mock.startNetworkManager();
    mock.addDialUp(QStringLiteral("My Mobile"));
    open();
    window->monitor().CreateComponents(mock.bus());
    window->monitor().setInterval(20);
    window->monitor().Start();
    ASSERT_TRUE(waitUntil([] { return DialUpActive && ServiceName == "My Mobile"; }));

    const bool ok = GetParam() == Dialogs::MsgResult::OK;
    bool hungUp = false;
    QObject::connect(&window->monitor(), &ConnectionMonitor::hangUpFinished, window.get(),
                     [&] { hungUp = true; });
    dialogs.answerMessage(GetParam());
    control<QToolButton>("btnDisconnect")->click();

    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Close the active dial-up connection?"));
    EXPECT_EQ(dialogs.last().kind, Dialogs::MsgKind::Warning);
    EXPECT_EQ(dialogs.last().buttons, Dialogs::MsgButtons::OKCancel);
    if (ok) {
        ASSERT_TRUE(waitUntil([&] { return hungUp; }));
        EXPECT_TRUE(mock.activeConnections().isEmpty());
        EXPECT_TRUE(waitUntil([] { return ServiceName == "Direct Connection"; }));
    } else {
        EXPECT_FALSE(window->monitor().connections()->HangingUp());
        EXPECT_EQ(mock.activeConnections().size(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Monitor, DisconnectTest,
                         ::testing::Values(Dialogs::MsgResult::OK, Dialogs::MsgResult::Cancel),
                         [](const auto& tested) {
                             return std::string(tested.param == Dialogs::MsgResult::OK ? "Ok" : "Cancel");
                         });

namespace {

struct PaintedResultCase {
    int percent;
    int limeUpTo; // pixels of pbPerformance painted lime, from the left
    const char* caption;
};

void PrintTo(const PaintedResultCase& c, std::ostream* out) {
    *out << c.percent << '%';
}

class PaintedResultTest : public RunWindowTest, public ::testing::WithParamInterface<PaintedResultCase> {};

} // namespace

// The settled result as painted: lime up to the bar's width, black after it; above 100 % the bar is
// clipped to the box and the label still tells the whole percentage.
TEST_P(PaintedResultTest, TheBarFillsItsWidthOfTheBoxAndNoMore) {
    const PaintedResultCase& c = GetParam();
    open();
    window->ShowPanel(2);
    window->display().BeginResultAnimation(c.percent);
    for (int step = 0; step < 10; ++step) {
        window->display().tmrPassTimer();
    }
    ASSERT_FALSE(window->display().resultAnimating());

    EXPECT_EQ(control("pbPerformance")->width(), 283);
    EXPECT_EQ(text("lblPerPc"), QString::fromLatin1(c.caption));
    const QImage bar = control("pbPerformance")->grab().toImage();
    for (int x : {0, c.limeUpTo - 1, c.limeUpTo, 282}) {
        if (x < 0 || x > 282) {
            continue;
        }
        EXPECT_EQ(bar.pixel(x, 19), x < c.limeUpTo ? qRgb(0, 255, 0) : qRgb(0, 0, 0)) << "x " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Result, PaintedResultTest,
    ::testing::Values(PaintedResultCase{0, 0, "Your connection performance is: 0%"},
                      PaintedResultCase{50, 141, "Your connection performance is: 50%"},
                      PaintedResultCase{65, 183, "Your connection performance is: 65%"},
                      PaintedResultCase{100, 283, "Your connection performance is: 100%"},
                      PaintedResultCase{105, 283, "Your connection performance is: 105%"}),
    [](const auto& tested) { return std::to_string(tested.param.percent); });

// The hint gains the latency line of the run's probes; with "Measure latency" off nothing is probed
// and nothing said about latency.
TEST_F(RunWindowTest, TheResultPanelHintShowsLatencyWhenMeasured) {
    // About a second of download, so that loaded probes come and answer.
    const qint64 size = 250 * 4096;
    writeSites(
        {{"a01", static_cast<qint32>(size), FixtureResponse::generated(size).chunks(4096, 4ms).ranges()}});
    writeGroup("a01");
    open();
    Settings.ConnectSpeed = 128000;
    Settings.Connections = 1;
    ASSERT_TRUE(runAndSettle());
    const Latency::Figures figures = window->run().groupLatency();
    ASSERT_TRUE(figures.idleMs);
    ASSERT_TRUE(figures.loadedMs);
    const QString line = Latency::HintLine(figures);
    EXPECT_TRUE(line.startsWith(QStringLiteral("Latency: "))) << line.toStdString();
    const QStringList lines = control("pnlPerformance")->toolTip().split(u'\n');
    EXPECT_EQ(lines.last(), line);
    EXPECT_GT(server.requestCount(), 1 + 5);

    Settings.MeasureLatency = 0;
    const int before = server.requestCount();
    ASSERT_TRUE(runAndSettle());
    EXPECT_EQ(server.requestCount(), before + 1);
    EXPECT_FALSE(control("pnlPerformance")->toolTip().contains(QStringLiteral("Latency")));
    EXPECT_FALSE(window->run().groupLatency().idleMs);
}
