// What the client sends, what it reports for a document, and how each failure reads.

#include "http_support.h"

#include "support/FixtureHttpServer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const QString TestAgent = QStringLiteral("Quorizer (www.quorizer.com) Mozilla/3.0 (compatible)");
const QString TestAccept = QStringLiteral("image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*");

void setUpClient(THttpCli& http) {
    http.Agent = TestAgent;
    http.Accept = TestAccept;
}

// A 127.0.0.1 port that nothing listens on (bound, then let go).
quint16 closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

QString fill(QString text, const FixtureHttpServer& server) {
    return text.replace(QStringLiteral("{port}"), QString::number(server.port()));
}

// ---------------------------------------------------------------------------------------------------

struct RequestCase {
    const char* name;
    const char* url;   // {port}: the fixture server's
    const char* proxy; // empty: direct
    const char* proxyPort;
    bool noCache;
    const char* expected; // the whole request, {port} filled in
};
void PrintTo(const RequestCase& c, std::ostream* out) {
    *out << c.name;
}

class HttpRequestBytes : public ::testing::TestWithParam<RequestCase> {};

TEST_P(HttpRequestBytes, AreExactlyTheRequestLineAndThreeHeaders) {
    const RequestCase& c = GetParam();
    FixtureHttpServer server;
    server.route(QStringLiteral("/test/file.zip"), FixtureResponse::body("abc"));
    server.route(QStringLiteral("/x.bin"), FixtureResponse::body("abc"));
    THttpCli http;
    setUpClient(http);
    http.URL = fill(QString::fromLatin1(c.url), server);
    http.Proxy = fill(QString::fromLatin1(c.proxy), server);
    http.ProxyPort = fill(QString::fromLatin1(c.proxyPort), server);
    http.NoCache = c.noCache;
    HttpRecorder recorder(http);
    http.Get();
    ASSERT_TRUE(recorder.waitDone());
    EXPECT_FALSE(recorder.outcome->failed) << recorder.outcome->reason.toStdString();
    const QList<FixtureRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].raw.toStdString(), fill(QString::fromLatin1(c.expected), server).toStdString());
    EXPECT_EQ(requests[0].viaProxy, c.proxy[0] != '\0');
}

const char* const Headers = "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
                            "User-Agent: Quorizer (www.quorizer.com) Mozilla/3.0 (compatible)\r\n";

const std::string DirectExpected =
    std::string("GET /test/file.zip HTTP/1.0\r\nHost: 127.0.0.1:{port}\r\n") + Headers + "\r\n";
const std::string NoSchemeExpected =
    std::string("GET /x.bin HTTP/1.0\r\nHost: 127.0.0.1:{port}\r\n") + Headers + "\r\n";
const std::string ProxyExpected =
    std::string("GET http://www.quorizer.com/test/file.zip HTTP/1.0\r\nHost: www.quorizer.com\r\n") +
    Headers + "\r\n";
const std::string ProxyPortExpected =
    std::string("GET http://www.quorizer.com:8080/x.bin HTTP/1.0\r\nHost: www.quorizer.com:8080\r\n") +
    Headers + "\r\n";
const std::string Port80Expected =
    std::string("GET http://www.quorizer.com/x.bin HTTP/1.0\r\nHost: www.quorizer.com\r\n") + Headers +
    "\r\n";
const std::string NoCacheExpected =
    std::string("GET /x.bin HTTP/1.0\r\nHost: 127.0.0.1:{port}\r\n") + Headers + "Pragma: no-cache\r\n\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpRequestBytes,
    ::testing::Values(
        RequestCase{"Direct", "http://127.0.0.1:{port}/test/file.zip", "", "0", false,
                    DirectExpected.c_str()},
        RequestCase{"NoScheme", "127.0.0.1:{port}/x.bin", "", "0", false, NoSchemeExpected.c_str()},
        RequestCase{"ProxyWithItsPort", "http://www.quorizer.com/test/file.zip", "127.0.0.1:{port}", "1",
                    false, ProxyExpected.c_str()},
        RequestCase{"ProxyPortSetting", "http://www.quorizer.com:8080/x.bin", "127.0.0.1", "{port}", false,
                    ProxyPortExpected.c_str()},
        RequestCase{"ProxyAsUrlAndPort80", "http://www.quorizer.com:80/x.bin", "http://127.0.0.1:{port}", "1",
                    false, Port80Expected.c_str()},
        RequestCase{"NoCache", "http://127.0.0.1:{port}/x.bin", "", "0", true, NoCacheExpected.c_str()}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------

struct DocumentCase {
    const char* name;
    FixtureResponse response;
    qint64 size;
    int redirects; // the document is reached through this many redirects
};
void PrintTo(const DocumentCase& c, std::ostream* out) {
    *out << c.name;
}

class HttpDocument : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(HttpDocument, ArrivesAsBeginDataEndThenDone) {
    const DocumentCase& c = GetParam();
    FixtureHttpServer server;
    server.route(QStringLiteral("/doc"), c.response);
    for (int i = 1; i <= c.redirects; ++i) {
        const QByteArray next = i == c.redirects ? QByteArray("/doc") : "/hop" + QByteArray::number(i + 1);
        // Absolute and relative locations alike.
        server.route(QStringLiteral("/hop%1").arg(i),
                     FixtureResponse::redirect(
                         i % 2 ? 302 : 301, i % 2 ? server.url(QString::fromLatin1(next)).toLatin1() : next));
    }
    THttpCli http;
    setUpClient(http);
    http.URL = server.url(c.redirects > 0 ? QStringLiteral("/hop1") : QStringLiteral("/doc"));
    QBuffer body;
    body.open(QIODevice::WriteOnly);
    http.RcvdStream = &body;
    HttpRecorder recorder(http);
    http.Get();
    EXPECT_EQ(http.State(), THttpCli::THttpState::httpBusy);
    ASSERT_TRUE(recorder.waitDone());

    EXPECT_EQ(recorder.shape(), QStringLiteral("begin data+ end done"));
    EXPECT_FALSE(recorder.outcome->failed) << recorder.outcome->reason.toStdString();
    EXPECT_EQ(recorder.outcome->status, c.response.statusCode);
    EXPECT_EQ(recorder.emptyChunks, 0);
    EXPECT_EQ(recorder.bytes, c.size);
    EXPECT_EQ(http.RcvdCount(), c.size);
    EXPECT_TRUE(http.isIdle());
    const QByteArray expected =
        c.response.generatedSize >= 0 ? FixtureResponse::patternBytes(0, c.size) : c.response.bytes;
    EXPECT_TRUE(body.data() == expected) << "body differs; " << body.data().size() << " bytes";
    EXPECT_EQ(server.requestCount(), c.redirects + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpDocument,
    ::testing::Values(
        DocumentCase{"OneSmallPiece", FixtureResponse::body("hello"), 5, 0},
        DocumentCase{"TimedChunks", FixtureResponse::generated(10000).chunks(1000, 5ms), 10000, 0},
        DocumentCase{"WithContentLength", FixtureResponse::generated(70000).withContentLength(), 70000, 0},
        DocumentCase{"SeveralMegabytes", FixtureResponse::generated(3 * 1024 * 1024 + 17),
                     3 * 1024 * 1024 + 17, 0},
        DocumentCase{"OtherSuccessStatus",
                     FixtureResponse::body("partial").status(203, "Non-Authoritative Information"), 7, 0},
        DocumentCase{"ThroughThreeRedirects", FixtureResponse::generated(5000), 5000, 3},
        DocumentCase{"ThroughTenRedirects", FixtureResponse::body("ten"), 3, 10}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------

struct FailureCase {
    const char* name;
    const char* url;   // {port}: the fixture server's; {closed}: a port nothing listens on
    const char* proxy; // empty: direct
    int status;
    const char* reason;
};
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class HttpFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(HttpFailure, GivesNoDocumentEventAndTheStatusWithItsReason) {
    const FailureCase& c = GetParam();
    FixtureHttpServer server;
    server.route(QStringLiteral("/error"), FixtureResponse::fail(500, "Internal Server Error"));
    // Refused at its status line: the endless body would never end otherwise.
    server.route(QStringLiteral("/error-endless"),
                 FixtureResponse::endless().status(503, "Service Unavailable"));
    server.route(QStringLiteral("/moved"), FixtureResponse::redirect(302, "/forbidden"));
    server.route(QStringLiteral("/forbidden"), FixtureResponse::fail(403, "Forbidden"));
    server.route(QStringLiteral("/to-ftp"), FixtureResponse::redirect(301, "ftp://127.0.0.1/file"));
    for (int i = 0; i <= THttpCli::MaxRedirects; ++i) {
        server.route(QStringLiteral("/loop%1").arg(i),
                     FixtureResponse::redirect(302, "/loop" + QByteArray::number(i + 1)));
    }
    server.route(QStringLiteral("/loop%1").arg(THttpCli::MaxRedirects + 1), FixtureResponse::body("too far"));
    const quint16 closed = closedPort();
    const auto expand = [&](const char* text) {
        return fill(QString::fromLatin1(text), server)
            .replace(QStringLiteral("{closed}"), QString::number(closed));
    };
    THttpCli http;
    setUpClient(http);
    http.URL = expand(c.url);
    http.Proxy = expand(c.proxy);
    HttpRecorder recorder(http);
    http.Get();
    ASSERT_TRUE(recorder.waitDone());
    EXPECT_EQ(recorder.shape(), QStringLiteral("done"));
    EXPECT_TRUE(recorder.outcome->failed);
    EXPECT_EQ(recorder.outcome->status, c.status);
    EXPECT_EQ(recorder.outcome->reason.toStdString(), std::string(c.reason));
    EXPECT_EQ(http.StatusCode(), c.status);
    EXPECT_EQ(http.ReasonPhrase().toStdString(), std::string(c.reason));
    EXPECT_TRUE(http.isIdle());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpFailure,
    ::testing::Values(
        FailureCase{"ServerError", "http://127.0.0.1:{port}/error", "", 500, "Internal Server Error"},
        FailureCase{"ServerErrorWithEndlessBody", "http://127.0.0.1:{port}/error-endless", "", 503,
                    "Service Unavailable"},
        FailureCase{"UnknownPath", "http://127.0.0.1:{port}/nothing-here", "", 404, "Not Found"},
        FailureCase{"RedirectToForbidden", "http://127.0.0.1:{port}/moved", "", 403, "Forbidden"},
        FailureCase{"ServerErrorThroughProxy", "http://www.quorizer.com/error", "127.0.0.1:{port}", 500,
                    "Internal Server Error"},
        FailureCase{"UnresolvableHost", "http://no-such-site.invalid/test.zip", "", 404,
                    "can't resolve hostname to IP address"},
        FailureCase{"EmptyUrl", "", "", 404, "can't resolve hostname to IP address"},
        FailureCase{"UnresolvableProxy", "http://www.quorizer.com/", "proxy.invalid:8080", 404,
                    "can't resolve hostname to IP address"},
        FailureCase{"ConnectionRefused", "http://127.0.0.1:{closed}/test.zip", "", 404,
                    "can't connect: Connection refused (Error #111)"},
        FailureCase{"ProxyRefused", "http://www.quorizer.com/", "127.0.0.1:{closed}", 404,
                    "can't connect: Connection refused (Error #111)"},
        FailureCase{"TooManyRedirects", "http://127.0.0.1:{port}/loop0", "", 302, "more than 10 redirects"},
        FailureCase{"RedirectToOtherProtocol", "http://127.0.0.1:{port}/to-ftp", "", 301,
                    "redirect to an unsupported protocol refused"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------

TEST(HttpEmptyBody, EndsWithoutDocumentEventsAndWithoutFailure) {
    FixtureHttpServer server;
    server.route(QStringLiteral("/empty"), FixtureResponse::empty());
    server.route(QStringLiteral("/empty-announced"), FixtureResponse::empty().withContentLength());
    for (const QString& path : {QStringLiteral("/empty"), QStringLiteral("/empty-announced")}) {
        SCOPED_TRACE(path.toStdString());
        THttpCli http;
        http.URL = server.url(path);
        HttpRecorder recorder(http);
        http.Get();
        ASSERT_TRUE(recorder.waitDone());
        EXPECT_EQ(recorder.shape(), QStringLiteral("done"));
        EXPECT_FALSE(recorder.outcome->failed);
        EXPECT_EQ(recorder.outcome->status, 200);
        EXPECT_EQ(http.RcvdCount(), 0);
    }
}

TEST(HttpReceiveStream, ThatCannotBeWrittenFailsTheRequest) {
    FixtureHttpServer server;
    server.route(QStringLiteral("/a.bin"), FixtureResponse::generated(64 * 1024));
    QFile full(QStringLiteral("/dev/full"));
    ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    THttpCli http;
    http.URL = server.url(QStringLiteral("/a.bin"));
    http.RcvdStream = &full;
    HttpRecorder recorder(http);
    http.Get();
    ASSERT_TRUE(recorder.waitDone());
    EXPECT_FALSE(recorder.events.contains(QStringLiteral("end")));
    EXPECT_TRUE(recorder.outcome->failed);
    EXPECT_EQ(recorder.outcome->status, 404);
    EXPECT_EQ(recorder.outcome->reason.toStdString(), "can't write the document: No space left on device");
}

} // namespace
