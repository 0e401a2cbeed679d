// SPDX-License-Identifier: GPL-3.0-or-later
// quorizer-run as a user runs it: the real program against the loopback fixture server.

#include "cli/CliFixture.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTimeZone>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

using namespace std::chrono_literals;

namespace {

// Drives the real quorizer-run and checks what it prints, its exit code, its log and the requests
// it sent. A test first gives the server its answers and writes the site and group lists, then
// starts the program and compares the output with the log, or with limits worked out from the
// server's planned pauses. The settings store, the log and the server's request list carry over
// between runs inside one test, so the order of those runs matters. A measuring run ends with 0
// and adds its log lines, with 1 when a site fails, and with 2 when arguments, lists or settings
// are refused; the last two leave the log as it was.
const QByteArray Small = FixtureResponse::patternBytes(0, 20000);
const QByteArray Large = FixtureResponse::patternBytes(0, 50000);

// Base of the tests here, with one shared set of sites. ExitCodes and Failures derive from it to
// run tables of cases, so a change to its setup reaches them too.
class RunCommand : public CliFixture {
protected:
    // Two sites in the default group, a third in a group of its own, one group without sites.
    void twoSites() {
        // Four pieces of 5000 bytes with 20 ms between them make about 60 ms of download, long
        // enough to give a measurable time. The comma and the quotes in the location are there for
        // the CSV test, which must get them back unchanged.
        addSite("a01", 20000, FixtureResponse::body(Small).chunks(5000, 20ms), "First, \"quoted\" place");
        addSite("a02", 50000, FixtureResponse::body(Large).chunks(10000, 50ms), "Second");
        addSite("a03", 1000, FixtureResponse::body(Small.left(1000)));
        // A group's sites are three-character ids run together without a separator: "a01a02" names
        // two sites, and an empty string gives a group without any.
        writeGroups({{"Default Group", "a01a02"}, {"Other", "a03"}, {"Empty", ""}});
    }
};

TEST_F(RunCommand, JsonCarriesEveryFieldAndTheFiguresAsLogged) {
    twoSites();
    // `started` is printed in whole seconds, so it can lie up to a second before the real start. A
    // run begun at 10:00:05.7 prints 10:00:05, which would fail against an unshifted 10:00:05.6
    // but passes against 10:00:04.6.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const CliOutcome outcome = run({QStringLiteral("--format"), QStringLiteral("json")});
    ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
    EXPECT_TRUE(outcome.err.isEmpty()) << "stderr is no terminal: " << outcome.err.constData();

    const QJsonObject doc = json(outcome);
    EXPECT_EQ(doc.value(QStringLiteral("group")).toString(), QStringLiteral("Default Group"));
    EXPECT_EQ(doc.value(QStringLiteral("service")).toString(), QStringLiteral("Direct Connection"));
    EXPECT_EQ(doc.value(QStringLiteral("connect_speed")).toInteger(), 56000);
    // The expected value is 0, which is also what toInteger() gives for a missing field. With -1
    // as the fallback a missing `tweak` fails here; the other reads with -1 do the same for
    // figures that may be zero.
    EXPECT_EQ(doc.value(QStringLiteral("tweak")).toInteger(-1), 0);
    const QString started = doc.value(QStringLiteral("started")).toString();
    // Pins the form as well as the moment: no fraction of a second, and a numeric offset with a
    // colon instead of a trailing Z. The parse below would accept other ISO forms.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$)"))
                    .match(started)
                    .hasMatch())
        << started.toStdString();
    const QDateTime startedAt = QDateTime::fromString(started, Qt::ISODate);
    EXPECT_GE(startedAt, before);
    EXPECT_LE(startedAt, QDateTime::currentDateTime());

    const QList<QList<QByteArray>> log = logRecords();
    ASSERT_EQ(log.size(), 2);
    // Field 7 of a log record is the whole group's rating and is the same run figure in both
    // places. Field 4, compared in the loop below, is the single site's rating, and field 5 its
    // id.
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
        // A download can be too quick to show any time at all. There is no rate to divide out
        // then, and the program must print null instead of infinity or zero.
        if (seconds > 0) {
            // The rate has to follow from the printed seconds, not from a finer hidden time: 20000
            // bytes in 0.060 s give 160000 / 0.060 = 2666666.67 bit/s. The tolerance of 0.005 is
            // half of the last printed digit, so a rate taken from 0.0604 s would miss by
            // thousands.
            EXPECT_NEAR(site.value(QStringLiteral("rate_bps")).toDouble(), double(sizes[i]) * 8 / seconds,
                        0.005);
        } else {
            EXPECT_TRUE(site.value(QStringLiteral("rate_bps")).isNull());
        }
        const double connect =
            site.value(QStringLiteral("timing")).toObject().value(QStringLiteral("connect")).toDouble();
        // The round trip is the connect time in milliseconds, so 0.000123 s must print as 0.123.
        // The tolerance is half of the third decimal; the fallback of -1 makes a missing field
        // fail even when the connect time is close to zero.
        EXPECT_NEAR(site.value(QStringLiteral("rtt_ms")).toDouble(-1), connect * 1000, 0.0005);
        // Both downloads end well within 12 s.
        EXPECT_EQ(site.value(QStringLiteral("warning")).toString(),
                  QStringLiteral("download too short for a reliable rating"));
    }
    // The second file arrives in five pieces 50 ms apart: timed from its first byte.
    EXPECT_GE(sites[1].toObject().value(QStringLiteral("seconds")).toDouble(), 0.19);
    // Whole milliseconds print as such, rates to the cent, with no float noise.
    const QString text = QString::fromUtf8(outcome.out);
    // These checks read the raw output, because parsing the JSON to doubles would hide digits such
    // as 0.30000000000000004.
    for (const auto& [field, decimals] :
         {std::pair{"seconds", 3}, std::pair{"rate_bps", 2}, std::pair{"rtt_ms", 3}}) {
        // A null does not match this pattern and is passed over, so a rate of null is no failure
        // here. At least one number per field must turn up, though, or the check would pass
        // without testing anything.
        const QRegularExpression number(QStringLiteral("\"%1\": (-?[0-9.e+]+)").arg(QLatin1String(field)));
        auto it = number.globalMatch(text);
        ASSERT_TRUE(it.hasNext()) << field;
        while (it.hasNext()) {
            const QString value = it.next().captured(1);
            // Accepts plain digits with at most the given number of decimals. A minus sign fails,
            // and so does an exponent: from 1e-05 the capture above takes "1e", which does not
            // match.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+(\\.\\d{1,%1})?$").arg(decimals))
                            .match(value)
                            .hasMatch())
                << field << ": " << value.toStdString();
        }
    }
    // A loopback line beats the default 56,000 bit/s: the rating says why it is so high.
    EXPECT_EQ(doc.value(QStringLiteral("warnings")).toArray(),
              QJsonArray{QStringLiteral("the line is faster than the connect speed of 56000 bit/s: set your "
                                        "plan's speed with --speed or in the window")});
}

// The timing figures are all counted from the same start, so each must be at least as large as the
// one before it: dns, connect, first_byte, total.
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
    // Zero is allowed, since an address given in numbers needs no lookup. The fallback of -1 above
    // keeps a missing figure from passing as zero.
    EXPECT_GE(dns, 0);
    EXPECT_GE(connect, dns);
    EXPECT_GT(firstByte, 0);
    EXPECT_GE(firstByte, connect);
    // Three pauses of 100 ms lie between the first byte and the end.
    EXPECT_GE(total, firstByte + 0.29);
    // `seconds` runs from the first body byte and `total` from the start, so the total cannot be
    // the shorter one. The 50 ms let the two measurements differ slightly.
    EXPECT_GE(total, site.value(QStringLiteral("seconds")).toDouble() - 0.05);
}

// The full first line, with its CRLF, so that a column added at the end fails too. The order
// counts as well: the time zone test below reads `started` by its position, 14 counted from 0, and
// has to change if a column is put in before it.
const char CsvHeader[] =
    "id,url,location,bytes,seconds,rate_bps,performance,dns,connect,first_byte,total,warning,"
    "rtt_ms,error,started,group,connect_speed,group_performance,idle_latency_ms,jitter_ms,loaded_latency_ms,"
    "rpm,latency_failed,group_idle_latency_ms,group_loaded_latency_ms,group_rpm\r\n";

TEST_F(RunCommand, CsvHasAHeaderAndOneQuotedRowPerSiteWithTheRunsFields) {
    twoSites();
    const CliOutcome outcome = run({QStringLiteral("--format"), QStringLiteral("csv")});
    ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
    ASSERT_TRUE(outcome.out.startsWith(CsvHeader)) << outcome.out.constData();
    const QList<QStringList> rows = csvRows(outcome.out);
    // One header row and two sites. The size is asserted before any row is indexed, since reading
    // past the end of the list would stop the whole test program.
    ASSERT_EQ(rows.size(), 3) << outcome.out.constData();
    const QStringList header = rows[0];
    // Looks a cell up by its column name. An unknown name gives index -1, for which value()
    // returns an empty string instead of failing, so a mistyped name can look like an empty cell.
    const auto at = [&](int row, const char* name) {
        return rows[row].value(header.indexOf(QLatin1String(name)));
    };
    const QList<QList<QByteArray>> log = logRecords();
    ASSERT_EQ(log.size(), 2);
    const char* locations[] = {"First, \"quoted\" place", "Second"};
    // Row 0 is the header, so row i belongs to log record and location i - 1.
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        // A location that was not quoted properly would split at its comma and give the row an
        // extra field, which shows up here before the cells are compared.
        ASSERT_EQ(rows[i].size(), header.size());
        EXPECT_EQ(at(i, "id"), QStringLiteral("a0%1").arg(i));
        EXPECT_EQ(at(i, "url"), server.url(QStringLiteral("/a0%1.bin").arg(i)));
        EXPECT_EQ(at(i, "location"), QLatin1String(locations[i - 1]));
        EXPECT_EQ(at(i, "performance").toLatin1(), log[i - 1][4]) << "performance as logged";
        EXPECT_EQ(at(i, "warning"), QStringLiteral("download too short for a reliable rating"));
        EXPECT_EQ(at(i, "error"), QString());
        EXPECT_EQ(at(i, "group"), QStringLiteral("Default Group"));
        EXPECT_EQ(at(i, "connect_speed"), QStringLiteral("56000"));
        // Figures of the whole run, such as the group's rating, are repeated in each row, so that
        // a single row can be read without the others.
        EXPECT_EQ(at(i, "group_performance").toLatin1(), log[i - 1][7]);
        EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$)"))
                        .match(at(i, "started"))
                        .hasMatch())
            << at(i, "started").toStdString();
    }

    const CliOutcome appended =
        run({QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--no-header")});
    ASSERT_EQ(appended.code, 0) << appended.err.constData();
    const QList<QStringList> more = csvRows(appended.out);
    // Two rows instead of three, the first beginning with a01 and not with "id": output that can
    // be appended to an existing CSV file.
    ASSERT_EQ(more.size(), 2) << appended.out.constData();
    EXPECT_EQ(more[0].value(0), QStringLiteral("a01"));
}

// The offset of `started` under zones whose offset is not whole hours, east and west of UTC: a swapped
// sign or a lost half hour moves the moment by hours.
TEST_F(RunCommand, StartedCarriesTheZonesOffsetInJsonAndCsv) {
    addSite("a01", 20000, FixtureResponse::body(Small));
    writeGroups({{"Default Group", "a01"}});
    for (const char* zone : {"Asia/Kolkata", "America/St_Johns"}) {
        SCOPED_TRACE(zone);
        // Sets the zone for the started program alone. The test process keeps its own, which is
        // why the expected offset is worked out below from a QTimeZone and not from local time.
        env.insert(QStringLiteral("TZ"), QLatin1String(zone));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Taken for the current moment, because St John's changes between -02:30 and -03:30 with
        // summer time and a fixed number would fail for part of the year.
        const int offset = QTimeZone(zone).offsetFromUtc(now);
        // Guards the choice of zones. India's 19800 s leave 1800 when divided by 3600; an offset
        // of whole hours would leave 0 and could not reveal a lost half hour.
        ASSERT_NE(offset % 3600, 0) << "the zone shows nothing";
        const QString sign = offset < 0 ? QStringLiteral("-") : QStringLiteral("+");
        // A QTime holds no negative value, so the sign is kept apart and the absolute offset is
        // counted from midnight: 12600 s become 03:30, and with the sign "-03:30".
        const QString suffix = sign + QTime(0, 0).addSecs(std::abs(offset)).toString(QStringLiteral("HH:mm"));
        for (const QString& format : {QStringLiteral("json"), QStringLiteral("csv")}) {
            const CliOutcome outcome = run({QStringLiteral("--format"), format});
            ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
            // Row 1 is the first site, and 14 is the position of `started` in CsvHeader.
            const QString started = format == QLatin1String("json")
                                        ? json(outcome).value(QStringLiteral("started")).toString()
                                        : csvRows(outcome.out).value(1).value(14);
            EXPECT_TRUE(started.endsWith(suffix)) << started.toStdString() << " " << suffix.toStdString();
            const QDateTime moment = QDateTime::fromString(started, Qt::ISODate);
            ASSERT_TRUE(moment.isValid()) << started.toStdString();
            // One minute covers both runs made after `now` was taken, and is still far below the
            // error a wrong offset brings: +05:30 printed as -05:30 would be off by 11 hours.
            EXPECT_LE(std::abs(moment.toSecsSinceEpoch() - now.toSecsSinceEpoch()), 60)
                << started.toStdString();
        }
    }
}

TEST_F(RunCommand, JsonlIsOneRunOnOneLine) {
    twoSites();
    const CliOutcome outcome = run({QStringLiteral("--format"), QStringLiteral("jsonl")});
    ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
    ASSERT_TRUE(outcome.out.endsWith('\n'));
    // Exactly one line feed, at the end, so a reader can take the output line by line and parse
    // each line as a complete document.
    EXPECT_EQ(outcome.out.count('\n'), 1) << outcome.out.constData();
    const QJsonObject doc = json(outcome);
    EXPECT_EQ(doc.value(QStringLiteral("sites")).toArray().size(), 2);
    EXPECT_EQ(doc.value(QStringLiteral("group")).toString(), QStringLiteral("Default Group"));
}

TEST_F(RunCommand, TextShowsEachSiteAndTheGroupWithItsAdvice) {
    twoSites();
    // Latency's figures and line have a test of their own.
    const CliOutcome outcome = run({QStringLiteral("--no-latency")});
    ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
    const QList<QByteArray> lines = outcome.out.split('\n');
    // Two sites, the group and one warning make four lines; the fifth piece is the empty one that
    // split() leaves after the last line feed.
    ASSERT_EQ(lines.size(), 5) << outcome.out.constData();
    const QList<QList<QByteArray>> log = logRecords();
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("a01 " + server.url(QStringLiteral("/a01.bin")).toLatin1() +
                                    " (First, \"quoted\" place): 20000 bytes in "))
        << lines[0].constData();
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(, rtt \d+\.\d{3} ms, )"))
                    .match(QString::fromLatin1(lines[0]))
                    .hasMatch())
        << lines[0].constData();
    EXPECT_TRUE(lines[0].contains(", " + log[0][4] + "% - warning: download too short for a reliable rating"))
        << lines[0].constData();
    EXPECT_TRUE(lines[1].startsWith("a02 ")) << lines[1].constData();
    const int percent = log[0][7].toInt();
    // The advice follows the group's rating in four bands: below 30, 30 to 49, 50 to 79, and 80 or
    // more. The last branch is the band from 50 to 79, so a rating of 30 gets the second text and
    // 79 the fourth. The texts are compared letter for letter, double spaces included.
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
    EXPECT_EQ(lines[3],
              "warning: the line is faster than the connect speed of 56000 bit/s: set your plan's speed "
              "with --speed or in the window");
}

TEST_F(RunCommand, GroupOptionPicksAGroupAndTheLogCarriesIt) {
    twoSites();
    const CliOutcome outcome =
        run({QStringLiteral("--group"), QStringLiteral("Other"), QStringLiteral("--format"),
             QStringLiteral("json"), QStringLiteral("--no-latency")});
    ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
    const QJsonObject doc = json(outcome);
    EXPECT_EQ(doc.value(QStringLiteral("group")).toString(), QStringLiteral("Other"));
    ASSERT_EQ(doc.value(QStringLiteral("sites")).toArray().size(), 1);
    const QList<QList<QByteArray>> log = logRecords();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0][5], "a03");
    // The log holds the group name in its padded form, so the plain "Other" would not compare
    // equal.
    EXPECT_EQ(log[0][6], GroupList::PadGroupName("Other"));
    // With --no-latency no probes are sent, so the single request is the download itself. It also
    // shows that the sites of the other groups were left alone.
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests().at(0).path, "/a03.bin");
}

// Starts the process directly, because the point is a working folder that differs from the one
// named by --dir.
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
    // The record must be in the folder given by --dir, and the next check makes sure that no
    // second log was begun in the folder the program was started from.
    EXPECT_EQ(logRecords().size(), 1);
    EXPECT_FALSE(QFile::exists(elsewhere + QStringLiteral("/Quorizer.log")));
}

// --- exit codes ---------------------------------------------------------------------------------------

struct ExitCase {
    // Does two jobs: the test body compares it to choose the setup for a case, and the suite turns
    // it into the test's name. Renaming a case here without changing the comparison drops its
    // setup.
    const char* name;
    QStringList arguments;
    // 0 for a completed run, 1 for a site that failed, 2 for a request that could not be carried
    // out as given. It also decides what the test expects of the log and of stdout.
    int code;
    // STORE and WORK in this text are replaced by the real paths before the comparison, since the
    // folders are known only while the test runs.
    const char* stderrText; // a piece of what stderr says
};

// Joins the RunCommand setup with a table of cases. Each case gets a fresh fixture, so files one
// case removes or damages do not reach the next.
class ExitCodes : public RunCommand, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitCodes, EndWithTheirCodeAndLogOnlyACompletedRun) {
    const ExitCase& c = GetParam();
    addSite("a01", 20000, FixtureResponse::body(Small));
    addSite("a02", 20000, FixtureResponse::fail(503, "Service Unavailable"));
    // The same groups serve all cases: one that works, one whose second site answers 503, one
    // without sites, one naming a site that is not listed, and one whose name is exactly 30
    // characters long.
    writeGroups({{"Default Group", "a01"},
                 {"Failing", "a01a02"},
                 {"Empty", ""},
                 {"Ghost", "a01a99"},
                 {"A group name of thirty letters", "a01"}});
    const QString store = configHome() + QStringLiteral("/Quorizer/Quorizer.conf");
    QDir().mkpath(configHome() + QStringLiteral("/Quorizer"));
    // From here on the files just written are spoilt as the case's name demands. This has to come
    // after addSite and writeGroups, which would otherwise put the files back.
    if (QByteArray(c.name) == "settings store a folder") {
        // A folder in the file's place cannot be read as a file by any user, so the case also
        // works for root, whom file permissions would not stop.
        QDir().mkpath(store);
    } else if (QByteArray(c.name) == "damaged settings store") {
        // A store that can be read but whose speed is no number: the program must refuse it rather
        // than fall back to a default.
        writeFileBytes(store, "[General]\nConnectSpeed=fast\n");
    } else if (QByteArray(c.name) == "no sites file") {
        QDir(work()).remove(QStringLiteral("Quorizer.ste"));
    } else if (QByteArray(c.name) == "no groups file") {
        QDir(work()).remove(QStringLiteral("Quorizer.gop"));
    } else if (QByteArray(c.name) == "unreadable groups file") {
        // The file has to go first, because mkdir fails while something of that name exists.
        QDir(work()).remove(QStringLiteral("Quorizer.gop"));
        QDir(work()).mkdir(QStringLiteral("Quorizer.gop"));
    } else if (QByteArray(c.name) == "unreadable sites file") {
        QDir(work()).remove(QStringLiteral("Quorizer.ste"));
        QDir(work()).mkdir(QStringLiteral("Quorizer.ste"));
    }
    const CliOutcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.code, c.code) << outcome.err.constData();
    QByteArray said = c.stderrText;
    // The folder is compared by its canonical path, with symbolic links resolved. Where the
    // temporary folder is reached through a link, the path as the test knows it could differ from
    // the one in the message.
    said.replace("STORE", store.toUtf8()).replace("WORK", QDir(work()).canonicalPath().toUtf8());
    EXPECT_TRUE(outcome.err.contains(said)) << outcome.err.constData() << "\nwanted: " << said.constData();
    // The cases that end with 0 run groups of one site, hence one record. A new case that
    // completes with two sites would need another number here.
    EXPECT_EQ(logRecords().size(), c.code == 0 ? 1 : 0);
    // A refused call prints nothing on stdout, so a script that reads the results gets no
    // half-finished document. Code 1 is left out, because such a run does print the sites it
    // measured.
    if (c.code == 2) {
        EXPECT_TRUE(outcome.out.isEmpty()) << outcome.out.constData();
    }
}

// Several cases sit right at a limit: names of 30 and 31 characters, 17 connections where 16 are
// allowed, and zero written as 0, 0min and 0.0s. The interval of 7 minutes fails because a day's
// 1440 minutes leave a remainder of 5 when divided by 7. Cases without arguments depend on the
// setup chosen by their name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExitCodes,
    ::testing::Values(
        ExitCase{"completed", {}, 0, ""},
        ExitCase{"a site failed",
                 {QStringLiteral("--group"), QStringLiteral("Failing")},
                 1,
                 "/a02.bin: HTTP 503 Service Unavailable\n"},
        ExitCase{"group name of 30 characters",
                 {QStringLiteral("--group"), QStringLiteral("A group name of thirty letters")},
                 0,
                 ""},
        ExitCase{"group name of 31 characters",
                 {QStringLiteral("--group"), QStringLiteral("A group name of thirty letters!")},
                 2,
                 "no group \"A group name of thirty letters!\" in Quorizer.gop"},
        ExitCase{"group naming a missing site",
                 {QStringLiteral("--group"), QStringLiteral("Ghost")},
                 2,
                 "group \"Ghost\" names site a99, which Quorizer.ste does not hold\n"},
        ExitCase{"no sites file", {}, 2, "quorizer-run: no sites file Quorizer.ste in WORK\n"},
        ExitCase{"no groups file", {}, 2, "quorizer-run: no groups file Quorizer.gop in WORK\n"},
        ExitCase{"settings store a folder", {}, 2, "cannot read the settings store STORE\n"},
        ExitCase{"damaged settings store", {}, 2, "the settings store STORE: "},
        ExitCase{"bad speed", {QStringLiteral("--speed"), QStringLiteral("fast")}, 2, "--speed"},
        ExitCase{"zero speed", {QStringLiteral("--speed"), QStringLiteral("0M")}, 2, "--speed"},
        ExitCase{"bad proxy", {QStringLiteral("--proxy"), QStringLiteral("host:0")}, 2, "--proxy"},
        ExitCase{"proxy and direct",
                 {QStringLiteral("--proxy"), QStringLiteral("host:8080"), QStringLiteral("--direct")},
                 2,
                 "exclude each other"},
        ExitCase{"bad timeout", {QStringLiteral("--timeout"), QStringLiteral("-1")}, 2, "--timeout"},
        ExitCase{"unknown option", {QStringLiteral("--colour")}, 2, "usage:"},
        ExitCase{"unknown format", {QStringLiteral("--format"), QStringLiteral("xml")}, 2, "xml"},
        ExitCase{"stray argument", {QStringLiteral("now")}, 2, "usage:"},
        ExitCase{
            "bad max-seconds", {QStringLiteral("--max-seconds"), QStringLiteral("-1")}, 2, "--max-seconds"},
        ExitCase{
            "no connections", {QStringLiteral("--connections"), QStringLiteral("0")}, 2, "--connections"},
        ExitCase{"too many connections",
                 {QStringLiteral("--connections"), QStringLiteral("17")},
                 2,
                 "--connections needs a number from 1 to 16"},
        ExitCase{
            "bad threshold", {QStringLiteral("--notify-below"), QStringLiteral("lots")}, 2, "--notify-below"},
        ExitCase{"bad interval", {QStringLiteral("--schedule"), QStringLiteral("often")}, 2, "often"},
        ExitCase{"zero interval",
                 {QStringLiteral("--schedule"), QStringLiteral("0")},
                 2,
                 "\"0\" is no time span above zero"},
        ExitCase{"zero minutes", {QStringLiteral("--schedule"), QStringLiteral("0min")}, 2, "above zero"},
        ExitCase{"zero seconds", {QStringLiteral("--schedule"), QStringLiteral("0.0s")}, 2, "above zero"},
        ExitCase{
            "interval not dividing a day", {QStringLiteral("--schedule"), QStringLiteral("7min")}, 2, "7min"},
        ExitCase{"spread beyond the interval",
                 {QStringLiteral("--schedule"), QStringLiteral("1h"), QStringLiteral("--spread"),
                  QStringLiteral("2h")},
                 2,
                 "--spread"},
        ExitCase{"bad schedule name",
                 {QStringLiteral("--schedule"), QStringLiteral("1h"), QStringLiteral("--schedule-name"),
                  QStringLiteral("../x")},
                 2,
                 "no schedule name"},
        ExitCase{"two schedule actions",
                 {QStringLiteral("--list-schedules"), QStringLiteral("--unschedule")},
                 2,
                 "exclude"},
        ExitCase{"system without a schedule", {QStringLiteral("--system")}, 2, "--system"},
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
    [](const ::testing::TestParamInfo<ExitCase>& tested) {
        // GoogleTest takes only letters, digits and underscores in these names, so "bad
        // max-seconds" becomes bad_max_seconds. Two case names that differ only in punctuation
        // would end up the same, which it refuses.
        QString name = QString::fromLatin1(tested.param.name);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
        return name.toStdString();
    });

TEST_F(RunCommand, NoGroupsFileIsSaidByNameAndNothingIsCreated) {
    addSite("a01", 20000, FixtureResponse::body(Small));
    // writeGroups was not called, so the work folder holds a site list but no group list.
    const CliOutcome outcome = run({});
    EXPECT_EQ(outcome.code, 2);
    EXPECT_TRUE(outcome.err.contains("no groups file Quorizer.gop in ")) << outcome.err.constData();
    // Looking for the file must not create an empty one, and the run has to stop before any
    // request goes out.
    EXPECT_FALSE(QFile::exists(workFile(QStringLiteral("Quorizer.gop"))));
    EXPECT_EQ(server.requestCount(), 0);
}

// --- --max-seconds and the warning ----------------------------------------------------------------------

TEST_F(RunCommand, MaxSecondsEndsAnEndlessDownloadAndRatesWhatCame) {
    // Sends 4096 bytes every 20 ms without end. The listed 36864 bytes are passed after nine
    // pieces, so reaching the listed size does not end the download; the time limit has to.
    addSite("a01", 36864, FixtureResponse::endless().chunks(4096, 20ms));
    writeGroups({{"Default Group", "a01"}});
    const CliOutcome outcome = run({QStringLiteral("--max-seconds"), QStringLiteral("1.5"),
                                    QStringLiteral("--format"), QStringLiteral("json")},
                                   60000);
    ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
    const QJsonObject site = json(outcome).value(QStringLiteral("sites")).toArray().at(0).toObject();
    const double seconds = site.value(QStringLiteral("seconds")).toDouble();
    // 10 ms of slack below the limit of 1.5 s. The upper bound of 10 s is wide, to allow for a
    // busy machine, and still shows that the download was stopped.
    EXPECT_GE(seconds, 1.49);
    EXPECT_LT(seconds, 10.0);
    // More than the first piece must have been counted: at full pace 1.5 s bring about 75 pieces,
    // or 307200 bytes.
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
    // The probes would wait for that body too, five seconds each at most.
    const CliOutcome outcome =
        run({QStringLiteral("--max-seconds"), QStringLiteral("1"), QStringLiteral("--no-latency")}, 60000);
    // Ending in under 4 s proves that the run did not sit through the 4.8 s of headers. The limit
    // is 1 s; the rest is room for starting the program.
    EXPECT_LT(clock.elapsed(), 4000) << "the wait for the body was not counted";
    EXPECT_EQ(outcome.code, 1);
    EXPECT_TRUE(outcome.err.contains("no data received within 1 second")) << outcome.err.constData();
    // With no body byte there is no rate, so the run counts as failed and leaves no record, unlike
    // the test above, where the limit cut off a download that had begun.
    EXPECT_TRUE(logRecords().isEmpty());
}

TEST_F(RunCommand, ADownloadOfTwelveSecondsOrMoreCarriesNoWarning) {
    addSite("a01", 36864, FixtureResponse::endless().chunks(2048, 50ms));
    writeGroups({{"Default Group", "a01"}});
    for (const QString& format : {QStringLiteral("json"), QStringLiteral("text")}) {
        // 12.3 s lies just above the 12 s from which a rating counts as reliable. The loop does
        // the download once per format, so this test takes about 25 s.
        const CliOutcome outcome =
            run({QStringLiteral("--max-seconds"), QStringLiteral("12.3"), QStringLiteral("--format"), format},
                60000);
        ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
        EXPECT_FALSE(outcome.out.contains("too short")) << outcome.out.constData();
        if (format == QLatin1String("json")) {
            const QJsonObject site = json(outcome).value(QStringLiteral("sites")).toArray().at(0).toObject();
            // The bound and the seconds count from the first body byte.
            EXPECT_GE(site.value(QStringLiteral("seconds")).toDouble(), 12.3);
            // Asks for a null that is really there: a missing key reads as undefined, for which
            // isNull() is false.
            EXPECT_TRUE(site.value(QStringLiteral("warning")).isNull()) << outcome.out.constData();
        }
    }
}

// --- several connections ------------------------------------------------------------------------------

// --connections N for this run: each site says how many connections carried it and whether the file
// came in byte ranges; a server without ranges is named among the warnings, in JSON and text alike.
TEST_F(RunCommand, ConnectionsSplitTheFileWhereTheServerAllowsIt) {
    // Both files are of a similar size, but only a01's answer allows byte ranges, so one run shows
    // the split download and the fallback side by side.
    addSite("a01", 400'000, FixtureResponse::generated(400'000).ranges());
    addSite("a02", 300'000, FixtureResponse::generated(300'000));
    writeGroups({{"Default Group", "a01a02"}});
    const QString refused = QStringLiteral(
        "Site a02 sent the whole file instead of byte ranges: it was measured over one connection.");
    // Only the downloads' own requests are counted here.
    const CliOutcome outcome =
        run({QStringLiteral("--connections"), QStringLiteral("4"), QStringLiteral("--format"),
             QStringLiteral("json"), QStringLiteral("--no-latency")});
    ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
    const QJsonObject doc = json(outcome);
    const QJsonArray sites = doc.value(QStringLiteral("sites")).toArray();
    ASSERT_EQ(sites.size(), 2);
    EXPECT_EQ(sites[0].toObject().value(QStringLiteral("connections")).toInteger(), 4);
    // Compares the JSON value itself. toBool() would turn a missing key into false and let the
    // check for a02 below pass without the field.
    EXPECT_EQ(sites[0].toObject().value(QStringLiteral("ranged")), QJsonValue(true));
    EXPECT_EQ(sites[0].toObject().value(QStringLiteral("bytes")).toInteger(), 400'000);
    EXPECT_EQ(sites[1].toObject().value(QStringLiteral("connections")).toInteger(), 1);
    EXPECT_EQ(sites[1].toObject().value(QStringLiteral("ranged")), QJsonValue(false));
    // Beside the warning that the line is faster than the default connect speed.
    EXPECT_TRUE(doc.value(QStringLiteral("warnings")).toArray().contains(refused));
    // The log keeps one line per site.
    EXPECT_EQ(logRecords().size(), 2);

    const CliOutcome text =
        run({QStringLiteral("--connections"), QStringLiteral("4"), QStringLiteral("--no-latency")});
    ASSERT_EQ(text.code, 0) << text.err.constData();
    EXPECT_TRUE(text.out.contains(("warning: " + refused + u'\n').toUtf8())) << text.out.constData();

    // Without the option the settings decide: at the default speed, one connection and no range.
    const int before = server.requestCount();
    const CliOutcome plain =
        run({QStringLiteral("--format"), QStringLiteral("json"), QStringLiteral("--no-latency")});
    ASSERT_EQ(plain.code, 0);
    const QJsonObject one = json(plain).value(QStringLiteral("sites")).toArray().at(0).toObject();
    EXPECT_EQ(one.value(QStringLiteral("connections")).toInteger(), 1);
    EXPECT_EQ(one.value(QStringLiteral("ranged")), QJsonValue(false));
    // One connection was planned here, so the whole file is what was asked for. The warning
    // belongs to a server that ignored a request for ranges, not to this case.
    EXPECT_FALSE(json(plain)
                     .value(QStringLiteral("warnings"))
                     .toArray()
                     .contains(QStringLiteral(
                         "Site a01 sent the whole file instead of byte ranges: it was measured over one "
                         "connection.")));
    const QList<FixtureRequest> requests = server.requests();
    for (qsizetype i = before; i < requests.size(); ++i) {
        EXPECT_TRUE(requests[i].range().isEmpty());
    }
}

// Over several connections the total is the whole download's, in seconds: from the first request to the
// last byte of the slowest connection. The first connection's half comes at once, the second's in five
// pieces 100 ms apart.
TEST_F(RunCommand, TheTotalOfSeveralConnectionsIsTheWholeDownloadsInSeconds) {
    // The second half as a server would send it: status 206 and a Content-Range of 100000-199999
    // out of 200000, which must agree with the 100000 bytes of the body. Five pieces have four
    // pauses, so this half needs at least 0.4 s.
    const FixtureResponse slowHalf = FixtureResponse::body(FixtureResponse::patternBytes(100'000, 100'000))
                                         .status(206, "Partial Content")
                                         .header("Content-Range: bytes 100000-199999/200000")
                                         .withContentLength()
                                         .chunks(20'000, 100ms);
    // A site per format, so that each run's second range is the slow one.
    addSite("a01", 200'000, FixtureResponse::generated(200'000).ranges().failRange(1, slowHalf));
    addSite("a02", 200'000, FixtureResponse::generated(200'000).ranges().failRange(1, slowHalf));
    writeGroups({{"Json", "a01"}, {"Csv", "a02"}});
    for (const auto& [format, group] : {std::pair{"json", "Json"}, std::pair{"csv", "Csv"}}) {
        SCOPED_TRACE(format);
        QElapsedTimer clock;
        clock.start();
        const CliOutcome outcome =
            run({QStringLiteral("--connections"), QStringLiteral("2"), QStringLiteral("--format"),
                 QString::fromLatin1(format), QStringLiteral("--group"), QString::fromLatin1(group),
                 QStringLiteral("--no-latency")});
        // The wall time around the whole process, in seconds, is an upper limit for the total. A
        // total given in milliseconds, such as 400, would be far above it.
        const double took = double(clock.elapsed()) / 1000.0;
        ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
        double total = -1;
        if (QByteArray(format) == "json") {
            const QJsonObject site = json(outcome).value(QStringLiteral("sites")).toArray().at(0).toObject();
            ASSERT_EQ(site.value(QStringLiteral("connections")).toInteger(), 2);
            total =
                site.value(QStringLiteral("timing")).toObject().value(QStringLiteral("total")).toDouble(-1);
        } else {
            const QList<QStringList> rows = csvRows(outcome.out);
            ASSERT_EQ(rows.size(), 2);
            total = rows[1].value(rows[0].indexOf(QStringLiteral("total"))).toDouble();
        }
        // The lower limit catches a total taken from the quick first connection alone, which ends
        // long before the four pauses of 100 ms are over.
        EXPECT_GE(total, 0.4);
        EXPECT_LE(total, took);
    }
    // Two runs with two connections each. More would mean that a range was asked for again, fewer
    // that one was not split.
    EXPECT_EQ(server.requestCount(), 4);
}

// A server that allows two connections at once: the run completes over the two, and says so in the
// site's figures and among the warnings; --max-seconds 0 takes the whole file as the window's "Whole
// file" does.
TEST_F(RunCommand, RefusedConnectionsAreCountedAndNamed) {
    // The file goes out in pieces of 65536 bytes, 31 of them, with pauses between. The pauses keep
    // the first connections busy while the others ask, so that the limit of two is actually
    // reached.
    addSite("a01", 2'000'000,
            FixtureResponse::generated(2'000'000)
                .chunks(64 * 1024, 5ms)
                .ranges()
                .limitConnections(2, FixtureResponse::fail(503, "Service Unavailable")));
    writeGroups({{"Default Group", "a01"}});
    const CliOutcome outcome =
        run({QStringLiteral("--connections"), QStringLiteral("8"), QStringLiteral("--max-seconds"),
             QStringLiteral("0"), QStringLiteral("--format"), QStringLiteral("json")});
    ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
    const QJsonObject doc = json(outcome);
    const QJsonObject site = doc.value(QStringLiteral("sites")).toArray().at(0).toObject();
    // The whole file must arrive although six connections were turned away: what they were meant
    // to fetch falls to the two that are left. The 503 that ends a run in the exit code test is no
    // failure of the site here.
    EXPECT_EQ(site.value(QStringLiteral("bytes")).toInteger(), 2'000'000);
    EXPECT_EQ(site.value(QStringLiteral("connections")).toInteger(), 2);
    EXPECT_EQ(site.value(QStringLiteral("connections_refused")).toInteger(), 6);
    EXPECT_TRUE(doc.value(QStringLiteral("warnings"))
                    .toArray()
                    .contains(QStringLiteral("Site a01: the server allowed 2 of 8 connections.")))
        << outcome.out.constData();
    EXPECT_EQ(logRecords().size(), 1);
}

// --- progress on a terminal -----------------------------------------------------------------------------

TEST_F(RunCommand, ProgressShowsOnATerminalOnly) {
    addSite("a01", 20000, FixtureResponse::body(Small).chunks(1000, 60ms));
    // The same site twice gives a run of two steps with one route. Each download has 19 pauses of
    // 60 ms, over a second in all, which leaves time for progress to be shown.
    writeGroups({{"Default Group", "a01a01"}});
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    // Fails instead of skipping when the tool is missing, so the terminal output cannot go
    // untested unnoticed.
    ASSERT_FALSE(script.isEmpty()) << "util-linux's script is needed for a terminal";
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(work());
    // script gives the program a terminal of its own; what the terminal shows comes back on stdout.
    process.start(script, {QStringLiteral("-qefc"), QStringLiteral("'%1' --format csv").arg(program()),
                           QStringLiteral("/dev/null")});
    ASSERT_TRUE(process.waitForFinished(60000));
    // On a terminal stdout and stderr arrive mixed in one stream, so the progress and the CSV are
    // both in here. That is why the checks look for pieces of text and do not parse rows.
    const QByteArray screen = process.readAllStandardOutput();
    // This is the program's own exit code: the `e` among script's options makes it pass that code
    // on, where it would otherwise report its own.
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

// --- failures ---------------------------------------------------------------------------------------

struct FailureCase {
    // Handed to GoogleTest unchanged as the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    bool refused;        // the failing site's port takes no connection; else the server answers 404
    const char* message; // the site's error message
    int status;          // 0: null
};

// Adds to the shared setup a socket that has to stay open for the whole test, across the runs in
// all three formats.
class Failures : public RunCommand, public ::testing::WithParamInterface<FailureCase> {
protected:
    // Closing in the destructor also covers an ASSERT that leaves the test body early.
    ~Failures() override {
        if (held >= 0) {
            ::close(held);
        }
    }
    // -1 means that no socket is held. Zero would not do, since 0 is a valid descriptor.
    int held = -1;
};

// A site that fails still leaves the sites before it in every format, and says which site failed and why.
TEST_P(Failures, NameTheSiteAndTheReasonInEveryFormat) {
    const FailureCase& c = GetParam();
    addSite("a01", 20000, FixtureResponse::body(Small));
    if (c.refused) {
        // A port held by a socket that never listens: connections are refused, and no other test can
        // take the port meanwhile.
        held = ::socket(AF_INET, SOCK_STREAM, 0);
        // The braces set the port to 0, which asks the system to choose a free one. A fixed port
        // could already be in use on the machine.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // Reads back which port the system chose. It comes in network byte order, hence the ntohs
        // when the site's address is put together.
        ASSERT_EQ(::getsockname(held, reinterpret_cast<sockaddr*>(&address), &length), 0);
        addSiteAt("a02", "127.0.0.1:" + QByteArray::number(ntohs(address.sin_port)), 20000);
    } else {
        addSite("a02", 20000, FixtureResponse::fail(404, "Not Found"));
    }
    addSite("a03", 20000, FixtureResponse::body(Small));
    writeGroups({{"Default Group", "a01a02a03"}});
    // Left empty for the refused port, whose address is not the fixture server's. The start and
    // the end of the line are checked for both cases, the exact line for the server's alone.
    const QString url = c.refused ? QString() : server.url(QStringLiteral("/a02.bin"));
    for (const QString& format : {QStringLiteral("json"), QStringLiteral("csv"), QStringLiteral("text")}) {
        SCOPED_TRACE(format.toStdString());
        const CliOutcome outcome = run({QStringLiteral("--format"), format});
        EXPECT_EQ(outcome.code, 1);
        EXPECT_TRUE(logRecords().isEmpty());
        const QList<QByteArray> errLines = outcome.err.trimmed().split('\n');
        // One line for the whole run: the failure is said once, and no warnings or progress are
        // mixed in.
        ASSERT_EQ(errLines.size(), 1) << outcome.err.constData();
        const QString line = QString::fromUtf8(errLines[0]);
        EXPECT_TRUE(line.startsWith(QStringLiteral("quorizer-run: a02 http://127.0.0.1:")))
            << line.toStdString();
        EXPECT_TRUE(line.endsWith(QStringLiteral("/a02.bin: ") + QLatin1String(c.message)))
            << line.toStdString();
        if (!url.isEmpty()) {
            EXPECT_EQ(line, QStringLiteral("quorizer-run: a02 ") + url + QStringLiteral(": ") +
                                QLatin1String(c.message));
        }
        if (format == QLatin1String("json")) {
            const QJsonObject doc = json(outcome);
            // The JSON error is the stderr line without its first 14 characters, the length of
            // "quorizer-run: " with the blank.
            EXPECT_EQ(doc.value(QStringLiteral("error")).toString(), line.mid(14));
            EXPECT_TRUE(doc.value(QStringLiteral("performance")).isNull());
            const QJsonArray sites = doc.value(QStringLiteral("sites")).toArray();
            // The run stops at the first site that fails, so a03 has no entry, not even an empty
            // one.
            ASSERT_EQ(sites.size(), 2) << "the site measured before, the failed one, not the one after";
            EXPECT_EQ(sites[0].toObject().value(QStringLiteral("bytes")).toInteger(), Small.size());
            EXPECT_TRUE(sites[0].toObject().value(QStringLiteral("performance")).isDouble());
            const QJsonObject failed = sites[1].toObject();
            EXPECT_EQ(failed.value(QStringLiteral("id")).toString(), QStringLiteral("a02"));
            EXPECT_TRUE(failed.value(QStringLiteral("performance")).isNull());
            const QJsonObject error = failed.value(QStringLiteral("error")).toObject();
            EXPECT_EQ(error.value(QStringLiteral("message")).toString(), QLatin1String(c.message));
            if (c.status) {
                EXPECT_EQ(error.value(QStringLiteral("status")).toInteger(), c.status);
            } else {
                // Both the key and its null are wanted, so that a reader finds `status` in each
                // error, also where no HTTP answer came.
                EXPECT_TRUE(error.contains(QStringLiteral("status")) &&
                            error.value(QStringLiteral("status")).isNull());
            }
        } else if (format == QLatin1String("csv")) {
            const QList<QStringList> rows = csvRows(outcome.out);
            // The header, the measured a01 and the failed a02. The failed row keeps its id and
            // fills the error column, while its performance stays an empty cell and not a zero.
            ASSERT_EQ(rows.size(), 3) << outcome.out.constData();
            const int error = static_cast<int>(rows[0].indexOf(QStringLiteral("error")));
            EXPECT_EQ(rows[1].value(error), QString());
            EXPECT_EQ(rows[2].value(0), QStringLiteral("a02"));
            EXPECT_EQ(rows[2].value(error), QLatin1String(c.message));
            EXPECT_EQ(rows[2].value(rows[0].indexOf(QStringLiteral("performance"))), QString());
        } else {
            const QList<QByteArray> lines = outcome.out.split('\n');
            ASSERT_GE(lines.size(), 3) << outcome.out.constData();
            EXPECT_TRUE(lines[0].startsWith("a01 ")) << lines[0].constData();
            // In text format the failed site's line on stdout is the same as the one on stderr,
            // program name included.
            EXPECT_EQ(lines[1], errLines[0]);
        }
    }
}

// The second message carries the system's own error number. 111 is ECONNREFUSED on Linux, so this
// text holds for that platform.
INSTANTIATE_TEST_SUITE_P(
    Cases, Failures,
    ::testing::Values(FailureCase{"status", false, "HTTP 404 Not Found", 404},
                      FailureCase{"refused", true, "can't connect: Connection refused (Error #111)", 0}),
    [](const ::testing::TestParamInfo<FailureCase>& tested) { return tested.param.name; });

// --timeout covers the run as a whole, whereas --max-seconds ends one download and rates what
// came. Here a01 finishes at once and a02 says nothing, so the deadline is reached while a02 waits
// and the failure is put down to that site.
TEST_F(RunCommand, TimeoutEndsTheWholeRunAsFailed) {
    addSite("a01", 20000, FixtureResponse::body(Small));
    addSite("a02", 20000, FixtureResponse::silent());
    writeGroups({{"Default Group", "a01a02"}});
    const CliOutcome outcome = run({QStringLiteral("--timeout"), QStringLiteral("2.5"),
                                    QStringLiteral("--format"), QStringLiteral("json")});
    EXPECT_EQ(outcome.code, 1);
    EXPECT_TRUE(outcome.err.endsWith("/a02.bin: the run took longer than 2.5 seconds\n"))
        << outcome.err.constData();
    const QJsonObject doc = json(outcome);
    const QJsonArray sites = doc.value(QStringLiteral("sites")).toArray();
    // a01 was measured before the deadline and stays in the output, although the run as a whole
    // failed and is not logged.
    ASSERT_EQ(sites.size(), 2);
    EXPECT_EQ(sites[1]
                  .toObject()
                  .value(QStringLiteral("error"))
                  .toObject()
                  .value(QStringLiteral("message"))
                  .toString(),
              QStringLiteral("the run took longer than 2.5 seconds"));
    EXPECT_TRUE(logRecords().isEmpty());

    // A run that ends in time is not touched by its deadline.
    writeGroups({{"Default Group", "a01"}});
    EXPECT_EQ(run({QStringLiteral("--timeout"), QStringLiteral("60")}).code, 0);
    // The one record is from this second run; the timed-out run before it left none.
    EXPECT_EQ(logRecords().size(), 1);
}

// --- this run's speed and proxy -------------------------------------------------------------------------

TEST_F(RunCommand, SpeedRatesThisRunOnlyAndSilencesTheWarning) {
    addSite("a01", 20000, FixtureResponse::body(Small).chunks(5000, 20ms));
    writeGroups({{"Default Group", "a01"}});
    ASSERT_EQ(run({}).code, 0); // makes the store with its defaults
    const QString store = configHome() + QStringLiteral("/Quorizer/Quorizer.conf");
    // Kept byte for byte for the comparison at the end. Without the first run there would be no
    // store yet, and its creation would look like a change.
    const QByteArray stored = readFileBytes(store);
    const QString warning =
        QStringLiteral("the line is faster than the connect speed of %1 bit/s: set your plan's "
                       "speed with --speed or in the window");
    // The suffixes count in thousands, so 8k is 8000 and not 8192. 2500000 has to stay last,
    // because the log's last record is compared with it below.
    for (const auto& [given, bps] : {std::pair{"1G", 1000000000LL}, std::pair{"100M", 100000000LL},
                                     std::pair{"8k", 8000LL}, std::pair{"2500000", 2500000LL}}) {
        SCOPED_TRACE(given);
        const CliOutcome outcome = run({QStringLiteral("--speed"), QLatin1String(given),
                                        QStringLiteral("--format"), QStringLiteral("json")});
        ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
        const QJsonObject doc = json(outcome);
        EXPECT_EQ(doc.value(QStringLiteral("connect_speed")).toInteger(), bps);
        const double rate = doc.value(QStringLiteral("sites"))
                                .toArray()
                                .at(0)
                                .toObject()
                                .value(QStringLiteral("rate_bps"))
                                .toDouble();
        // The warning is due when the measured rate is more than a tenth above the speed given. At
        // 2500000 the limit is 2750000: 160000 bits in 60 ms are 2666667 bit/s and draw none, in
        // 58 ms they are 2758621 and do. Hence the expectation follows the rate this run reported
        // and is not fixed per case.
        const QStringList expected = rate > double(bps) * 1.1 ? QStringList{warning.arg(bps)} : QStringList{};
        // From 20 Mbit/s on the run asks for byte ranges, which the fixture refuses: that says so too.
        QStringList said;
        // Keeps only the warnings about the connect speed, as others may be in the list.
        for (const QJsonValue& value : doc.value(QStringLiteral("warnings")).toArray()) {
            if (value.toString().startsWith(QStringLiteral("the line is faster"))) {
                said << value.toString();
            }
        }
        EXPECT_EQ(said, expected) << rate;
    }
    EXPECT_EQ(logRecords().last()[3], "2500000") << "the log carries the speed rated against";
    EXPECT_EQ(readFileBytes(store), stored) << "nothing is stored";
}

TEST_F(RunCommand, ProxyAndDirectHoldForThisRunOnly) {
    // The site's host exists only for the proxy (the fixture server answers absolute targets).
    addSiteAt("a01", "quorizer-site.invalid", 20000);
    server.route(QStringLiteral("/a01.bin"), FixtureResponse::body(Small));
    writeGroups({{"Default Group", "a01"}});
    const CliOutcome proxied = run({QStringLiteral("--proxy"), server.address()});
    ASSERT_EQ(proxied.code, 0) << proxied.err.constData();
    // The download and its latency probes, all through the proxy.
    int downloads = 0;
    for (const FixtureRequest& request : server.requests()) {
        EXPECT_TRUE(request.viaProxy) << request.raw.constData();
        // A download is a request that neither asks for a range nor uses HEAD; what is left over
        // are the latency probes. Exactly one may remain, or a probe was sent in a form that
        // fetches the whole file.
        downloads += request.range().isEmpty() && !request.raw.startsWith("HEAD ") ? 1 : 0;
    }
    EXPECT_EQ(downloads, 1);
    // The download and at least five probes.
    EXPECT_GE(server.requestCount(), 1 + 5);

    // A stored proxy that takes no connection; --direct goes around it.
    const QString store = configHome() + QStringLiteral("/Quorizer/Quorizer.conf");
    QByteArray settings = readFileBytes(store);
    // Edits the store as text and relies on how the first run wrote these lines. If a pattern did
    // not match, the settings would stay as they were, and the run expected to fail below would
    // succeed and show it.
    settings.replace("ProxyAddress=\n", "ProxyAddress=127.0.0.1\n").replace("ProxyPort=0", "ProxyPort=1");
    settings.replace("UseProxy=0", "UseProxy=1");
    writeFileBytes(store, settings);
    // A new site at the fixture's own address, because a01's host can be reached through the proxy
    // alone and --direct could not succeed with it.
    addSite("a02", 20000, FixtureResponse::body(Small));
    writeGroups({{"Default Group", "a02"}});
    EXPECT_EQ(run({}).code, 1) << "the stored proxy is used";
    const CliOutcome direct = run({QStringLiteral("--direct")});
    EXPECT_EQ(direct.code, 0) << direct.err.constData();
    EXPECT_FALSE(server.requests().last().viaProxy);
    // Neither the run that failed nor --direct may write to the store: the proxy stays switched on
    // for later runs.
    EXPECT_EQ(readFileBytes(store), settings);
}

// --- names, listings and help -------------------------------------------------------------------------

TEST_F(RunCommand, ADirWhoseNameIsNoUtf8IsTakenByItsBytes) {
    addSite("a01", 20000, FixtureResponse::body(Small));
    writeGroups({{"Default Group", "a01"}});
    // The bytes FF, FE and E9 followed by "rk" are no valid UTF-8, so this name is lost as soon as
    // it is turned into a QString and back.
    const QByteArray name = QFile::encodeName(rootFile(QString())) + "/w\xff\xfe\xe9rk";
    ASSERT_EQ(::mkdir(name.constData(), 0700), 0);
    // The temporary folder's removal goes by QString names, which cannot name this one.
    struct Remove {
        QByteArray dir;
        // Runs also when an ASSERT ends the test early, and files that do not exist are simply
        // passed over. rmdir removes empty folders only, so any further file the program puts
        // there must be added to this list.
        ~Remove() {
            for (const char* file : {"Quorizer.ste", "Quorizer.gop", "Quorizer.log"}) {
                ::unlink((dir + '/' + file).constData());
            }
            ::rmdir(dir.constData());
        }
    } remove{name};
    // The lists are made in the usual work folder and copied with plain system calls, which take
    // the name as bytes.
    for (const char* file : {"Quorizer.ste", "Quorizer.gop"}) {
        const QByteArray bytes = readFileBytes(workFile(QLatin1String(file)));
        const int fd = ::open((name + '/' + file).constData(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
    }
    // The name reaches the program as its bytes only through a shell: a QString argument would be recoded.
    for (const char* form : {"--dir \"$1\"", "--dir=\"$1\""}) {
        // Both spellings are tried, since the name may follow the option as an argument of its own
        // or after an equals sign.
        SCOPED_TRACE(form);
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(rootFile(QStringLiteral("config")));
        // printf makes the bytes; the shell hands them on untouched.
        const QByteArray script = "d=$(printf '" + QFile::encodeName(rootFile(QString())) +
                                  "/w\\377\\376\\351rk'); exec \"$0\" " +
                                  QByteArray(form).replace("$1", "$d");
        // The first argument after a `sh -c` script becomes $0, which is how the program's path
        // gets into the exec.
        process.start(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"), QString::fromLatin1(script), program()});
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    }
    struct stat info {};
    EXPECT_EQ(::stat((name + "/Quorizer.log").constData(), &info), 0) << "the log lies in that folder";
    EXPECT_GT(info.st_size, 0);
    // The usual work folder has the same lists but must get no log: a program that lost the name
    // and fell back to another folder would show here.
    EXPECT_TRUE(logRecords().isEmpty());
}

TEST_F(RunCommand, ListGroupsShowsSitesSizesAndTheTopReliableSpeed) {
    // The listed size is 10485760 bytes while the server holds only 20000. The listing goes by the
    // listed size and sends no request, so the two need not agree.
    addSite("a01", 10485760, FixtureResponse::body(Small), "Stockholm");
    addSite("a02", 20000, FixtureResponse::body(Small), "Frankfurt");
    writeGroups({{"Default Group", "a01a02"}, {"Big", "a01"}, {"Lost", "a77"}});
    const CliOutcome outcome = run({QStringLiteral("--list-groups")});
    ASSERT_EQ(outcome.code, 0) << outcome.err.constData();
    // The reliable speed is the one that fills 12 seconds: 10485760 bytes * 8 / 12 are 6990507
    // bit/s, shown as 6.99 Mbit/s, and 20000 bytes give 13333 bit/s. A group is as good as its
    // smallest file, hence 13.3 kbit/s for the first one. A site that is not listed still counts
    // in its group and does not make the listing fail, whereas running such a group ends with 2.
    EXPECT_EQ(outcome.out, "Default Group: 2 site(s), reliable up to 13.3 kbit/s\n"
                           "  a01 Stockholm: 10485760 bytes, reliable up to 6.99 Mbit/s\n"
                           "  a02 Frankfurt: 20000 bytes, reliable up to 13.3 kbit/s\n"
                           "Big: 1 site(s), reliable up to 6.99 Mbit/s\n"
                           "  a01 Stockholm: 10485760 bytes, reliable up to 6.99 Mbit/s\n"
                           "Lost: 1 site(s)\n"
                           "  a77: not in Quorizer.ste\n");
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_TRUE(logRecords().isEmpty());
}

// Every option the program knows is described in --help and in the manual page.
TEST_F(RunCommand, HelpAndTheManualPageDescribeEveryOption) {
    const CliOutcome outcome = run({QStringLiteral("--help")});
    ASSERT_EQ(outcome.code, 0);
    const QString help = QString::fromUtf8(outcome.out);
    QSet<QString> described;
    // An entry is a line that begins with two blanks, then the option, perhaps -h before it and a
    // value in angle brackets after it, and then some text. An option without a description does
    // not match and goes missing from the set.
    const QRegularExpression option(QStringLiteral(R"(^  (?:-h, )?--([a-z-]+)(?: <[A-Z:]+>)? +\S)"),
                                    QRegularExpression::MultilineOption);
    for (auto it = option.globalMatch(help); it.hasNext();) {
        described << it.next().captured(1);
    }
    QSet<QString> usage;
    const QRegularExpression word(QStringLiteral(R"(--([a-z-]+))"));
    // Takes the names from the part before "Options:", the usage lines, so the two sets come from
    // different places in the same text.
    for (auto it = word.globalMatch(help.left(help.indexOf(QStringLiteral("Options:")))); it.hasNext();) {
        usage << it.next().captured(1);
    }
    // Added by hand so that the sets can be compared even if the usage lines leave these two out;
    // in a set it does no harm if they are there already.
    usage << QStringLiteral("help") << QStringLiteral("version");
    // Equality works both ways: an option in the usage without a description fails, and so does a
    // description the usage does not mention.
    EXPECT_EQ(described, usage) << help.toStdString();
    // A lower limit, so that a change of layout that makes both patterns find next to nothing
    // cannot pass as agreement.
    EXPECT_GE(described.size(), 16);

    const QString manual =
        QString::fromUtf8(readFileBytes(QStringLiteral(QUORIZER_SOURCE_DIR "/packaging/man/quorizer-run.1")));
    for (const QString& name : std::as_const(described)) {
        QString roff = name;
        // The manual page writes hyphens with a backslash, so max-seconds has to be looked for as
        // max\-seconds.
        roff.replace(u'-', QStringLiteral("\\-"));
        // .BI entries have a value after the name and .B entries end the line. The blank or the
        // line feed is part of the search, so that the entry for --schedule-name does not count as
        // one for --schedule.
        EXPECT_TRUE(manual.contains(QStringLiteral(".BI \\-\\-") + roff + u' ') ||
                    manual.contains(QStringLiteral(".B \\-\\-") + roff + u'\n'))
            << "the manual page has no entry for --" << name.toStdString();
    }
}

} // namespace
