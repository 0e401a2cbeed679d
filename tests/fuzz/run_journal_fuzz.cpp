// SPDX-License-Identifier: GPL-3.0-or-later
// The run journal "Quorizer.runs" as its readers see it: every line a run or a damaged line, each run
// written again reading back as itself, and an append that leaves whatever stood before it untouched.

#include "FuzzSupport.h"

#include "log/RunJournal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = Fuzz::bytes(data, size);
    const QString journal = QString::fromLatin1(RunJournal::FileName);
    Fuzz::remove(QString::fromLatin1(RunJournal::OlderFileName));

    const RunJournal::Contents contents = RunJournal::parseAll(input);
    qsizetype lines = 0;
    for (const QByteArray& line : input.split('\n'))
        if (!line.trimmed().isEmpty())
            ++lines;
    Fuzz::check(contents.runs.size() + contents.damaged == lines, "each line is a run or a damaged line");
    for (const RunJournal::Run& run : contents.runs) {
        const QByteArray written = RunJournal::line(run);
        Fuzz::check(written.endsWith('\n') && written.count('\n') == 1, "a run is one line", written);
        const std::optional<RunJournal::Run> back = RunJournal::parse(written);
        Fuzz::check(back.has_value(), "a written run reads back", written);
        Fuzz::check(RunJournal::line(*back) == written, "a written run reads back as itself", written);
    }

    // Appended to: the bytes before stay as they were, the new run reads as the last one.
    Fuzz::writeFile(journal, input);
    RunJournal::Run run;
    run.started = QDateTime::fromString(QStringLiteral("2026-03-29T03:30:00.250+02:00"), Qt::ISODateWithMs);
    run.ended = run.started;
    run.outcome = RunJournal::Outcome::Failed;
    run.error = QString::fromUtf8(input.left(40));
    RunJournal::append(run);
    const QByteArray after = Fuzz::readFile(journal);
    Fuzz::check(after.startsWith(input), "an append keeps what stood before it");
    const RunJournal::Contents read = RunJournal::readAll();
    Fuzz::check(!read.runs.isEmpty() && RunJournal::line(read.runs.last()) == RunJournal::line(run),
                "the appended run is the last one read");
    Fuzz::check(read.runs.size() == contents.runs.size() + 1, "an append adds one run");
    Fuzz::remove(journal);
    return 0;
}
