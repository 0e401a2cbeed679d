// SPDX-License-Identifier: GPL-3.0-or-later
// The chart page's views on real log files: averages whose band breaks with the line and whose thin or
// partial buckets are drawn hollow.
#include "report/ChartFixture.h"
#include "report/TimeOfDayView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QScatterSeries>

namespace {

// Times in these tests are days held in a double, so Monday + 17.5 is noon on the eighteenth day,
// 21 March. The halves are exact in binary, which lets the tests compare such times with plain
// equality.
constexpr double Monday = 45355.0; // 4 March 2024

// Each test writes its log to the temporary folder before open() builds the window on it, then
// shows the chart page and drives it through its boxes, the pointer or the keys. settle() after a
// change lets the pending events run before the drawn result is read.
class ChartViews : public ChartTest {
protected:
    // Hourly runs from Monday 4 to Wednesday 27 March, none from Monday 11 to Friday 15.
    static QList<TLogClass> threeWeeksWithAnOutage() {
        QList<TLogClass> log;
        // Days count from 0, and skipping 7 to 11 leaves 19 of the 24 days. A day has 24 runs, the
        // five from 19:00 on at 50 % and the other 19 at 80 %. The site's own percent stays at 80,
        // so the 50s the tests look for can come from the group's percent alone.
        for (int hour = 0; hour < 24 * 24; ++hour) {
            const int day = hour / 24;
            if (day < 7 || day >= 12)
                log << run(Monday + hour / 24.0 + 10 / 1440.0, DefaultGroup, hour % 24 >= 19 ? 50 : 80,
                           {{"a01", 80}});
        }
        return log;
    }
};

// A band filled straight across the outage would claim a spread for days that have no runs. The
// test finds the gap in the band's upper edge and checks that it has collapsed onto the lower edge
// there.
TEST_F(ChartViews, TheBandBreaksWhereTheLineDoes) {
    writeLog(threeWeeksWithAnOutage());
    open();
    showChart();
    // The entries of this box are used by index throughout: 0 is no averages, 2 daily averages, 3
    // weekly averages and 4 daily percentiles.
    control<QComboBox>("cmbAverage")->setCurrentIndex(2);
    settle();
    // Days 0 to 6 make the first piece of the line and days 12 to 23 the second. The count is
    // asserted because the rest of the test means nothing without a break.
    ASSERT_EQ(chart()->segments(0).size(), 2);
    QAreaSeries* band = chart()->band(0);
    ASSERT_NE(band, nullptr);
    const QList<QPointF> upper = band->upperSeries()->points();
    const QList<QPointF> lower = band->lowerSeries()->points();
    // Over the outage the upper edge lies on the lower one: between the last day before it and the first
    // after it nothing is filled; elsewhere the band spans 50 to 80.
    int across = 0;
    // Neighbouring daily points lie about a day apart, while the jump from day 6 to day 12 is
    // about six, so a step of three days or more picks out the outage.
    for (qsizetype k = 1; k < upper.size(); ++k) {
        if (upper[k].x() - upper[k - 1].x() < 3)
            continue;
        ++across;
        // Finding the same point in the lower edge, x and y both, shows that the band has no
        // height at the last day before the outage.
        EXPECT_EQ(upper[k - 1], lower[lower.indexOf(upper[k - 1])]);
        EXPECT_EQ(upper[k].y(), 50);
        EXPECT_EQ(upper[k - 1].y(), 50);
        EXPECT_LT(upper[k - 1].x(), Monday + 7);
        EXPECT_GT(upper[k].x(), Monday + 12);
    }
    // Guards the loop above, whose checks would pass unnoticed if no wide step were found.
    EXPECT_EQ(across, 1);
    for (const QPointF& point : lower)
        EXPECT_EQ(point.y(), 50);
    // Each day still has its upper point at 80 to match its lower one at 50. The points that close
    // the band at the outage are extra ones at 50, so they don't enter this count.
    EXPECT_EQ(std::count_if(upper.begin(), upper.end(), [](const QPointF& p) { return p.y() == 80; }),
              lower.size());
}

// The weeks hold 168, 48, 168 and 72 runs. The second is thin because of the outage, the fourth
// because the log ends on a Wednesday, and the two cases have separate markers.
TEST_F(ChartViews, WeeksOfFewRunsAndThePartialLastWeekAreHollow) {
    writeLog(threeWeeksWithAnOutage());
    open();
    showChart();
    auto* average = control<QComboBox>("cmbAverage");
    average->setCurrentIndex(3);
    settle();
    ASSERT_EQ(chart()->drawnPoints(0).size(), 4u);
    ASSERT_NE(chart()->sparseMarkers(0), nullptr);
    // Half of a usual week is 84 runs, and both 48 and 72 are below it. Still just one week is
    // marked sparse: the last one is marked as partial instead.
    ASSERT_EQ(chart()->sparseMarkers(0)->count(), 1);
    ASSERT_EQ(chart()->partialMarkers(0)->count(), 1);
    EXPECT_EQ(chart()->sparseMarkers(0)->at(0).x(), chart()->drawnPoints(0)[1].time);
    EXPECT_EQ(chart()->partialMarkers(0)->at(0).x(), chart()->drawnPoints(0)[3].time);
    // The tip belongs to the point under the pointer, so the move goes to the pixel where the
    // second week is drawn.
    moveTo(where(0, 1));
    EXPECT_TRUE(chart()->tipText().contains(QStringLiteral("\nRuns: 48\n")))
        << chart()->tipText().toStdString();
    EXPECT_TRUE(chart()->tipText().contains(QStringLiteral("under half the usual")))
        << chart()->tipText().toStdString();

    EXPECT_EQ(average->itemText(4), QStringLiteral("Daily percentiles"));
    average->setCurrentIndex(4);
    settle();
    // Days without runs get no point: 24 calendar days less the five of the outage.
    EXPECT_EQ(chart()->drawnPoints(0).size(), 24u - 5u);
    // The third point is Wednesday 6 March. Five of its 24 runs are at 50 %, more than a tenth, so
    // the 10th percentile is 50, while the median and the 90th percentile fall among the 19 runs
    // at 80.
    moveTo(where(0, 2));
    EXPECT_TRUE(
        chart()->tipText().contains(QStringLiteral("Median: 80% (10th percentile 50%, 90th percentile 80%)")))
        << chart()->tipText().toStdString();
    // The days that have a point all have 24 runs, so none is thin beside the others.
    EXPECT_EQ(chart()->sparseMarkers(0)->count(), 0);
    average->setCurrentIndex(0);
    // Without averages there is no marker series at all, which is why the pointer was checked
    // before its count was read.
    EXPECT_EQ(chart()->sparseMarkers(0), nullptr);
}

// Daily runs at 90 % for four weeks, on 50 Mbit/s until Thursday 21 March, then on 300 Mbit/s.
QList<TLogClass> anUpgrade() {
    // Days 0 to 16 give 17 runs on the old speed and days 17 to 27 give 11 on the new one, all at
    // noon. The percent stays the same, so a change in the drawn rate comes from the plan.
    QList<TLogClass> log;
    for (int day = 0; day < 28; ++day)
        log << ChartTest::run(Monday + day + 0.5, ChartTest::DefaultGroup, 90, {{"a01", 90}},
                              "Direct Connection", day < 17 ? 50000000 : 300000000);
    return log;
}

// In percent the plan's line is hidden, though the speed change is still named. In Mbit/s the line
// appears, and the axis has to make room for it.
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
    // One change takes four points: the start, two at the time of the change, one for the old
    // height and one for the new, and the end. The shared x makes the step vertical instead of a
    // slope between two runs.
    ASSERT_EQ(steps.size(), 4);
    EXPECT_EQ(steps[0], QPointF(Monday + 0.5, 50));
    EXPECT_EQ(steps[1], QPointF(Monday + 17.5, 50));
    EXPECT_EQ(steps[2], QPointF(Monday + 17.5, 300));
    // The plan holds on after the last run, so its line goes to the edge of the view and not just
    // to the last point.
    EXPECT_EQ(steps[3], QPointF(chart()->visibleTo(), 300));
    // The axis fits the plan with room above it.
    EXPECT_GT(chart()->valueAxis()->max(), 300);
    EXPECT_EQ(chart()->speedChangeLabels(), QStringList{QStringLiteral("50 \u2192 300 Mbit/s")});
    // Zoomed into the first week, neither the change nor the higher plan is in view.
    chart()->zoomTo(Monday, Monday + 7);
    EXPECT_TRUE(chart()->speedChangeLabels().isEmpty());
    // With 50 Mbit/s the highest plan in view, a limit of 60 proves that the 300 outside the view
    // no longer stretches the axis.
    EXPECT_LE(chart()->valueAxis()->max(), 60);
    // The week sought below lies outside the zoomed span, and the pointer can reach its point only
    // when it is in view.
    chart()->resetZoom();

    // A week across the change says that its average mixes two plans.
    control<QComboBox>("cmbAverage")->setCurrentIndex(3);
    settle();
    const std::vector<ChartPoint>& weeks = chart()->drawnPoints(0);
    // Picks the week that has runs on both sides of the change: days 14 to 16 on 50 Mbit/s and
    // days 17 to 20 on 300. The run at 17.5 is itself on the new plan, hence the >= for the last
    // run.
    const auto across = std::find_if(weeks.begin(), weeks.end(), [](const ChartPoint& p) {
        return p.first < Monday + 17.5 && p.last >= Monday + 17.5;
    });
    ASSERT_NE(across, weeks.end());
    moveTo(chart()->positionOf(0, *across).toPoint());
    EXPECT_TRUE(chart()->tipText().contains(
        QStringLiteral("\nPlans: 50 Mbit/s, then 300 Mbit/s from 21/03/2024 12:00")))
        << chart()->tipText().toStdString();
}

// The unit follows the size of the rates. At 56000 bit/s and 90 % the rate is 50400 bit/s, shown
// as 50.4 once divided by the unit of 1000.
TEST_F(ChartViews, AModemsRatesReadInKbitPerSecond) {
    QList<TLogClass> records;
    for (int day = 0; day < 5; ++day)
        records << run(Monday + day + 0.5, DefaultGroup, 90, {{"a01", 90}}, "Home Dial-Up", 56000);
    writeLog(records);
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
    // The point must be placed by its value in the axis's unit, 50.4, and not by the raw 50400.
    // The expected height comes from the chart's own mapping, taken through the scene to the view.
    EXPECT_EQ(chart()->positionOf(0, chart()->drawnPoints(0)[1]).y(),
              chart()
                  ->view()
                  ->mapFromScene(chart()->view()->chart()->mapToScene(chart()->view()->chart()->mapToPosition(
                      QPointF(chart()->drawnPoints(0)[1].time, 50.4), chart()->lines()[0])))
                  .y());
}

// The title is built from the runs in view, not from the limits of the axis, and the same text has
// to turn up in the exported picture.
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
    // The brackets around the title show that it is the whole text of an SVG element. It has no
    // characters that XML would escape, so it can be searched for as it stands.
    EXPECT_TRUE(QString::fromUtf8(chart()->picture("SVG")).contains(QStringLiteral(">") + title + u'<'));

    control<QComboBox>("cmbAverage")->setCurrentIndex(0);
    // The limits fall between runs: those at noon on days 2 to 5 are in view, so the title runs
    // from 6 to 9 March.
    chart()->zoomTo(Monday + 2.2, Monday + 5.8);
    const QString zoomed = QStringLiteral("Quorizer performance chart: All groups, 06/03/2024 12:00 \u2013 "
                                          "09/03/2024 12:00, Download rate (Mbit/s), no "
                                          "averages");
    EXPECT_EQ(chart()->pictureTitle().toStdString(), zoomed.toStdString());
}

TEST_F(ChartViews, TheTimeOfDayShowsTheEveningDipAtAGlance) {
    // Three weeks of hourly runs: 85 %, 45 % on weekday evenings from 19:00 to 22:00.
    QList<TLogClass> records;
    for (int hour = 0; hour < 21 * 24; ++hour) {
        // hour / 24 % 7 is the weekday with Monday as 0, so 5 and 6 are the weekend. The dip
        // covers the runs of 19, 20 and 21 o'clock, and the hour from 22:00 is back at 85 %.
        const bool dip = hour / 24 % 7 < 5 && hour % 24 >= 19 && hour % 24 < 22;
        records << run(Monday + hour / 24.0 + 5 / 1440.0, DefaultGroup, dip ? 45 : 85, {{"a01", 85}});
    }
    writeLog(records);
    open();
    showChart();
    auto* view = control<QComboBox>("cmbView");
    ASSERT_EQ(view->itemText(1), QStringLiteral("Time of day"));
    view->setCurrentIndex(1);
    settle();
    TimeOfDayView* grid = chart()->timeOfDay();
    ASSERT_TRUE(grid->isVisible());
    EXPECT_FALSE(chart()->view()->isVisible());
    // Averages belong to the line chart, so their box is disabled while the grid is shown and
    // enabled again on the way back.
    EXPECT_FALSE(control<QComboBox>("cmbAverage")->isEnabled());
    EXPECT_EQ(grid->grid().total, 21 * 24);
    // The dip and the rest are the two ends of the scale, and the legend names them.
    EXPECT_EQ(grid->cellColour(2, 20), grid->colourOf(45));
    EXPECT_EQ(grid->cellColour(6, 20), grid->colourOf(85));
    EXPECT_NE(grid->colourOf(45), grid->colourOf(85));
    EXPECT_EQ(grid->lowestLabel(), QStringLiteral("45 %"));
    EXPECT_EQ(grid->highestLabel(), QStringLiteral("85 %"));
    // As drawn: the picture's pixels in the middle of the cells.
    const QImage picture = grid->grab().toImage();
    // The cell rectangles are in the widget's coordinates and the grabbed image in device pixels,
    // so positions are scaled by the ratio before a pixel is read.
    const qreal ratio = picture.devicePixelRatio();
    EXPECT_EQ(picture.pixelColor((grid->cellRect(2, 20).center() * ratio)), grid->colourOf(45));
    EXPECT_EQ(picture.pixelColor((grid->cellRect(6, 12).center() * ratio)), grid->colourOf(85));
    // The legend's bar runs through the same scale, its left end the lowest (a gradient, to a few levels).
    const QColor lowEnd = picture.pixelColor((grid->legendBar().topLeft() + QPoint(1, 1)) * ratio);
    const QColor low = grid->colourOf(45);
    // Even one pixel inside the bar the gradient has moved on a little, so the three channels
    // together may differ by up to 8.
    EXPECT_LE(std::abs(lowEnd.red() - low.red()) + std::abs(lowEnd.green() - low.green()) +
                  std::abs(lowEnd.blue() - low.blue()),
              8);
    const QColor highEnd = picture.pixelColor((grid->legendBar().topRight() + QPoint(-1, 1)) * ratio);
    const QColor high = grid->colourOf(85);
    EXPECT_LE(std::abs(highEnd.red() - high.red()) + std::abs(highEnd.green() - high.green()) +
                  std::abs(highEnd.blue() - high.blue()),
              8);

    // The keyboard moves a cell cursor whose text is told.
    grid->setFocus(Qt::TabFocusReason);
    // The cursor starts in the first cell, Monday at midnight. Two steps down and twenty to the
    // right give Wednesday 20:00, where three weeks of runs make three values.
    pressKey(grid, Qt::Key_Down);
    pressKey(grid, Qt::Key_Down);
    for (int i = 0; i < 20; ++i)
        pressKey(grid, Qt::Key_Right);
    EXPECT_EQ(grid->accessibleDescription(),
              QStringLiteral("Wednesday 20:00\u201321:00: median 45 % over 3 runs"));

    // In Mbit/s, on the range's days only.
    control<QComboBox>("cmbShow")->setCurrentIndex(1);
    // Just the second of the three weeks is left in range, so a cell holds one run. Its rate is 45
    // % of the fixture's default 512000 bit/s, which is 230.4 kbit/s.
    chart()->zoomTo(Monday + 7, Monday + 14);
    settle();
    EXPECT_EQ(grid->grid().total, 7 * 24);
    EXPECT_EQ(grid->cellText(2, 20),
              QStringLiteral("Wednesday 20:00\u201321:00: median 230.4 kbit/s over 1 run"));

    view->setCurrentIndex(0);
    EXPECT_TRUE(chart()->view()->isVisible());
    EXPECT_TRUE(control<QComboBox>("cmbAverage")->isEnabled());
}

// Plain keys move and scale the view, while Ctrl with an arrow moves a cursor from run to run.
// That cursor also makes the choice that Edit, Delete acts on.
TEST_F(ChartViews, TheKeyboardReachesThePanAndZoomAndAPointCursorThatDeletesItsRun) {
    writeLog(anUpgrade());
    open();
    showChart();
    // Tab from the last box of the bar reaches the chart.
    control<QCheckBox>("chkFitAll")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), chart()->view());
    QWidget* view = chart()->view();
    const double fullSpan = chart()->visibleTo() - chart()->visibleFrom();
    QTest::keyClick(view, Qt::Key_Plus);
    // One step of the plus key divides the visible span by 1.25, and minus undoes it exactly.
    EXPECT_NEAR(chart()->visibleTo() - chart()->visibleFrom(), fullSpan / 1.25, 1e-9);
    QTest::keyClick(view, Qt::Key_Right);
    // Home restores the full span after both the zoom and the pan.
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_NEAR(chart()->visibleTo() - chart()->visibleFrom(), fullSpan, 1e-9);
    QTest::keyClick(view, Qt::Key_Plus);
    QTest::keyClick(view, Qt::Key_Minus);
    EXPECT_NEAR(chart()->visibleTo() - chart()->visibleFrom(), fullSpan, 1e-9);

    // Ctrl+Right: the first run, then the next; its tip is shown, told, and it is the chosen run.
    QTest::keyClick(view, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Right, Qt::ControlModifier);
    // Three steps right from no choice reach the third run, and one back lands on the second, at
    // noon on Tuesday 5 March. This covers both directions.
    QTest::keyClick(view, Qt::Key_Left, Qt::ControlModifier);
    const double second = Monday + 1.5;
    ASSERT_EQ(chart()->chosenPoint().line, 0);
    EXPECT_EQ(chart()->data().record(chart()->chosenPoint().position)->DateTime, second);
    EXPECT_TRUE(chart()->cursorTip().startsWith(QStringLiteral("Date: 05/03/2024 (Tuesday)\nTime: 12:00")))
        << chart()->cursorTip().toStdString();
    // The same text serves as the tip on screen and as the description a screen reader gets, so
    // the two can't drift apart.
    EXPECT_EQ(chart()->tipText(), chart()->cursorTip());
    EXPECT_EQ(view->accessibleDescription(), chart()->cursorTip());
    EXPECT_TRUE(control<QAction>("itemDelete")->isEnabled());
    // A run out of view is brought into it.
    chart()->zoomTo(Monday + 20, Monday + 25);
    // From the second run the cursor goes to the third, which is 17 days before the view. The view
    // moves to hold it and keeps its span of five days.
    QTest::keyClick(view, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(chart()->data().record(chart()->chosenPoint().position)->DateTime, Monday + 2.5);
    EXPECT_LE(chart()->visibleFrom(), Monday + 2.5);
    EXPECT_GE(chart()->visibleTo(), Monday + 2.5);
    EXPECT_NEAR(chart()->visibleTo() - chart()->visibleFrom(), 5, 1e-9);

    // Delete acts on the cursor's run, after asking.
    dialogs.answerMessage(Dialogs::MsgResult::Yes);
    QTest::keyClick(view, Qt::Key_Delete);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().text,
              QStringLiteral("Delete the run of Default Group on 06/03/2024 at 12:00:00 (1 line)?"));
    // The upgrade's log has 28 runs of one line each, so one row fewer shows that just the chosen
    // run went.
    EXPECT_EQ(rows(), 27);
    for (int row = 0; row < rows(); ++row)
        EXPECT_NE(log.GetRecord(row)->DateTime, Monday + 2.5) << row;
}

// An averaged point stands for several runs and can be chosen but not deleted. The menu item stays
// disabled, while the Delete key explains why nothing happens.
TEST_F(ChartViews, DeleteOnAnAverageSaysSoAndEditDeleteWaitsForASingleRun) {
    writeLog(anUpgrade());
    open();
    showChart();
    QAction* remove = control<QAction>("itemDelete");
    EXPECT_FALSE(remove->isEnabled());
    control<QComboBox>("cmbAverage")->setCurrentIndex(3);
    settle();
    Controls::click(viewport(), where(0, 1));
    EXPECT_TRUE(chart()->averageChosen());
    EXPECT_FALSE(remove->isEnabled());
    QTest::keyClick(chart()->view(), Qt::Key_Delete);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Choose a single run to delete it"));
    EXPECT_EQ(rows(), 28);

    // A single run makes it deletable; the list's page deletes its own rows as before.
    control<QComboBox>("cmbAverage")->setCurrentIndex(0);
    settle();
    // Changing the average drops the choice made on the weekly point, so the item waits for a new
    // click.
    EXPECT_FALSE(remove->isEnabled());
    Controls::click(viewport(), where(0, 3));
    EXPECT_FALSE(chart()->averageChosen());
    EXPECT_TRUE(remove->isEnabled());
    showList();
    EXPECT_TRUE(remove->isEnabled());
}

TEST_F(ChartViews, TheLegendTakesTheFocusSpaceTogglesAndOnlyThisGroupHidesTheOthers) {
    QList<TLogClass> records;
    for (int group = 0; group < 12; ++group) {
        // Names are padded to 30 characters, the width of the group names in the fixture. The
        // half-hour shift between groups keeps their runs from sharing a time.
        const QByteArray name = QByteArray("Group ") + QByteArray::number(group);
        for (int day = 0; day < 3; ++day)
            records << run(Monday + day + group / 48.0, name.leftJustified(30, ' ').constData(), 50 + group,
                           {{"a01", 50 + group}});
    }
    writeLog(records);
    open();
    showChart();
    ASSERT_EQ(chart()->lines().size(), 12);
    QListWidget* legend = chart()->legendList();
    // After the chart in the Tab order.
    chart()->view()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chart()->view(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), legend);
    legend->setCurrentRow(0);
    QTest::keyClick(legend, Qt::Key_Right);
    QTest::keyClick(legend, Qt::Key_Right);
    ASSERT_EQ(legend->currentRow(), 2);
    // Space hides the line of the current entry and a second press shows it again.
    QTest::keyClick(legend, Qt::Key_Space);
    EXPECT_FALSE(chart()->lines()[2]->isVisible());
    QTest::keyClick(legend, Qt::Key_Space);
    EXPECT_TRUE(chart()->lines()[2]->isVisible());

    // The menu key opens the entry's menu: only this group, then all again.
    const QPoint at = legend->visualItemRect(legend->item(2)).center();
    // A keyboard context menu event is sent straight to the list's viewport. The code goes on
    // while the menu is visible, so the menu doesn't block until it is closed.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, at, legend->viewport()->mapToGlobal(at));
    QApplication::sendEvent(legend->viewport(), &menuKey);
    ASSERT_NE(chart()->legendMenu(), nullptr);
    EXPECT_TRUE(chart()->legendMenu()->isVisible());
    QAction* only = chart()->legendMenu()->findChild<QAction*>(QStringLiteral("itemOnlyThis"));
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(only->text(), QStringLiteral("&Only this group"));
    only->trigger();
    // Triggering an action from code doesn't close its menu, so the test hides it, here and after
    // the second action.
    chart()->legendMenu()->hide();
    for (int line = 0; line < 12; ++line) {
        EXPECT_EQ(chart()->lines()[line]->isVisible(), line == 2) << line;
        // The check marks must follow the lines even when the menu and not the entry itself
        // changed them.
        EXPECT_EQ(legend->item(line)->checkState(), line == 2 ? Qt::Checked : Qt::Unchecked) << line;
    }
    // The axis fits the one line left.
    EXPECT_EQ(chart()->valueAxis()->max(), 120);
    chart()->showLegendMenu(2, legend->mapToGlobal(QPoint(5, 5)));
    chart()->legendMenu()->findChild<QAction*>(QStringLiteral("itemShowAll"))->trigger();
    chart()->legendMenu()->hide();
    for (int line = 0; line < 12; ++line)
        EXPECT_TRUE(chart()->lines()[line]->isVisible()) << line;
}

// The summary is read as the accessible description of the chart's view, where a screen reader
// finds it, and must be rewritten on each change of show, average or range.
TEST_F(ChartViews, TheSummaryFollowsTheViewSplitsAtTheSpeedChangeAndNamesTheLongestGap) {
    // The upgrade's daily runs without the five days from Saturday 9 March.
    QList<TLogClass> records;
    // Drops the runs of days 5 to 9. Twelve runs are left on 50 Mbit/s and eleven on 300, and the
    // gap runs from noon on day 4 to noon on day 10, six days.
    for (const TLogClass& line : anUpgrade())
        if (line.DateTime < Monday + 5 || line.DateTime > Monday + 10)
            records << line;
    writeLog(records);
    open();
    showChart();
    // A lambda, so that the description is read afresh at each check and not kept from before the
    // change.
    const auto summary = [this] {
        return chart()->view()->accessibleDescription();
    };
    EXPECT_EQ(summary(), chart()->summary());
    EXPECT_EQ(summary(),
              QStringLiteral(
                  "Performance of 1 group from 04/03/2024 to 31/03/2024. Default Group: latest 90 %, average "
                  "90 % over 12 runs on 50 Mbit/s, 90 % over 11 runs on 300 Mbit/s. Speed change: 50 "
                  "\u2192 300 Mbit/s on 21/03/2024. Longest gap: 6 days, from 08/03/2024 12:00 to "
                  "14/03/2024 12:00."));
    control<QComboBox>("cmbShow")->setCurrentIndex(1);
    settle();
    EXPECT_TRUE(
        summary().startsWith(QStringLiteral("Download rate of 1 group from 04/03/2024 to 31/03/2024. Default "
                                            "Group: latest 270 Mbit/s, average 45 Mbit/s over 12 runs on 50 "
                                            "Mbit/s, 270 Mbit/s over 11 runs on 300 Mbit/s.")))
        << summary().toStdString();
    control<QComboBox>("cmbAverage")->setCurrentIndex(2);
    settle();
    EXPECT_TRUE(
        summary().startsWith(QStringLiteral("Download rate of 1 group from 04/03/2024 to 31/03/2024, daily "
                                            "averages. ")))
        << summary().toStdString();
    // A range after the change: one plan, no change, the gaps of the range.
    chart()->zoomTo(Monday + 18, Monday + 28);
    EXPECT_EQ(
        summary(),
        QStringLiteral("Download rate of 1 group from 22/03/2024 to 31/03/2024, daily averages. Default "
                       "Group: latest 270 Mbit/s, average 270 Mbit/s over 10 runs. Longest gap: 1 "
                       "day, from 22/03/2024 12:00 to 23/03/2024 12:00."));
}

} // namespace
