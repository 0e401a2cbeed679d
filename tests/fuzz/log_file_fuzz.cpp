// SPDX-License-Identifier: GPL-3.0-or-later
// The connection log "Quorizer.log" as the report window uses it: load, sort, delete, write back, load
// again. The bulk loader must read every line as the single-line reader does: a whole line is a record,
// any other line is kept byte for byte through the write-back.

#include "FuzzSupport.h"

#include "log/ConnLog.h"
#include "platform/Errors.h"

#include <cstring>

namespace {

const QString LogName = QString::fromLatin1(QuorizerLogName);

// The file's lines as LoadLog sees them: LF ends a line (a CR before it belongs to the end), the end
// after the last line is optional.
QList<QByteArray> fileLines(const QByteArray& text) {
    QList<QByteArray> lines = text.split('\n');
    if (!text.isEmpty() && text.endsWith('\n'))
        lines.removeLast();
    if (text.isEmpty())
        lines.clear();
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

bool sameRecord(const TLogClass& a, const TLogClass& b) {
    return std::memcmp(&a.DateTime, &b.DateTime, sizeof a.DateTime) == 0 && a.Seconds == b.Seconds &&
           a.Service == b.Service && a.Speed == b.Speed && a.SitePercent == b.SitePercent &&
           a.SiteId == b.SiteId && a.GroupName == b.GroupName && a.GroupPercent == b.GroupPercent &&
           a.TweakLevel == b.TweakLevel;
}

// The file's lines with their line ends, as a write-back keeps a damaged one (a last line without one
// gains CR LF).
QList<QByteArray> rawLines(const QByteArray& text) {
    QList<QByteArray> lines;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype end = text.indexOf('\n', from);
        if (end < 0) {
            lines.append(text.mid(from) + "\r\n");
            break;
        }
        lines.append(text.mid(from, end + 1 - from));
        from = end + 1;
    }
    return lines;
}

bool isWhole(QByteArray line) {
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    TLogClass record;
    return TLogClass::ReadFields(record, line);
}

QList<QByteArray> damagedOf(const QByteArray& text) {
    QList<QByteArray> damaged;
    for (const QByteArray& line : rawLines(text))
        if (!isWhole(line))
            damaged.append(line);
    return damaged;
}

QByteArray wholeOf(const QByteArray& text) {
    QByteArray whole;
    for (const QByteArray& line : rawLines(text))
        if (isWhole(line))
            whole += line;
    return whole;
}

QByteArray listedLines(const ConnectionLog& log) {
    QByteArray text;
    for (int i = 0; i < log.RecordCount(); ++i)
        text += log.GetRecord(i)->LogLine();
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = Fuzz::bytes(data, size);
    ConnectionLog log;
    Fuzz::writeFile(LogName, input);

    // One record per whole line, each read as the single-line reader reads that line; the others kept.
    Fuzz::check(log.LoadLog(), "an existing log loads");
    const QList<QByteArray> lines = fileLines(input);
    int record = 0;
    for (const QByteArray& line : lines) {
        TLogClass single;
        if (!TLogClass::ReadFields(single, line))
            continue;
        Fuzz::check(record < log.RecordCount() && sameRecord(*log.GetRecord(record), single),
                    "the loader reads a line as the single-line reader does", line);
        ++record;
    }
    Fuzz::check(log.RecordCount() == record, "one record per whole line");
    Fuzz::check(log.DamagedLineCount() == lines.size() - record, "every other line is kept aside");
    const QList<QByteArray> damaged = damagedOf(input);

    // A sort by a column the input chooses puts the list in that column's order.
    const int count = log.RecordCount();
    const int column = size > 0 ? data[0] % LogColumnCount : 0;
    log.SortByColumn(ConnectionLog::ColumnName(column));
    Fuzz::check(log.RecordCount() == count, "a sort keeps every record");
    for (int i = 1; i < count; ++i) {
        Fuzz::check(!log.LessThan(log.GetRecord(i), log.GetRecord(i - 1)), "a sorted list is in order");
    }
    // Deleting one record (which one, the input says) leaves the others in their order.
    if (count > 0) {
        const int doomed = size > 1 ? data[1] % count : 0;
        const QByteArray kept = [&] {
            QByteArray text;
            for (int i = 0; i < count; ++i)
                if (i != doomed)
                    text += log.GetRecord(i)->LogLine();
            return text;
        }();
        Fuzz::check(log.DeleteRecord(doomed), "a listed record can be deleted");
        Fuzz::check(log.RecordCount() == count - 1 && listedLines(log) == kept,
                    "deleting a record keeps the others in order");
    }

    // Written back: the lines of the list, each with CR LF, and the damaged lines byte for byte in their
    // order; loaded again: the same records; written again: the same bytes.
    const QByteArray expected = listedLines(log);
    const int left = log.RecordCount();
    log.SaveAndRelease(LogName);
    Fuzz::check(log.RecordCount() == 0, "a saved list is released");
    const QByteArray written = Fuzz::readFile(LogName);
    Fuzz::check(wholeOf(written) == expected, "the file holds the listed lines", written);
    Fuzz::check(damagedOf(written) == damaged, "the damaged lines are kept as they were", written);

    Fuzz::check(log.LoadLog(), "the written log loads");
    Fuzz::check(log.RecordCount() == left, "the written log has one record per whole line");
    const QByteArray reread = listedLines(log);
    log.SaveAndRelease(LogName);
    const QByteArray rewritten = Fuzz::readFile(LogName);
    Fuzz::check(reread == expected && rewritten == written, "write, read, write gives the same bytes",
                written + "\n----\n" + rewritten);
    log.ReleaseAll();
    return 0;
}
