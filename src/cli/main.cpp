// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Command.h"

#include <QCoreApplication>

#include <csignal>

int main(int argc, char** argv) {
    // A closed pipe on standard output is a write error the run reports, not a silent end.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QList<QByteArray> raw;
    for (int i = 0; i < argc; ++i) {
        raw.append(QByteArray(argv[i]));
    }
    return Cli::runCommand(QCoreApplication::arguments(), raw);
}
