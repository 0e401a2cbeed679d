// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Metrics.h"

#include "cli/SafeWrite.h"

#include <QList>
#include <QMap>

namespace Cli {

namespace {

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
constexpr Family GroupPerformance{"quorizer_group_performance_percent",
                                  "Performance of the group: the average of its sites' percentages."};
constexpr Family ConnectSpeed{"quorizer_connect_speed_bytes_per_second", "Nominal connect speed."};
constexpr Family LastRun{"quorizer_last_run_timestamp_seconds", "When the last run ended."};
constexpr Family LastSuccess{"quorizer_last_run_success", "1 when the last run measured every site, else 0."};

// What outlives a failed run: the group's figure as last measured.
constexpr const Family* GroupFamilies[] = {&GroupPerformance};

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

QByteArray number(double value) {
    return QByteArray::number(value, 'g', 17);
}

using Samples = QMap<QByteArray, QList<QByteArray>>; // family name -> sample lines

void add(Samples& samples, const Family& family, const QByteArray& labels, const QByteArray& value) {
    QList<QByteArray>& lines = samples[family.name];
    const QByteArray line = QByteArray(family.name) + labels + ' ' + value;
    // A site visited twice keeps its latest figures: a series may appear once only.
    const QByteArray key = QByteArray(family.name) + labels + ' ';
    for (QByteArray& existing : lines) {
        if (existing.startsWith(key)) {
            existing = line;
            return;
        }
    }
    lines.append(line);
}

} // namespace

QByteArray metricsText(const MetricsInput& input) {
    Samples samples;
    const QByteArray groupLabel = "group=\"" + labelValue(input.group) + '"';
    if (input.result) {
        for (const SiteResult& site : input.result->sites) {
            const QByteArray labels = "{site=\"" + labelValue(site.id) + "\"," + groupLabel + ",location=\"" +
                                      labelValue(site.location) + "\"}";
            if (site.failure) {
                continue;
            }
            add(samples, SitePerformance, labels, QByteArray::number(site.performance));
            if (const std::optional<double> rate = site.rateBps()) {
                add(samples, SiteRate, labels, number(*rate / 8.0));
            }
            add(samples, SiteSeconds, labels, number(roundedTo(site.seconds, 3)));
            add(samples, SiteConnect, labels, number(roundedTo(site.timing.connect, 6)));
        }
        add(samples, GroupPerformance, '{' + groupLabel + '}', QByteArray::number(input.result->performance));
    } else {
        // The group's last figures stay as they were.
        for (const QByteArray& raw : input.previous.split('\n')) {
            const QByteArray line = raw.trimmed();
            for (const Family* family : GroupFamilies) {
                const QByteArray name = family->name;
                if (line.startsWith(name + '{') && line.contains(groupLabel)) {
                    samples[name].append(line);
                }
            }
        }
    }
    add(samples, ConnectSpeed, {}, number(static_cast<double>(input.connectSpeed) / 8.0));
    add(samples, LastRun, {}, QByteArray::number(input.timestamp, 'f', 3));
    add(samples, LastSuccess, {}, input.result ? "1" : "0");

    QByteArray out;
    for (const Family* family : {&SitePerformance, &SiteRate, &SiteSeconds, &SiteConnect, &GroupPerformance,
                                 &ConnectSpeed, &LastRun, &LastSuccess}) {
        const auto found = samples.constFind(family->name);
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

bool writeMetricsFile(const QString& path, const QByteArray& text, QString& error) {
    // The collector runs as another user, whatever the umask of the run.
    return replaceFile(path, text, 0644, error);
}

} // namespace Cli
