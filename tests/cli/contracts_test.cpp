// SPDX-License-Identifier: GPL-3.0-or-later
// What scripts may rely on: a JSON document on every exit, the same keys for every site, numbers as
// rounded, one table of exit codes in the README and the manual that the program keeps, no HOME.

#include "cli/CliFixture.h"
#include "cli/Command.h"
#include "cli/Formats.h"

#include <QJsonArray>
#include <QMap>
#include <QRegularExpression>

#include <csignal>

using namespace std::chrono_literals;

namespace {

// Holds the program to what its callers parse: the JSON documents, the way numbers are written,
// the exit codes and the behaviour without HOME. Most tests run the program against two sites, one
// that serves this body and one that answers 500, through a group that works and a group that
// fails. The number test calls the formatter directly with chosen values instead. The exit code
// test reads the tables in the README and the manual, compares them with the program's constants
// and then provokes each code in turn.
const QByteArray Body = FixtureResponse::patternBytes(0, 20000);

class Contracts : public CliFixture {
protected:
    // The expected size equals the body's 20000 bytes, so a01 can be measured. A run without
    // arguments takes "Default Group", so that name makes the plain run succeed.
    void SetUp() override {
        addSite("a01", 20000, FixtureResponse::body(Body));
        addSite("a03", 20000, FixtureResponse::fail(500, "Internal Server Error"));
        writeGroups({{"Default Group", "a01"}, {"Broken", "a01a03"}});
    }
};

TEST_F(Contracts, ARunThatCannotStartStillPrintsOneJsonDocument) {
    struct Case {
        QStringList arguments;
        QString error;
    };
    // Three different obstacles: a group that the groups file lacks, an option value that does not
    // parse, and a folder that does not exist.
    const Case cases[] = {
        {{QStringLiteral("--group"), QStringLiteral("Nowhere")},
         QStringLiteral("no group \"Nowhere\" in Quorizer.gop")},
        {{QStringLiteral("--speed"), QStringLiteral("fast")},
         QStringLiteral("--speed needs a whole number of bits per second, for example 8000000 or 100M")},
        {{QStringLiteral("--dir"), QStringLiteral("/nonexistent/q")},
         QStringLiteral("cannot work in /nonexistent/q")},
    };
    for (const char* format : {"json", "jsonl"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(format) + " " + c.error.toStdString());
            const CliOutcome outcome =
                run(QStringList{QStringLiteral("--format"), QLatin1String(format)} + c.arguments);
            EXPECT_EQ(outcome.code, 2);
            const QJsonObject doc = json(outcome);
            // Comparing the whole object also rules out extra keys, such as an empty list of
            // sites.
            EXPECT_EQ(doc, (QJsonObject{{QStringLiteral("error"), c.error}, {QStringLiteral("exit"), 2}}));
            if (QByteArray(format) == "jsonl") {
                // A single line break means that the document is not spread over lines and that
                // nothing follows it.
                EXPECT_EQ(outcome.out.count('\n'), 1) << "one line";
            }
        }
    }
    // In text form the reason does not go to standard output, so a script reading it gets no stray
    // line.
    EXPECT_EQ(run({QStringLiteral("--group"), QStringLiteral("Nowhere")}).out, "") << "text prints nothing";
}

TEST_F(Contracts, AFailedSiteHasEveryKeyOfAMeasuredOne) {
    for (const char* format : {"json", "jsonl"}) {
        const CliOutcome outcome = run({QStringLiteral("--group"), QStringLiteral("Broken"),
                                        QStringLiteral("--format"), QLatin1String(format)});
        ASSERT_EQ(outcome.code, 1);
        const QJsonArray sites = json(outcome).value(QStringLiteral("sites")).toArray();
        // Must hold before the elements are read: the order follows the group's IDs "a01a03", so
        // the measured site is first and the failed one second.
        ASSERT_EQ(sites.size(), 2);
        const QJsonObject measured = sites[0].toObject();
        const QJsonObject failed = sites[1].toObject();
        // keys() returns sorted names, so this compares which keys exist and not their order in
        // the text.
        EXPECT_EQ(failed.keys(), measured.keys());
        for (const char* unknown : {"seconds", "rate_bps", "rtt_ms", "performance", "timing", "connections",
                                    "connections_refused", "ranged"}) {
            // A missing key reads as undefined, not null, so this also demands that the key is
            // there.
            EXPECT_TRUE(failed.value(QLatin1String(unknown)).isNull()) << unknown;
        }
        EXPECT_TRUE(measured.value(QStringLiteral("error")).isNull());
        EXPECT_EQ(failed.value(QStringLiteral("error")).toObject().value(QStringLiteral("status")).toInt(),
                  500);
    }
}

// Each figure goes out with its own decimals and no binary noise.
TEST(JsonNumbers, AreWrittenAsRounded) {
    // Built by hand so that the values are exact; a real transfer would give different times on
    // each run.
    Cli::RunResult run;
    run.group = QStringLiteral("G");
    run.started = QDateTime::currentDateTime();
    run.measured = true;
    Cli::SiteResult site;
    site.id = QStringLiteral("a01");
    // The rate is bytes times 8 over seconds: 7299263 * 8 / 2.251 = 25941405.5975, which goes out
    // as 25941405.6.
    site.bytes = 7299263;
    site.seconds = 2.251;
    // Each value tries a different rounding: 0.000123 keeps its six decimals, 0.0291 s appears as
    // 29.1 in milliseconds, and 2.2509999999 rounds to 2.251.
    site.timing = {0.000123, 0.0291, 0.1, 2.2509999999};
    Cli::SiteResult even = site;
    even.id = QStringLiteral("a02");
    // 2500000 * 8 / 10 is a whole number, which must come out as 2000000, with neither a decimal
    // part nor an exponent.
    even.bytes = 2500000;
    even.seconds = 10; // 2,000,000 bit/s
    run.sites = {site, even};
    for (const bool compact : {false, true}) {
        const QByteArray text = Cli::formatJson(run, compact);
        EXPECT_EQ(CliFixture::schemaProblems(text), "");
        for (const QByteArray& number : {QByteArray("2.251"), QByteArray("25941405.6"),
                                         QByteArray("0.000123"), QByteArray("29.1"), QByteArray("2000000")}) {
            // The characters required on both sides keep a number from being found inside a longer
            // one, such as 29.1 in 129.15. The colon covers the compact form, which has no space
            // after it.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("[ :]%1[,\n ]")
                                               .arg(QRegularExpression::escape(QString::fromLatin1(number))))
                            .match(QString::fromUtf8(text))
                            .hasMatch())
                << number.constData() << " in " << text.constData();
        }
        EXPECT_FALSE(text.contains("2.2509999") || text.contains("e+")) << text.constData();
    }
}

// "| 0 | the run completed ... |" in the README, ".TP\n.B 0\n..." in the manual.
QMap<int, QString> readmeCodes() {
    // Keyed by code, so the keys come out in ascending order whatever the order of the rows.
    QMap<int, QString> codes;
    const QString readme = QString::fromUtf8(readFileBytes(QStringLiteral(QUORIZER_SOURCE_DIR "/README.md")));
    const QString table = readme.mid(readme.indexOf(QStringLiteral("Exit codes:")));
    static const QRegularExpression row(QStringLiteral(R"(^\| (\d+) \| (.+) \|$)"),
                                        QRegularExpression::MultilineOption);
    // The text is cut at the first blank line after the table's first bar, so later tables are not
    // read. Rows must start with a number, which passes over the heading row and the dashes below
    // it.
    for (auto it = row.globalMatch(table.left(table.indexOf(QStringLiteral("\n\n"), table.indexOf(u'|'))));
         it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        codes[match.captured(1).toInt()] = match.captured(2);
    }
    return codes;
}

// Keeps the manual's own order and any repeats. Compared with the README's sorted keys, the manual
// therefore has to list each code once, in ascending order.
QList<int> manualCodes() {
    QList<int> codes;
    const QString manual =
        QString::fromUtf8(readFileBytes(QStringLiteral(QUORIZER_SOURCE_DIR "/packaging/man/quorizer-run.1")));
    const qsizetype start = manual.indexOf(QStringLiteral(".SH EXIT STATUS\n"));
    // The section runs up to the next .SH; the search starts one character further on so as to
    // pass the section's own heading.
    const QString section = manual.mid(start, manual.indexOf(QStringLiteral("\n.SH "), start + 1) - start);
    static const QRegularExpression entry(QStringLiteral(R"(^\.TP\n\.B (\d+)\n)"),
                                          QRegularExpression::MultilineOption);
    for (auto it = entry.globalMatch(section); it.hasNext();) {
        codes << it.next().captured(1).toInt();
    }
    return codes;
}

TEST_F(Contracts, TheReadmeAndTheManualCarryTheExitCodesThatTheProgramGives) {
    const QMap<int, QString> readme = readmeCodes();
    EXPECT_EQ(readme.keys(), manualCodes());
    // The last two follow the shell's convention of 128 plus the signal's number: 130 for SIGINT
    // and 143 for SIGTERM.
    EXPECT_EQ(readme.keys(),
              (QList<int>{Cli::ExitOk, Cli::ExitRunFailed, Cli::ExitUsage, 128 + SIGINT, 128 + SIGTERM}));

    // Each code, as the program gives it.
    EXPECT_EQ(run({}).code, Cli::ExitOk);
    EXPECT_EQ(run({QStringLiteral("--group"), QStringLiteral("Broken")}).code, Cli::ExitRunFailed);
    EXPECT_EQ(run({QStringLiteral("--group"), QStringLiteral("Nowhere")}).code, Cli::ExitUsage);
    // The response never completes, so the run cannot end by itself before the signal reaches it.
    addSite("a04", 20000, FixtureResponse::endless());
    writeGroups({{"Endless", "a04"}});
    for (const int signal : {SIGINT, SIGTERM}) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(work());
        // The server has already counted the requests of the runs above. Taking the count before
        // the start makes the wait below end on this process's own request.
        const int before = server.requestCount();
        process.start(program(), {QStringLiteral("--group"), QStringLiteral("Endless")});
        // Once the request is in, the program is in its transfer; a signal sent right after the
        // start could arrive before it is ready to handle one.
        ASSERT_TRUE(server.waitForRequests(before + 1, 30s));
        ::kill(static_cast<pid_t>(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 128 + signal);
        EXPECT_TRUE(
            readme.value(128 + signal).contains(QLatin1String(signal == SIGINT ? "SIGINT" : "SIGTERM")));
        // Ends the endless response of this round before the next signal's round starts.
        server.closeConnections();
    }
}

TEST_F(Contracts, WithoutHomeOnlyARunGivenItsFoldersRuns) {
    // Removed from the child's environment alone; the test process keeps its own HOME.
    env.remove(QStringLiteral("HOME"));
    // An empty home would turn the settings path into one under the root folder. The machine may
    // already have such a folder, so its state before the run is what counts.
    const bool rootConfigBefore = QFileInfo::exists(QStringLiteral("/.config/Quorizer"));
    const CliOutcome refused = run({});
    EXPECT_EQ(refused.code, 2);
    EXPECT_TRUE(refused.err.startsWith("quorizer-run: HOME is not set")) << refused.err.constData();
    EXPECT_EQ(QFileInfo::exists(QStringLiteral("/.config/Quorizer")), rootConfigBefore)
        << "nothing written to /";

    // XDG_CONFIG_HOME is still set, so with --dir both the work folder and the settings folder are
    // known without HOME.
    const CliOutcome given = run({QStringLiteral("--dir"), work()});
    EXPECT_EQ(given.code, 0) << given.err.constData();
    EXPECT_TRUE(QFileInfo::exists(configHome() + QStringLiteral("/Quorizer/Quorizer.conf")));

    // Now nothing says where the settings belong, so --dir alone is no longer enough, and listing
    // the schedules is refused as well.
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    EXPECT_EQ(run({QStringLiteral("--dir"), work()}).code, 2);
    EXPECT_EQ(run({QStringLiteral("--list-schedules")}).code, 2);
}

} // namespace
