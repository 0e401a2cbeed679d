// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// quorizer-run: one run of a group without a window, its figures for scripts and monitoring.

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace Cli {

// The run completed and its lines were logged.
inline constexpr int ExitOk = 0;
// A site failed (or a line could not be logged).
inline constexpr int ExitRunFailed = 1;
// A usage error, an unknown group, a group without sites, a file that cannot be read or written.
inline constexpr int ExitUsage = 2;

// Runs the command with the program's arguments (the first is the program); needs a
// QCoreApplication. rawArguments, when given, are the same arguments as the bytes the program got
// (for a folder name that is no UTF-8). Returns the exit code.
int runCommand(const QStringList& arguments, const QList<QByteArray>& rawArguments = {});

} // namespace Cli
