// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Periodic runs as a systemd user service and timer (quorizer-run.service, quorizer-run.timer).

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Cli {

inline constexpr char ServiceUnitName[] = "quorizer-run.service";
inline constexpr char TimerUnitName[] = "quorizer-run.timer";

// A systemd time span: "30min", "1h", "6h", "1d", "1h 30min", ...
bool isTimeSpan(const QString& text);

// One word of an ExecStart= line: quoted, with the characters systemd would read otherwise escaped.
// systemd expands $ in the arguments but not in the program's path.
QByteArray execWord(const QString& word, bool program = false);
// The folder as a WorkingDirectory= value; empty when a unit file cannot hold it (a line end, a
// trailing blank or backslash): the program's --dir carries it then.
QByteArray workingDirectoryValue(const QString& folder);

QByteArray serviceUnit(const QString& program, const QString& folder, const QStringList& arguments);
QByteArray timerUnit(const QString& interval);

// $XDG_CONFIG_HOME/systemd/user, or ~/.config/systemd/user.
QString userUnitFolder();

// Writes both units, reloads the user manager and enables the timer. Returns the exit code; messages
// go to out and err.
int installSchedule(const QString& program, const QString& folder, const QStringList& arguments,
                    const QString& interval, QString& out, QString& err);
// Disables the timer and removes both units.
int removeSchedule(QString& out, QString& err);

} // namespace Cli
