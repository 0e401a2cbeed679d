// SPDX-License-Identifier: GPL-3.0-or-later
// Every run of the window leaves one line in the run journal beside the log: measured, failed at a site
// (with the reason), or cancelled when the program ends during it. The log keeps measured runs only.

#include "log/RunJournal.h"
#include "measure/AnalysisRun.h"
#include "shell/WindowFixture.h"

#include <ostream>

namespace {

// Runs the main window once per case over a group of two sites and compares the single journal
// record with the case's expectations. The first site always answers in full, so the outcome is
// decided by the second site's answer. That answer also decides how the test waits for the end:
// for the settled result, for the end of a failed run, or for the moment to destroy the window.
// The journal and the log are read only afterwards.
const QByteArray body4k = FixtureResponse::patternBytes(0, 4096);

enum class End { Settle, Failure, Quit };

struct JournalCase {
    const char* label;
    FixtureResponse second; // the second site's answer
    End end;
    RunJournal::Outcome outcome;
    // A failure names its site here, as in "a02: Not Found", while lastError holds the bare reason
    // "Not Found".
    const char* error;     // the run's error, "" for none
    int sites;             // sites in its record
    const char* lastError; // the last site's error
    // One line per site of a measured run, so 2, and 0 when the run failed or was cancelled,
    // although a01 itself was measured.
    int logLines;
};

void PrintTo(const JournalCase& c, std::ostream* out) {
    *out << c.label;
}

class RunJournalWindowTest : public WindowTest, public ::testing::WithParamInterface<JournalCase> {};

TEST_P(RunJournalWindowTest, EachRunIsJournaledWithItsOutcome) {
    const JournalCase& c = GetParam();
    writeSites({{"a01", 4096, FixtureResponse::body(body4k)}, {"a02", 4096, c.second}});
    writeGroup("a01a02");
    open();
    // The second of slack lets a start time pass that was stored without its milliseconds: a run
    // begun at 5.7 s and kept as 5 s is still later than 4.7 s.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    if (c.end == End::Settle) {
        ASSERT_TRUE(runAndSettle());
    } else if (c.end == End::Failure) {
        bool ended = false;
        // Connected before the click, so that the end cannot be missed.
        QObject::connect(&window->run(), &AnalysisRun::runEnded, window.get(), [&] { ended = true; });
        window->btnAnalyseClick();
        ASSERT_TRUE(waitUntil([&] { return ended; }));
    } else {
        // The second site stalls; the program ends meanwhile.
        bool second = false;
        // The first signal can only come from a01, as a02 stalls after its headers. Waiting for it
        // ensures that a01 is measured and the run is still going when the window is destroyed.
        QObject::connect(&window->run(), &AnalysisRun::siteFinished, window.get(), [&] { second = true; });
        window->btnAnalyseClick();
        ASSERT_TRUE(waitUntil([&] { return second; }));
        // The record must be written by the time the destructor returns, since the journal is read
        // right after it.
        window.reset();
    }

    const RunJournal::Contents journal = RunJournal::readAll();
    EXPECT_EQ(journal.damaged, 0);
    ASSERT_EQ(journal.runs.size(), 1);
    const RunJournal::Run& run = journal.runs[0];
    EXPECT_EQ(run.source, QStringLiteral("window"));
    EXPECT_EQ(run.group, QStringLiteral("Default Group"));
    EXPECT_EQ(run.outcome, c.outcome);
    EXPECT_EQ(run.error, QString::fromUtf8(c.error));
    EXPECT_EQ(run.connectSpeed, 56000);
    EXPECT_GE(run.started, before);
    EXPECT_GE(run.ended, run.started);
    // QDateTime compares moments, so the checks above would also pass for a time kept in UTC; this
    // one requires the local offset to be kept.
    EXPECT_EQ(run.started.offsetFromUtc(), QDateTime::currentDateTime().offsetFromUtc());
    EXPECT_EQ(run.groupPerformance.has_value(), c.outcome == RunJournal::Outcome::Measured);
    ASSERT_EQ(run.sites.size(), c.sites);
    EXPECT_EQ(run.sites[0].site, QStringLiteral("a01"));
    EXPECT_EQ(run.sites[0].status, RunJournal::Outcome::Measured);
    EXPECT_EQ(run.sites[0].bytes, 4096);
    EXPECT_EQ(run.sites[0].connections, 1);
    EXPECT_EQ(run.sites.last().error, QString::fromUtf8(c.lastError));
    // With two records the last is a02, whose status is that of the whole run; a lone record would
    // be a01, which is measured.
    EXPECT_EQ(run.sites.last().status, c.sites == 2 ? c.outcome : RunJournal::Outcome::Measured);
    EXPECT_EQ(logRecords().size(), c.logLines);
}

INSTANTIATE_TEST_SUITE_P(
    Window, RunJournalWindowTest,
    ::testing::Values(JournalCase{"Measured", FixtureResponse::body(body4k), End::Settle,
                                  RunJournal::Outcome::Measured, "", 2, "", 2},
                      JournalCase{"NotFound", FixtureResponse::fail(404, "Not Found"), End::Failure,
                                  RunJournal::Outcome::Failed, "a02: Not Found", 2, "Not Found", 0},
                      JournalCase{"ProgramEndedDuringTheRun", FixtureResponse::stallAfterHeaders(), End::Quit,
                                  RunJournal::Outcome::Cancelled, "the program ended during the run", 2,
                                  "the program ended during the run", 0}),
    [](const auto& tested) { return std::string(tested.param.label); });

} // namespace
