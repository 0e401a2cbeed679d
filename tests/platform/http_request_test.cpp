// SPDX-License-Identifier: GPL-3.0-or-later
// What the client sends, what it reports for a document, and how each failure reads.

#include "http_support.h"

#include "support/ClosedPort.h"
#include "support/FixtureHttpServer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

using namespace std::chrono_literals;

namespace {

// The header text further down repeats this value and the one below word for word, so a change
// here has to be made there too.
const QString TestAgent = QStringLiteral("Quorizer (www.quorizer.com) Mozilla/3.0 (compatible)");
const QString TestAccept = QStringLiteral("image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*");

// Both values reach the wire as headers in the byte-exact request tests. The two tests at the end
// of the file skip this call and run with the client's own defaults.
void setUpClient(THttpCli& http) {
    http.Agent = TestAgent;
    http.Accept = TestAccept;
}

// 100,000 zero bytes in gzip: 132 bytes on the wire.
const QByteArray GzipOfZeros = QByteArray::fromHex(
    "1f8b0800000000000203edc13101000000c2a0f54f6d0d0fa00000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000008057037d9511d4a0860100");

// The fixture's port is known once the server object exists, while the case tables are built
// without one, so they carry {port} instead. Text without the placeholder comes back unchanged,
// which lets the tests pass every field through here, even an empty one. The text is taken by
// value because replace() edits it in place.
QString fill(QString text, const FixtureHttpServer& server) {
    return text.replace(QStringLiteral("{port}"), QString::number(server.port()));
}

// ---------------------------------------------------------------------------------------------------

struct RequestCase {
    // Becomes the last part of the test's name, so it may hold letters, digits and underscores and
    // must be unique within its suite.
    const char* name;
    const char* url;   // {port}: the fixture server's
    const char* proxy; // empty: direct
    // Counts when the proxy text names no port of its own.
    const char* proxyPort;
    bool noCache;
    // A borrowed pointer: the strings it points into are namespace-scope constants, which live as
    // long as the program. A temporary's c_str() would dangle by the time the test runs.
    const char* expected;         // the whole request, {port} filled in
    // An empty string is not the same as nullptr: it replaces the program's value with nothing,
    // and the header is then expected to be missing.
    const char* agent = nullptr;  // nullptr: the program's
    const char* accept = nullptr; // nullptr: the program's
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// case type. Without it a case is printed as a dump of its raw bytes.
void PrintTo(const RequestCase& c, std::ostream* out) {
    *out << c.name;
}

class HttpRequestBytes : public ::testing::TestWithParam<RequestCase> {};

// One fixture plays both roles, origin server and proxy. For a proxy case the URL names a host
// that is not contacted; the request still lands here and is compared byte for byte, including
// header order and the closing blank line.
TEST_P(HttpRequestBytes, AreExactlyTheRequestLineAndThreeHeaders) {
    const RequestCase& c = GetParam();
    FixtureHttpServer server;
    server.route(QStringLiteral("/test/file.zip"), FixtureResponse::body("abc"));
    server.route(QStringLiteral("/x.bin"), FixtureResponse::body("abc"));
    THttpCli http;
    setUpClient(http);
    // Tests the pointer, not the text, so "" passes and clears the agent.
    if (c.agent) {
        http.Agent = QString::fromLatin1(c.agent);
    }
    if (c.accept) {
        http.Accept = QString::fromLatin1(c.accept);
    }
    http.URL = fill(QString::fromLatin1(c.url), server);
    http.Proxy = fill(QString::fromLatin1(c.proxy), server);
    http.ProxyPort = fill(QString::fromLatin1(c.proxyPort), server);
    http.NoCache = c.noCache;
    // Attached before Get() so that no event of the transfer can be missed.
    HttpRecorder recorder(http);
    http.Get();
    // Stops the test on a timeout, since the outcome read below is there once the request is done.
    ASSERT_TRUE(recorder.waitDone());
    EXPECT_FALSE(recorder.outcome->failed) << recorder.outcome->reason.toStdString();
    const QList<FixtureRequest> requests = server.requests();
    // Has to be an ASSERT: with no request recorded, requests[0] would read past the end of the
    // list.
    ASSERT_EQ(requests.size(), 1);
    // The port goes into the expected text at this point, so a direct case checks that the Host
    // header carries it too.
    EXPECT_EQ(requests[0].raw.toStdString(), fill(QString::fromLatin1(c.expected), server).toStdString());
    // An empty proxy text is "", not nullptr, so its first character can be read: '\0' means a
    // direct connection.
    EXPECT_EQ(requests[0].viaProxy, c.proxy[0] != '\0');
}

// The order counts: Accept comes before User-Agent, and both follow the Host line. Each line
// brings its own CRLF, so an expected text adds just one more to end the header block.
const char* const Headers = "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
                            "User-Agent: Quorizer (www.quorizer.com) Mozilla/3.0 (compatible)\r\n";

// A direct request names the path alone in its first line. The leading std::string is needed
// because two plain character pointers can't be joined with +.
const std::string DirectExpected =
    std::string("GET /test/file.zip HTTP/1.0\r\nHost: 127.0.0.1:{port}\r\n") + Headers + "\r\n";
const std::string NoSchemeExpected =
    std::string("GET /x.bin HTTP/1.0\r\nHost: 127.0.0.1:{port}\r\n") + Headers + "\r\n";
// Through a proxy the request line holds the whole URL, and Host names the site, not the proxy.
const std::string ProxyExpected =
    std::string("GET http://www.quorizer.com/test/file.zip HTTP/1.0\r\nHost: www.quorizer.com\r\n") +
    Headers + "\r\n";
// A port other than 80 stays in the request line and in Host.
const std::string ProxyPortExpected =
    std::string("GET http://www.quorizer.com:8080/x.bin HTTP/1.0\r\nHost: www.quorizer.com:8080\r\n") +
    Headers + "\r\n";
const std::string Port80Expected =
    std::string("GET http://www.quorizer.com/x.bin HTTP/1.0\r\nHost: www.quorizer.com\r\n") + Headers +
    "\r\n";
const std::string NoCacheExpected =
    std::string("GET /x.bin HTTP/1.0\r\nHost: 127.0.0.1:{port}\r\n") + Headers + "Pragma: no-cache\r\n\r\n";
// A CR or LF in a value becomes a blank: the value stays on its own line.
const std::string CleanedHeadersExpected = "GET /x.bin HTTP/1.0\r\nHost: 127.0.0.1:{port}\r\n"
                                           "Accept: */* X-Other: 2 \r\n"
                                           "User-Agent: Quorizer  X-Injected: 1\r\n\r\n";
// Empty values: neither header, not even libcurl's own "Accept: */*".
const std::string NoHeadersExpected = "GET /x.bin HTTP/1.0\r\nHost: 127.0.0.1:{port}\r\n\r\n";

// Three spellings of the proxy lead to the same fixture: host with port, host alone with the port
// in the setting, and a full URL. Where the proxy names its port, the setting is 1 or 0, so using
// it by mistake would fail. In the line break case each character is replaced singly: the agent's
// "\r\n" turns into two blanks, and the final "\r" of Accept leaves a trailing one.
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
        RequestCase{"NoCache", "http://127.0.0.1:{port}/x.bin", "", "0", true, NoCacheExpected.c_str()},
        // The port that the proxy names counts; the setting is not even looked at then.
        RequestCase{"ProxyNamesPortSettingZero", "http://www.quorizer.com/test/file.zip", "127.0.0.1:{port}",
                    "0", false, ProxyExpected.c_str()},
        RequestCase{"LineBreaksInAgentAndAccept", "http://127.0.0.1:{port}/x.bin", "", "0", false,
                    CleanedHeadersExpected.c_str(), "Quorizer\r\nX-Injected: 1", "*/*\nX-Other: 2\r"},
        RequestCase{"EmptyAgentAndAccept", "http://127.0.0.1:{port}/x.bin", "", "0", false,
                    NoHeadersExpected.c_str(), "", ""}),
    [](const auto& tested) { return std::string(tested.param.name); });

// ---------------------------------------------------------------------------------------------------

struct DocumentCase {
    const char* name;
    // Kept whole, because the test also takes the expected status and body from it.
    FixtureResponse response;
    // Stated apart from the response so that the byte counts are checked against a number the
    // fixture did not supply.
    qint64 size;
    int redirects; // the document is reached through this many redirects
};
void PrintTo(const DocumentCase& c, std::ostream* out) {
    *out << c.name;
}

class HttpDocument : public ::testing::TestWithParam<DocumentCase> {};

// A document passes through the redirects, the events and the receive stream, and each is checked
// separately: the event order, the bytes counted by the recorder and by the client, and the
// content written to the stream.
TEST_P(HttpDocument, ArrivesAsBeginDataEndThenDone) {
    const DocumentCase& c = GetParam();
    FixtureHttpServer server;
    server.route(QStringLiteral("/doc"), c.response);
    // Builds the chain /hop1, /hop2 and so on up to /doc. With three redirects, /hop1 sends a 302
    // with the full URL of /hop2, /hop2 a 301 with the bare path /hop3, and /hop3 a 302 with the
    // full URL of /doc. With none the loop doesn't run and /doc is asked for directly.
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
    // A QBuffer refuses writes until it is open.
    body.open(QIODevice::WriteOnly);
    // The client is given the address, so the buffer has to live until the transfer is done.
    http.RcvdStream = &body;
    HttpRecorder recorder(http);
    http.Get();
    // Get() returns while the transfer is still running; the events arrive during waitDone().
    EXPECT_EQ(http.State(), THttpCli::THttpState::httpBusy);
    ASSERT_TRUE(recorder.waitDone());

    // The plus stands for one or more data events, as the number of pieces depends on how the
    // network delivers them.
    EXPECT_EQ(recorder.shape(), QStringLiteral("begin data+ end done"));
    EXPECT_FALSE(recorder.outcome->failed) << recorder.outcome->reason.toStdString();
    EXPECT_EQ(recorder.outcome->status, c.response.statusCode);
    // A data event without bytes would tell a listener nothing, so none may be sent.
    EXPECT_EQ(recorder.emptyChunks, 0);
    EXPECT_EQ(recorder.bytes, c.size);
    // Bodies of the redirect answers must not be counted here, just the document's own bytes.
    EXPECT_EQ(http.RcvdCount(), c.size);
    EXPECT_TRUE(http.isIdle());
    // A generated response holds a size instead of its bytes, so the pattern is produced again for
    // the comparison. For other responses the stored bytes are the body.
    const QByteArray expected =
        c.response.generatedSize >= 0 ? FixtureResponse::patternBytes(0, c.size) : c.response.bytes;
    // Compared inside EXPECT_TRUE so that a mismatch in the case of 3,145,745 bytes prints the
    // size and not both bodies.
    EXPECT_TRUE(body.data() == expected) << "body differs; " << body.data().size() << " bytes";
    // Each redirect costs one request and the document one more: three redirects make four.
    EXPECT_EQ(server.requestCount(), c.redirects + 1);
}

// The sizes are those of the document as delivered. With a content coding that is the 132 bytes of
// the gzip file, not the 100,000 they unpack to; with chunked coding it is 10,000, without the
// chunk framing. Ten redirects is the most that succeeds; the failure table below has the case of
// one more.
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
        // The highest status that is no failure.
        DocumentCase{"Status399", FixtureResponse::body("just below").status(399, "Whatever"), 10, 0},
        // The one transfer coding taken: its framing is not part of the document.
        DocumentCase{"ChunkedCoding", FixtureResponse::generated(10000).chunks(3000, 1ms).chunkedCoding(),
                     10000, 0},
        // Coding names are case-insensitive.
        DocumentCase{
            "ChunkedCodingMixedCase",
            FixtureResponse::generated(10000).chunks(3000, 1ms).chunkedCoding("Transfer-Encoding: Chunked"),
            10000, 0},
        // A content coding is the file's own business: its bytes arrive as they are, not inflated.
        DocumentCase{"ContentCodingKept", FixtureResponse::body(GzipOfZeros).header("Content-Encoding: gzip"),
                     GzipOfZeros.size(), 0},
        DocumentCase{"ThroughThreeRedirects", FixtureResponse::generated(5000), 5000, 3},
        DocumentCase{"ThroughTenRedirects", FixtureResponse::body("ten"), 3, 10}),
    [](const auto& tested) { return std::string(tested.param.name); });

// ---------------------------------------------------------------------------------------------------

// A reason phrase of 21,000 characters, and what is shown of it: the first 200 and "…".
const QByteArray LongPhrase = QByteArray("Gateway ").repeated(2625);
// The 200 characters are 25 whole repeats of eight, so the shown part ends in a blank, which is
// kept before the ellipsis. The ellipsis is one character but three bytes in UTF-8, so the limit
// is in characters, not in bytes of this string.
const std::string LongPhraseShown = LongPhrase.left(200).toStdString() + "\u2026";
// At the limit: 200 characters are kept whole, 201 are cut to 200 and "…".
const QByteArray Phrase200 = QByteArray("Bad Gateway ").repeated(16) + QByteArray(200 - 12 * 16, 'g');
// Sixteen repeats of 12 characters give 192, eight times 'g' fills up to 200, and this 'h' is the
// first character too many.
const QByteArray Phrase201 = Phrase200 + 'h';
// The 'h' is gone: the ellipsis stands in for what was cut and is not counted in the 200.
const std::string Phrase201Shown = Phrase200.toStdString() + "\u2026";

// Gives each header its own number in the name, X-Filler-0 upwards. The result of header() is
// assigned back in each round so that the headers add up.
FixtureResponse withManyHeaders(FixtureResponse response, int count, int size) {
    for (int i = 0; i < count; ++i) {
        response = response.header("X-Filler-" + QByteArray::number(i) + ": " + QByteArray(size, 'f'));
    }
    return response;
}

struct FailureCase {
    const char* name;
    // An empty text is a case of its own: a request without any address.
    const char* url;   // {port}: the fixture server's; {closed}: a port nothing listens on
    const char* proxy; // empty: direct
    // 404 also stands for failures in which no server answered, such as a refused connection; the
    // reason tells them apart.
    int status;
    const char* reason; // UTF-8
};
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class HttpFailure : public ::testing::TestWithParam<FailureCase> {};

// Every case sets up the same routes and picks one by its URL, so a new failure needs a route here
// and a row in the table. Whatever went wrong, the listener gets a single done event, and the
// client's own status and reason agree with those in the event.
TEST_P(HttpFailure, GivesNoDocumentEventAndTheStatusWithItsReason) {
    const FailureCase& c = GetParam();
    FixtureHttpServer server;
    server.route(QStringLiteral("/error"), FixtureResponse::fail(500, "Internal Server Error"));
    // Refused at its status line: the endless body would never end otherwise.
    server.route(QStringLiteral("/error-endless"),
                 FixtureResponse::endless().status(503, "Service Unavailable"));
    // The status reported is that of the last answer: 403 from /forbidden, not the 302 that led
    // there.
    server.route(QStringLiteral("/moved"), FixtureResponse::redirect(302, "/forbidden"));
    server.route(QStringLiteral("/forbidden"), FixtureResponse::fail(403, "Forbidden"));
    server.route(QStringLiteral("/to-ftp"), FixtureResponse::redirect(301, "ftp://127.0.0.1/file"));
    // With the limit at 10 this makes /loop0 to /loop10, each pointing to the next. From /loop0
    // ten redirects lead to /loop10, whose own 302 would be the eleventh and is refused, hence
    // status 302 in the table.
    for (int i = 0; i <= THttpCli::MaxRedirects; ++i) {
        server.route(QStringLiteral("/loop%1").arg(i),
                     FixtureResponse::redirect(302, "/loop" + QByteArray::number(i + 1)));
    }
    // Answers with a document, so a client that followed one redirect too many would succeed and
    // fail the test.
    server.route(QStringLiteral("/loop%1").arg(THttpCli::MaxRedirects + 1), FixtureResponse::body("too far"));
    server.route(QStringLiteral("/bad-request"), FixtureResponse::fail(400, "Bad Request"));
    server.route(QStringLiteral("/gzip"),
                 FixtureResponse::body(GzipOfZeros).header("Transfer-Encoding: gzip"));
    // The coding named in the reason is gzip alone, since chunked is accepted.
    server.route(
        QStringLiteral("/gzip-chunked"),
        FixtureResponse::body(GzipOfZeros).chunkedCoding().header("Transfer-Encoding: gzip, chunked"));
    // The odd spelling shows which answer was refused. The reason has to say "GZip", from the
    // redirect itself; a client that followed it first would report "gzip" from /gzip.
    server.route(QStringLiteral("/moved-gzip"),
                 FixtureResponse::redirect(302, "/gzip").header("Transfer-Encoding: GZip"));
    server.route(QStringLiteral("/long-reason"), FixtureResponse::fail(502, LongPhrase));
    server.route(QStringLiteral("/reason-200"), FixtureResponse::fail(502, Phrase200));
    server.route(QStringLiteral("/reason-201"), FixtureResponse::fail(502, Phrase201));
    // One header line of over a million bytes, against the many short ones of the next route.
    server.route(QStringLiteral("/huge-header"),
                 FixtureResponse::body("x").header("X-Huge: " + QByteArray(1024 * 1024, 'h')));
    // The total is what is too large here: 400 headers of 1,000 filler bytes make over 400,000,
    // while no single line is longer than about 1,016.
    server.route(QStringLiteral("/many-headers"), withManyHeaders(FixtureResponse::body("x"), 400, 1000));
    const ClosedPort closed;
    // Fills both placeholders, first the fixture's port and then the closed one. A text that has
    // neither is returned as it is.
    const auto expand = [&](const char* text) {
        return fill(QString::fromLatin1(text), server)
            .replace(QStringLiteral("{closed}"), QString::number(closed.port()));
    };
    THttpCli http;
    setUpClient(http);
    http.URL = expand(c.url);
    http.Proxy = expand(c.proxy);
    HttpRecorder recorder(http);
    http.Get();
    ASSERT_TRUE(recorder.waitDone());
    // No begin, data or end, even though some of these answers have a body.
    EXPECT_EQ(recorder.shape(), QStringLiteral("done"));
    EXPECT_TRUE(recorder.outcome->failed);
    EXPECT_EQ(recorder.outcome->status, c.status);
    EXPECT_EQ(recorder.outcome->reason.toStdString(), std::string(c.reason));
    EXPECT_EQ(http.StatusCode(), c.status);
    EXPECT_EQ(http.ReasonPhrase().toStdString(), std::string(c.reason));
    // What a refused answer carried as its body is not counted as received.
    EXPECT_EQ(http.RcvdCount(), 0);
    EXPECT_TRUE(http.isIdle());
}

// Names under .invalid are reserved and don't resolve, so those cases need no outside network.
// Error 111 is ECONNREFUSED on Linux; other systems number it differently. The proxy cases give
// the same texts as the direct ones, so the reason doesn't tell whether the site or its proxy
// could not be reached.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpFailure,
    ::testing::Values(
        FailureCase{"ServerError", "http://127.0.0.1:{port}/error", "", 500, "Internal Server Error"},
        FailureCase{"BadRequest", "http://127.0.0.1:{port}/bad-request", "", 400, "Bad Request"},
        FailureCase{"LongReasonPhrase", "http://127.0.0.1:{port}/long-reason", "", 502,
                    LongPhraseShown.c_str()},
        FailureCase{"ReasonOf200Characters", "http://127.0.0.1:{port}/reason-200", "", 502,
                    Phrase200.constData()},
        FailureCase{"ReasonOf201Characters", "http://127.0.0.1:{port}/reason-201", "", 502,
                    Phrase201Shown.c_str()},
        FailureCase{"GzipTransferCoding", "http://127.0.0.1:{port}/gzip", "", 404,
                    "the server sent an unsupported transfer coding: gzip"},
        FailureCase{"GzipBeforeChunked", "http://127.0.0.1:{port}/gzip-chunked", "", 404,
                    "the server sent an unsupported transfer coding: gzip"},
        FailureCase{"GzipOnARedirect", "http://127.0.0.1:{port}/moved-gzip", "", 404,
                    "the server sent an unsupported transfer coding: GZip"},
        FailureCase{"HugeHeaderLine", "http://127.0.0.1:{port}/huge-header", "", 404,
                    "the server's headers were too large"},
        FailureCase{"TooManyHeaders", "http://127.0.0.1:{port}/many-headers", "", 404,
                    "the server's headers were too large"},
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
    [](const auto& tested) { return std::string(tested.param.name); });

// ---------------------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------------

struct RefusalCase {
    const char* name;
    // A QString and not a character pointer like the other fields, because some cases hold a NUL,
    // which would end a C string.
    QString url; // {port}: the fixture server's
    const char* proxy;
    // Used as written, without filling in {port}: the cases need fixed values here, valid or not.
    const char* proxyPort;
    const char* reason;
};
void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

// Joined from two halves because fromLatin1() on a C string stops at the first NUL; written as one
// literal, the part after it would be lost before the client saw it.
QString withNul(const char* before, const char* after) {
    return QString::fromLatin1(before) + QChar(u'\0') + QString::fromLatin1(after);
}

class HttpRefusal : public ::testing::TestWithParam<RefusalCase> {};

// The address in every case points at the running fixture, apart from the character or port under
// test, so a missing check would show as a connection.
TEST_P(HttpRefusal, ComesBeforeAnyConnection) {
    const RefusalCase& c = GetParam();
    FixtureHttpServer server;
    // What a cut address would fetch instead.
    server.route(QStringLiteral("/ok.bin"), FixtureResponse::body("another file"));
    THttpCli http;
    setUpClient(http);
    http.URL = fill(c.url, server);
    http.Proxy = fill(QString::fromLatin1(c.proxy), server);
    http.ProxyPort = QString::fromLatin1(c.proxyPort);
    HttpRecorder recorder(http);
    http.Get();
    ASSERT_TRUE(recorder.waitDone());
    EXPECT_EQ(recorder.shape(), QStringLiteral("done"));
    EXPECT_TRUE(recorder.outcome->failed);
    EXPECT_EQ(recorder.outcome->status, 404);
    EXPECT_EQ(recorder.outcome->reason.toStdString(), std::string(c.reason));
    // Counts connections, not requests: opening one and then sending nothing would be too late as
    // well.
    EXPECT_EQ(server.connectionCount(), 0);
    EXPECT_TRUE(http.isIdle());
}

const char* const UnfitAddress = "the site's address holds a character that no URL may hold";

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpRefusal,
    ::testing::Values(
        RefusalCase{"ProxyPortZero", QStringLiteral("http://127.0.0.1:{port}/ok.bin"), "127.0.0.1", "0",
                    "the proxy port \"0\" is not a number from 1 to 65535"},
        RefusalCase{"ProxyPortAbove65535", QStringLiteral("http://127.0.0.1:{port}/ok.bin"), "127.0.0.1",
                    "65536", "the proxy port \"65536\" is not a number from 1 to 65535"},
        RefusalCase{"ProxyPortNoNumber", QStringLiteral("http://127.0.0.1:{port}/ok.bin"), "127.0.0.1",
                    "eighty", "the proxy port \"eighty\" is not a number from 1 to 65535"},
        RefusalCase{"ProxyNamesPortZero", QStringLiteral("http://127.0.0.1:{port}/ok.bin"), "127.0.0.1:0",
                    "80", "the proxy port \"0\" is not a number from 1 to 65535"},
        RefusalCase{"ProxyUrlNamesPortAbove", QStringLiteral("http://127.0.0.1:{port}/ok.bin"),
                    "http://127.0.0.1:70000/", "80",
                    "the proxy port \"70000\" is not a number from 1 to 65535"},
        RefusalCase{"CarriageReturnInHost", QStringLiteral("http://127.0.0.1\r:{port}/ok.bin"), "", "0",
                    UnfitAddress},
        RefusalCase{"LineFeedInPath", QStringLiteral("http://127.0.0.1:{port}/ok.bin\nX-Evil: 1"), "", "0",
                    UnfitAddress},
        RefusalCase{"BlankInHost", QStringLiteral("http://127.0.0.1 :{port}/ok.bin"), "", "0", UnfitAddress},
        RefusalCase{"TrailingBlank", QStringLiteral("http://127.0.0.1:{port}/ok.bin "), "", "0",
                    UnfitAddress},
        RefusalCase{"NulInPath", withNul("http://127.0.0.1:{port}/ok.bin", ".exe"), "", "0", UnfitAddress},
        RefusalCase{"NulInHost", withNul("http://127.0.0.1", ":{port}/ok.bin"), "", "0", UnfitAddress},
        RefusalCase{"TabInPath", QStringLiteral("http://127.0.0.1:{port}/ok\t.bin"), "", "0", UnfitAddress},
        RefusalCase{"DeleteInPath", QStringLiteral("http://127.0.0.1:{port}/ok\x7f.bin"), "", "0",
                    UnfitAddress}),
    [](const auto& tested) { return std::string(tested.param.name); });

// ---------------------------------------------------------------------------------------------------

TEST(HttpEmptyBody, EndsWithoutDocumentEventsAndWithoutFailure) {
    FixtureHttpServer server;
    // The two routes differ in whether a Content-Length announces the empty body; the client has
    // to treat both alike.
    server.route(QStringLiteral("/empty"), FixtureResponse::empty());
    server.route(QStringLiteral("/empty-announced"), FixtureResponse::empty().withContentLength());
    for (const QString& path : {QStringLiteral("/empty"), QStringLiteral("/empty-announced")}) {
        // Adds the path to a failure message, which would otherwise not tell the two rounds apart.
        SCOPED_TRACE(path.toStdString());
        // A new client for each round, so nothing from the first request can show up in the
        // second.
        THttpCli http;
        http.URL = server.url(path);
        HttpRecorder recorder(http);
        http.Get();
        ASSERT_TRUE(recorder.waitDone());
        // With no bytes there is no begin or end either, so a listener can't rely on end to learn
        // that a request succeeded; the failed flag of done tells it.
        EXPECT_EQ(recorder.shape(), QStringLiteral("done"));
        EXPECT_FALSE(recorder.outcome->failed);
        EXPECT_EQ(recorder.outcome->status, 200);
        EXPECT_EQ(http.RcvdCount(), 0);
    }
}

TEST(HttpReceiveStream, ThatCannotBeWrittenFailsTheRequest) {
    FixtureHttpServer server;
    server.route(QStringLiteral("/a.bin"), FixtureResponse::generated(64 * 1024));
    // On Linux this device can be opened for writing, but every write to it fails with "no space
    // left".
    QFile full(QStringLiteral("/dev/full"));
    // Unbuffered is needed: QFile would otherwise hold small writes in its own buffer and report
    // them as successful, and the error would surface later or not at all.
    ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    THttpCli http;
    http.URL = server.url(QStringLiteral("/a.bin"));
    http.RcvdStream = &full;
    HttpRecorder recorder(http);
    http.Get();
    ASSERT_TRUE(recorder.waitDone());
    // The full event order is not compared, because begin may have been sent before the first
    // write failed. What matters is that a document that could not be stored is not reported as
    // complete.
    EXPECT_FALSE(recorder.events.contains(QStringLiteral("end")));
    EXPECT_TRUE(recorder.outcome->failed);
    // The server answered with the document, yet a failure on this side is reported as 404, with
    // the system's error text in the reason.
    EXPECT_EQ(recorder.outcome->status, 404);
    EXPECT_EQ(recorder.outcome->reason.toStdString(), "can't write the document: No space left on device");
}

} // namespace
