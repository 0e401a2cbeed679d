// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs one quorizer-sites command in the test's process and keeps what it printed.

#include "quorizer-sites/SitesCommand.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <ostream>

struct ToolRun {
    int code = -1;
    QString out;
    QString err;
};

inline ToolRun runTool(const QStringList& arguments) {
    ToolRun run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.code = SitesTool::RunSitesCommand(arguments, out, err);
    return run;
}

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
