// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Command.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Decoding arguments to QString can lose bytes that are invalid in the locale's encoding, so
    // the undecoded ones go along.
    QList<QByteArray> raw;
    for (int i = 0; i < argc; ++i) {
        raw.append(QByteArray(argv[i]));
    }
    return Cli::runCommand(QCoreApplication::arguments(), raw);
}
