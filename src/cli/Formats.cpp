// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Formats.h"

#include "measure/ResultDisplay.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace Cli {

QString isoWithOffset(const QDateTime& moment) {
    const int offset = moment.offsetFromUtc();
    const int minutes = (offset < 0 ? -offset : offset) / 60;
    return moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

bool parseFormat(const QString& name, Format& format) {
    if (name == QLatin1String("text")) {
        format = Format::Text;
    } else if (name == QLatin1String("json")) {
        format = Format::Json;
    } else if (name == QLatin1String("csv")) {
        format = Format::Csv;
    } else {
        return false;
    }
    return true;
}

namespace {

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

// A full-precision decimal number without exponent, as scripts parse it.
QString decimal(double value) {
    return QString::number(value, 'f', 6);
}

QString csvField(const QString& field) {
    if (!field.contains(u',') && !field.contains(u'"') && !field.contains(u'\r') && !field.contains(u'\n')) {
        return field;
    }
    QString quoted = field;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

QByteArray formatText(const RunResult& result) {
    QString out;
    for (const SiteResult& site : result.sites) {
        out += QStringLiteral("%1 %2 (%3): %4 bytes in %5 s, %6, %7%")
                   .arg(site.id, site.url, site.location)
                   .arg(site.bytes)
                   .arg(QString::number(site.seconds, 'f', 3), rateText(site.rateBps()))
                   .arg(site.performance);
        if (site.tooShort) {
            out += QStringLiteral(" - warning: ") + QLatin1String(TooShortWarning);
        }
        out += u'\n';
    }
    for (const QString& warning : result.warnings) {
        out += QStringLiteral("warning: ") + warning + u'\n';
    }
    out += QStringLiteral("%1: %2% - %3\n")
               .arg(result.group)
               .arg(result.performance)
               .arg(ResultText::AdviceText(result.performance).trimmed());
    return out.toUtf8();
}

QByteArray formatJson(const RunResult& result) {
    QJsonArray sites;
    for (const SiteResult& site : result.sites) {
        QJsonObject o;
        o[QStringLiteral("id")] = site.id;
        o[QStringLiteral("url")] = site.url;
        o[QStringLiteral("location")] = site.location;
        o[QStringLiteral("bytes")] = site.bytes;
        o[QStringLiteral("seconds")] = site.seconds;
        o[QStringLiteral("rate_bps")] = site.rateBps();
        o[QStringLiteral("performance")] = site.performance;
        o[QStringLiteral("timing")] = QJsonObject{{QStringLiteral("dns"), site.timing.dns},
                                                  {QStringLiteral("connect"), site.timing.connect},
                                                  {QStringLiteral("first_byte"), site.timing.firstByte},
                                                  {QStringLiteral("total"), site.timing.total}};
        o[QStringLiteral("connections")] = site.connections;
        o[QStringLiteral("ranged")] = site.ranged;
        if (site.tooShort) {
            o[QStringLiteral("warning")] = QLatin1String(TooShortWarning);
        }
        sites.append(o);
    }
    QJsonObject doc;
    doc[QStringLiteral("group")] = result.group;
    doc[QStringLiteral("service")] = result.service;
    doc[QStringLiteral("connect_speed")] = result.connectSpeed;
    doc[QStringLiteral("tweak")] = result.tweak;
    doc[QStringLiteral("started")] = isoWithOffset(result.started);
    doc[QStringLiteral("performance")] = result.performance;
    doc[QStringLiteral("sites")] = sites;
    if (!result.warnings.isEmpty()) {
        doc[QStringLiteral("warnings")] = QJsonArray::fromStringList(result.warnings);
    }
    return QJsonDocument(doc).toJson(QJsonDocument::Indented);
}

QByteArray formatCsv(const RunResult& result) {
    QString out = QStringLiteral(
        "id,url,location,bytes,seconds,rate_bps,performance,dns,connect,first_byte,total,warning\r\n");
    for (const SiteResult& site : result.sites) {
        const QStringList row{csvField(site.id),
                              csvField(site.url),
                              csvField(site.location),
                              QString::number(site.bytes),
                              decimal(site.seconds),
                              decimal(site.rateBps()),
                              QString::number(site.performance),
                              decimal(site.timing.dns),
                              decimal(site.timing.connect),
                              decimal(site.timing.firstByte),
                              decimal(site.timing.total),
                              site.tooShort ? QString::fromLatin1(TooShortWarning) : QString()};
        out += row.join(u',') + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

QByteArray format(const RunResult& result, Format format) {
    switch (format) {
    case Format::Json:
        return formatJson(result);
    case Format::Csv:
        return formatCsv(result);
    case Format::Text:
        break;
    }
    return formatText(result);
}

} // namespace Cli
