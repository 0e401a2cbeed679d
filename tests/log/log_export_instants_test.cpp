// SPDX-License-Identifier: GPL-3.0-or-later
// The export's timestamp is the run's instant, in Europe/Berlin across both changes of the year: the
// journal's offset where it knows the run, else the spring gap's later offset and the autumn repeat's
// first, and no timestamp for a line whose date was not read.

#include "log/LogExport.h"

#include "data/DateTime.h"
#include "data/Settings.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>

namespace {

// The process's zone for one test.
class ScopedZone {
public:
    explicit ScopedZone(const char* zone)
        : m_old(qgetenv("TZ"))
        , m_had(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedZone() {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedZone(const ScopedZone&) = delete;
    ScopedZone& operator=(const ScopedZone&) = delete;

private:
    QByteArray m_old;
    bool m_had;
};

const QTimeZone Berlin("Europe/Berlin");

// A log line of the default group at a wall-clock time.
TLogClass lineAt(int year, int month, int day, int hour, int minute,
                 const QByteArray& group = DefaultGroupName()) {
    TLogClass record;
    const QDate date(year, month, day);
    record.DateTime = double(QDate(1899, 12, 30).daysTo(date)) + (hour * 60 + minute) / 1440.0;
    record.Seconds = 3;
    record.GroupName = group;
    return record;
}

// A run of the journal from a UTC instant, for as long as given, as the journal holds it: in Berlin time.
RunJournal::Run runAt(const QDateTime& utc, int seconds,
                      const QString& group = QStringLiteral("Default Group")) {
    RunJournal::Run run;
    run.started = utc.toTimeZone(Berlin);
    run.ended = utc.addSecs(seconds).toTimeZone(Berlin);
    run.group = group;
    return run;
}

QDateTime utc(int month, int day, int hour, int minute) {
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), QTimeZone::utc());
}

QByteArray timestampOf(const QByteArray& row) {
    const QByteArray line = row.chopped(2); // CR LF
    return line.mid(line.lastIndexOf(',') + 1);
}

struct InstantCase {
    const char* label;
    TLogClass line;
    QList<RunJournal::Run> journal;
    const char* timestamp;
};

void PrintTo(const InstantCase& c, std::ostream* out) {
    *out << c.label;
}

class ExportInstants : public ::testing::TestWithParam<InstantCase> {};

TEST_P(ExportInstants, TheTimestampIsTheRunsInstant) {
    const ScopedZone zone("Europe/Berlin");
    const InstantCase& c = GetParam();
    const LogExport::JournalInstants journal(c.journal);
    EXPECT_EQ(timestampOf(LogExport::csvRow(c.line, journal)), QByteArray(c.timestamp));
}

INSTANTIATE_TEST_SUITE_P(
    Berlin, ExportInstants,
    ::testing::Values(
        InstantCase{"Winter", lineAt(2026, 1, 5, 12, 0), {}, "2026-01-05T12:00:00+01:00"},
        InstantCase{"Summer", lineAt(2026, 7, 1, 9, 30), {}, "2026-07-01T09:30:00+02:00"},
        InstantCase{"BeforeTheSpringGap", lineAt(2026, 3, 29, 1, 59), {}, "2026-03-29T01:59:00+01:00"},
        // 02:00 to 03:00 on 29 March never showed: the offset after the gap, never +00:00.
        InstantCase{"InTheSpringGap", lineAt(2026, 3, 29, 2, 30), {}, "2026-03-29T02:30:00+02:00"},
        InstantCase{"AfterTheSpringGap", lineAt(2026, 3, 29, 3, 0), {}, "2026-03-29T03:00:00+02:00"},
        // 02:30 on 25 October showed twice: the first, in summer time, without a journal.
        InstantCase{"TheAutumnRepeatAlone", lineAt(2026, 10, 25, 2, 30), {}, "2026-10-25T02:30:00+02:00"},
        InstantCase{"TheAutumnRepeatsFirstRun",
                    lineAt(2026, 10, 25, 2, 30),
                    {runAt(utc(10, 25, 0, 29), 120)},
                    "2026-10-25T02:30:00+02:00"},
        // The journal knows the run of the second 02:30, an hour later.
        InstantCase{"TheAutumnRepeatsSecondRun",
                    lineAt(2026, 10, 25, 2, 30),
                    {runAt(utc(10, 25, 1, 29), 120)},
                    "2026-10-25T02:30:00+01:00"},
        // Both runs journaled: the wall-clock time alone cannot tell them apart, the first counts.
        InstantCase{"BothRunsJournaledTheFirstCounts",
                    lineAt(2026, 10, 25, 2, 30),
                    {runAt(utc(10, 25, 0, 29), 120), runAt(utc(10, 25, 1, 29), 120)},
                    "2026-10-25T02:30:00+02:00"},
        // A run across the change: its start in summer time, its end in winter time.
        InstantCase{"ARunAcrossTheChange",
                    lineAt(2026, 10, 25, 2, 10),
                    {runAt(utc(10, 25, 0, 55), 1200)},
                    "2026-10-25T02:10:00+01:00"},
        // Another group's run says nothing of this line.
        InstantCase{"AnotherGroupsRun",
                    lineAt(2026, 10, 25, 2, 30),
                    {runAt(utc(10, 25, 1, 29), 120, QStringLiteral("Other"))},
                    "2026-10-25T02:30:00+02:00"},
        // A date that was not read: no moment, rather than 1899-12-30.
        InstantCase{"NoDate", TLogClass{}, {}, ""}),
    [](const auto& tested) { return std::string(tested.param.label); });

} // namespace
