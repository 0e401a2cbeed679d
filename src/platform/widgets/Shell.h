// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the program asks of the desktop shell: open a web address, start a new mail, start a program.
// No shell command line is ever built. While a ShellRecorder lives, calls are recorded instead.

#include <QString>
#include <QStringList>

namespace Shell {

// Hands the address to the desktop's handler for its scheme (the web browser for http), through
// xdg-open where it exists. False when the address is not a valid absolute URL or nothing took it (the
// classic shell's result of 32 or less): xdg-open failed (no browser, or the browser failed to start),
// or could not be started.
bool OpenURL(const QString& address);

// Opens a new mail to "mailto:" + address in the desktop's mail program. The result is not reported.
void SendMailTo(const QString& address);

// Starts program detached with args, each handed over as one argument. False when it could not start.
bool StartProgram(const QString& program, const QStringList& args);

} // namespace Shell
