// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Metrics.h"

#include "cli/SafeWrite.h"

#include <QList>
#include <QMap>

namespace Cli {

namespace {

// Turns a run's figures into Prometheus text and hands that text to replaceFile. metricsText and
// failedRunText both collect finished sample lines in a map keyed by family name, and text() then
// prints the map in the order of AllFamilies. What outlives a failed run is read back from the
// previous file's bytes, so writing and reading share one line format: name, label set, one space,
// value. A family that is missing from AllFamilies is collected but not printed.
struct Family {
    const char* name;
    const char* help;
};

constexpr Family SitePerformance{
    "quorizer_site_performance_percent",
    "Performance of the site's download in percent of the nominal connect speed."};
// Base units, as promtool's lint wants them: bytes, not bits.
constexpr Family SiteRate{"quorizer_site_rate_bytes_per_second", "Rate of the site's download."};
constexpr Family SiteSeconds{"quorizer_site_download_seconds", "Time the site's download took."};
constexpr Family SiteConnect{"quorizer_site_connect_seconds",
                             "TCP connect time of the site's download: the round trip the site saw."};
constexpr Family SiteLatency{"quorizer_site_latency_seconds",
                             "Median latency of the site's probes (TCP connect and first byte), idle before "
                             "its download and loaded during it."};
constexpr Family SiteResponsiveness{
    "quorizer_site_responsiveness_rpm",
    "Round trips a minute under load: 60 over the loaded latency in seconds."};
constexpr Family GroupPerformance{"quorizer_group_performance_percent",
                                  "Performance of the group: the average of its sites' percentages."};
constexpr Family ConnectSpeed{"quorizer_connect_speed_bytes_per_second", "Nominal connect speed."};
constexpr Family LastRun{"quorizer_last_run_timestamp_seconds", "When the last run ended."};
constexpr Family LastSuccess{"quorizer_last_run_success", "1 when the last run measured every site, else 0."};
constexpr Family RunDuration{"quorizer_run_duration_seconds", "How long the last run took."};
constexpr Family BuildInfo{"quorizer_build_info",
                           "The version of quorizer-run that wrote the file, as a label."};

// What outlives a failed run: the group's figure as last measured.
constexpr const Family* GroupFamilies[] = {&GroupPerformance};

// The order of the file.
constexpr const Family* AllFamilies[] = {
    &SitePerformance,  &SiteRate,     &SiteSeconds, &SiteConnect, &SiteLatency, &SiteResponsiveness,
    &GroupPerformance, &ConnectSpeed, &LastRun,     &LastSuccess, &RunDuration, &BuildInfo};

// Escapes the three characters that would end or break a quoted label value, so a"b becomes a\"b.
// Going byte by byte works for UTF-8, as the bytes of a multi-byte character are all 0x80 or above
// and match no case.
QByteArray labelValue(const QString& value) {
    QByteArray out;
    for (const char c : value.toUtf8()) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// 17 significant digits are enough to read the same double back; 0.5 still prints as 0.5.
QByteArray number(double value) {
    return QByteArray::number(value, 'g', 17);
}

using Samples = QMap<QByteArray, QList<QByteArray>>; // family name -> sample lines

void add(Samples& samples, const Family& family, const QByteArray& labels, const QByteArray& value) {
    QList<QByteArray>& lines = samples[family.name];
    const QByteArray line = QByteArray(family.name) + labels + ' ' + value;
    // A site visited twice keeps its latest figures: a series may appear once only.
    const QByteArray key = QByteArray(family.name) + labels + ' ';
    // The key ends with the space before the value. With an empty label set, which failedRunText
    // can pass, that space keeps "name " from matching "name{...} ".
    for (QByteArray& existing : lines) {
        if (existing.startsWith(key)) {
            existing = line;
            return;
        }
    }
    lines.append(line);
}

QByteArray text(const Samples& samples) {
    QByteArray out;
    for (const Family* family : AllFamilies) {
        const auto found = samples.constFind(family->name);
        // constFind adds no entry, and a family without samples gets no HELP or TYPE lines either.
        if (found == samples.cend() || found->isEmpty()) {
            continue;
        }
        out += QByteArray("# HELP ") + family->name + ' ' + family->help + '\n';
        out += QByteArray("# TYPE ") + family->name + " gauge\n";
        for (const QByteArray& line : *found) {
            out += line + '\n';
        }
    }
    return out;
}

} // namespace

QByteArray metricsText(const MetricsInput& input) {
    Samples samples;
    // Every series names its schedule and group, so that several schedules share one collector.
    const QByteArray runLabels =
        "schedule=\"" + labelValue(input.schedule) + "\",group=\"" + labelValue(input.group) + '"';
    // The label set of the series that exist once per run. Site series extend runLabels before the
    // brace is closed.
    const QByteArray run = '{' + runLabels + '}';
    if (input.result) {
        for (const SiteResult& site : input.result->sites) {
            const QByteArray labels = '{' + runLabels + ",site=\"" + labelValue(site.id) + "\",location=\"" +
                                      labelValue(site.location) + "\"}";
            // A failed site gives no series of its own, while the sites after it are still
            // written.
            if (site.failure) {
                continue;
            }
            add(samples, SitePerformance, labels, QByteArray::number(site.performance));
            if (const std::optional<double> rate = site.rateBps()) {
                // Bits to bytes: 8000000 bit/s is written as 1000000.
                add(samples, SiteRate, labels, number(*rate / 8.0));
            }
            add(samples, SiteSeconds, labels, number(roundedTo(site.seconds, 3)));
            add(samples, SiteConnect, labels, number(roundedTo(site.timing.connect, 6)));
            // Drops the closing brace, the last byte of labels, and closes the set again after the
            // state: {...,location="x"} becomes {...,location="x",state="idle"}. The two states
            // are thus separate series, and add() does not replace one with the other.
            const auto withState = [&labels](const char* state) {
                return labels.left(labels.size() - 1) + ",state=\"" + state + "\"}";
            };
            if (site.latency.idleMs) {
                // Milliseconds to the seconds the family's name promises: 12.5 ms is written as
                // 0.0125.
                add(samples, SiteLatency, withState("idle"),
                    number(roundedTo(*site.latency.idleMs, 3) / 1000.0));
            }
            if (site.latency.loadedMs) {
                add(samples, SiteLatency, withState("loaded"),
                    number(roundedTo(*site.latency.loadedMs, 3) / 1000.0));
            }
            if (site.latency.rpm) {
                add(samples, SiteResponsiveness, labels, QByteArray::number(*site.latency.rpm));
            }
        }
        add(samples, GroupPerformance, run, QByteArray::number(input.result->performance));
    } else {
        // The group's last figures stay as they were.
        for (const QByteArray& raw : input.previous.split('\n')) {
            const QByteArray line = raw.trimmed();
            for (const Family* family : GroupFamilies) {
                // Matches the whole label set and the space after it, so only figures of this same
                // schedule and group are carried over.
                if (line.startsWith(QByteArray(family->name) + run + ' ')) {
                    samples[family->name].append(line);
                }
            }
        }
    }
    add(samples, ConnectSpeed, run, number(static_cast<double>(input.connectSpeed) / 8.0));
    // Fixed notation with three decimals keeps a large timestamp out of exponent form:
    // 1700000000.5 gives 1700000000.500.
    add(samples, LastRun, run, QByteArray::number(input.timestamp, 'f', 3));
    add(samples, LastSuccess, run, input.result ? "1" : "0");
    add(samples, RunDuration, run, number(roundedTo(input.durationSeconds, 3)));
    add(samples, BuildInfo,
        "{version=\"" + labelValue(QStringLiteral(QUORIZER_VERSION)) + "\"," + runLabels + '}', "1");
    return text(samples);
}

// Sorts the previous file's lines three ways: group performance, connect speed and version are
// kept as they stand, success and timestamp are rewritten under their old labels, and the rest,
// such as site figures and the run's duration, is dropped.
QByteArray failedRunText(const QByteArray& previous, const QString& schedule, double timestamp) {
    Samples samples;
    for (const QByteArray& raw : previous.split('\n')) {
        const QByteArray line = raw.trimmed();
        // The value starts after the last space, because a label value may hold spaces itself: in
        // x{site="a b"} 5 the first space would cut the label in two.
        const qsizetype space = line.lastIndexOf(' ');
        if (line.isEmpty() || line.startsWith('#') || space < 0) {
            continue;
        }
        const qsizetype brace = line.indexOf('{');
        // The name ends at the brace, or at the space when the line has no labels. For x{a="b"} 1
        // the name is x and the labels are {a="b"}; without braces the labels are empty.
        const QByteArray name = line.left(brace >= 0 && brace < space ? brace : space);
        const QByteArray labels = line.mid(name.size(), space - name.size());
        if (name == GroupPerformance.name || name == ConnectSpeed.name || name == BuildInfo.name) {
            samples[name].append(line);
        } else if (name == LastSuccess.name) {
            // Reusing the old labels changes the existing series to 0 instead of starting a second
            // one beside it.
            add(samples, LastSuccess, labels, "0");
        } else if (name == LastRun.name) {
            add(samples, LastRun, labels, QByteArray::number(timestamp, 'f', 3));
        }
    }
    const QByteArray run = "{schedule=\"" + labelValue(schedule) + "\",group=\"\"}";
    // Only a previous file without a success line gets here. The group is not known at this point,
    // so its label stays empty.
    if (samples.value(LastSuccess.name).isEmpty()) {
        add(samples, LastSuccess, run, "0");
    }
    if (samples.value(LastRun.name).isEmpty()) {
        add(samples, LastRun, run, QByteArray::number(timestamp, 'f', 3));
    }
    return text(samples);
}

bool writeMetricsFile(const QString& path, const QByteArray& text, QString& error) {
    // The collector runs as another user, whatever the umask of the run.
    return replaceFile(path, text, 0644, error);
}

} // namespace Cli
