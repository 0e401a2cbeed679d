// SPDX-License-Identifier: GPL-3.0-or-later
// The connection log "Quorizer.log" as the report window uses it: load, sort, delete, write back, load
// again. The bulk loader must read every line as the single-line reader does.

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

QByteArray listedLines() {
    QByteArray text;
    for (int i = 0; i < TConnectLog::RecordCount(); ++i)
        text += TConnectLog::GetRecord(i)->LogLine();
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = Fuzz::bytes(data, size);
    TConnectLog::ResetForTest();
    Fuzz::writeFile(LogName, input);

    // One record per line, each read as the single-line reader reads that line.
    Fuzz::check(TConnectLog::LoadLog(), "an existing log loads");
    const QList<QByteArray> lines = fileLines(input);
    Fuzz::check(TConnectLog::RecordCount() == lines.size(), "one record per line");
    for (int i = 0; i < lines.size(); ++i) {
        TLogClass single;
        TLogClass::ReadFields(single, TLogClass::SplitLine(lines[i]));
        Fuzz::check(sameRecord(*TConnectLog::GetRecord(i), single),
                    "the loader reads a line as SplitLine does", lines[i]);
    }

    // A sort by a column the input chooses puts the list in that column's order.
    const int count = TConnectLog::RecordCount();
    const int column = size > 0 ? data[0] % LogColumnCount : 0;
    TConnectLog::SortByColumn(TConnectLog::ColumnName(column));
    Fuzz::check(TConnectLog::RecordCount() == count, "a sort keeps every record");
    for (int i = 1; i < count; ++i) {
        Fuzz::check(!TConnectLog::LessThan(TConnectLog::GetRecord(i), TConnectLog::GetRecord(i - 1)),
                    "a sorted list is in order");
    }
    // Deleting one record (which one, the input says) leaves the others in their order.
    if (count > 0) {
        const int doomed = size > 1 ? data[1] % count : 0;
        const QByteArray kept = [&] {
            QByteArray text;
            for (int i = 0; i < count; ++i)
                if (i != doomed)
                    text += TConnectLog::GetRecord(i)->LogLine();
            return text;
        }();
        Fuzz::check(TConnectLog::DeleteRecord(doomed), "a listed record can be deleted");
        Fuzz::check(TConnectLog::RecordCount() == count - 1 && listedLines() == kept,
                    "deleting a record keeps the others in order");
    }

    // Written back: the lines of the list, each with CR LF; loaded again: the same records; written
    // again: the same bytes.
    const QByteArray expected = listedLines();
    const int left = TConnectLog::RecordCount();
    TConnectLog::SaveAndRelease(LogName);
    Fuzz::check(TConnectLog::RecordCount() == 0, "a saved list is released");
    const QByteArray written = Fuzz::readFile(LogName);
    Fuzz::check(written == expected, "the file holds the listed lines", written);
    Fuzz::check(written.count('\n') == left && written.count('\r') == left, "one line per record");

    Fuzz::check(TConnectLog::LoadLog(), "the written log loads");
    Fuzz::check(TConnectLog::RecordCount() == left, "the written log has one record per line");
    const QByteArray reread = listedLines();
    TConnectLog::SaveAndRelease(LogName);
    const QByteArray rewritten = Fuzz::readFile(LogName);
    Fuzz::check(reread == written && rewritten == written, "write, read, write gives the same bytes",
                written + "\n----\n" + rewritten);
    TConnectLog::ResetForTest();
    return 0;
}
