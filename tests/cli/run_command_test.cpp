// SPDX-License-Identifier: GPL-3.0-or-later
// quorizer-run as a user runs it: the real program against the loopback fixture server.

#include "cli/CliFixture.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace std::chrono_literals;

namespace {

const QByteArray Small = FixtureResponse::patternBytes(0, 20000);
const QByteArray Large = FixtureResponse::patternBytes(0, 50000);

class RunCommand : public CliFixture {
protected:
    // Two sites in the default group, a third in a group of its own, one group without sites.
    void twoSites() {
        addSite("a01", 20000, FixtureResponse::body(Small).chunks(5000, 20ms), "First, \"quoted\" place");
        addSite("a02", 50000, FixtureResponse::body(Large).chunks(10000, 50ms), "Second");
        addSite("a03", 1000, FixtureResponse::body(Small.left(1000)));
        writeGroups({{"Default Group", "a01a02"}, {"Other", "a03"}, {"Empty", ""}});
    }
};

TEST_F(RunCommand, JsonCarriesEveryFieldAndTheFiguresAsLogged) {
    twoSites();
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const CliOutcome outcome = run({QStringLiteral("--format"), QStringLiteral("json")});
    ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
    EXPECT_TRUE(outcome.err.isEmpty()) << "stderr is no terminal: " << outcome.err.constData();

    const QJsonObject doc = json(outcome);
    EXPECT_EQ(doc.value(QStringLiteral("group")).toString(), QStringLiteral("Default Group"));
    EXPECT_EQ(doc.value(QStringLiteral("service")).toString(), QStringLiteral("Direct Connection"));
    EXPECT_EQ(doc.value(QStringLiteral("connect_speed")).toInteger(), 56000);
    EXPECT_EQ(doc.value(QStringLiteral("tweak")).toInteger(-1), 0);
    const QString started = doc.value(QStringLiteral("started")).toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$)"))
                    .match(started)
                    .hasMatch())
        << started.toStdString();
    const QDateTime startedAt = QDateTime::fromString(started, Qt::ISODate);
    EXPECT_GE(startedAt, before);
    EXPECT_LE(startedAt, QDateTime::currentDateTime());

    const QList<QList<QByteArray>> log = logRecords();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(doc.value(QStringLiteral("performance")).toInteger(-1), log[0][7].toInt());

    const QJsonArray sites = doc.value(QStringLiteral("sites")).toArray();
    ASSERT_EQ(sites.size(), 2);
    const qint64 sizes[] = {Small.size(), Large.size()};
    const char* locations[] = {"First, \"quoted\" place", "Second"};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject site = sites[i].toObject();
        SCOPED_TRACE(i);
        EXPECT_EQ(site.value(QStringLiteral("id")).toString().toLatin1(), log[i][5]);
        EXPECT_EQ(site.value(QStringLiteral("url")).toString(),
                  server.url(QStringLiteral("/a0%1.bin").arg(i + 1)));
        EXPECT_EQ(site.value(QStringLiteral("location")).toString(), QString::fromLatin1(locations[i]));
        EXPECT_EQ(site.value(QStringLiteral("bytes")).toInteger(), sizes[i]);
        EXPECT_EQ(site.value(QStringLiteral("performance")).toInteger(-1), log[i][4].toInt());
        const double seconds = site.value(QStringLiteral("seconds")).toDouble();
        EXPECT_TRUE(site.value(QStringLiteral("seconds")).isDouble());
        EXPECT_DOUBLE_EQ(site.value(QStringLiteral("rate_bps")).toDouble(), double(sizes[i]) * 8 / seconds);
        // Both downloads end well within 12 s.
        EXPECT_EQ(site.value(QStringLiteral("warning")).toString(),
                  QStringLiteral("download too short for a reliable rating"));
    }
    // The second file arrives in five pieces 50 ms apart: timed from its first byte.
    EXPECT_GE(sites[1].toObject().value(QStringLiteral("seconds")).toDouble(), 0.19);
}

TEST_F(RunCommand, TimingComesFromTheTransferInOrder) {
    addSite("a01", 40000, FixtureResponse::body(Large.left(40000)).chunks(10000, 100ms));
    writeGroups({{"Default Group", "a01"}});
    const CliOutcome outcome = run({QStringLiteral("--format=json")});
    ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
    const QJsonObject site = json(outcome).value(QStringLiteral("sites")).toArray().at(0).toObject();
    const QJsonObject timing = site.value(QStringLiteral("timing")).toObject();
    const double dns = timing.value(QStringLiteral("dns")).toDouble(-1);
    const double connect = timing.value(QStringLiteral("connect")).toDouble(-1);
    const double firstByte = timing.value(QStringLiteral("first_byte")).toDouble(-1);
    const double total = timing.value(QStringLiteral("total")).toDouble(-1);
    EXPECT_GE(dns, 0);
    EXPECT_GE(connect, dns);
    EXPECT_GT(firstByte, 0);
    EXPECT_GE(firstByte, connect);
    // Three pauses of 100 ms lie between the first byte and the end.
    EXPECT_GE(total, firstByte + 0.29);
    EXPECT_GE(total, site.value(QStringLiteral("seconds")).toDouble() - 0.05);
}

TEST_F(RunCommand, CsvHasAHeaderAndOneQuotedRowPerSite) {
    twoSites();
    const CliOutcome outcome = run({QStringLiteral("--format"), QStringLiteral("csv")});
    ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
    const QList<QByteArray> rows = outcome.out.split('\n');
    ASSERT_EQ(rows.size(), 4) << outcome.out.constData(); // header, two rows, the empty rest
    EXPECT_EQ(rows[0],
              "id,url,location,bytes,seconds,rate_bps,performance,dns,connect,first_byte,total,warning\r");
    const QList<QList<QByteArray>> log = logRecords();
    ASSERT_EQ(log.size(), 2);
    const QByteArray first = "a01," + server.url(QStringLiteral("/a01.bin")).toLatin1() +
                             ",\"First, \"\"quoted\"\" place\",20000,";
    EXPECT_TRUE(rows[1].startsWith(first)) << rows[1].constData();
    EXPECT_TRUE(
        rows[2].startsWith("a02," + server.url(QStringLiteral("/a02.bin")).toLatin1() + ",Second,50000,"))
        << rows[2].constData();
    for (int i = 1; i <= 2; ++i) {
        // The fields after the quoted location: bytes, seconds, rate, performance, 4 timings, warning.
        QByteArray rest = rows[i];
        rest.chop(1);
        const QList<QByteArray> tail = rest.mid(rest.lastIndexOf("\",") + 2).split(',');
        const QList<QByteArray> fields = i == 1 ? tail : rest.split(',').mid(3);
        ASSERT_EQ(fields.size(), 9) << rows[i].constData();
        EXPECT_EQ(fields[3], log[i - 1][4]) << "performance as logged";
        EXPECT_EQ(fields[8], "download too short for a reliable rating");
    }
}

TEST_F(RunCommand, TextShowsEachSiteAndTheGroupWithItsAdvice) {
    twoSites();
    const CliOutcome outcome = run({});
    ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
    const QList<QByteArray> lines = outcome.out.split('\n');
    ASSERT_EQ(lines.size(), 4) << outcome.out.constData();
    const QList<QList<QByteArray>> log = logRecords();
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("a01 " + server.url(QStringLiteral("/a01.bin")).toLatin1() +
                                    " (First, \"quoted\" place): 20000 bytes in "))
        << lines[0].constData();
    EXPECT_TRUE(lines[0].contains(", " + log[0][4] + "% - warning: download too short for a reliable rating"))
        << lines[0].constData();
    EXPECT_TRUE(lines[1].startsWith("a02 ")) << lines[1].constData();
    const int percent = log[0][7].toInt();
    const QByteArray advice =
        percent < 30   ? "I'm real sorry bud, your connection performance is very poor. Speak with your ISP "
                         "because you're worth more than this!"
        : percent < 50 ? "You're getting reasonable performance but things could be better.  Try different "
                         "download times and I'll test again."
        : percent >= 80
            ? "Don't touch a thing dude!  You're getting the best net performance your money can buy.  This "
              "time, this day is good for you!"
            : "Hey, you're conection performance ain't too bad but try my tweaker for even better results.";
    EXPECT_EQ(lines[2], "Default Group: " + QByteArray::number(percent) + "% - " + advice);
}

TEST_F(RunCommand, GroupOptionPicksAGroupAndTheLogCarriesIt) {
    twoSites();
    const CliOutcome outcome = run({QStringLiteral("--group"), QStringLiteral("Other"),
                                    QStringLiteral("--format"), QStringLiteral("json")});
    ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
    const QJsonObject doc = json(outcome);
    EXPECT_EQ(doc.value(QStringLiteral("group")).toString(), QStringLiteral("Other"));
    ASSERT_EQ(doc.value(QStringLiteral("sites")).toArray().size(), 1);
    const QList<QList<QByteArray>> log = logRecords();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0][5], "a03");
    EXPECT_EQ(log[0][6], GroupList::PadGroupName("Other"));
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests().at(0).path, "/a03.bin");
}

TEST_F(RunCommand, DirOptionWorksInAnotherFolder) {
    twoSites();
    const QString elsewhere = rootFile(QStringLiteral("config")); // any folder but the work folder
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(elsewhere);
    process.start(program(),
                  {QStringLiteral("--dir"), work(), QStringLiteral("--group"), QStringLiteral("Other")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    EXPECT_EQ(logRecords().size(), 1);
    EXPECT_FALSE(QFile::exists(elsewhere + QStringLiteral("/Quorizer.log")));
}

// --- exit codes ---------------------------------------------------------------------------------------

struct ExitCase {
    const char* name;
    QStringList arguments;
    int code;
    const char* stderrText; // a piece of what stderr says
};

class ExitCodes : public RunCommand, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitCodes, EndWithTheirCodeAndLogOnlyACompletedRun) {
    const ExitCase& c = GetParam();
    addSite("a01", 20000, FixtureResponse::body(Small));
    addSite("a02", 20000, FixtureResponse::fail(503, "Service Unavailable"));
    writeGroups({{"Default Group", "a01"}, {"Failing", "a01a02"}, {"Empty", ""}});
    if (QByteArray(c.name) == "unreadable groups file") {
        QDir(work()).remove(QStringLiteral("Quorizer.gop"));
        QDir(work()).mkdir(QStringLiteral("Quorizer.gop"));
    } else if (QByteArray(c.name) == "unreadable sites file") {
        QDir(work()).remove(QStringLiteral("Quorizer.ste"));
        QDir(work()).mkdir(QStringLiteral("Quorizer.ste"));
    }
    const CliOutcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.code, c.code) << outcome.err.constData();
    EXPECT_TRUE(outcome.err.contains(c.stderrText)) << outcome.err.constData();
    EXPECT_EQ(logRecords().size(), c.code == 0 ? 1 : 0);
    if (c.code != 0) {
        EXPECT_TRUE(outcome.out.isEmpty()) << outcome.out.constData();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExitCodes,
    ::testing::Values(
        ExitCase{"completed", {}, 0, ""},
        ExitCase{"a site failed",
                 {QStringLiteral("--group"), QStringLiteral("Failing")},
                 1,
                 "Hi!  Please check you connection because I got the following\nmessage whilst trying to "
                 "quorize:\n\nService Unavailable\n"},
        ExitCase{"unknown option", {QStringLiteral("--colour")}, 2, "usage:"},
        ExitCase{"unknown format", {QStringLiteral("--format"), QStringLiteral("xml")}, 2, "xml"},
        ExitCase{"stray argument", {QStringLiteral("now")}, 2, "usage:"},
        ExitCase{
            "bad max-seconds", {QStringLiteral("--max-seconds"), QStringLiteral("0")}, 2, "--max-seconds"},
        ExitCase{
            "no connections", {QStringLiteral("--connections"), QStringLiteral("0")}, 2, "--connections"},
        ExitCase{"too many connections",
                 {QStringLiteral("--connections"), QStringLiteral("17")},
                 2,
                 "--connections needs a number from 1 to 16"},
        ExitCase{
            "bad threshold", {QStringLiteral("--notify-below"), QStringLiteral("lots")}, 2, "--notify-below"},
        ExitCase{"bad interval", {QStringLiteral("--schedule"), QStringLiteral("often")}, 2, "often"},
        ExitCase{"unknown group", {QStringLiteral("--group"), QStringLiteral("Nowhere")}, 2, "Nowhere"},
        ExitCase{"group name too long",
                 {QStringLiteral("--group"), QStringLiteral("Default Group and then some more words")},
                 2,
                 "no group"},
        ExitCase{"group without sites", {QStringLiteral("--group"), QStringLiteral("Empty")}, 2, "no sites"},
        ExitCase{"missing folder",
                 {QStringLiteral("--dir"), QStringLiteral("/nonexistent/quorizer")},
                 2,
                 "/nonexistent/quorizer"},
        ExitCase{"unreadable groups file", {}, 2, "Quorizer.gop"},
        ExitCase{"unreadable sites file", {}, 2, "Quorizer.ste"}),
    [](const ::testing::TestParamInfo<ExitCase>& info) {
        QString name = QString::fromLatin1(info.param.name);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
        return name.toStdString();
    });

TEST_F(RunCommand, NoGroupsFileIsAnUnknownGroupAndNothingIsCreated) {
    addSite("a01", 20000, FixtureResponse::body(Small));
    const CliOutcome outcome = run({});
    EXPECT_EQ(outcome.code, 2);
    EXPECT_FALSE(QFile::exists(workFile(QStringLiteral("Quorizer.gop"))));
    EXPECT_EQ(server.requestCount(), 0);
}

// --- --max-seconds and the warning ----------------------------------------------------------------------

TEST_F(RunCommand, MaxSecondsEndsAnEndlessDownloadAndRatesWhatCame) {
    addSite("a01", 36864, FixtureResponse::endless().chunks(4096, 20ms));
    writeGroups({{"Default Group", "a01"}});
    const CliOutcome outcome = run({QStringLiteral("--max-seconds"), QStringLiteral("1.5"),
                                    QStringLiteral("--format"), QStringLiteral("json")},
                                   60000);
    ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
    const QJsonObject site = json(outcome).value(QStringLiteral("sites")).toArray().at(0).toObject();
    const double seconds = site.value(QStringLiteral("seconds")).toDouble();
    EXPECT_GE(seconds, 1.49);
    EXPECT_LT(seconds, 10.0);
    EXPECT_GT(site.value(QStringLiteral("bytes")).toInteger(), 4096);
    EXPECT_EQ(site.value(QStringLiteral("warning")).toString(),
              QStringLiteral("download too short for a reliable rating"));
    const QList<QList<QByteArray>> log = logRecords();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(site.value(QStringLiteral("performance")).toInteger(-1), log[0][4].toInt());
}

// The bound counts from the start of the request: a server that waits past it has sent nothing to rate.
TEST_F(RunCommand, MaxSecondsCountsTheWaitForTheServer) {
    // 4.8 s of header lines before the body.
    addSite("a01", 36864, FixtureResponse::endless().chunks(4096, 20ms).headerDrip(12, 400ms));
    writeGroups({{"Default Group", "a01"}});
    QElapsedTimer clock;
    clock.start();
    const CliOutcome outcome = run({QStringLiteral("--max-seconds"), QStringLiteral("1")}, 60000);
    EXPECT_LT(clock.elapsed(), 4000) << "the wait for the body was not counted";
    EXPECT_EQ(outcome.code, 1);
    EXPECT_TRUE(outcome.err.contains("no data received within 1 second")) << outcome.err.constData();
    EXPECT_TRUE(logRecords().isEmpty());
}

TEST_F(RunCommand, ADownloadOfTwelveSecondsOrMoreCarriesNoWarning) {
    addSite("a01", 36864, FixtureResponse::endless().chunks(2048, 50ms));
    writeGroups({{"Default Group", "a01"}});
    for (const QString& format : {QStringLiteral("json"), QStringLiteral("text")}) {
        const CliOutcome outcome =
            run({QStringLiteral("--max-seconds"), QStringLiteral("12.3"), QStringLiteral("--format"), format},
                60000);
        ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
        EXPECT_FALSE(outcome.out.contains("warning")) << outcome.out.constData();
        if (format == QLatin1String("json")) {
            const QJsonObject site = json(outcome).value(QStringLiteral("sites")).toArray().at(0).toObject();
            // The bound counts from the request, the seconds from the first body byte.
            EXPECT_GE(site.value(QStringLiteral("seconds")).toDouble(), 12.0);
            EXPECT_FALSE(site.contains(QStringLiteral("warning")));
        }
    }
}

// --- several connections ------------------------------------------------------------------------------

// --connections N for this run: each site says how many connections carried it and whether the file
// came in byte ranges; a server without ranges is named among the warnings, in JSON and text alike.
TEST_F(RunCommand, ConnectionsSplitTheFileWhereTheServerAllowsIt) {
    addSite("a01", 400'000, FixtureResponse::generated(400'000).ranges());
    addSite("a02", 300'000, FixtureResponse::generated(300'000));
    writeGroups({{"Default Group", "a01a02"}});
    const QString refused = QStringLiteral(
        "Site a02 sent the whole file instead of byte ranges: it was measured over one connection.");
    const CliOutcome outcome = run({QStringLiteral("--connections"), QStringLiteral("4"),
                                    QStringLiteral("--format"), QStringLiteral("json")});
    ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
    const QJsonObject doc = json(outcome);
    const QJsonArray sites = doc.value(QStringLiteral("sites")).toArray();
    ASSERT_EQ(sites.size(), 2);
    EXPECT_EQ(sites[0].toObject().value(QStringLiteral("connections")).toInteger(), 4);
    EXPECT_EQ(sites[0].toObject().value(QStringLiteral("ranged")), QJsonValue(true));
    EXPECT_EQ(sites[0].toObject().value(QStringLiteral("bytes")).toInteger(), 400'000);
    EXPECT_EQ(sites[1].toObject().value(QStringLiteral("connections")).toInteger(), 1);
    EXPECT_EQ(sites[1].toObject().value(QStringLiteral("ranged")), QJsonValue(false));
    EXPECT_EQ(doc.value(QStringLiteral("warnings")).toArray(), QJsonArray{refused});
    // The log keeps one line per site.
    EXPECT_EQ(logRecords().size(), 2);

    const CliOutcome text = run({QStringLiteral("--connections"), QStringLiteral("4")});
    ASSERT_EQ(text.code, 0) << text.err.constData();
    EXPECT_TRUE(text.out.contains(("warning: " + refused + u'\n').toUtf8())) << text.out.constData();

    // Without the option the settings decide: at the default speed, one connection and no range.
    const int before = server.requestCount();
    const CliOutcome plain = run({QStringLiteral("--format"), QStringLiteral("json")});
    ASSERT_EQ(plain.code, 0);
    const QJsonObject one = json(plain).value(QStringLiteral("sites")).toArray().at(0).toObject();
    EXPECT_EQ(one.value(QStringLiteral("connections")).toInteger(), 1);
    EXPECT_EQ(one.value(QStringLiteral("ranged")), QJsonValue(false));
    EXPECT_FALSE(json(plain).contains(QStringLiteral("warnings")));
    const QList<FixtureRequest> requests = server.requests();
    for (qsizetype i = before; i < requests.size(); ++i) {
        EXPECT_TRUE(requests[i].range().isEmpty());
    }
}

// --- progress on a terminal -----------------------------------------------------------------------------

TEST_F(RunCommand, ProgressShowsOnATerminalOnly) {
    addSite("a01", 20000, FixtureResponse::body(Small).chunks(1000, 60ms));
    writeGroups({{"Default Group", "a01a01"}});
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    ASSERT_FALSE(script.isEmpty()) << "util-linux's script is needed for a terminal";
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(work());
    // script gives the program a terminal of its own; what the terminal shows comes back on stdout.
    process.start(script, {QStringLiteral("-qefc"), QStringLiteral("'%1' --format csv").arg(program()),
                           QStringLiteral("/dev/null")});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QByteArray screen = process.readAllStandardOutput();
    EXPECT_EQ(process.exitCode(), 0) << screen.constData();
    EXPECT_TRUE(screen.contains("site 1 of 2: ")) << screen.constData();
    EXPECT_TRUE(screen.contains("site 2 of 2: ")) << screen.constData();
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(\d+% of the file, \d+\.\d\d Mbit/s)"))
                    .match(QString::fromUtf8(screen))
                    .hasMatch())
        << screen.constData();

    const CliOutcome piped = run({QStringLiteral("--format"), QStringLiteral("csv")});
    EXPECT_EQ(piped.code, 0);
    EXPECT_TRUE(piped.err.isEmpty()) << piped.err.constData();
}

} // namespace
