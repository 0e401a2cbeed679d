// SPDX-License-Identifier: GPL-3.0-or-later
// Requests that go wrong halfway: cut connections, stalls, a client busy or deleted meanwhile, and
// bodies beyond 32-bit counts.

#include "http_support.h"

#include "platform/Errors.h"
#include "support/FixtureHttpServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

using namespace std::chrono_literals;

namespace {

// ---------------------------------------------------------------------------------------------------

struct CutCase {
    const char* name;
    FixtureResponse response;
    bool failed;
    // A null shape means the order of events can't be known; the test then checks only that no
    // "end" came and that "done" was last.
    const char* shape;
    const char* reason;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name in place of
// the raw bytes of the struct.
void PrintTo(const CutCase& c, std::ostream* out) {
    *out << c.name;
}

class HttpCutConnection : public ::testing::TestWithParam<CutCase> {};

// Two of the cases send the same 1000 of 4000 bytes and differ only in whether a length was
// announced. With one, the early close is a failure that names both figures; without one, the
// close is the normal end of the body and the reason is "OK".
TEST_P(HttpCutConnection, IsTheEndOnlyWhenNoLengthWasAnnounced) {
    const CutCase& c = GetParam();
    FixtureHttpServer server;
    server.route(QStringLiteral("/cut"), c.response);
    THttpCli http;
    http.URL = server.url(QStringLiteral("/cut"));
    HttpRecorder recorder(http);
    http.Get();
    ASSERT_TRUE(recorder.waitDone());
    EXPECT_EQ(recorder.outcome->failed, c.failed);
    EXPECT_EQ(recorder.outcome->reason.toStdString(), std::string(c.reason));
    if (c.shape) {
        EXPECT_EQ(recorder.shape().toStdString(), std::string(c.shape));
        EXPECT_EQ(recorder.bytes, 1000);
    } else {
        // A reset may throw away bytes already on their way: only the end is certain.
        EXPECT_FALSE(recorder.events.contains(QStringLiteral("end")));
        // last() needs a list that isn't empty. It holds here because waitDone() returned true, so
        // the recorder has already added "done".
        EXPECT_EQ(recorder.events.last(), QStringLiteral("done"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpCutConnection,
    ::testing::Values(CutCase{"ShortOfContentLength",
                              FixtureResponse::generated(4000).withContentLength().cutAfter(1000), true,
                              "begin data+ done", "connection closed after 1000 of 4000 bytes"},
                      CutCase{"ClosedWithoutContentLength", FixtureResponse::generated(4000).cutAfter(1000),
                              false, "begin data+ end done", "OK"},
                      CutCase{"Reset", FixtureResponse::generated(4000).chunks(1000, 50ms).resetAfter(2000),
                              true, nullptr, "connection lost: Connection reset by peer (Error #104)"}),
    [](const auto& tested) { return std::string(tested.param.name); });

// ---------------------------------------------------------------------------------------------------

// A listener on 127.0.0.1 whose accept queue is full: a connect to it waits for an answer that never
// comes, as with a host that drops packets.
class BlackHole {
public:
    BlackHole() {
        // The address is left with port 0, so bind() lets the kernel pick a free port and
        // getsockname() reads it back into the same structure. That structure is then the target
        // of the filling connects.
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_listener, 0);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        // Linux still admits one connection with a backlog of 0. Three attempts therefore fill the
        // queue and leave some pending, so that a later connect gets no answer.
        for (int i = 0; i < 3; ++i) {
            // A blocking connect() would hang the constructor as soon as the queue is full.
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
            // The descriptors stay open for the life of the object, since closing them could free
            // the queue. Nothing here calls accept(), so the queue doesn't drain either.
            m_fillers.push_back(fd);
        }
    }
    ~BlackHole() {
        for (int fd : m_fillers) {
            ::close(fd);
        }
        ::close(m_listener);
    }
    // In host byte order, ready to be put into a URL.
    quint16 port = 0;

private:
    int m_listener = -1;
    std::vector<int> m_fillers;
};

struct TimeoutCase {
    const char* name;
    FixtureResponse response; // ignored for the black hole
    // Chooses the address only. The server and the black hole are set up for every case, and the
    // one not chosen gets no request.
    bool blackHole;
    bool failed;
    // Must not be null, unlike the shape of a CutCase: the test turns it into a std::string
    // without checking.
    const char* shape;
    const char* reason;
};
void PrintTo(const TimeoutCase& c, std::ostream* out) {
    *out << c.name;
}

class HttpTimeout : public ::testing::TestWithParam<TimeoutCase> {
protected:
    // The first figure limits the connect, the second is the window for silence and for the stall
    // rule, as the expected reasons show: "300 milliseconds" and "1 second". The setting belongs
    // to the class, not to one client, so TearDown has to put it back for the tests that follow.
    void SetUp() override { THttpCli::setTimeoutsForTesting(300ms, 1000ms); }
    void TearDown() override { THttpCli::resetTimeoutsForTesting(); }
};

TEST_P(HttpTimeout, EndsARequestThatWaitsTooLong) {
    const TimeoutCase& c = GetParam();
    FixtureHttpServer server;
    server.route(QStringLiteral("/slow"), c.response);
    BlackHole hole;
    THttpCli http;
    http.URL = c.blackHole ? QStringLiteral("http://127.0.0.1:%1/slow").arg(hole.port)
                           : server.url(QStringLiteral("/slow"));
    HttpRecorder recorder(http);
    http.Get();
    ASSERT_TRUE(recorder.waitDone());
    EXPECT_EQ(recorder.shape().toStdString(), std::string(c.shape));
    EXPECT_EQ(recorder.outcome->failed, c.failed);
    // A failed request is expected to report 404 whatever went wrong, even when no answer ever
    // came, as in ConnectNeverAnswered.
    EXPECT_EQ(recorder.outcome->status, c.failed ? 404 : 200);
    EXPECT_EQ(recorder.outcome->reason.toStdString(), std::string(c.reason));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpTimeout,
    ::testing::Values(
        TimeoutCase{"ConnectNeverAnswered", FixtureResponse::empty(), true, true, "done",
                    "connection timed out after 300 milliseconds"},
        TimeoutCase{"NothingAfterTheRequest", FixtureResponse::silent(), false, true, "done",
                    "no data received for 1 second"},
        // The 19 bytes of the headers are less than 100 bytes a second.
        TimeoutCase{"NothingAfterTheHeaders", FixtureResponse::stallAfterHeaders(), false, true, "done",
                    "the transfer stalled: under 100 bytes a second for 1 second"},
        TimeoutCase{"NothingAfterTheFirstChunk", FixtureResponse::generated(200).chunks(100, 5000ms), false,
                    true, "begin data+ done", "no data received for 1 second"},
        // Longer than the limit in all, but never quiet for that long: not a stall.
        TimeoutCase{"SlowButSteady", FixtureResponse::generated(800).chunks(100, 200ms), false, false,
                    "begin data+ end done", "OK"},
        // Never quiet, but a byte each 50 ms is 20 bytes a second.
        TimeoutCase{"BodyDrip", FixtureResponse::generated(100).chunks(1, 50ms), false, true,
                    "begin data+ done", "the transfer stalled: under 100 bytes a second for 1 second"},
        // About 45 bytes a second of header lines, and the document never begins.
        TimeoutCase{"HeaderDrip", FixtureResponse::body("late").headerDrip(20, 300ms), false, true, "done",
                    "the transfer stalled: under 100 bytes a second for 1 second"},
        // 9,600 bit/s with start and stop bits: 960 bytes a second, in eighths of a second.
        TimeoutCase{"Modem", FixtureResponse::generated(2880).chunks(120, 125ms), false, false,
                    "begin data+ end done", "OK"}),
    [](const auto& tested) { return std::string(tested.param.name); });

// ---------------------------------------------------------------------------------------------------

// The stall rule as shipped (under 100 bytes a second over 60 s): a server that pauses for 10 s in the
// middle of the file is slow, not stalled.
TEST(HttpStallRule, ATenSecondPauseMidFileCompletes) {
    FixtureHttpServer server;
    // Two chunks of 50,000 bytes with one pause between them, so the transfer takes about 10 s.
    server.route(QStringLiteral("/pause"), FixtureResponse::generated(2 * 50'000).chunks(50'000, 10s));
    THttpCli http;
    http.URL = server.url(QStringLiteral("/pause"));
    HttpRecorder recorder(http);
    http.Get();
    // The default guard of 30 s is raised to leave more room above the 10 s pause.
    ASSERT_TRUE(recorder.waitDone(40s));
    EXPECT_FALSE(recorder.outcome->failed) << recorder.outcome->reason.toStdString();
    EXPECT_EQ(recorder.shape(), QStringLiteral("begin data+ end done"));
    EXPECT_EQ(recorder.bytes, 100'000);
}

// The messages name the window in force and the rate, whatever the window is.
TEST(HttpStallRule, TheMessagesNameTheFiguresInForce) {
    // The destructor restores the limits even when a failing ASSERT leaves the test early. As the
    // first local it is destroyed last, after the server and the clients.
    struct Guard {
        Guard() { THttpCli::setTimeoutsForTesting(300ms, 2000ms); }
        ~Guard() { THttpCli::resetTimeoutsForTesting(); }
    } guard;
    FixtureHttpServer server;
    // The pause of 5 s after the first 1000 bytes is longer than the 2 s window, so the silence is
    // noticed before the second chunk.
    server.route(QStringLiteral("/quiet"), FixtureResponse::generated(2000).chunks(1000, 5000ms));
    // One byte each 20 ms is at most 50 bytes a second, half the required rate. All 400 bytes
    // would take about 8 s, so the 2 s window ends well before the body does.
    server.route(QStringLiteral("/drip"), FixtureResponse::generated(400).chunks(1, 20ms));
    const struct {
        const char* path;
        const char* reason;
    } cases[] = {{"/quiet", "no data received for 2 seconds"},
                 {"/drip", "the transfer stalled: under 100 bytes a second for 2 seconds"}};
    for (const auto& c : cases) {
        // Adds the path to any failure message, since both cases share the same checks.
        SCOPED_TRACE(c.path);
        THttpCli http;
        http.URL = server.url(QString::fromLatin1(c.path));
        HttpRecorder recorder(http);
        http.Get();
        ASSERT_TRUE(recorder.waitDone());
        EXPECT_TRUE(recorder.outcome->failed);
        EXPECT_EQ(recorder.outcome->reason.toStdString(), std::string(c.reason));
    }
}

// The second Get() is tried at three moments of the first request: right after its start, in its
// first data and in its end signal. Each try must throw and leave the running transfer alone. Only
// in OnRequestDone does the client accept a new request.
TEST(HttpBusy, RefusesASecondRequestUntilTheFirstHasEnded) {
    FixtureHttpServer server;
    server.route(QStringLiteral("/a"), FixtureResponse::generated(3000).chunks(1000, 20ms));
    server.route(QStringLiteral("/b"), FixtureResponse::body("second"));
    THttpCli http;
    http.URL = server.url(QStringLiteral("/a"));
    HttpRecorder recorder(http);
    QStringList refusals;
    const auto tryGet = [&http, &refusals](const char* when) {
        try {
            // The URL is changed before the refused call, so the test also shows that the running
            // request doesn't pick up the new address.
            http.URL = QStringLiteral("http://127.0.0.1:1/never");
            http.Get();
        } catch (const EHttpException& e) {
            refusals << QStringLiteral("%1: %2 %3").arg(QLatin1String(when), e.message()).arg(e.statusCode());
        }
    };
    http.Get();
    tryGet("at once");
    // Single shot because OnDocData can come several times for one body, and each call would add
    // another refusal to the list.
    QObject::connect(
        &http, &THttpCli::OnDocData, &recorder, [&] { tryGet("data"); }, Qt::SingleShotConnection);
    // This connection stays for the second request too. The end of "/b" adds a fourth refusal, but
    // only after the list has been compared.
    QObject::connect(&http, &THttpCli::OnDocEnd, &recorder, [&] { tryGet("end"); });
    // The idle client takes the next request from inside its own "done".
    QObject::connect(
        &http, &THttpCli::OnRequestDone, &recorder,
        [&] {
            // The URL has to be set again, because tryGet left it at the "/never" address. Without
            // the single shot below, the end of "/b" would start yet another request.
            http.URL = server.url(QStringLiteral("/b"));
            http.Get();
        },
        Qt::SingleShotConnection);
    ASSERT_TRUE(recorder.waitDone());
    EXPECT_FALSE(recorder.outcome->failed) << recorder.outcome->reason.toStdString();
    EXPECT_EQ(refusals, QStringList({QStringLiteral("at once: HTTP component is busy 0"),
                                     QStringLiteral("data: HTTP component is busy 0"),
                                     QStringLiteral("end: HTTP component is busy 0")}));

    // Without the reset waitDone() would return at once with the outcome of "/a". Events and bytes
    // are not cleared, so the checks below see both requests added together.
    recorder.outcome.reset();
    ASSERT_TRUE(recorder.waitDone());
    EXPECT_FALSE(recorder.outcome->failed) << recorder.outcome->reason.toStdString();
    EXPECT_EQ(recorder.shape(), QStringLiteral("begin data+ end done begin data+ end done"));
    // The 6 is the length of "second", the body of "/b".
    EXPECT_EQ(recorder.bytes, 3000 + 6);
    const QList<FixtureRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].path, "/a");
    EXPECT_EQ(requests[1].path, "/b");
}

// ---------------------------------------------------------------------------------------------------

// Runs the event loop until `done` holds; false when it did not within the guard.
template <typename Predicate> bool spinUntil(Predicate done) {
    QElapsedTimer guard;
    guard.start();
    // processEvents() returns when nothing is pending, so this loop polls rather than sleeps. The
    // 10 ms limit one round, which lets the condition and the guard be looked at again under a
    // steady flow of events.
    while (!done() && guard.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Asked once more, so a condition that came true in the last round counts even if the guard
    // has run out.
    return done();
}

enum class DeleteMoment { InDocBegin, InDocData, InDocEnd, WhileStalled };

const char* nameOf(DeleteMoment moment) {
    switch (moment) {
    case DeleteMoment::InDocBegin:
        return "InDocBegin";
    case DeleteMoment::InDocData:
        return "InDocData";
    case DeleteMoment::InDocEnd:
        return "InDocEnd";
    case DeleteMoment::WhileStalled:
        return "WhileStalled";
    }
    // Reached only with a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new one is left out.
    return "?";
}

void PrintTo(DeleteMoment moment, std::ostream* out) {
    *out << nameOf(moment);
}

class HttpDeleted : public ::testing::TestWithParam<DeleteMoment> {};

// Deletes the client from inside one of its own signals, or from outside while it waits for a
// body. The client must survive the return from such a signal without touching its freed members,
// and the server must see the connection close.
TEST_P(HttpDeleted, WhileARequestRunsLetsGoOfTheConnection) {
    FixtureHttpServer server;
    server.route(QStringLiteral("/endless"), FixtureResponse::endless().chunks(64 * 1024, 1ms));
    server.route(QStringLiteral("/stall"), FixtureResponse::stallAfterHeaders());
    server.route(QStringLiteral("/short"), FixtureResponse::generated(100000));
    const DeleteMoment moment = GetParam();
    auto* http = new THttpCli;
    // Each moment needs its own kind of answer: only "/short" reaches OnDocEnd, "/stall" keeps the
    // request open with no body, and "/endless" is sure to be still running when the first body
    // signals come.
    http->URL = server.url(moment == DeleteMoment::WhileStalled ? QStringLiteral("/stall")
                           : moment == DeleteMoment::InDocEnd   ? QStringLiteral("/short")
                                                                : QStringLiteral("/endless"));
    bool deleted = false;
    // The flag makes a second call harmless. After the first one the pointer dangles, so nothing
    // below may use it.
    const auto kill = [&] {
        if (!deleted) {
            deleted = true;
            delete http;
        }
    };
    // The context object of the connections. It is separate from the client and so outlives its
    // deletion inside the slot.
    QObject probe;
    if (GetParam() == DeleteMoment::InDocBegin) {
        QObject::connect(http, &THttpCli::OnDocBegin, &probe, kill);
    } else if (GetParam() == DeleteMoment::InDocData) {
        QObject::connect(http, &THttpCli::OnDocData, &probe, kill);
    } else if (GetParam() == DeleteMoment::InDocEnd) {
        QObject::connect(http, &THttpCli::OnDocEnd, &probe, kill);
    }
    http->Get();
    if (GetParam() == DeleteMoment::WhileStalled) {
        // Waits until the server has the request, so that the deletion hits a request under way
        // and not one still to be sent.
        ASSERT_TRUE(spinUntil([&] { return server.requestCount() == 1; }));
        kill();
    }
    // Socket events still on their way arrive meanwhile; the server sees the connection go.
    EXPECT_TRUE(spinUntil([&] { return deleted && server.openConnectionCount() == 0; }));
    EXPECT_TRUE(deleted);
    // Zero open connections would also hold if none had ever been made; the total of 1 rules that
    // out.
    EXPECT_EQ(server.connectionCount(), 1);
    EXPECT_EQ(server.openConnectionCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Moments, HttpDeleted,
                         ::testing::Values(DeleteMoment::InDocBegin, DeleteMoment::InDocData,
                                           DeleteMoment::InDocEnd, DeleteMoment::WhileStalled),
                         [](const auto& tested) { return std::string(nameOf(tested.param)); });

// ---------------------------------------------------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

TEST(HttpLargeBody, BeyondTwoGibibytesIsCountedExactly) {
    // An ordinary condition instead of an #if around the test, so the body is still compiled in
    // sanitizer builds.
    if (Sanitized) {
        GTEST_SKIP() << "too slow under the address sanitizer";
    }
    // That is 2,147,549,185 bytes, 65,538 more than a signed 32-bit count can hold; such a count
    // would wrap to -2,147,418,111. The 1 is widened before the shift because the result doesn't
    // fit a 32-bit int.
    const qint64 size = (qint64(1) << 31) + 65537;
    FixtureHttpServer server;
    server.route(QStringLiteral("/big"), FixtureResponse::generated(size));
    THttpCli http;
    http.URL = server.url(QStringLiteral("/big"));
    HttpRecorder recorder(http);
    http.Get();
    ASSERT_TRUE(recorder.waitDone(120s));
    EXPECT_FALSE(recorder.outcome->failed) << recorder.outcome->reason.toStdString();
    EXPECT_EQ(recorder.shape(), QStringLiteral("begin data+ end done"));
    EXPECT_EQ(recorder.bytes, size);
    EXPECT_EQ(http.RcvdCount(), size);
    // The recorder counts every length of zero or less here, so a chunk length that turned
    // negative would show up as well.
    EXPECT_EQ(recorder.emptyChunks, 0);
}

} // namespace
