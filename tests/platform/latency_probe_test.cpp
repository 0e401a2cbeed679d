// SPDX-License-Identifier: GPL-3.0-or-later
// Latency probes against servers on loopback: what each probe asks, on which connection, what it
// times, how failures count, and the bounds of the loaded probes.

#include "platform/LatencyProbe.h"
#include "support/ClosedPort.h"
#include "support/FixtureHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace {

// Runs the event loop until `done` holds; false when it did not within `guard`.
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds guard = 20s) {
    QElapsedTimer clock;
    clock.start();
    // The condition is looked at before the clock, so one that already holds returns true without
    // handling an event.
    while (!done()) {
        if (clock.elapsed() > guard.count()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Runs the event loop for `span`, whatever happens.
void runFor(std::chrono::milliseconds span) {
    // A plain sleep would stop the event loop of this thread, and with it the timers and socket
    // events the probes depend on.
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

bool runIdle(LatencyProbe& probe) {
    bool done = false;
    // Connected before the start, so the signal is caught however early it comes.
    QObject::connect(&probe, &LatencyProbe::idleDone, &probe, [&done] { done = true; });
    probe.startIdle();
    return runUntil([&done] { return done; });
}

// The text up to the first space of the request line: "GET /f.bin HTTP/1.1" gives "GET".
QByteArray method(const FixtureRequest& request) {
    return request.raw.left(request.raw.indexOf(' '));
}

TEST(LatencyProbe, IdleProbesAreFiveOneByteRangesEachOnAFreshConnection) {
    FixtureHttpServer server;
    server.route(QStringLiteral("/f.bin"), FixtureResponse::generated(1 << 20).ranges());
    LatencyProbe probe;
    probe.URL = server.url(QStringLiteral("/f.bin"));
    probe.Agent = QStringLiteral("Quorizer test");
    ASSERT_TRUE(runIdle(probe));

    EXPECT_EQ(probe.idle().ms.size(), LatencyProbe::IdleCount);
    EXPECT_EQ(probe.idle().failed, 0);
    EXPECT_EQ(probe.idle().started, 5);
    EXPECT_FALSE(probe.usesHead());
    const QList<FixtureRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 5);
    // As many connections as requests means that none was used twice.
    EXPECT_EQ(server.connectionCount(), 5);
    for (const FixtureRequest& request : requests) {
        EXPECT_EQ(method(request), "GET");
        // Both ends of a byte range are inclusive, so "0-0" asks for the first byte alone.
        EXPECT_EQ(request.range(), "0-0");
        EXPECT_EQ(request.header("User-Agent"), "Quorizer test");
    }
    for (const double ms : probe.idle().ms) {
        EXPECT_GE(ms, 0);
        EXPECT_LT(ms, 5000);
    }
    // The server may notice the closing only after idleDone, so the event loop has to run on until
    // it does.
    EXPECT_TRUE(runUntil([&server] { return server.openConnectionCount() == 0; }));
}

TEST(LatencyProbe, AProbeTimesTheWaitForTheAnswersFirstByte) {
    FixtureHttpServer server;
    server.route(QStringLiteral("/slow.bin"), FixtureResponse::generated(1000).ranges().answerAfter(120ms));
    LatencyProbe probe;
    probe.URL = server.url(QStringLiteral("/slow.bin"));
    ASSERT_TRUE(runIdle(probe));
    ASSERT_EQ(probe.idle().ms.size(), 5);
    for (const double ms : probe.idle().ms) {
        // The server waits 120 ms before it answers. The bound is 1 ms lower, so a small
        // difference in rounding between timers doesn't fail the test.
        EXPECT_GE(ms, 119.0);
    }
}

// The first probe asks for one byte and gets an endless body instead. It still counts as a
// measurement, but it tells the probe that ranges are ignored, so the other four use HEAD, which
// brings no body.
TEST(LatencyProbe, AServerWithoutRangesIsCutAtItsFirstByteAndAskedWithHeadFromThenOn) {
    FixtureHttpServer server;
    // A whole file to a range request, far larger than what a probe may take of it.
    server.route(QStringLiteral("/whole.bin"), FixtureResponse::endless().chunks(16384, 1ms));
    LatencyProbe probe;
    probe.URL = server.url(QStringLiteral("/whole.bin"));
    ASSERT_TRUE(runIdle(probe));

    EXPECT_EQ(probe.idle().ms.size(), 5);
    EXPECT_EQ(probe.idle().failed, 0);
    EXPECT_TRUE(probe.usesHead());
    const QList<FixtureRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 5);
    EXPECT_EQ(method(requests.at(0)), "GET");
    EXPECT_EQ(requests.at(0).range(), "0-0");
    // Starts at 1 because the first request was sent before the server's lack of ranges was known.
    for (qsizetype i = 1; i < requests.size(); ++i) {
        EXPECT_EQ(method(requests.at(i)), "HEAD") << i;
        EXPECT_TRUE(requests.at(i).range().isEmpty()) << i;
    }
    // The endless answer was let go of, not read on.
    EXPECT_TRUE(runUntil([&server] { return server.openConnectionCount() == 0; }));
}

struct FailureCase {
    const char* name;
    int failingFrom; // the first failing probe (0 the first)
    // A negative count means every probe from failingFrom on.
    int failingCount;
    FixtureResponse failure;
    const char* reason; // part of the first failure's reason
};

class LatencyProbeFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(LatencyProbeFailures, AFailingProbeIsCountedAndNamedAndTheOthersStillCount) {
    const FailureCase& c = GetParam();
    FixtureHttpServer server;
    server.route(QStringLiteral("/p.bin"), FixtureResponse::generated(4096).ranges().failRange(
                                               c.failingFrom, c.failure, c.failingCount));
    LatencyProbe probe;
    probe.URL = server.url(QStringLiteral("/p.bin"));
    // Short, so the silent case ends quickly; its expected reason, "300 milliseconds", has to
    // match this figure.
    probe.Timeout = 300ms;
    ASSERT_TRUE(runIdle(probe));
    // With ServiceUnavailable the count is 2, which leaves 3 timed probes. With AllFail it is -1,
    // so 5 - 0 = 5 probes fail and none is timed.
    const int failing = c.failingCount < 0 ? 5 - c.failingFrom : c.failingCount;
    EXPECT_EQ(probe.idle().failed, failing);
    EXPECT_EQ(probe.idle().ms.size(), 5 - failing);
    EXPECT_TRUE(probe.idle().failure.contains(QLatin1String(c.reason))) << qPrintable(probe.idle().failure);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LatencyProbeFailures,
    ::testing::Values(FailureCase{"ServiceUnavailable", 1, 2,
                                  FixtureResponse::fail(503, "Service Unavailable"), "Service Unavailable"},
                      FailureCase{"Reset", 0, 1, FixtureResponse::reset(), "connection"},
                      FailureCase{"SilentPastTheTimeOut", 3, 1, FixtureResponse::silent(),
                                  "300 milliseconds"},
                      FailureCase{"AllFail", 0, -1, FixtureResponse::fail(500, "Internal Server Error"),
                                  "Internal Server Error"}),
    [](const ::testing::TestParamInfo<FailureCase>& tested) { return std::string(tested.param.name); });

TEST(LatencyProbe, ASiteThatRefusesEveryConnectionEndsItsIdleProbesWithFiveFailures) {
    // Supplies a loopback port that refuses connections, so each probe fails in the connect,
    // before any request is sent.
    ClosedPort closed;
    LatencyProbe probe;
    probe.URL = QStringLiteral("http://127.0.0.1:%1/x.bin").arg(closed.port());
    ASSERT_TRUE(runIdle(probe));
    EXPECT_EQ(probe.idle().failed, 5);
    EXPECT_TRUE(probe.idle().ms.isEmpty());
    EXPECT_TRUE(probe.idle().failure.startsWith(QStringLiteral("can't connect")))
        << qPrintable(probe.idle().failure);
}

TEST(LatencyProbe, LoadedProbesStopAtTheirBoundOfSixty) {
    FixtureHttpServer server;
    server.route(QStringLiteral("/l.bin"), FixtureResponse::generated(4096).ranges());
    LatencyProbe probe;
    probe.URL = server.url(QStringLiteral("/l.bin"));
    probe.Interval = 5ms; // the bound, not the pace, is under test
    // The figures below are written out as 60, so the test stops here if the bound is ever
    // changed.
    ASSERT_EQ(probe.MaxLoaded, 60);
    probe.startLoaded();
    // Both conditions are needed: the count reaches 60 when the last probe starts, while its
    // answer is still on the way.
    ASSERT_TRUE(runUntil([&probe] { return probe.loaded().started == 60 && probe.inFlight() == 0; }));
    // At one probe each 5 ms this would be time for about 40 more, so a bound that didn't hold
    // would show.
    runFor(200ms);
    EXPECT_EQ(probe.loaded().started, 60);
    EXPECT_EQ(probe.loaded().ms.size() + probe.loaded().failed, 60);
    EXPECT_EQ(server.requestCount(), 60);
    probe.stopLoaded();
}

TEST(LatencyProbe, LoadedProbesComeAtTheirPaceUntilStoppedAndOneStillWaitingIsDropped) {
    FixtureHttpServer server;
    server.route(QStringLiteral("/fast.bin"), FixtureResponse::generated(4096).ranges());
    server.route(QStringLiteral("/slow.bin"), FixtureResponse::generated(4096).ranges().answerAfter(2s));
    LatencyProbe probe;
    probe.URL = server.url(QStringLiteral("/fast.bin"));
    probe.Interval = 100ms;
    probe.startLoaded();
    // No event has been handled since startLoaded(), so the first probe must have been started
    // inside that call and not by a timer.
    EXPECT_EQ(probe.loaded().started, 1); // the first at once
    runFor(550ms);
    probe.stopLoaded();
    const int started = probe.loaded().started;
    // Ideally 6 probes start, at 0, 100, 200, 300, 400 and 500 ms. The range from 4 to 7 allows
    // for timers that fire late on a busy machine.
    EXPECT_GE(started, 4);
    EXPECT_LE(started, 7);
    // Three more intervals, in which a pace timer still running would raise the count.
    runFor(300ms);
    EXPECT_EQ(probe.loaded().started, started);

    // Slow answers: the probe waiting when the load ends counts neither way.
    probe.URL = server.url(QStringLiteral("/slow.bin"));
    // Far longer than the test runs, so only the immediate first probe starts. Its answer takes 2
    // s, so it is still waiting when the load stops after 200 ms.
    probe.Interval = 10s;
    probe.startLoaded();
    runFor(200ms);
    probe.stopLoaded();
    // A new start counts afresh: 1, not one more than the earlier run.
    EXPECT_EQ(probe.loaded().started, 1);
    EXPECT_EQ(probe.inFlight(), 0);
    runFor(100ms);
    EXPECT_TRUE(probe.loaded().ms.isEmpty());
    EXPECT_EQ(probe.loaded().failed, 0);
}

TEST(LatencyProbe, AResetDuringTheIdleProbesEndsThemWithoutIdleDone) {
    FixtureHttpServer server;
    server.route(QStringLiteral("/slow.bin"), FixtureResponse::generated(100).ranges().answerAfter(300ms));
    LatencyProbe probe;
    probe.URL = server.url(QStringLiteral("/slow.bin"));
    int done = 0;
    QObject::connect(&probe, &LatencyProbe::idleDone, &probe, [&done] { ++done; });
    probe.startIdle();
    runFor(100ms);
    probe.reset();
    // Long enough for the dropped answer, due 300 ms after its request, and for further probes if
    // the series had gone on.
    runFor(800ms);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(probe.idleRunning());
    // Only the first probe had been sent at the reset, since an idle probe waits for the one
    // before it to end.
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_TRUE(probe.idle().ms.isEmpty());
}

} // namespace
