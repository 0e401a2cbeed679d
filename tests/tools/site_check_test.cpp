// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorizer-sites/SitesTool.h"
#include "tools/ToolRun.h"

#include "support/ClosedPort.h"
#include "support/FixtureHttpServer.h"
#include "support/TempDir.h"

#include <cstring>
#include <functional>

#include <gtest/gtest.h>

namespace {

// Runs the check command end to end against a local HTTP server and compares the exit code and the
// printed lines. Each test encodes records into a sites file in a temporary folder, sets the
// server's routes, then starts the tool, so routes and file must be ready before runTool.
// CheckTest is table-driven with one site per run, while the CheckRunTest cases cover several
// sites in one file and the use of a proxy. The server also records the requests, which lets the
// tests prove what was asked and what was not.
SiteRecord site(const QByteArray& id, const QString& host, const QByteArray& file, qint32 size,
                bool removed = false) {
    SiteRecord record;
    // Clears the record as raw bytes before any field is set, so members not assigned below, and
    // the unused tail of each text, start as zeros. The cast to void* tells the compiler that
    // overwriting a class object this way is intended.
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.Removed = removed ? 1 : 0;
    record.Host.setText(host.toLatin1());
    record.FileName.setText(file);
    record.Location.setText("Here");
    record.Id.setText(id);
    record.FileSize = size;
    return record;
}

// Routes /r1 ... /rN, each redirecting to the next, the last to /f.
void redirectChain(FixtureHttpServer& server, int count) {
    // The count equals the number of redirects: with 3, /r1 leads to /r2, /r2 to /r3 and /r3 to
    // /f, so a request for /r1 is redirected three times. The caller still has to route /f itself.
    for (int i = 1; i <= count; ++i) {
        const QByteArray next = i == count ? QByteArray("/f") : "/r" + QByteArray::number(i + 1);
        server.route(QStringLiteral("/r%1").arg(i),
                     FixtureResponse::redirect(302, server.url(QString::fromLatin1(next)).toLatin1()));
    }
}

struct CheckCase {
    const char* name;
    // May be left empty. The server then has no routes, which is how the NotFound row gets its
    // 404.
    std::function<void(FixtureHttpServer&)> routes;
    QByteArray file;     // the record's file name
    qint32 size;         // the record's size
    QStringList options; // "@" stands for the server's address
    // When true, the record names a local port with no listener instead of the fixture server.
    bool unreachableHost;
    int code;
    const char* verdict; // what the site's line says after " ... "; with a final "*" what it begins with
};
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

const QByteArray Ten = "0123456789";

// GoogleTest builds a new fixture object for each row, so folder, server and routes are never
// shared between rows.
class CheckTest : public ::testing::TestWithParam<CheckCase> {
protected:
    TempCwd m_cwd;
    FixtureHttpServer m_server;
};

TEST_P(CheckTest, TellsReachabilityAndLength) {
    const CheckCase& c = GetParam();
    // Calling an empty std::function throws, so rows without routes must be skipped here.
    if (c.routes) {
        c.routes(m_server);
    }
    // Declared outside the choice below so that it lives until the tool has finished, whether or
    // not the row uses it.
    const ClosedPort closed;
    const QString host =
        c.unreachableHost ? QStringLiteral("127.0.0.1:%1").arg(closed.port()) : m_server.address();
    writeFileBytes(m_cwd.filePath("Quorizer.ste"),
                   SitesTool::EncodeSites({site("a01", host, c.file, c.size)}));
    QStringList arguments = {"check"};
    for (const QString& option : c.options) {
        // Works on a copy, because replace changes the string in place and the row is const.
        arguments.append(QString(option).replace(u'@', m_server.address()));
    }
    arguments.append(m_cwd.filePath("Quorizer.ste"));

    const ToolRun run = runTool(arguments);

    EXPECT_EQ(run.code, c.code) << run.out.toStdString() << run.err.toStdString();
    // With one site the position is 1/1. Passing both texts to a single arg call fills %1 and %2
    // in one pass, so a percent sign in the first text cannot be taken for a marker.
    const QString prefix =
        QStringLiteral("[1/1] a01 http://%1/%2 ... ").arg(host, QString::fromLatin1(c.file));
    const QStringList lines = run.out.split(u'\n');
    // Must stop the test on failure, since lines[0] and lines[1] are read below.
    ASSERT_GE(lines.size(), 2) << run.out.toStdString();
    const QString verdict = QString::fromUtf8(c.verdict);
    // The star form is for verdicts whose end varies from run to run, such as one that goes on
    // with the server's port. Only the star is cut off before comparing.
    if (verdict.endsWith(u'*')) {
        EXPECT_TRUE(lines[0].startsWith(prefix + verdict.chopped(1))) << lines[0].toStdString();
    } else {
        EXPECT_EQ(lines[0], prefix + verdict);
    }
    // The summary counts a single site, so the exit code alone decides which text is due. It also
    // pins the plural: "0 problems" but "1 problem".
    EXPECT_EQ(lines[1], c.code == 0 ? QStringLiteral("1 site: 1 as recorded, 0 problems, 0 skipped")
                                    : QStringLiteral("1 site: 0 as recorded, 1 problem, 0 skipped"));
}

INSTANTIATE_TEST_SUITE_P(
    Fixture, CheckTest,
    ::testing::Values(
        CheckCase{"LengthAsRecorded",
                  [](FixtureHttpServer& s) { s.route("/f", FixtureResponse::body(Ten).withContentLength()); },
                  "f",
                  10,
                  {},
                  false,
                  0,
                  "reachable, Content-Length 10 as recorded"},
        CheckCase{"LargeLengthAsRecorded",
                  [](FixtureHttpServer& s) {
                      s.route("/10MB.zip", FixtureResponse::generated(10485760).withContentLength());
                  },
                  "10MB.zip",
                  10485760,
                  {},
                  false,
                  0,
                  "reachable, Content-Length 10485760 as recorded"},
        CheckCase{"WrongLength",
                  [](FixtureHttpServer& s) { s.route("/f", FixtureResponse::body(Ten).withContentLength()); },
                  "f",
                  11,
                  {},
                  false,
                  1,
                  "reachable, but Content-Length 10 where the record says 11"},
        CheckCase{"NoLength",
                  [](FixtureHttpServer& s) { s.route("/f", FixtureResponse::body(Ten)); },
                  "f",
                  10,
                  {},
                  false,
                  1,
                  "reachable, but no Content-Length to compare with the record's 10"},
        CheckCase{"NotFound", {}, "f", 10, {}, false, 1, "answered HTTP/1.0 404 Not Found"},
        CheckCase{
            "ServerError",
            [](FixtureHttpServer& s) { s.route("/f", FixtureResponse::fail(503, "Service Unavailable")); },
            "f",
            10,
            {},
            false,
            1,
            "answered HTTP/1.0 503 Service Unavailable"},
        CheckCase{"TenRedirectsAreFollowed",
                  [](FixtureHttpServer& s) {
                      redirectChain(s, 10);
                      s.route("/f", FixtureResponse::body(Ten).withContentLength());
                  },
                  "r1",
                  10,
                  {},
                  false,
                  0,
                  "reachable, Content-Length 10 as recorded (after 10 redirects to http://*"},
        CheckCase{"ElevenRedirectsAreTooMany",
                  [](FixtureHttpServer& s) {
                      redirectChain(s, 11);
                      s.route("/f", FixtureResponse::body(Ten).withContentLength());
                  },
                  "r1",
                  10,
                  {},
                  false,
                  1,
                  "unreachable: Maximum (10) redirects followed"},
        CheckCase{"NobodyListens", {}, "f", 10, {}, true, 1, "unreachable: *"},
        CheckCase{"SilentServerTimesOut",
                  [](FixtureHttpServer& s) { s.route("/f", FixtureResponse::silent()); },
                  "f",
                  10,
                  {"--max-time", "1"},
                  false,
                  1,
                  "unreachable: Operation timed out*"}),
    [](const auto& tested) { return std::string(tested.param.name); });

// The removed site has a working route but a wrong size, 99 against 10. Asking for it would add a
// problem and a third request, so either slip would show.
TEST(CheckRunTest, ReportsEverySiteInOrderAndSkipsRemovedOnes) {
    TempCwd cwd;
    FixtureHttpServer server;
    server.route("/good", FixtureResponse::body(Ten).withContentLength());
    server.route("/short", FixtureResponse::body("12345").withContentLength());
    server.route("/gone", FixtureResponse::body(Ten).withContentLength());
    const QString host = server.address();
    writeFileBytes(cwd.filePath("Quorizer.ste"),
                   SitesTool::EncodeSites({site("a01", host, "good", 10), site("a02", host, "gone", 99, true),
                                           site("a03", host, "short", 10)}));

    const ToolRun run = runTool({"check", cwd.filePath("Quorizer.ste")});

    // One problem among the sites is enough for exit code 1, although the run goes on to the last
    // site.
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out,
              QStringLiteral("[1/3] a01 http://%1/good ... reachable, Content-Length 10 as recorded\n"
                             "[2/3] a02 http://%1/gone ... skipped (removed)\n"
                             "[3/3] a03 http://%1/short ... reachable, but Content-Length 5 where the "
                             "record says 10\n"
                             "3 sites: 1 as recorded, 1 problem, 1 skipped\n")
                  .arg(host));
    const QList<FixtureRequest> requests = server.requests();
    // Two requests for three records, as the removed one is not contacted. The check also guards
    // the indexing below.
    ASSERT_EQ(requests.size(), 2);
    // A HEAD request gets the headers alone, so lengths are compared without fetching the files.
    EXPECT_TRUE(requests[0].raw.startsWith("HEAD /good HTTP/1.1\r\n")) << requests[0].raw.constData();
    EXPECT_EQ(requests[1].path, "/short");
}

TEST(CheckRunTest, AsksThroughTheProxyWhenGivenOne) {
    TempCwd cwd;
    // An ordinary fixture server plays the proxy. It is routed by path alone, /f, although the
    // request names another host.
    FixtureHttpServer proxy;
    proxy.route("/f", FixtureResponse::body(Ten).withContentLength());
    // The name is never looked up: only the proxy is asked for it.
    writeFileBytes(cwd.filePath("Quorizer.ste"),
                   SitesTool::EncodeSites({site("a01", "sites.invalid", "f", 10)}));

    const ToolRun run = runTool({"check", "--proxy", proxy.address(), cwd.filePath("Quorizer.ste")});

    EXPECT_EQ(run.code, 0) << run.out.toStdString();
    ASSERT_EQ(proxy.requestCount(), 1);
    EXPECT_TRUE(proxy.requests()[0].viaProxy);
    // A client sends a proxy the whole URL as the request target, where a direct request carries
    // just the path.
    EXPECT_EQ(proxy.requests()[0].target, "http://sites.invalid/f");
}

} // namespace
