// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Formats.h"

#include "measure/ResultDisplay.h"
#include "platform/Csv.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <system_error>

namespace Cli {

// Renders one run result as text, JSON or CSV: parseFormat() turns a name into a choice and
// format() picks the writer. The JSON writer builds a QJsonObject tree that appendJson() then
// walks recursively, so number forms and escapes are decided here and not by QJsonDocument. The
// CSV writer gathers string lists and joins them into one record per site. A figure that is not
// known travels as an empty optional and comes out as null in JSON and as an empty field in CSV.
// The functions share no state, so they can be called in any order.
QString isoWithOffset(const QDateTime& moment) {
    const int offset = moment.offsetFromUtc();
    // The sign is taken off before dividing and written separately, so it survives an offset of
    // less than an hour: -1800 s gives 30 minutes and "-00:30", and 19800 s gives 330 minutes and
    // "+05:30".
    const int minutes = (offset < 0 ? -offset : offset) / 60;
    return moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// The match is exact and case-sensitive, so "JSON" is refused. On false, format is left untouched
// and keeps whatever the caller had put there.
bool parseFormat(const QString& name, Format& format) {
    if (name == QLatin1String("text")) {
        format = Format::Text;
    } else if (name == QLatin1String("json")) {
        format = Format::Json;
    } else if (name == QLatin1String("csv")) {
        format = Format::Csv;
    } else if (name == QLatin1String("jsonl")) {
        format = Format::Jsonl;
    } else {
        return false;
    }
    return true;
}

namespace {

// Steps are decimal (1000, not 1024) and tested from the largest down, so the first match is the
// right unit: 2251000 gives "2.25 Mbit/s". Only the text format uses this; JSON and CSV carry the
// plain number.
QString rateText(double bps) {
    if (bps >= 1e9) {
        return QString::number(bps / 1e9, 'f', 2) + QStringLiteral(" Gbit/s");
    }
    if (bps >= 1e6) {
        return QString::number(bps / 1e6, 'f', 2) + QStringLiteral(" Mbit/s");
    }
    if (bps >= 1e3) {
        return QString::number(bps / 1e3, 'f', 1) + QStringLiteral(" kbit/s");
    }
    return QString::number(bps, 'f', 0) + QStringLiteral(" bit/s");
}

// Fixed decimals, never an exponent: the same value the JSON carries, as scripts parse it.
QString decimal(double value, int decimals) {
    return QString::number(roundedTo(value, decimals), 'f', decimals);
}

// Gives an explicit null, so that the key stays in the object and an unknown figure cannot be read
// as 0.
QJsonValue orNull(const std::optional<double>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// JSON text with each number in its shortest form that reads back as the same double (2.251, never
// 2.2509999999999999), since every figure was rounded to its decimals already.
void appendJson(QByteArray& out, const QJsonValue& value, bool compact, int depth);

// Works on the UTF-8 bytes, not on characters. Bytes of a multi-byte character are all 0x80 or
// above and pass through unchanged, so only ASCII characters are ever escaped.
void appendString(QByteArray& out, const QString& text) {
    out += '"';
    for (const char c : text.toUtf8()) {
        // Where char is signed, a byte such as 0xC3 is negative and would pass the "< 0x20" test
        // below; the unsigned copy keeps UTF-8 bytes out of the escape branch.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20 || u == 0x7f) {
                out += "\\u00" + QByteArray::number(u, 16).rightJustified(2, '0');
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void appendNumber(QByteArray& out, double value) {
    // JSON has no notation for infinity or NaN, and writing one would make the whole document
    // unreadable to a parser.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // Large enough for the fixed form of a double: the greatest has 309 digits, and the smallest
    // need some 326 characters, nearly all of them zeros after the point.
    char buffer[400];
    // Fixed notation, as scripts (and the CSV) read them: 2000000, not 2e+06.
    std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    // If the fixed form did not fit, this takes the shortest form, which may have an exponent but
    // still reads back as the same double.
    if (end.ec != std::errc()) {
        end = std::to_chars(buffer, buffer + sizeof buffer, value);
    }
    // std::to_chars writes no terminating zero, so the length has to come from the end pointer.
    out.append(buffer, end.ptr - buffer);
}

// Appends a value to out and calls itself for the elements of arrays and objects. The caller has
// already written any indentation in front of the value; depth only sets the indentation of what
// lies inside it and of its closing bracket.
void appendJson(QByteArray& out, const QJsonValue& value, bool compact, int depth) {
    // Each holds the line feed as well as the spaces: at depth 1, members start at column 8 and
    // the closing bracket stands at column 4. In compact mode both are empty, which is what keeps
    // the document on one line.
    const QByteArray inner = compact ? QByteArray() : '\n' + QByteArray(4 * (depth + 1), ' ');
    const QByteArray outer = compact ? QByteArray() : '\n' + QByteArray(4 * depth, ' ');
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out += "null";
        break;
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        break;
    case QJsonValue::Double:
        appendNumber(out, value.toDouble());
        break;
    case QJsonValue::String:
        appendString(out, value.toString());
        break;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        // An empty array is written as [] at once; otherwise the code below would put its brackets
        // on separate lines.
        if (array.isEmpty()) {
            out += "[]";
            break;
        }
        out += '[';
        for (qsizetype i = 0; i < array.size(); ++i) {
            out += (i > 0 ? "," : "") + inner;
            appendJson(out, array.at(i), compact, depth + 1);
        }
        out += outer + ']';
        break;
    }
    case QJsonValue::Object: {
        // Held in a local because begin() and end() must come from the same object, which has to
        // outlive the loop.
        const QJsonObject object = value.toObject();
        if (object.isEmpty()) {
            out += "{}";
            break;
        }
        out += '{';
        bool first = true;
        // QJsonObject keeps its keys sorted, so they are written in that order, whatever the order
        // in which formatJson() assigned them.
        for (auto it = object.begin(); it != object.end(); ++it) {
            out += (first ? "" : ",") + inner;
            first = false;
            appendString(out, it.key());
            out += compact ? ":" : ": ";
            appendJson(out, it.value(), compact, depth + 1);
        }
        out += outer + '}';
        break;
    }
    }
}

// Three decimals, the same as csvMs() uses, so JSON and CSV give the same figure. An empty value
// stays empty and does not turn into 0.
std::optional<double> msRounded(const std::optional<double>& ms) {
    return ms ? std::optional<double>(roundedTo(*ms, 3)) : std::nullopt;
}

// The latency keys of a site (or of the group): null where no probe stands behind a figure.
void addLatency(QJsonObject& o, const Latency::Figures& f) {
    o[QStringLiteral("idle_latency_ms")] = orNull(msRounded(f.idleMs));
    o[QStringLiteral("jitter_ms")] = orNull(msRounded(f.jitterMs));
    o[QStringLiteral("loaded_latency_ms")] = orNull(msRounded(f.loadedMs));
    o[QStringLiteral("rpm")] = f.rpm ? QJsonValue(*f.rpm) : QJsonValue(QJsonValue::Null);
}

QString csvMs(const std::optional<double>& ms) {
    return ms ? decimal(*ms, 3) : QString();
}

QString csvRpm(const std::optional<int>& rpm) {
    return rpm ? QString::number(*rpm) : QString();
}

} // namespace

// Collects the report as a QString and encodes it to UTF-8 once at the end. Site lines come first,
// then the group's line and latency hint if the run was measured, then the error and the warnings.
QByteArray formatText(const RunResult& result) {
    QString out;
    for (const SiteResult& site : result.sites) {
        if (site.failure) {
            continue; // the run's error line below stands for it
        }
        // Empty when the transfer gives no usable rate; the line then says so in words where the
        // rate would stand.
        const std::optional<double> rate = site.rateBps();
        out +=
            QStringLiteral("%1 %2 (%3): %4 bytes in %5 s, %6, rtt %7 ms, %8%")
                .arg(site.id, site.url, site.location)
                .arg(site.bytes)
                .arg(decimal(site.seconds, 3), rate ? rateText(*rate) : QStringLiteral("too short to time"),
                     decimal(site.rttMs(), 3))
                .arg(site.performance);
        // Shown only as a pair, since the loaded figure means something only next to the idle one.
        // The RPM is nested here, so it is not printed without them either.
        if (site.latency.idleMs && site.latency.loadedMs) {
            out += QStringLiteral(", latency %1 ms idle, %2 ms loaded")
                       .arg(decimal(*site.latency.idleMs, 1), decimal(*site.latency.loadedMs, 1));
            if (site.latency.rpm) {
                out += QStringLiteral(", %1 RPM").arg(*site.latency.rpm);
            }
        }
        if (site.tooShort) {
            out += QStringLiteral(" - warning: ") + QLatin1String(TooShortWarning);
        }
        out += u'\n';
    }
    if (result.measured) {
        out += QStringLiteral("%1: %2% - %3\n")
                   .arg(result.group)
                   .arg(result.performance)
                   .arg(ResultText::AdviceText(result.performance).trimmed());
        // An empty hint adds nothing, not even a blank line.
        if (const QString line = Latency::HintLine(result.latency); !line.isEmpty()) {
            out += line + u'\n';
        }
    }
    // Tested apart from result.measured: a run that was measured and still has an error shows both
    // its group line and the error.
    if (!result.error.isEmpty()) {
        out += QStringLiteral("quorizer-run: ") + result.error + u'\n';
    }
    for (const QString& warning : result.warnings) {
        out += QStringLiteral("warning: ") + warning + u'\n';
    }
    return out.toUtf8();
}

QByteArray jsonDocument(const QJsonObject& document, bool compact) {
    QByteArray out;
    appendJson(out, document, compact, 0);
    return out + '\n';
}

// Builds one object per site, then the document around them with the group's own figures. Sites
// keep the order they have in the result.
QByteArray formatJson(const RunResult& result, bool compact) {
    QJsonArray sites;
    for (const SiteResult& site : result.sites) {
        QJsonObject o;
        o[QStringLiteral("id")] = site.id;
        o[QStringLiteral("url")] = site.url;
        o[QStringLiteral("location")] = site.location;
        o[QStringLiteral("bytes")] = site.bytes;
        // A failed site has every key of a measured one, null where nothing is known.
        const QJsonValue null(QJsonValue::Null);
        // The names listed here must stay in step with the keys set for a measured site below: a
        // key added there alone would be missing from failed sites. The value of "timing" is
        // itself null here, not an object of nulls, so a reader has to test it before going into
        // it.
        if (site.failure) {
            for (const char* name :
                 {"seconds", "rate_bps", "rtt_ms", "performance", "timing", "connections",
                  "connections_refused", "ranged", "warning", "idle_latency_ms", "jitter_ms",
                  "loaded_latency_ms", "rpm", "latency_probes", "latency_failed", "latency_error"}) {
                o[QLatin1String(name)] = null;
            }
            // A status of 0 or less becomes null, so a script sees a number only if there is a
            // positive status, such as 404.
            o[QStringLiteral("error")] =
                QJsonObject{{QStringLiteral("message"), site.failure->message},
                            {QStringLiteral("status"),
                             site.failure->status > 0 ? QJsonValue(site.failure->status) : null}};
            sites.append(o);
            continue;
        }
        o[QStringLiteral("seconds")] = roundedTo(site.seconds, 3);
        o[QStringLiteral("rate_bps")] = orNull(site.rateBps());
        o[QStringLiteral("rtt_ms")] = site.rttMs();
        o[QStringLiteral("performance")] = site.performance;
        o[QStringLiteral("timing")] =
            QJsonObject{{QStringLiteral("dns"), roundedTo(site.timing.dns, 6)},
                        {QStringLiteral("connect"), roundedTo(site.timing.connect, 6)},
                        {QStringLiteral("first_byte"), roundedTo(site.timing.firstByte, 6)},
                        {QStringLiteral("total"), roundedTo(site.timing.total, 6)}};
        o[QStringLiteral("connections")] = site.connections;
        o[QStringLiteral("connections_refused")] = site.connectionsRefused;
        o[QStringLiteral("ranged")] = site.ranged;
        o[QStringLiteral("warning")] = site.tooShort ? QJsonValue(QLatin1String(TooShortWarning)) : null;
        // Set to null so that a measured site has the key too, and one test for null tells the two
        // kinds of site apart.
        o[QStringLiteral("error")] = null;
        addLatency(o, site.latency);
        o[QStringLiteral("latency_probes")] = site.latency.probes;
        o[QStringLiteral("latency_failed")] = site.latency.failed;
        o[QStringLiteral("latency_error")] =
            site.latency.failure.isEmpty() ? null : QJsonValue(site.latency.failure);
        sites.append(o);
    }
    QJsonObject doc;
    doc[QStringLiteral("group")] = result.group;
    doc[QStringLiteral("service")] = result.service;
    doc[QStringLiteral("connect_speed")] = result.connectSpeed;
    doc[QStringLiteral("tweak")] = result.tweak;
    doc[QStringLiteral("started")] = isoWithOffset(result.started);
    // Null unless the run was measured, so that an unfinished group is not taken for one at 0
    // percent.
    doc[QStringLiteral("performance")] =
        result.measured ? QJsonValue(result.performance) : QJsonValue(QJsonValue::Null);
    addLatency(doc, result.latency);
    doc[QStringLiteral("sites")] = sites;
    doc[QStringLiteral("warnings")] = QJsonArray::fromStringList(result.warnings);
    // Unlike the sites' "error" key, the document's own is left out altogether when there is no
    // error.
    if (!result.error.isEmpty()) {
        doc[QStringLiteral("error")] = result.error;
    }
    return jsonDocument(doc, compact);
}

// Writes one row per site and repeats the run's and the group's values in each, so a row can be
// read alone. A result without sites gives the header at most, and its error then appears nowhere
// in the output.
QByteArray formatCsv(const RunResult& result, bool header) {
    QByteArray out;
    if (header) {
        out =
            "id,url,location,bytes,seconds,rate_bps,performance,dns,connect,first_byte,total,warning,rtt_ms,"
            "error,started,group,connect_speed,group_performance,idle_latency_ms,jitter_ms,loaded_latency_ms,"
            "rpm,latency_failed,group_idle_latency_ms,group_loaded_latency_ms,group_rpm\r\n";
    }
    // Fills started, group, connect_speed and group_performance, in the header's order.
    const QStringList run{isoWithOffset(result.started), result.group, QString::number(result.connectSpeed),
                          result.measured ? QString::number(result.performance) : QString()};
    const QStringList groupLatency{csvMs(result.latency.idleMs), csvMs(result.latency.loadedMs),
                                   csvRpm(result.latency.rpm)};
    for (const SiteResult& site : result.sites) {
        QStringList row{site.id, site.url, site.location, QString::number(site.bytes)};
        if (site.failure) {
            // No figures: seconds to warning and rtt_ms stay empty.
            for (int i = 0; i < 9; ++i) {
                row << QString();
            }
            row << site.failure->message;
        } else {
            // A measured site must add ten fields, as many as the nine blanks and the message
            // above. The last is the run's error, filled in only when the whole run was measured;
            // otherwise the message is left to the failed site's row.
            const std::optional<double> rate = site.rateBps();
            row << decimal(site.seconds, 3) << (rate ? decimal(*rate, 2) : QString())
                << QString::number(site.performance) << decimal(site.timing.dns, 6)
                << decimal(site.timing.connect, 6) << decimal(site.timing.firstByte, 6)
                << decimal(site.timing.total, 6)
                << (site.tooShort ? QString::fromLatin1(TooShortWarning) : QString())
                << decimal(site.rttMs(), 3) << (result.measured ? result.error : QString());
        }
        // Starts as five blanks so that a failed site still fills its latency columns and the
        // group's figures after them do not shift left.
        QStringList latency{QString(), QString(), QString(), QString(), QString()};
        if (!site.failure) {
            // The count of failed probes stays blank when no probe was made, which keeps that case
            // apart from 0 failures among several probes.
            latency = {csvMs(site.latency.idleMs), csvMs(site.latency.jitterMs), csvMs(site.latency.loadedMs),
                       csvRpm(site.latency.rpm),
                       site.latency.probes > 0 ? QString::number(site.latency.failed) : QString()};
        }
        // The order of the parts must follow the header: 4 site fields, 10 figures with the error,
        // 4 for the run, 5 for latency and 3 for the group's latency make its 26 columns.
        out += Csv::record(row + run + latency + groupLatency);
    }
    return out;
}

// The header flag matters to CSV alone. Text leaves the switch by its break and is written after
// it, so the function returns a report on every path.
QByteArray format(const RunResult& result, Format format, bool header) {
    switch (format) {
    case Format::Json:
        return formatJson(result);
    case Format::Jsonl:
        return formatJson(result, true);
    case Format::Csv:
        return formatCsv(result, header);
    case Format::Text:
        break;
    }
    return formatText(result);
}

} // namespace Cli
