// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Periodic runs as systemd timers: each schedule has a name and its own pair of units,
// quorizer-run-NAME.service and quorizer-run-NAME.timer, for the user's manager or (as root) the system's.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace Cli {

// A systemd time span ("30min", "1h 30min", "90", "0.5s") in seconds; nullopt when it is none.
std::optional<double> spanSeconds(const QString& text);
// Seconds as a systemd time span: 5400 -> "1h 30min", 0 -> "0".
QString spanText(qint64 seconds);

// How often a schedule runs, as systemd timer calendar expressions that fire at the same times every day
// (or week), so that a missed run can be caught up (Persistent= acts only with OnCalendar=).
struct ScheduleInterval {
    QString text;         // as given, trimmed
    qint64 seconds = 0;   // above zero
    QStringList calendar; // one OnCalendar= value each
};

// hourly, daily, weekly, or a span of whole minutes that divides a day (1d and 1w too). Nullopt with the
// reason otherwise: zero, a fraction of a minute, a span that would not repeat at the same times daily.
std::optional<ScheduleInterval> scheduleInterval(const QString& text, QString& error);

// The calendar expressions of a span of whole minutes that divides a day.
QStringList calendarForMinutes(qint64 minutes);

// The spread of a fleet's runs when none is asked for: a tenth of the interval, at most 15 minutes.
qint64 defaultSpreadSeconds(qint64 intervalSeconds);
// The run's own deadline when none is asked for: the interval, at most an hour.
qint64 defaultTimeoutSeconds(qint64 intervalSeconds);

// A schedule's name becomes part of unit names: letters, digits, '_', '.' and '-', at most 64.
bool isScheduleName(const QString& name);
// The name of a group's schedule when none is given: "Europe West" -> "europe-west"; "default" without a
// group.
QString defaultScheduleName(const std::optional<QString>& group);
// "quorizer-run-NAME"; "quorizer-run" for the unnamed schedule of earlier versions.
QString unitBaseName(const QString& name);

// One word of an ExecStart= line: quoted, with the characters systemd would read otherwise escaped.
// systemd expands $ in the arguments but not in the program's path.
QByteArray execWord(const QString& word, bool program = false);
// The folder as a WorkingDirectory= value; empty when a unit file cannot hold it (a line end, a
// trailing blank or backslash): the program's --dir carries it then.
QByteArray workingDirectoryValue(const QString& folder);

// Where the units and (for the system) the runs' folder live.
struct SchedulePlace {
    bool system = false;
    QString units; // ~/.config/systemd/user or /etc/systemd/system
    QString state; // the system runs' folder, /var/lib/quorizer
};
// QUORIZER_SYSTEM_ROOT, when set, roots the system's paths in another folder (for tests).
SchedulePlace schedulePlace(bool system);

// The system user the system's runs run as.
inline constexpr char SystemUser[] = "quorizer";

struct ScheduleRequest {
    QString program;              // this program's absolute path
    std::optional<QString> group; // --group as given
    bool nameGiven = false;       // --schedule-name given, not made from the group
    QString folder;               // the folder to work in (user schedules)
    QStringList arguments;        // the run's options that go along
    ScheduleInterval interval;
    QString name;
    std::optional<qint64> spreadSeconds;
    QString timeout; // --timeout as given; empty for the default
    std::optional<double> timeoutSeconds;
    QString metrics; // --metrics as given; empty without
};

// The unit files of a schedule at a place.
QByteArray serviceUnit(const ScheduleRequest& request, const SchedulePlace& place);
QByteArray timerUnit(const ScheduleRequest& request);

// Writes the units, reloads the manager and enables the timer; for the system it also makes the user and
// seeds the runs' folder. Returns the exit code: 1 when no manager enabled it (the units stay).
// Messages go to out and err.
// check reads the configuration in the runs' folder as a run would, after a system folder is seeded and
// before any unit is written; its message (a configuration error) ends the command with 2.
int installSchedule(const ScheduleRequest& request, const SchedulePlace& place, QString& out, QString& err,
                    const std::function<std::optional<QString>(const QString& folder)>& check = {});

// The words of an Exec line as systemd reads the quoting of execWord.
QStringList execLineWords(const QByteArray& line);

// Why root must not run the program after each system run (it or a folder above it can be replaced by
// another user); nullopt when it is safe.
std::optional<QString> unsafeProgram(const QString& program);
// Each schedule with its interval and next run.
int listSchedules(const SchedulePlace& place, QString& out, QString& err);
// Disables the named timer and removes its units; with an empty name the only one there is.
int removeSchedule(const SchedulePlace& place, const QString& name, QString& out, QString& err);

// Copies the metrics a system run wrote in its own folder to where they were asked for, as root and
// whole: a link or anything but a plain file is refused, so the runs' user cannot have root copy
// another file.
int publishMetrics(const QString& from, const QString& to, QString& err);

} // namespace Cli
