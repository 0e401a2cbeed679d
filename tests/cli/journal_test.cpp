// SPDX-License-Identifier: GPL-3.0-or-later
// quorizer-run journals every run that started: measured, failed at a server's answer, failed with no
// answer at all; many runs at once each leave one whole line.

#include "cli/CliFixture.h"
#include "log/RunJournal.h"
#include "support/ClosedPort.h"

#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

const QByteArray Body = FixtureResponse::patternBytes(0, 20000);

class RunnerJournal : public CliFixture {
protected:
    RunnerJournal() {
        addSite("a01", 20000, FixtureResponse::body(Body).chunks(5000, 10ms));
        addSite("a02", 20000, FixtureResponse::fail(404, "Not Found"));
        addSiteAt("a03", "127.0.0.1:" + QByteArray::number(closed.port()), 20000);
        writeGroups({{"Good", "a01"}, {"Missing", "a01a02"}, {"Refused", "a03"}});
    }
    RunJournal::Contents journal() const { return RunJournal::readAll(work()); }

    ClosedPort closed;
};

struct RunnerCase {
    const char* label;
    const char* group;
    int exitCode;
    RunJournal::Outcome outcome;
    const char* errorStart; // the run's error begins so; "" for none
    int sites;
};

void PrintTo(const RunnerCase& c, std::ostream* out) {
    *out << c.label;
}

class RunnerJournalCases : public RunnerJournal, public ::testing::WithParamInterface<RunnerCase> {};

TEST_P(RunnerJournalCases, EveryRunThatStartedIsJournaled) {
    const RunnerCase& c = GetParam();
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const CliOutcome outcome = run({QStringLiteral("--group"), QString::fromLatin1(c.group),
                                    QStringLiteral("--format"), QStringLiteral("json")});
    ASSERT_EQ(outcome.code, c.exitCode) << outcome.err.constData();

    const RunJournal::Contents contents = journal();
    EXPECT_EQ(contents.damaged, 0);
    ASSERT_EQ(contents.runs.size(), 1);
    const RunJournal::Run& r = contents.runs[0];
    EXPECT_EQ(r.group, QString::fromLatin1(c.group));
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
    EXPECT_EQ(r.connectSpeed, doc.value(QStringLiteral("connect_speed")).toInteger());
    if (c.outcome == RunJournal::Outcome::Measured) {
        EXPECT_EQ(r.groupPerformance, doc.value(QStringLiteral("performance")).toInt());
        EXPECT_EQ(r.sites[0].bytes, 20000);
        ASSERT_TRUE(r.sites[0].rateBps.has_value());
        EXPECT_GT(*r.sites[0].rateBps, 0);
    } else {
        EXPECT_FALSE(r.groupPerformance.has_value());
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
    [](const auto& info) { return std::string(info.param.label); });

// Sixteen runners at once, each under the journal's lock: sixteen whole lines, one per run.
TEST_F(RunnerJournal, SixteenRunsAtOnceLeaveSixteenWholeLines) {
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < 16; ++i) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(work());
        process->start(program(), {QStringLiteral("--group"),
                                   i % 2 ? QStringLiteral("Good") : QStringLiteral("Missing")});
        runs.push_back(std::move(process));
    }
    QByteArray said;
    for (auto& process : runs) {
        ASSERT_TRUE(process->waitForFinished(120000));
        said += process->readAllStandardError();
    }
    SCOPED_TRACE(said.toStdString());
    const RunJournal::Contents contents = journal();
    EXPECT_EQ(contents.damaged, 0);
    ASSERT_EQ(contents.runs.size(), 16);
    int failed = 0;
    QStringList errors;
    for (const RunJournal::Run& r : contents.runs) {
        failed += r.outcome == RunJournal::Outcome::Failed ? 1 : 0;
        errors << r.group + u' ' + r.error;
    }
    EXPECT_EQ(failed, 8) << errors.join(u'\n').toStdString();
}

} // namespace
