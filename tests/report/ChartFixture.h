// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The report window's chart page on real log files: runs of known lines, the page shown as a click on
// its tab shows it, and the pointer's doings sent to the chart's view.

#include "report/ChartPage.h"
#include "report/ReportFixture.h"

#include <QStackedWidget>
#include <QTabWidget>
#include <QWheelEvent>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

#include <cmath>

class ChartTest : public ReportTest {
public:
    ChartTest() { LocaleFormat::setLocaleForTest(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    static constexpr char DefaultGroup[] = "Default Group                 ";
    static constexpr char Europe[] = "Europe                        ";

    // One run: a line per site, sharing the date, the group and its percent.
    struct Site {
        const char* id;
        qint32 percent;
    };
    static QList<TLogClass> run(double dateTime, const char* group, qint32 groupPercent,
                                const QList<Site>& sites, const char* service = "Direct Connection",
                                qint64 speed = 512000, qint32 tweak = 0) {
        QList<TLogClass> lines;
        for (const Site& site : sites) {
            TLogClass r;
            r.DateTime = dateTime;
            r.Seconds = 4;
            r.Service = service;
            r.Speed = speed;
            r.SitePercent = site.percent;
            r.SiteId = site.id;
            r.GroupName = group;
            r.GroupPercent = groupPercent;
            r.TweakLevel = tweak;
            lines << r;
        }
        return lines;
    }

    // Ninety days of a household's runs: the default group of three sites twice a day, Europe of two
    // sites once a day, slower in the evenings and on a bad week.
    static QList<TLogClass> ninetyDays() {
        QList<TLogClass> lines;
        for (int day = 0; day < 90; ++day) {
            const double date = 45352.0 + day;
            const bool badWeek = day >= 40 && day < 47;
            for (int slot = 0; slot < 2; ++slot) {
                const double time = date + (slot == 0 ? 8.0 + (day * 7 % 5) : 19.0 + (day * 3 % 4)) / 24.0 +
                                    ((day * 13) % 60) / 1440.0;
                const int base = (slot == 0 ? 86 : 77) - (badWeek ? 30 : 0) + int(8 * std::sin(day / 5.0));
                const int a = base + (day * 17) % 9 - 4, b = base + (day * 23) % 11 - 5,
                          c = base - 6 + day % 7;
                lines << run(time, DefaultGroup, (a + b + c) / 3, {{"a01", a}, {"a02", b}, {"a03", c}},
                             "Direct Connection", 8000000, day / 30 - 1);
            }
            const double time = date + (13.0 + day % 3) / 24.0 + ((day * 7) % 60) / 1440.0;
            const int base = 62 + int(10 * std::cos(day / 9.0)) - (badWeek ? 25 : 0);
            const int a = base + (day * 5) % 7, b = base - 8 + (day * 11) % 13;
            lines << run(time, Europe, (a + b) / 2, {{"a02", a}, {"a03", b}}, "Direct Connection", 8000000,
                         day / 30 - 1);
        }
        return lines;
    }

    QTabWidget* pages() const { return control<QTabWidget>("PageControl1"); }
    ChartPage* chart() const { return control<ChartPage>("TabSheet2"); }
    QWidget* viewport() const { return chart()->view()->viewport(); }

    // Shows the chart page by a click on its tab and waits for the plot to be laid out.
    void showChart() {
        QTabBar* tabs = pages()->tabBar();
        Controls::click(tabs, tabs->tabRect(1).center());
        ASSERT_EQ(pages()->currentIndex(), 1);
        ASSERT_TRUE(waitFor([this] {
            return chart()->isStale() || chart()->data().isEmpty() || chart()->plotArea().width() > 100;
        }));
        settle();
    }
    void showList() {
        QTabBar* tabs = pages()->tabBar();
        Controls::click(tabs, tabs->tabRect(0).center());
        ASSERT_EQ(pages()->currentIndex(), 0);
    }

    QStringList lineNames() const {
        QStringList names;
        for (QLineSeries* line : chart()->lines())
            names << line->name();
        return names;
    }
    // The percents a line draws, earliest first.
    QList<int> drawnPercents(int line) const {
        QList<int> percents;
        for (const ChartPoint& point : chart()->drawnPoints(line))
            percents << point.percent;
        return percents;
    }

    void moveTo(QPoint pos) {
        QMouseEvent move(QEvent::MouseMove, pos, viewport()->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport(), &move);
    }
    void drag(QPoint from, QPoint to) {
        QMouseEvent press(QEvent::MouseButtonPress, from, viewport()->mapToGlobal(from), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &press);
        QMouseEvent move(QEvent::MouseMove, to, viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport(), &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, viewport()->mapToGlobal(to), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &release);
    }
    void doubleClick(QPoint pos) {
        QMouseEvent dbl(QEvent::MouseButtonDblClick, pos, viewport()->mapToGlobal(pos), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &dbl);
    }
    void wheel(QPoint pos, int notches) {
        QWheelEvent event(pos, viewport()->mapToGlobal(pos), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport(), &event);
    }
    // Where a drawn point lies in the viewport, to the pixel.
    QPoint where(int line, int index) const {
        return chart()->positionOf(line, chart()->drawnPoints(line)[size_t(index)]).toPoint();
    }
};
