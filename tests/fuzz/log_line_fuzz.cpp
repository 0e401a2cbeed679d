// SPDX-License-Identifier: GPL-3.0-or-later
// One connection-log line: read by the log's reading rules into a record (or found no whole one), written
// back, read again.

#include "FuzzSupport.h"

#include "log/LogClass.h"

#include <cmath>
#include <cstring>

namespace {

TLogClass readLine(QByteArrayView line, bool* whole = nullptr) {
    TLogClass record;
    const bool read = TLogClass::ReadFields(record, line);
    if (whole)
        *whole = read;
    return record;
}

bool sameRecord(const TLogClass& a, const TLogClass& b) {
    return std::memcmp(&a.DateTime, &b.DateTime, sizeof a.DateTime) == 0 && a.Seconds == b.Seconds &&
           a.Service == b.Service && a.Speed == b.Speed && a.SitePercent == b.SitePercent &&
           a.SiteId == b.SiteId && a.GroupName == b.GroupName && a.GroupPercent == b.GroupPercent &&
           a.TweakLevel == b.TweakLevel;
}

// The written line without its CR LF.
QByteArrayView body(const QByteArray& line) {
    return QByteArrayView(line).chopped(2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = Fuzz::bytes(data, size);
    const QList<QByteArray> texts = TLogClass::SplitLine(input);
    qsizetype total = 0;
    for (const QByteArray& text : texts)
        total += text.size();
    Fuzz::check(total <= input.size(), "the field texts come from the line");

    bool inputWhole = false;
    const TLogClass first = readLine(input, &inputWhole);
    Fuzz::check(std::isfinite(first.DateTime), "a date-time read is finite");
    Fuzz::check(!inputWhole || texts.size() >= 9, "a whole line has nine texts");

    // Written: one line of nine fields with CR LF at its end and nowhere else.
    const QByteArray line = first.LogLine();
    Fuzz::check(line.endsWith("\r\n") && line.count('\n') == 1 && line.count('\r') == 1,
                "a record is one line", line);
    Fuzz::check(TLogClass::SplitLine(body(line)).size() == 9, "a written line has nine fields", line);

    // Read back: the texts survive whole, the numbers as written; writing that again gives the same line.
    bool whole = false;
    const TLogClass second = readLine(body(line), &whole);
    Fuzz::check(whole, "a written line reads as a whole record", line);
    Fuzz::check(second.Seconds == first.Seconds && second.Speed == first.Speed &&
                    second.SitePercent == first.SitePercent && second.GroupPercent == first.GroupPercent &&
                    second.TweakLevel == first.TweakLevel,
                "the numbers read back", line);
    QByteArray flat[3] = {first.Service, first.SiteId, first.GroupName};
    for (QByteArray& text : flat)
        text.replace('\r', ' ').replace('\n', ' ');
    Fuzz::check(second.Service == flat[0] && second.SiteId == flat[1] && second.GroupName == flat[2],
                "the texts read back", line);
    const QByteArray again = second.LogLine();
    Fuzz::check(again == line, "write, read, write gives the same line", line + again);
    Fuzz::check(sameRecord(readLine(body(again)), second), "the record reads back the same");

    // The date-time as written reads back as the number it stands for.
    double value = -1;
    const QByteArray dateText = TLogClass::SplitLine(body(line)).value(0);
    Fuzz::check(TLogClass::TextToDateTime(dateText, value) && value == second.DateTime,
                "the written date-time converts", dateText);
    Fuzz::check(dateText.size() >= 12, "the date-time is at least 12 characters wide", dateText);
    return 0;
}
