// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The command line of quorizer-sites: list, build and check a sites file.

#include <QStringList>
#include <QTextStream>

namespace SitesTool {

enum ExitCode { ExitOk = 0, ExitProblems = 1, ExitUsage = 2 };

// Runs one command; `arguments` leaves out the program's own name. Results go to `out`, errors to
// `err`. Returns an ExitCode.
int RunSitesCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace SitesTool
