// SPDX-License-Identifier: GPL-3.0-or-later
// quorizer-run journals every run that started: measured, failed at a server's answer, failed with no
// answer at all; many runs at once each leave one whole line.

#include "cli/CliFixture.h"
#include "log/RunJournal.h"
#include "support/ClosedPort.h"

#include <QJsonArray>

#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Starts the real runner against local test sites and then reads back the journal it left in the
// working directory. The fixture sets up one group that succeeds and two that fail in different
// ways, and the tests differ in how they launch them: one at a time, sixteen together, or in
// sequence before asking for the history. Expected values come from the runner's own JSON output
// or from the parsed journal, since times and rates cannot be known beforehand. The journal is
// shared by the runs of a test, so the order of runs decides the order of its entries.
const QByteArray Body = FixtureResponse::patternBytes(0, 20000);

class RunnerJournal : public CliFixture {
protected:
    RunnerJournal() {
        // At 5000 bytes a chunk the 20000 bytes take four chunks, and the pauses give the download
        // a measurable duration and so a rate above 0.
        addSite("a01", 20000, FixtureResponse::body(Body).chunks(5000, 10ms));
        addSite("a02", 20000, FixtureResponse::fail(404, "Not Found"));
        // The member closed is constructed before this body runs, so its port is already known
        // here.
        addSiteAt("a03", "127.0.0.1:" + QByteArray::number(closed.port()), 20000);
        // A group is its site ids run together: "a01a02" is a good site followed by one that
        // answers 404, so that run fails after a successful download.
        writeGroups({{"Good", "a01"}, {"Missing", "a01a02"}, {"Refused", "a03"}});
    }
    // Reads the file afresh on each call, so call it after the runs of interest have ended.
    RunJournal::Contents journal() const { return RunJournal::readAll(work()); }

    ClosedPort closed;
};

struct RunnerCase {
    const char* label;
    const char* group;
    int exitCode;
    RunJournal::Outcome outcome;
    const char* errorStart; // the run's error begins so; "" for none
    // Sites in the journal entry, the failed one included.
    int sites;
};

void PrintTo(const RunnerCase& c, std::ostream* out) {
    *out << c.label;
}

class RunnerJournalCases : public RunnerJournal, public ::testing::WithParamInterface<RunnerCase> {};

TEST_P(RunnerJournalCases, EveryRunThatStartedIsJournaled) {
    const RunnerCase& c = GetParam();
    // One second of slack, so that a start time recorded more coarsely than in milliseconds does
    // not seem to precede the test.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const CliOutcome outcome = run({QStringLiteral("--group"), QString::fromLatin1(c.group),
                                    QStringLiteral("--format"), QStringLiteral("json")});
    ASSERT_EQ(outcome.code, c.exitCode) << outcome.err.constData();

    const RunJournal::Contents contents = journal();
    EXPECT_EQ(contents.damaged, 0);
    ASSERT_EQ(contents.runs.size(), 1);
    const RunJournal::Run& r = contents.runs[0];
    EXPECT_EQ(r.group, QString::fromLatin1(c.group));
    // A run started directly from the command line has an empty source.
    EXPECT_EQ(r.source, QString());
    EXPECT_EQ(r.outcome, c.outcome);
    if (*c.errorStart == '\0') {
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    } else {
        EXPECT_TRUE(r.error.startsWith(QString::fromLatin1(c.errorStart))) << r.error.toStdString();
    }
    EXPECT_GE(r.started, before);
    EXPECT_GE(r.ended, r.started);
    ASSERT_EQ(r.sites.size(), c.sites);
    // The figures are those the runner reported.
    const QJsonObject doc = json(outcome);
    // The runner prints its JSON document for a failed run too, so the connection speed is
    // compared whatever the outcome.
    EXPECT_EQ(r.connectSpeed, doc.value(QStringLiteral("connect_speed")).toInteger());
    if (c.outcome == RunJournal::Outcome::Measured) {
        EXPECT_EQ(r.groupPerformance, doc.value(QStringLiteral("performance")).toInt());
        EXPECT_EQ(r.sites[0].bytes, 20000);
        ASSERT_TRUE(r.sites[0].rateBps.has_value());
        EXPECT_GT(*r.sites[0].rateBps, 0);
    } else {
        // The group gets no rating once a site fails, even in "Missing", where a01 was downloaded.
        EXPECT_FALSE(r.groupPerformance.has_value());
        // The failing site comes last in both failing groups: a02 after a01, and a03 alone.
        EXPECT_EQ(r.sites.last().status, RunJournal::Outcome::Failed);
        EXPECT_FALSE(r.sites.last().error.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RunnerJournalCases,
    ::testing::Values(RunnerCase{"Measured", "Good", 0, RunJournal::Outcome::Measured, "", 1},
                      RunnerCase{"ServerSaysNotFound", "Missing", 1, RunJournal::Outcome::Failed,
                                 "a02 http://", 2},
                      RunnerCase{"NoAnswer", "Refused", 1, RunJournal::Outcome::Failed, "a03 http://", 1}),
    [](const auto& tested) { return std::string(tested.param.label); });

// Sixteen runners at once, each under the journal's lock: sixteen whole lines, one per run.
TEST_F(RunnerJournal, SixteenRunsAtOnceLeaveSixteenWholeLines) {
    // Held by pointer because a QProcess can be neither copied nor moved into a vector.
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < 16; ++i) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        // The common working directory is what makes the sixteen runners write to one journal.
        process->setWorkingDirectory(work());
        // start() does not wait for the runner to end, so the runs overlap. Odd i takes "Good" and
        // even i "Missing", eight of each.
        process->start(program(), {QStringLiteral("--group"),
                                   i % 2 ? QStringLiteral("Good") : QStringLiteral("Missing")});
        runs.push_back(std::move(process));
    }
    QByteArray said;
    for (auto& process : runs) {
        // Up to two minutes for each process; the journal is read only after the last has ended.
        ASSERT_TRUE(process->waitForFinished(120000));
        said += process->readAllStandardError();
    }
    SCOPED_TRACE(said.toStdString());
    const RunJournal::Contents contents = journal();
    // Interleaved writes would show up as damaged lines, and lost writes as fewer than sixteen
    // runs.
    EXPECT_EQ(contents.damaged, 0);
    ASSERT_EQ(contents.runs.size(), 16);
    int failed = 0;
    QStringList errors;
    for (const RunJournal::Run& r : contents.runs) {
        failed += r.outcome == RunJournal::Outcome::Failed ? 1 : 0;
        errors << r.group + u' ' + r.error;
    }
    // Exactly the eight "Missing" runs may fail; a ninth would be a "Good" run that broke under
    // the load, and the joined errors tell which.
    EXPECT_EQ(failed, 8) << errors.join(u'\n').toStdString();
}

// --history N prints the journal's last N runs, failures too, in every format.
TEST_F(RunnerJournal, HistoryPrintsTheLastRunsFailuresTooInEveryFormat) {
    for (const char* group : {"Good", "Missing", "Refused"}) {
        run({QStringLiteral("--group"), QString::fromLatin1(group)});
    }
    // Oldest first: all[0] is Good, all[1] Missing and all[2] Refused. A history of 2 must
    // therefore leave out Good.
    const QList<RunJournal::Run> all = journal().runs;
    ASSERT_EQ(all.size(), 3);
    const QString notFound = all[1].error;
    ASSERT_FALSE(notFound.isEmpty());
    // Ends in --format on purpose; each call below appends the format's name.
    const QStringList history = {QStringLiteral("--history"), QStringLiteral("2"),
                                 QStringLiteral("--format")};

    const CliOutcome text = run(history + QStringList{QStringLiteral("text")});
    ASSERT_EQ(text.code, 0) << text.err.constData();
    const QStringList lines = QString::fromUtf8(text.out).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // The text names quorizer-run where the journal's source is empty, while the CSV below leaves
    // that cell empty.
    EXPECT_EQ(lines[0], RunJournal::instantText(all[1].started) +
                            QStringLiteral(" quorizer-run Missing: failed: ") + notFound);
    EXPECT_TRUE(lines[1].startsWith(RunJournal::instantText(all[2].started) +
                                    QStringLiteral(" quorizer-run Refused: failed: a03 ")))
        << lines[1].toStdString();

    const CliOutcome jsonl = run(history + QStringList{QStringLiteral("jsonl")});
    // Read back by the journal's own parser, the output must equal the last two entries field for
    // field; the count of line feeds then shows one line per run.
    EXPECT_EQ(RunJournal::parseAll(jsonl.out).runs, all.mid(1));
    EXPECT_EQ(jsonl.out.count('\n'), 2);

    const CliOutcome doc = run(history + QStringList{QStringLiteral("json")});
    // Not a run's document: the journal's runs, which the run schema does not describe.
    const QJsonArray runs = QJsonDocument::fromJson(doc.out).object().value(QStringLiteral("runs")).toArray();
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].toObject().value(QStringLiteral("outcome")).toString(), QStringLiteral("failed"));
    EXPECT_EQ(runs[0].toObject().value(QStringLiteral("error")).toString(), notFound);
    EXPECT_TRUE(runs[0].toObject().value(QStringLiteral("group_performance")).isNull());

    const CliOutcome csv = run(history + QStringList{QStringLiteral("csv")});
    const QList<QStringList> rows = csvRows(csv.out);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(
        rows[0].join(u','),
        QStringLiteral("started,ended,source,group,outcome,group_performance,connect_speed,sites,error"));
    // A failed run has an empty group_performance cell, and sites is a count, here 2 for a01 and
    // a02.
    EXPECT_EQ(rows[1],
              (QStringList{RunJournal::instantText(all[1].started), RunJournal::instantText(all[1].ended),
                           QString(), QStringLiteral("Missing"), QStringLiteral("failed"), QString(),
                           QString::number(all[1].connectSpeed), QStringLiteral("2"), notFound}));
    // All of them when N is more; the measured run with its rating.
    const CliOutcome every = run({QStringLiteral("--history"), QStringLiteral("10")});
    EXPECT_EQ(QString::fromUtf8(every.out).split(u'\n', Qt::SkipEmptyParts).size(), 3);
    // No --format was given, so this is also the default text output.
    EXPECT_TRUE(every.out.startsWith(RunJournal::instantText(all[0].started).toUtf8() +
                                     " quorizer-run Good: measured, " +
                                     QByteArray::number(*all[0].groupPerformance) + "% at "))
        << every.out.constData();
    // A folder with no journal has no history; a count that is no count is a usage error.
    EXPECT_EQ(run({QStringLiteral("--history"), QStringLiteral("0")}).code, 2);
    // Must stay last, since the checks above need the journal. A missing file gives exit code 0
    // and no output, unlike the usage error for a count of 0.
    QFile::remove(workFile(QString::fromLatin1(RunJournal::FileName)));
    const CliOutcome none = run({QStringLiteral("--history"), QStringLiteral("5")});
    EXPECT_EQ(none.code, 0);
    EXPECT_TRUE(none.out.isEmpty());
}

} // namespace
