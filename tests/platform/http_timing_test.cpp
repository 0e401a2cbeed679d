// SPDX-License-Identifier: GPL-3.0-or-later
// The client's own clock of a request and the limit that ends a document early.

#include "platform/HttpCli.h"
#include "platform/http_support.h"
#include "support/FixtureHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

bool waitUntilClosed(const FixtureHttpServer& server) {
    QElapsedTimer guard;
    guard.start();
    while (server.openConnectionCount() != 0 && guard.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return server.openConnectionCount() == 0;
}

TEST(HttpTiming, TheStepsOfARequestComeInOrderFromLibcurlsClock) {
    FixtureHttpServer server;
    server.route(QStringLiteral("/t.bin"), FixtureResponse::generated(40000).chunks(10000, 100ms));
    THttpCli http;
    HttpRecorder recorder(http);
    http.URL = server.url(QStringLiteral("/t.bin"));
    http.Get();
    ASSERT_TRUE(recorder.waitDone());
    ASSERT_FALSE(recorder.outcome->failed);
    const THttpCli::TransferTiming t = http.Timing();
    EXPECT_GE(t.dns, 0);
    EXPECT_GE(t.connect, t.dns);
    EXPECT_GT(t.firstByte, 0);
    EXPECT_GE(t.firstByte, t.connect);
    // Three pauses of 100 ms come after the first byte.
    EXPECT_GE(t.total, t.firstByte + 0.29);

    // A request that never connects starts afresh: nothing of the previous one is left.
    http.URL = QStringLiteral("http://host.invalid/x");
    HttpRecorder failing(http);
    http.Get();
    ASSERT_TRUE(failing.waitDone());
    EXPECT_EQ(http.Timing().total, 0);
}

TEST(HttpMaxDuration, AnEndlessDocumentEndsAfterTheLimitAsIfTheServerHadEndedIt) {
    FixtureHttpServer server;
    server.route(QStringLiteral("/e.bin"), FixtureResponse::endless().chunks(4096, 10ms));
    THttpCli http;
    HttpRecorder recorder(http);
    QElapsedTimer sinceStart;
    qint64 atEnd = -1;
    QObject::connect(&http, &THttpCli::OnDocEnd, &recorder, [&] { atEnd = sinceStart.elapsed(); });
    http.URL = server.url(QStringLiteral("/e.bin"));
    http.MaxDuration = 700ms;
    sinceStart.start();
    http.Get();
    ASSERT_TRUE(recorder.waitDone(20s));
    EXPECT_EQ(recorder.shape(), QStringLiteral("begin data+ end done"));
    EXPECT_FALSE(recorder.outcome->failed);
    EXPECT_EQ(recorder.outcome->status, 200);
    EXPECT_GE(atEnd, 700);
    EXPECT_GT(recorder.bytes, 4096);
    EXPECT_EQ(http.RcvdCount(), recorder.bytes);
    EXPECT_TRUE(http.isIdle());
    // The connection is let go of: the server sees it close.
    EXPECT_TRUE(waitUntilClosed(server));
}

// The limit counts from the start of the request: a server that waits before it answers uses up the
// time too, and one that sends nothing by then fails the request.
TEST(HttpMaxDuration, CountsFromTheStartOfTheRequest) {
    FixtureHttpServer server;
    // 2.4 s of header lines before the body, which then never ends.
    server.route(QStringLiteral("/late.bin"),
                 FixtureResponse::endless().chunks(4096, 10ms).headerDrip(8, 300ms));
    server.route(QStringLiteral("/never.bin"), FixtureResponse::silent());
    THttpCli http;
    http.MaxDuration = 1000ms;
    {
        HttpRecorder recorder(http);
        http.URL = server.url(QStringLiteral("/late.bin"));
        QElapsedTimer clock;
        clock.start();
        http.Get();
        ASSERT_TRUE(recorder.waitDone(20s));
        // Counted from the first body byte it would take 3.4 s and bring a body.
        EXPECT_LT(clock.elapsed(), 2300);
        EXPECT_TRUE(recorder.outcome->failed);
        EXPECT_EQ(recorder.outcome->reason, QStringLiteral("no data received within 1 second"));
        EXPECT_EQ(recorder.shape(), QStringLiteral("done"));
    }
    {
        HttpRecorder recorder(http);
        http.URL = server.url(QStringLiteral("/never.bin"));
        http.Get();
        ASSERT_TRUE(recorder.waitDone(20s));
        EXPECT_TRUE(recorder.outcome->failed);
        EXPECT_EQ(recorder.outcome->reason, QStringLiteral("no data received within 1 second"));
    }
}

TEST(HttpMaxDuration, ADocumentThatEndsBeforeTheLimitIsWhole) {
    FixtureHttpServer server;
    server.route(QStringLiteral("/w.bin"), FixtureResponse::generated(30000).chunks(10000, 20ms));
    THttpCli http;
    HttpRecorder recorder(http);
    http.URL = server.url(QStringLiteral("/w.bin"));
    http.MaxDuration = 10s;
    http.Get();
    ASSERT_TRUE(recorder.waitDone());
    EXPECT_EQ(recorder.shape(), QStringLiteral("begin data+ end done"));
    EXPECT_EQ(recorder.bytes, 30000);
}

} // namespace
