// SPDX-License-Identifier: GPL-3.0-or-later
// The chart page's views on real log files: averages whose band breaks with the line and whose thin or
// partial buckets are drawn hollow.
#include "report/ChartFixture.h"

#include <QComboBox>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QScatterSeries>

namespace {

constexpr double Monday = 45355.0; // 4 March 2024

class ChartViews : public ChartTest {
protected:
    // Hourly runs from Monday 4 to Wednesday 27 March, none from Monday 11 to Friday 15.
    static QList<TLogClass> threeWeeksWithAnOutage() {
        QList<TLogClass> log;
        for (int hour = 0; hour < 24 * 24; ++hour) {
            const int day = hour / 24;
            if (day < 7 || day >= 12)
                log << run(Monday + hour / 24.0 + 10 / 1440.0, DefaultGroup, hour % 24 >= 19 ? 50 : 80,
                           {{"a01", 80}});
        }
        return log;
    }
};

TEST_F(ChartViews, TheBandBreaksWhereTheLineDoes) {
    writeLog(threeWeeksWithAnOutage());
    open();
    showChart();
    control<QComboBox>("cmbAverage")->setCurrentIndex(2);
    settle();
    ASSERT_EQ(chart()->segments(0).size(), 2);
    QAreaSeries* band = chart()->band(0);
    ASSERT_NE(band, nullptr);
    const QList<QPointF> upper = band->upperSeries()->points();
    const QList<QPointF> lower = band->lowerSeries()->points();
    // Over the outage the upper edge lies on the lower one: between the last day before it and the first
    // after it nothing is filled; elsewhere the band spans 50 to 80.
    int across = 0;
    for (qsizetype k = 1; k < upper.size(); ++k) {
        if (upper[k].x() - upper[k - 1].x() < 3)
            continue;
        ++across;
        EXPECT_EQ(upper[k - 1], lower[lower.indexOf(upper[k - 1])]);
        EXPECT_EQ(upper[k].y(), 50);
        EXPECT_EQ(upper[k - 1].y(), 50);
        EXPECT_LT(upper[k - 1].x(), Monday + 7);
        EXPECT_GT(upper[k].x(), Monday + 12);
    }
    EXPECT_EQ(across, 1);
    for (const QPointF& point : lower)
        EXPECT_EQ(point.y(), 50);
    EXPECT_EQ(std::count_if(upper.begin(), upper.end(), [](const QPointF& p) { return p.y() == 80; }),
              lower.size());
}

TEST_F(ChartViews, WeeksOfFewRunsAndThePartialLastWeekAreHollow) {
    writeLog(threeWeeksWithAnOutage());
    open();
    showChart();
    auto* average = control<QComboBox>("cmbAverage");
    average->setCurrentIndex(3);
    settle();
    ASSERT_EQ(chart()->drawnPoints(0).size(), 4u);
    ASSERT_NE(chart()->sparseMarkers(0), nullptr);
    ASSERT_EQ(chart()->sparseMarkers(0)->count(), 1);
    ASSERT_EQ(chart()->partialMarkers(0)->count(), 1);
    EXPECT_EQ(chart()->sparseMarkers(0)->at(0).x(), chart()->drawnPoints(0)[1].time);
    EXPECT_EQ(chart()->partialMarkers(0)->at(0).x(), chart()->drawnPoints(0)[3].time);
    moveTo(where(0, 1));
    EXPECT_TRUE(chart()->tipText().contains(QStringLiteral("\nRuns: 48\n")))
        << chart()->tipText().toStdString();
    EXPECT_TRUE(chart()->tipText().contains(QStringLiteral("under half the usual")))
        << chart()->tipText().toStdString();

    EXPECT_EQ(average->itemText(4), QStringLiteral("Daily percentiles"));
    average->setCurrentIndex(4);
    settle();
    EXPECT_EQ(chart()->drawnPoints(0).size(), 24u - 5u);
    moveTo(where(0, 2));
    EXPECT_TRUE(
        chart()->tipText().contains(QStringLiteral("Median: 80% (10th percentile 50%, 90th percentile 80%)")))
        << chart()->tipText().toStdString();
    EXPECT_EQ(chart()->sparseMarkers(0)->count(), 0);
    average->setCurrentIndex(0);
    EXPECT_EQ(chart()->sparseMarkers(0), nullptr);
}

} // namespace
