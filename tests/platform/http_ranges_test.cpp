// SPDX-License-Identifier: GPL-3.0-or-later
// One file over several connections: the byte ranges asked for, the servers that refuse them, a
// failing connection and the time bound.

#include "platform/RangedDownload.h"
#include "platform/http_support.h"
#include "support/FixtureHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The ranges the server was asked for, as [first, last] pairs, in the order they arrived.
std::vector<std::pair<qint64, qint64>> askedRanges(const FixtureHttpServer& server) {
    std::vector<std::pair<qint64, qint64>> ranges;
    for (const FixtureRequest& request : server.requests()) {
        const QByteArray range = request.range();
        const qsizetype dash = range.indexOf('-');
        ranges.emplace_back(range.left(dash).toLongLong(), range.mid(dash + 1).toLongLong());
    }
    return ranges;
}

struct RangeCase {
    const char* name;
    qint64 size;     // of the file
    qint64 expected; // what the site table says
    int connections;
    int used; // connections that carry it
};
void PrintTo(const RangeCase& c, std::ostream* out) {
    *out << c.name;
}

class HttpRanges : public ::testing::TestWithParam<RangeCase> {};

TEST_P(HttpRanges, CoverTheFileExactlyOnce) {
    const RangeCase& c = GetParam();
    FixtureHttpServer server;
    server.route(QStringLiteral("/f.bin"), FixtureResponse::generated(c.size).ranges());
    RangedDownload download;
    HttpRecorder recorder(download);
    download.URL = server.url(QStringLiteral("/f.bin"));
    download.Connections = c.connections;
    download.ExpectedSize = c.expected;
    download.Get();
    ASSERT_TRUE(recorder.waitDone());
    ASSERT_FALSE(recorder.outcome->failed) << recorder.outcome->reason.toStdString();
    EXPECT_EQ(recorder.shape(), QStringLiteral("begin data+ end done"));
    EXPECT_EQ(recorder.bytes, c.size);
    EXPECT_EQ(download.RcvdCount(), c.size);
    EXPECT_TRUE(download.Ranged());
    EXPECT_EQ(download.ConnectionsUsed(), c.used);
    EXPECT_TRUE(download.isIdle());

    std::vector<std::pair<qint64, qint64>> ranges = askedRanges(server);
    ASSERT_EQ(static_cast<int>(ranges.size()), c.used);
    // The first request asks for the first range, its share of the size expected.
    EXPECT_EQ(ranges.front().first, 0);
    EXPECT_EQ(ranges.front().second,
              std::max<qint64>(1, (c.expected + c.connections - 1) / c.connections) - 1);
    // Clipped to the file, the ranges follow each other without a gap or an overlap up to its end.
    std::sort(ranges.begin(), ranges.end());
    qint64 next = 0;
    for (const auto& [first, last] : ranges) {
        EXPECT_EQ(first, next);
        EXPECT_GE(last, first);
        next = std::min(last, c.size - 1) + 1;
    }
    EXPECT_EQ(next, c.size);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpRanges,
    ::testing::Values(RangeCase{"AsExpected", 1'000'003, 1'000'003, 4, 4},
                      // The first range is an eighth of what was expected; the rest is split by the
                      // length the server gives.
                      RangeCase{"LargerThanExpected", 350'001, 100'000, 8, 8},
                      // The first range reaches past the end: the server's answer holds the whole file.
                      RangeCase{"SmallerThanExpected", 5'000, 1'000'000, 8, 1},
                      // Fewer bytes left than connections: the first byte, then one byte each for nine more.
                      RangeCase{"FewerBytesThanConnections", 10, 2, 16, 10},
                      RangeCase{"SixteenConnections", 2'000'000, 2'000'000, 16, 16}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(HttpRangesRefused, TheWholeFileOnTheFirstConnectionIsTheDownload) {
    FixtureHttpServer server;
    server.route(QStringLiteral("/f.bin"), FixtureResponse::generated(300'000).withContentLength());
    RangedDownload download;
    HttpRecorder recorder(download);
    download.URL = server.url(QStringLiteral("/f.bin"));
    download.Connections = 8;
    download.ExpectedSize = 300'000;
    download.Get();
    ASSERT_TRUE(recorder.waitDone());
    ASSERT_FALSE(recorder.outcome->failed);
    EXPECT_EQ(recorder.bytes, 300'000);
    EXPECT_EQ(recorder.outcome->status, 200);
    EXPECT_FALSE(download.Ranged());
    EXPECT_EQ(download.ConnectionsUsed(), 1);
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests()[0].range(), QByteArray("0-37499"));
}

TEST(HttpRangesRefused, A416IsAskedOnceMoreWithoutARange) {
    FixtureHttpServer server;
    server.route(QStringLiteral("/f.bin"), FixtureResponse::generated(50'000).ranges().failRange(
                                               0, FixtureResponse::fail(416, "Range Not Satisfiable")));
    RangedDownload download;
    HttpRecorder recorder(download);
    download.URL = server.url(QStringLiteral("/f.bin"));
    download.Connections = 4;
    download.ExpectedSize = 50'000;
    download.Get();
    ASSERT_TRUE(recorder.waitDone());
    ASSERT_FALSE(recorder.outcome->failed) << recorder.outcome->reason.toStdString();
    EXPECT_EQ(recorder.shape(), QStringLiteral("begin data+ end done"));
    EXPECT_EQ(recorder.bytes, 50'000);
    EXPECT_FALSE(download.Ranged());
    EXPECT_EQ(download.ConnectionsUsed(), 1);
    const QList<FixtureRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].range(), QByteArray("0-12499"));
    EXPECT_FALSE(requests[1].raw.toLower().contains("range:"));
}

// One connection asks exactly as a single download always has: no Range header.
TEST(HttpRangesOne, OneConnectionSendsNoRange) {
    FixtureHttpServer server;
    server.route(QStringLiteral("/f.bin"), FixtureResponse::generated(20'000).ranges());
    RangedDownload download;
    HttpRecorder recorder(download);
    download.URL = server.url(QStringLiteral("/f.bin"));
    download.Connections = 1;
    download.ExpectedSize = 20'000;
    download.Get();
    ASSERT_TRUE(recorder.waitDone());
    EXPECT_EQ(recorder.bytes, 20'000);
    EXPECT_FALSE(download.Ranged());
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_FALSE(server.requests()[0].raw.toLower().contains("range"));
}

struct FailCase {
    const char* name;
    int nth; // the ranged request that fails
    FixtureResponse failure;
    int status;
    const char* reason; // how it starts: which of the equal later ranges is not known beforehand
};
void PrintTo(const FailCase& c, std::ostream* out) {
    *out << c.name;
}

class HttpRangeFailure : public ::testing::TestWithParam<FailCase> {};

// A body cut short on any connection fails the download, with that connection's reason; the other
// connections are let go of.
TEST_P(HttpRangeFailure, FailsTheDownloadWithThatConnectionsMessage) {
    const FailCase& c = GetParam();
    FixtureHttpServer server;
    server.route(
        QStringLiteral("/f.bin"),
        FixtureResponse::generated(4'000'000).chunks(64 * 1024, 5ms).ranges().failRange(c.nth, c.failure));
    RangedDownload download;
    HttpRecorder recorder(download);
    download.URL = server.url(QStringLiteral("/f.bin"));
    download.Connections = 4;
    download.ExpectedSize = 4'000'000;
    download.Get();
    ASSERT_TRUE(recorder.waitDone());
    EXPECT_TRUE(recorder.outcome->failed);
    EXPECT_EQ(recorder.outcome->status, c.status);
    EXPECT_THAT(recorder.outcome->reason.toStdString(), ::testing::StartsWith(c.reason));
    EXPECT_FALSE(recorder.events.contains(QStringLiteral("end")));
    EXPECT_TRUE(download.isIdle());
    QElapsedTimer guard;
    guard.start();
    while (server.openConnectionCount() != 0 && guard.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(server.openConnectionCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpRangeFailure,
    ::testing::Values(FailCase{"SecondIsCutShort", 1,
                               FixtureResponse::generated(4'000'000).ranges().cutAfter(1000), 404,
                               "connection closed after 1000 of 1000000 bytes"},
                      FailCase{"FirstIsCutShort", 0,
                               FixtureResponse::generated(4'000'000).ranges().cutAfter(1000), 404,
                               "connection closed after 1000 of 1000000 bytes"}),
    [](const auto& tested) { return std::string(tested.param.name); });

// The second of two connections asks for bytes 2000000-3999999 of the file and gets a 206 that names
// other bytes or brings fewer: the download fails, it never rates a file with a hole in it.
struct WrongPartCase {
    const char* name;
    QByteArray contentRange; // the answer's "Content-Range: bytes ..."
    qint64 from, length;     // the body: these bytes of the file, with their Content-Length
    const char* reason;
};
void PrintTo(const WrongPartCase& c, std::ostream* out) {
    *out << c.name;
}

class HttpRangeWrongPart : public ::testing::TestWithParam<WrongPartCase> {};

TEST_P(HttpRangeWrongPart, FailsTheDownload) {
    const WrongPartCase& c = GetParam();
    const FixtureResponse answer = FixtureResponse::body(FixtureResponse::patternBytes(c.from, c.length))
                                       .status(206, "Partial Content")
                                       .header("Content-Range: bytes " + c.contentRange)
                                       .withContentLength();
    FixtureHttpServer server;
    server.route(QStringLiteral("/f.bin"),
                 FixtureResponse::generated(4'000'000).ranges().failRange(1, answer));
    RangedDownload download;
    HttpRecorder recorder(download);
    download.URL = server.url(QStringLiteral("/f.bin"));
    download.Connections = 2;
    download.ExpectedSize = 4'000'000;
    download.Get();
    ASSERT_TRUE(recorder.waitDone());
    ASSERT_EQ(askedRanges(server),
              (std::vector<std::pair<qint64, qint64>>{{0, 1'999'999}, {2'000'000, 3'999'999}}));
    EXPECT_TRUE(recorder.outcome->failed);
    EXPECT_EQ(recorder.outcome->status, THttpCli::ConnectionFailureStatus);
    EXPECT_EQ(recorder.outcome->reason.toStdString(), c.reason);
    EXPECT_FALSE(recorder.events.contains(QStringLiteral("end")));
    EXPECT_TRUE(download.isIdle());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpRangeWrongPart,
    ::testing::Values(
        // The last byte is the one asked for, the first is not.
        WrongPartCase{"FirstByteElsewhere", "2000001-3999999/4000000", 2'000'001, 1'999'999,
                      "the server answered the byte range 2000000-3999999 with other bytes"},
        WrongPartCase{"LastByteElsewhere", "2000000-3999998/4000000", 2'000'000, 1'999'999,
                      "the server answered the byte range 2000000-3999999 with other bytes"},
        // The headers agree with each other and with the body, which is shorter than the range.
        WrongPartCase{"ShorterThanItsRange", "2000000-3999999/4000000", 2'000'000, 1000,
                      "connection closed after 1000 of 2000000 bytes"}),
    [](const auto& tested) { return std::string(tested.param.name); });

// The time bound counts from the first body byte; what arrived by then is the download.
TEST(HttpRangesTimeBound, EndsEveryConnectionAndKeepsWhatArrived) {
    FixtureHttpServer server;
    server.route(QStringLiteral("/big.bin"),
                 FixtureResponse::generated(1'000'000'000).chunks(16 * 1024, 20ms).ranges());
    RangedDownload download;
    HttpRecorder recorder(download);
    download.URL = server.url(QStringLiteral("/big.bin"));
    download.Connections = 4;
    download.ExpectedSize = 1'000'000'000;
    download.MaxDuration = 800ms;
    QElapsedTimer clock;
    clock.start();
    download.Get();
    ASSERT_TRUE(recorder.waitDone(20s));
    const qint64 took = clock.elapsed();
    EXPECT_FALSE(recorder.outcome->failed) << recorder.outcome->reason.toStdString();
    EXPECT_EQ(recorder.shape(), QStringLiteral("begin data+ end done"));
    EXPECT_GE(took, 800);
    EXPECT_GT(recorder.bytes, 16 * 1024);
    EXPECT_EQ(download.RcvdCount(), recorder.bytes);
    EXPECT_TRUE(download.Ranged());
    EXPECT_EQ(download.ConnectionsUsed(), 4);
    EXPECT_GE(download.Timing().total, 0.8);
}

// The bound counts from the first body byte, however long the site took to answer, so that a bound of
// S whole seconds rates S whole seconds; the wait for that byte is bounded by S too.
TEST(HttpRangesTimeBound, CountsFromTheFirstBodyByte) {
    const struct {
        int connections;
        std::chrono::milliseconds answerAfter; // before the headers
        bool fails;
    } cases[] = {{1, 1500ms, false}, {4, 1500ms, false}, {1, 2600ms, true}, {4, 2600ms, true}};
    FixtureHttpServer server;
    server.route(QStringLiteral("/late.bin"),
                 FixtureResponse::endless().chunks(16 * 1024, 20ms).headerDrip(1, 1500ms));
    server.route(QStringLiteral("/later.bin"),
                 FixtureResponse::endless().chunks(16 * 1024, 20ms).headerDrip(1, 2600ms));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.connections << " connections, answer after " << c.answerAfter.count() << " ms");
        RangedDownload download;
        HttpRecorder recorder(download);
        QElapsedTimer sinceBegin;
        QObject::connect(&download, &RangedDownload::OnDocBegin, &recorder, [&] { sinceBegin.start(); });
        qint64 bodyLasted = -1;
        QObject::connect(&download, &RangedDownload::OnDocEnd, &recorder,
                         [&] { bodyLasted = sinceBegin.elapsed(); });
        download.URL =
            server.url(c.answerAfter == 1500ms ? QStringLiteral("/late.bin") : QStringLiteral("/later.bin"));
        download.Connections = c.connections;
        download.MaxDuration = 2000ms;
        download.Get();
        ASSERT_TRUE(recorder.waitDone(20s));
        if (c.fails) {
            EXPECT_TRUE(recorder.outcome->failed);
            EXPECT_EQ(recorder.outcome->reason, QStringLiteral("no data received within 2 seconds"));
            continue;
        }
        ASSERT_FALSE(recorder.outcome->failed) << recorder.outcome->reason.toStdString();
        // On the loopback the ten round trips add nothing: the bound stays the 2 s given.
        EXPECT_EQ(download.EffectiveBound(), 2000ms);
        EXPECT_TRUE(download.EndedByBound());
        EXPECT_GE(bodyLasted, 2000);
    }
}

TEST(HttpRangesTimeBound, NothingArrivedByThenFails) {
    FixtureHttpServer server;
    server.route(QStringLiteral("/late.bin"), FixtureResponse::silent());
    for (const int connections : {1, 4}) {
        SCOPED_TRACE(connections);
        RangedDownload download;
        HttpRecorder recorder(download);
        download.URL = server.url(QStringLiteral("/late.bin"));
        download.Connections = connections;
        download.MaxDuration = 500ms;
        download.Get();
        ASSERT_TRUE(recorder.waitDone(20s));
        EXPECT_TRUE(recorder.outcome->failed);
        EXPECT_EQ(recorder.outcome->status, 404);
        EXPECT_EQ(recorder.outcome->reason, QStringLiteral("no data received within 500 milliseconds"));
        EXPECT_EQ(recorder.shape(), QStringLiteral("done"));
    }
}

} // namespace

// Under a time bound with the file's size known, every connection asks for its range at once rather
// than after the first answer: on a far line they would lose two round trips of their ramp-up. What
// they bring is checked against the first answer once it comes; ranges beyond the file as the server
// gives it are dropped.
TEST(HttpRangesTimeBound, AllConnectionsAskAtOnceWhenTheSizeIsKnown) {
    const struct {
        qint64 size;
        qint64 expected;
    } cases[] = {{800'000, 800'000}, {300'000, 800'000}, {2'000'000, 800'000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, " << c.expected << " expected");
        const auto file = [&c] {
            return FixtureResponse::generated(c.size).chunks(16 * 1024, 5ms).ranges();
        };
        FixtureHttpServer server;
        // The first range is answered late (two seconds, so that a loaded machine still gets the other
        // requests to the server first): the others are asked for before it comes.
        server.route(QStringLiteral("/f.bin"), file().failRange(0, file().headerDrip(1, 2000ms)));
        RangedDownload download;
        HttpRecorder recorder(download);
        int askedAtBegin = -1;
        QObject::connect(&download, &RangedDownload::OnDocBegin, &recorder,
                         [&] { askedAtBegin = server.requestCount(); });
        download.URL = server.url(QStringLiteral("/f.bin"));
        download.Connections = 4;
        download.ExpectedSize = c.expected;
        download.MaxDuration = 3000ms;
        download.Get();
        ASSERT_TRUE(recorder.waitDone(30s));
        ASSERT_FALSE(recorder.outcome->failed) << recorder.outcome->reason.toStdString();
        EXPECT_EQ(recorder.shape(), QStringLiteral("begin data+ end done"));
        EXPECT_EQ(askedAtBegin, 4);
        EXPECT_EQ(download.RcvdCount(), recorder.bytes);
        EXPECT_TRUE(download.Ranged());
        EXPECT_EQ(download.ConnectionsUsed(), 4);
        EXPECT_EQ(download.ConnectionsRefused(), 0);
        EXPECT_TRUE(download.Notes().isEmpty()) << download.Notes().join(u'\n').toStdString();
        // Past the ranges asked for at once, every range lies in the file as the server gave it.
        const std::vector<std::pair<qint64, qint64>> ranges = askedRanges(server);
        for (size_t i = 4; i < ranges.size(); ++i) {
            EXPECT_LT(ranges[i].second, c.size) << i;
        }
    }
}
