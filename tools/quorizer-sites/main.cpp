// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorizer-sites/SitesCommand.h"

#include <QCoreApplication>

#include <cstdio>

// Passes the arguments after the program name to the command runner and exits with its result.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return SitesTool::RunSitesCommand(app.arguments().mid(1), out, err);
}
