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

// Daily runs at 90 % for four weeks, on 50 Mbit/s until Thursday 21 March, then on 300 Mbit/s.
QList<TLogClass> anUpgrade() {
    QList<TLogClass> log;
    for (int day = 0; day < 28; ++day)
        log << ChartTest::run(Monday + day + 0.5, ChartTest::DefaultGroup, 90, {{"a01", 90}},
                              "Direct Connection", day < 17 ? 50000000 : 300000000);
    return log;
}

TEST_F(ChartViews, ThePlanIsAStepLineAndEachChangeIsNamed) {
    writeLog(anUpgrade());
    open();
    showChart();
    EXPECT_EQ(chart()->timeAxis()->titleText(), QStringLiteral("Date"));
    EXPECT_EQ(chart()->valueAxis()->titleText(), QStringLiteral("Performance (%)"));
    EXPECT_FALSE(chart()->planLine()->isVisible());
    EXPECT_EQ(chart()->speedChangeLabels(), QStringList{QStringLiteral("50 \u2192 300 Mbit/s")});

    control<QComboBox>("cmbShow")->setCurrentIndex(1);
    settle();
    EXPECT_EQ(chart()->valueAxis()->titleText(), QStringLiteral("Download rate (Mbit/s)"));
    QLineSeries* plan = chart()->planLine();
    ASSERT_TRUE(plan->isVisible());
    EXPECT_EQ(plan->name(), QStringLiteral("Plan"));
    const QList<QPointF> steps = plan->points();
    ASSERT_EQ(steps.size(), 4);
    EXPECT_EQ(steps[0], QPointF(Monday + 0.5, 50));
    EXPECT_EQ(steps[1], QPointF(Monday + 17.5, 50));
    EXPECT_EQ(steps[2], QPointF(Monday + 17.5, 300));
    EXPECT_EQ(steps[3], QPointF(chart()->visibleTo(), 300));
    // The axis fits the plan with room above it.
    EXPECT_GT(chart()->valueAxis()->max(), 300);
    EXPECT_EQ(chart()->speedChangeLabels(), QStringList{QStringLiteral("50 \u2192 300 Mbit/s")});
    // Zoomed into the first week, neither the change nor the higher plan is in view.
    chart()->zoomTo(Monday, Monday + 7);
    EXPECT_TRUE(chart()->speedChangeLabels().isEmpty());
    EXPECT_LE(chart()->valueAxis()->max(), 60);
    chart()->resetZoom();

    // A week across the change says that its average mixes two plans.
    control<QComboBox>("cmbAverage")->setCurrentIndex(3);
    settle();
    const std::vector<ChartPoint>& weeks = chart()->drawnPoints(0);
    const auto across = std::find_if(weeks.begin(), weeks.end(), [](const ChartPoint& p) {
        return p.first < Monday + 17.5 && p.last >= Monday + 17.5;
    });
    ASSERT_NE(across, weeks.end());
    moveTo(chart()->positionOf(0, *across).toPoint());
    EXPECT_TRUE(chart()->tipText().contains(
        QStringLiteral("\nPlans: 50 Mbit/s, then 300 Mbit/s from 21/03/2024 12:00")))
        << chart()->tipText().toStdString();
}

TEST_F(ChartViews, AModemsRatesReadInKbitPerSecond) {
    QList<TLogClass> log;
    for (int day = 0; day < 5; ++day)
        log << run(Monday + day + 0.5, DefaultGroup, 90, {{"a01", 90}}, "Home Dial-Up", 56000);
    writeLog(log);
    open();
    showChart();
    control<QComboBox>("cmbShow")->setCurrentIndex(1);
    settle();
    EXPECT_EQ(chart()->valueUnit(), 1000);
    EXPECT_EQ(chart()->valueAxis()->titleText(), QStringLiteral("Download rate (kbit/s)"));
    EXPECT_TRUE(chart()->valueAxis()->labelFormat().endsWith(QStringLiteral(" kbit/s")));
    // 50.4 kbit/s under the plan's 56: the axis reaches past both.
    EXPECT_GE(chart()->valueAxis()->max(), 56);
    EXPECT_LE(chart()->valueAxis()->max(), 80);
    moveTo(where(0, 1));
    EXPECT_TRUE(chart()->tipText().contains(QStringLiteral("\nDownload rate: 50.4 kbit/s\n")))
        << chart()->tipText().toStdString();
    EXPECT_EQ(chart()->positionOf(0, chart()->drawnPoints(0)[1]).y(),
              chart()
                  ->view()
                  ->mapFromScene(chart()->view()->chart()->mapToScene(chart()->view()->chart()->mapToPosition(
                      QPointF(chart()->drawnPoints(0)[1].time, 50.4), chart()->lines()[0])))
                  .y());
}

TEST_F(ChartViews, AnExportsTitleNamesTheSpanOfTheRecordsTheShowAndTheAverage) {
    writeLog(anUpgrade());
    open();
    showChart();
    control<QComboBox>("cmbShow")->setCurrentIndex(1);
    control<QComboBox>("cmbAverage")->setCurrentIndex(3);
    settle();
    // The axis runs on past both ends; the title gives the first and the last run.
    EXPECT_LT(chart()->visibleFrom(), Monday + 0.5);
    const QString title = QStringLiteral("Quorizer performance chart: All groups, 04/03/2024 12:00 \u2013 "
                                         "31/03/2024 12:00, Download rate (Mbit/s), "
                                         "Weekly averages");
    EXPECT_EQ(chart()->pictureTitle().toStdString(), title.toStdString());
    EXPECT_TRUE(QString::fromUtf8(chart()->picture("SVG")).contains(QStringLiteral(">") + title + u'<'));

    control<QComboBox>("cmbAverage")->setCurrentIndex(0);
    chart()->zoomTo(Monday + 2.2, Monday + 5.8);
    const QString zoomed = QStringLiteral("Quorizer performance chart: All groups, 06/03/2024 12:00 \u2013 "
                                          "09/03/2024 12:00, Download rate (Mbit/s), no "
                                          "averages");
    EXPECT_EQ(chart()->pictureTitle().toStdString(), zoomed.toStdString());
}

} // namespace
