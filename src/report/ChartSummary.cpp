// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ChartSummary.h"

#include "chart/ChartData.h"
#include "data/DateTime.h"
#include "log/ConnLog.h"

#include <QStringList>

namespace ChartSummary {

QString Text(const ChartData& data) {
    if (data.isEmpty())
        return QStringLiteral("No records to chart yet.");
    const auto& shown = data.series();
    int groups = 0;
    int sites = 0;
    for (const ChartSeries* series : shown)
        (series->kind == ChartSeries::Kind::Group ? groups : sites) += 1;
    QStringList parts;
    QString lines = QStringLiteral("%1 %2").arg(groups).arg(groups == 1 ? u"group" : u"groups");
    if (sites > 0)
        lines += QStringLiteral(" and %1 %2").arg(sites).arg(sites == 1 ? u"site" : u"sites");
    parts << QStringLiteral("%1 from %2 to %3")
                 .arg(lines, DateToStr(data.firstTime()), DateToStr(data.lastTime()));
    for (const ChartSeries* series : shown) {
        if (series->points.empty())
            continue;
        qint64 total = 0;
        for (quint32 position : series->points)
            total += data.percent(*series, position);
        const int count = int(series->points.size());
        const int latest = data.percent(*series, series->points.back());
        const bool group = series->kind == ChartSeries::Kind::Group;
        parts << QStringLiteral("%1: latest %2 %, average %3 % over %4 %5")
                     .arg(series->name)
                     .arg(latest)
                     .arg(int(total / count))
                     .arg(count)
                     .arg(group ? (count == 1 ? u"run" : u"runs")
                                : (count == 1 ? u"download" : u"downloads"));
    }
    return parts.join(QStringLiteral(". ")) + u'.';
}

} // namespace ChartSummary
