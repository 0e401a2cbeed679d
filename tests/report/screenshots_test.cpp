// SPDX-License-Identifier: GPL-3.0-or-later
#include "look/Pictures.h"
#include "report/ChartFixture.h"
#include "report/ReportFixture.h"
#include "report/TimeOfDayView.h"
#include "support/Screenshot.h"

#include <QComboBox>
#include <QPushButton>

#include <cmath>
#include <set>

namespace {

const QColor SelectedFill(170, 192, 234);
const QColor PanelGrey(118, 118, 118);

class ReportScreenshot : public ReportTest {
public:
    ReportScreenshot() { LocaleFormat::setLocaleForTest(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    // Thirty lines of a month's runs: two groups, three sites, a dial-up and a direct connection.
    static QList<TLogClass> monthOfRuns() {
        static const char* const sites[] = {"a01", "a02", "a03"};
        QList<TLogClass> records;
        for (int i = 0; i < 30; ++i) {
            TLogClass r;
            r.DateTime = 45352.0 + i + (8 + (i * 7) % 14) / 24.0 + ((i * 13) % 60) / 1440.0;
            r.Seconds = 2 + i % 5;
            const bool dialUp = i % 3 == 0;
            r.Service = dialUp ? "Home Dial-Up" : "Direct Connection";
            r.Speed = dialUp ? 49333 : 64000;
            r.SitePercent = 40 + (i * 37) % 61;
            r.SiteId = sites[i % 3];
            r.GroupName = i % 2 == 0 ? "Default Group                 " : "Europe                        ";
            r.GroupPercent = 45 + (i * 29) % 50;
            r.TweakLevel = (i % 5) - 2;
            records << r;
        }
        return records;
    }
};

TEST_F(ReportScreenshot, SortedLogWithASelectedRow) {
    writeLog(monthOfRuns());
    open();
    clickHeading(5); // Performance
    ASSERT_TRUE(window->windowTitle().endsWith(QStringLiteral(" milliseconds to sort")));
    clickRow(3);
    ASSERT_EQ(selectedRow(), 3);
    const QImage image = Screenshot::take(window.get(), "report.png");

    // Left of the first text, the selected row shows its fill and the row above the list's own colour.
    QWidget* rows = list()->viewport();
    const auto rowPixel = [&](int row) {
        const QRect rect = list()->visualRect(list()->model()->index(row, 0));
        return QColor(
            Screenshot::pixelOf(image, window.get(), rows, QPoint(rect.left() + 4, rect.center().y())));
    };
    EXPECT_EQ(rowPixel(3), SelectedFill);
    EXPECT_EQ(rowPixel(2), list()->palette().color(QPalette::Base));

    // The detail panel: grey, with white captions and the selected row's site.
    auto* detail = control<QWidget>("pnlDetail");
    EXPECT_EQ(QColor(Screenshot::pixelOf(image, window.get(), detail, QPoint(30, 40))), PanelGrey);
    EXPECT_EQ(label("lblDownloadSite"), QStringLiteral("first.example"));
    for (const char* name : {"Label1", "lblDownloadSite", "Label2", "lblSiteLoc", "Label3", "lblFileSize"}) {
        // Light text: nothing darker than the panel, and strokes close to white.
        const auto [darkest, lightest] =
            Screenshot::lightnessRange(Screenshot::partOf(image, window.get(), control<QLabel>(name)));
        EXPECT_EQ(darkest, PanelGrey.lightness()) << name;
        EXPECT_GE(lightest, 220) << name;
    }
    Screenshot::expectShowsPicture(image, window.get(), control<QLabel>("imgTip"),
                                   Pictures::Picture(":/pictures/report-tip.svg", QSize(54, 43)));

    // Every tip fits its fixed label.
    for (int tip = 0; tip < 4; ++tip) {
        SCOPED_TRACE(tip);
        Screenshot::expectTextsFit(window.get());
        control<QPushButton>("btnNext")->click();
    }
}

// Pixels close to a colour: antialiased lines blend into their background.
int countNear(const QImage& part, QColor colour) {
    int count = 0;
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            const QColor pixel(part.pixel(x, y));
            count += std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                                 std::abs(pixel.blue() - colour.blue()) <
                             60
                         ? 1
                         : 0;
        }
    }
    return count;
}

// A year of hourly runs of the default group (three sites) and three-hourly ones of Europe (two), as
// the runner writes them: each site's line at its own start. Slower in the evenings, a bad week in
// March, and the connect speed raised from 50 to 100 Mbit/s on 1 July, where the percent falls but the
// rate rises.
QList<TLogClass> yearOfHourlyRuns() {
    QList<TLogClass> lines;
    const double firstDay = 45658.0; // 1 January 2025
    for (int hour = 0; hour < 365 * 24; ++hour) {
        const int day = hour / 24, ofDay = hour % 24;
        const bool faster = day >= 181;
        const qint64 speed = faster ? 100000000 : 50000000;
        const bool badWeek = day >= 70 && day < 77;
        const int evening = ofDay >= 18 && ofDay <= 22 ? 12 : 0;
        const int base = (faster ? 82 : 91) - evening - (badWeek ? 35 : 0) + int(4 * std::sin(day / 11.0));
        const auto runOf = [&](const char* group, QList<int> percents, int spread) {
            int sum = 0;
            for (int& percent : percents) {
                percent += ((hour * 7919 + spread * 104729) % 17) - 8;
                sum += percent;
            }
            const int groupPercent = sum / int(percents.size());
            double start = firstDay + hour / 24.0 + (3 + hour % 7) / 1440.0;
            static const char* const sites[] = {"a01", "a02", "a03"};
            for (qsizetype i = 0; i < percents.size(); ++i) {
                TLogClass r;
                r.DateTime = start;
                r.Seconds = 9 + int((hour + i) % 4);
                r.Service = "Direct Connection";
                r.Speed = speed;
                r.SitePercent = percents[i];
                r.SiteId = sites[i + (percents.size() == 2 ? 1 : 0)];
                r.GroupName = group;
                r.GroupPercent = groupPercent;
                lines << r;
                start += (r.Seconds + 1) / 86400.0;
            }
        };
        runOf(ChartTest::DefaultGroup, {base + 3, base, base - 4}, 1);
        if (ofDay % 3 == 1)
            runOf(ChartTest::Europe, {base - 14, base - 20}, 2);
    }
    return lines;
}

TEST_F(ChartTest, AYearOfHourlyRunsInDailyAverages) {
    writeLog(yearOfHourlyRuns());
    open();
    showChart();
    control<QComboBox>("cmbAverage")->setCurrentIndex(2); // Daily
    settle();
    ASSERT_EQ(chart()->lines().size(), 2);
    EXPECT_EQ(chart()->drawnPoints(0).size(), 365u);
    EXPECT_EQ(chart()->drawnPoints(0)[0].count, 24);
    const QImage image = Screenshot::take(window.get(), "report-chart.png");

    // Each group's line shows in its own colour, on the list's white.
    const QImage plot = Screenshot::partOf(image, window.get(), chart()->view());
    for (QLineSeries* line : chart()->lines())
        EXPECT_GT(countNear(plot, line->pen().color()), 500) << line->name().toStdString();
    EXPECT_GT(Screenshot::countColour(plot, list()->palette().color(QPalette::Base)),
              plot.width() * plot.height() / 4);
    // Months on the time axis, each named once.
    std::set<QString> labels;
    for (const TimeTick& tick : chart()->timeTicks())
        EXPECT_TRUE(labels.insert(tick.label).second) << tick.label.toStdString();
    EXPECT_GE(labels.size(), 4u);
    Screenshot::expectTextsFit(window.get());
}

TEST_F(ChartTest, AYearOfHourlyRunsAsDownloadRates) {
    writeLog(yearOfHourlyRuns());
    open();
    showChart();
    control<QComboBox>("cmbShow")->setCurrentIndex(1);    // Mbit/s
    control<QComboBox>("cmbAverage")->setCurrentIndex(2); // Daily
    settle();
    // After the raise the rate is higher, not lower.
    const std::vector<ChartPoint>& days = chart()->drawnPoints(0);
    ASSERT_EQ(days.size(), 365u);
    EXPECT_GT(days[200].value, days[150].value + 20);
    // The plan steps from 50 to 100 Mbit/s, and the change is named.
    ASSERT_TRUE(chart()->planLine()->isVisible());
    EXPECT_EQ(chart()->speedChangeLabels(), QStringList{QStringLiteral("50 \u2192 100 Mbit/s")});
    const QImage image = Screenshot::take(window.get(), "report-chart-rate.png");
    const QImage plot = Screenshot::partOf(image, window.get(), chart()->view());
    for (QLineSeries* line : chart()->lines())
        EXPECT_GT(countNear(plot, line->pen().color()), 500) << line->name().toStdString();
    Screenshot::expectTextsFit(window.get());
}

TEST_F(ChartTest, AYearOfHourlyRunsByTimeOfDay) {
    writeLog(yearOfHourlyRuns());
    open();
    showChart();
    control<QComboBox>("cmbView")->setCurrentIndex(1);
    control<QComboBox>("cmbGroup")->setCurrentIndex(1);
    settle();
    TimeOfDayView* grid = chart()->timeOfDay();
    ASSERT_TRUE(grid->isVisible());
    // The evening is the dip on every weekday.
    for (int day = 0; day < TimeOfDayGrid::Days; ++day)
        EXPECT_LT(grid->grid().median[size_t(TimeOfDayGrid::cell(day, 20))],
                  grid->grid().median[size_t(TimeOfDayGrid::cell(day, 10))] - 5)
            << day;
    const QImage image = Screenshot::take(window.get(), "report-chart-time-of-day.png");
    const QImage cells = Screenshot::partOf(image, window.get(), grid);
    EXPECT_GT(countNear(cells, grid->colourOf(grid->grid().lowest)), 100);
    EXPECT_GT(countNear(cells, grid->colourOf(grid->grid().highest)), 100);
    Screenshot::expectTextsFit(window.get());
}

} // namespace
