// SPDX-License-Identifier: GPL-3.0-or-later
// The run journal: every run one JSON line, read back as written; damaged lines skipped and kept; the
// bound that moves the older half aside; the queries the chart and the runner make.

#include "log/RunJournal.h"

#include "platform/Errors.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using RunJournal::Outcome;

const QTimeZone Berlin("Europe/Berlin");

QDateTime at(int month, int day, int hour, int minute, int ms = 0) {
    return QDateTime(QDate(2026, month, day), QTime(hour, minute).addMSecs(ms), Berlin);
}

RunJournal::Site measuredSite(const char* id, double seconds) {
    RunJournal::Site site;
    site.site = QString::fromLatin1(id);
    site.bytes = 1250000;
    site.seconds = seconds;
    site.rateBps = 10000000.0 / seconds;
    site.rttMs = 12.345;
    site.connections = 4;
    site.ranged = true;
    site.warnings = {QStringLiteral("download too short for a reliable rating")};
    return site;
}

RunJournal::Run measuredRun(const QDateTime& started, int percent = 85) {
    RunJournal::Run run;
    run.started = started;
    run.ended = started.addMSecs(2500);
    run.source = QStringLiteral("window");
    run.group = QStringLiteral("Default Group");
    run.outcome = Outcome::Measured;
    run.connectSpeed = 100000000;
    run.groupPerformance = percent;
    run.sites = {measuredSite("a01", 1.25), measuredSite("a02", 2.5)};
    return run;
}

RunJournal::Run failedRun(const QDateTime& started, const QString& error) {
    RunJournal::Run run;
    run.started = started;
    run.ended = started.addSecs(3);
    run.source = QStringLiteral("europe");
    run.group = QStringLiteral("Europe");
    run.outcome = Outcome::Failed;
    run.error = error;
    run.connectSpeed = 56000;
    RunJournal::Site site;
    site.site = QStringLiteral("a02");
    site.status = Outcome::Failed;
    site.error = error;
    run.sites = {measuredSite("a01", 1.5), site};
    return run;
}

struct RoundTripCase {
    const char* label;
    RunJournal::Run run;
};

void PrintTo(const RoundTripCase& c, std::ostream* out) {
    *out << c.label;
}

class JournalRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Each run is one line of UTF-8 JSON that reads back as the same run, its instants with their offsets.
TEST_P(JournalRoundTrip, OneLineThatReadsBackAsTheRun) {
    const RunJournal::Run& run = GetParam().run;
    const QByteArray line = RunJournal::line(run);
    ASSERT_TRUE(line.endsWith('\n'));
    EXPECT_EQ(line.count('\n'), 1) << line.constData();
    EXPECT_FALSE(line.contains('\r'));
    const std::optional<RunJournal::Run> back = RunJournal::parse(line);
    ASSERT_TRUE(back.has_value()) << line.constData();
    EXPECT_EQ(*back, run) << line.constData();
    EXPECT_EQ(back->started.offsetFromUtc(), run.started.offsetFromUtc());

    const QJsonObject o = QJsonDocument::fromJson(line).object();
    for (const char* key : {"started", "ended", "source", "group", "outcome", "error", "connect_speed",
                            "group_performance", "sites"}) {
        EXPECT_TRUE(o.contains(QLatin1String(key))) << key;
    }
    EXPECT_EQ(o.value(QStringLiteral("started")).toString(), RunJournal::instantText(run.started));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, JournalRoundTrip,
    ::testing::Values(RoundTripCase{"Measured", measuredRun(at(1, 5, 12, 0, 250))},
                      RoundTripCase{
                          "FailedWithQuotesAndBreaks",
                          failedRun(at(7, 1, 9, 30), QStringLiteral("a02 http://h/\"x\": line\nbreak\r\t"))},
                      RoundTripCase{"CancelledInAnotherScript",
                                    [] {
                                        RunJournal::Run run = failedRun(at(3, 29, 3, 30), {});
                                        run.outcome = Outcome::Cancelled;
                                        run.group = QStringLiteral("Gruppe Köln – 東京");
                                        run.sites.removeLast();
                                        return run;
                                    }()}),
    [](const auto& tested) { return std::string(tested.param.label); });

TEST(RunJournalLine, InstantsCarryTheOffsetInForceOnBothSidesOfAChange) {
    // Spring: 01:59:59 CET, then 03:00 CEST. Autumn: 02:30 CEST, then 02:30 CET again.
    EXPECT_EQ(RunJournal::instantText(at(3, 29, 1, 59)), QStringLiteral("2026-03-29T01:59:00.000+01:00"));
    EXPECT_EQ(RunJournal::instantText(at(3, 29, 3, 0)), QStringLiteral("2026-03-29T03:00:00.000+02:00"));
    const QDateTime firstHalf = QDateTime(QDate(2026, 10, 25), QTime(0, 30), QTimeZone::utc());
    EXPECT_EQ(RunJournal::instantText(firstHalf.toTimeZone(Berlin)),
              QStringLiteral("2026-10-25T02:30:00.000+02:00"));
    EXPECT_EQ(RunJournal::instantText(firstHalf.addSecs(3600).toTimeZone(Berlin)),
              QStringLiteral("2026-10-25T02:30:00.000+01:00"));
}

// What is not a run is no run: the readers skip it and count it.
TEST(RunJournalLine, LinesThatAreNoRunReadAsNone) {
    const QList<QByteArray> damaged = {
        "not json",
        "[1,2,3]",
        R"({"outcome":"measured"})",
        R"({"started":"yesterday","outcome":"measured"})",
        R"({"started":"2026-01-05T12:00:00.000+01:00","outcome":"perhaps"})",
        R"({"started":"2026-01-05T12:00:00.000+01:00","outcome":"measured","group":"Def)",
    };
    for (const QByteArray& line : damaged) {
        EXPECT_FALSE(RunJournal::parse(line).has_value()) << line.constData();
    }
    // The least that makes a run; whatever else is missing or odd keeps its default.
    const auto least = RunJournal::parse(
        R"({"started":"2026-01-05T12:00:00+01:00","outcome":"failed","group_performance":"high","sites":[7]})");
    ASSERT_TRUE(least.has_value());
    EXPECT_EQ(least->outcome, Outcome::Failed);
    EXPECT_FALSE(least->groupPerformance.has_value());
    EXPECT_EQ(least->ended, least->started);
    ASSERT_EQ(least->sites.size(), 1);
    EXPECT_TRUE(least->sites[0].site.isEmpty());
}

class RunJournalFile : public ::testing::Test {
protected:
    ~RunJournalFile() override { RunJournal::setMaxBytesForTest(0); }
    QString journal() const { return cwd.filePath(QString::fromLatin1(RunJournal::FileName)); }
    QString older() const { return cwd.filePath(QString::fromLatin1(RunJournal::OlderFileName)); }
    TempCwd cwd;
};

// A torn append and a hand-edited line stay byte for byte where they are; the next run starts a line of
// its own, and the readers give the runs around them.
TEST_F(RunJournalFile, DamagedLinesAreSkippedAndKeptByteForByte) {
    const RunJournal::Run first = measuredRun(at(1, 5, 12, 0));
    const QByteArray torn = RunJournal::line(measuredRun(at(1, 5, 13, 0))).left(57);
    const QByteArray before = RunJournal::line(first) + "{\"hand\": \"edited\"}\n" + torn;
    writeFileBytes(journal(), before);

    const RunJournal::Run next = failedRun(at(1, 5, 14, 0), QStringLiteral("HTTP 404 Not Found"));
    RunJournal::append(next);
    EXPECT_EQ(readFileBytes(journal()), before + '\n' + RunJournal::line(next));

    const RunJournal::Contents contents = RunJournal::readAll();
    ASSERT_EQ(contents.runs.size(), 2);
    EXPECT_EQ(contents.runs[0], first);
    EXPECT_EQ(contents.runs[1], next);
    EXPECT_EQ(contents.damaged, 2);
}

// Past the bound the older half of the lines moves to the older file under the lock; nothing is lost
// or doubled, and the readers give every run in order across both files.
TEST_F(RunJournalFile, PastTheBoundTheOlderHalfMovesAside) {
    const qint64 lineBytes = RunJournal::line(measuredRun(at(1, 1, 0, 0))).size();
    RunJournal::setMaxBytesForTest(lineBytes * 10);
    QList<RunJournal::Run> appended;
    for (int i = 0; i < 14; ++i) {
        appended << measuredRun(at(1, 1, 0, 0).addSecs(i * 300), i);
        RunJournal::append(appended.last());
        EXPECT_LE(QFile(journal()).size(), lineBytes * 10) << "after run " << i;
    }
    ASSERT_TRUE(QFile::exists(older()));
    const RunJournal::Contents contents = RunJournal::readAll();
    EXPECT_EQ(contents.damaged, 0);
    EXPECT_EQ(contents.runs, appended);
    // Whole lines on both sides of the cut.
    for (const QString& file : {journal(), older()}) {
        const QByteArray bytes = readFileBytes(file);
        EXPECT_TRUE(bytes.endsWith('\n'));
        EXPECT_EQ(RunJournal::parseAll(bytes).damaged, 0);
    }

    // The next move replaces the older file: the journal stays bounded at twice the bound.
    for (int i = 14; i < 40; ++i) {
        RunJournal::append(measuredRun(at(1, 1, 0, 0).addSecs(i * 300), i));
    }
    EXPECT_LE(QFile(journal()).size() + QFile(older()).size(), lineBytes * 20);
    const QList<RunJournal::Run> kept = RunJournal::readAll().runs;
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_EQ(kept.last().groupPerformance, 39);
    for (qsizetype i = 1; i < kept.size(); ++i) {
        EXPECT_EQ(*kept[i].groupPerformance, *kept[i - 1].groupPerformance + 1) << "a gap or a double";
    }
}

TEST_F(RunJournalFile, QueriesGiveTheSpanTheLastRunsAndTheLastFailure) {
    EXPECT_TRUE(RunJournal::readAll().runs.isEmpty());
    EXPECT_FALSE(RunJournal::lastFailure().has_value());
    const QList<RunJournal::Run> runs = {
        measuredRun(at(1, 5, 10, 0)),
        failedRun(at(1, 5, 11, 0), QStringLiteral("can't connect")),
        measuredRun(at(1, 5, 12, 0)),
        failedRun(at(1, 5, 13, 0), QStringLiteral("HTTP 503 Service Unavailable")),
        measuredRun(at(1, 5, 14, 0)),
    };
    for (const RunJournal::Run& run : runs) {
        RunJournal::append(run);
    }
    const QList<RunJournal::Run> span = RunJournal::runsBetween(at(1, 5, 11, 0), at(1, 5, 13, 0));
    ASSERT_EQ(span.size(), 2);
    EXPECT_EQ(span[0], runs[1]);
    EXPECT_EQ(span[1], runs[2]);
    EXPECT_EQ(RunJournal::lastRuns(2), runs.mid(3));
    EXPECT_EQ(RunJournal::lastRuns(9), runs);
    EXPECT_TRUE(RunJournal::lastRuns(0).isEmpty());
    ASSERT_TRUE(RunJournal::lastFailure().has_value());
    EXPECT_EQ(RunJournal::lastFailure()->error, QStringLiteral("HTTP 503 Service Unavailable"));
    EXPECT_FALSE(RunJournal::lastFailure({}, QStringLiteral("window")).has_value());
    EXPECT_EQ(RunJournal::lastFailure({}, QStringLiteral("europe"))->started, runs[3].started);
}

TEST_F(RunJournalFile, AJournalThatCannotBeWrittenRaisesAnInputOutputError) {
    ASSERT_TRUE(QDir().mkdir(journal())); // a folder in the journal's place
    EXPECT_THROW(RunJournal::append(measuredRun(at(1, 5, 12, 0))), EInOutError);
}

} // namespace
