// SPDX-License-Identifier: GPL-3.0-or-later
// A staged metrics file that root's publish step reads: the quorizer series kept, and the file it makes
// for a run that ended badly from the published one.

#include "FuzzSupport.h"

#include "cli/Metrics.h"
#include "cli/SafeWrite.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = Fuzz::bytes(data, size);
    QStringList refused;
    const QByteArray kept = Cli::quorizerSeries(input, refused);

    // The lines kept are lines of the input, in their order, each a quorizer series or its HELP or TYPE.
    const QList<QByteArray> lines = input.split('\n');
    qsizetype from = 0;
    qsizetype keptCount = 0;
    for (const QByteArray& line : kept.split('\n')) {
        if (line.isEmpty()) {
            continue;
        }
        ++keptCount;
        Fuzz::check(line.startsWith("quorizer_") || line.startsWith("# HELP quorizer_") ||
                        line.startsWith("# TYPE quorizer_"),
                    "only quorizer series are kept", line);
        Fuzz::check(!line.endsWith('\r'), "a kept line ends with its value, not a carriage return", line);
        while (from < lines.size() && lines[from] != line) {
            ++from;
        }
        Fuzz::check(from < lines.size(), "a kept line is a line of the input, in order", line);
        ++from;
    }
    qsizetype nonEmpty = 0;
    for (const QByteArray& line : lines) {
        nonEmpty += line.isEmpty() ? 0 : 1;
    }
    Fuzz::check(keptCount + refused.size() == nonEmpty, "every line is kept or refused");
    QStringList again;
    Fuzz::check(Cli::quorizerSeries(kept, again) == kept && again.isEmpty(), "what is kept is kept again");

    // The failure written over what was published: success 0 everywhere, its series well formed.
    const QByteArray failed = Cli::failedRunText(kept, QStringLiteral("fuzz"), 1.8e9);
    QStringList failedRefused;
    Cli::quorizerSeries(failed, failedRefused);
    Fuzz::check(failedRefused.isEmpty(), "the failure's file is quorizer series only", failed);
    bool success = false;
    for (const QByteArray& line : failed.split('\n')) {
        if (line.startsWith("quorizer_last_run_success")) {
            success = true;
            Fuzz::check(line.endsWith(" 0"), "a failure says success 0", line);
        }
        Fuzz::check(!line.startsWith("quorizer_site_"), "no site's figure outlives the failure", line);
    }
    Fuzz::check(success, "the failure has a success series");
    return 0;
}
