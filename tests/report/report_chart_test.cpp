// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ChartFixture.h"

#include "data/DateTime.h"
#include "log/LogExport.h"
#include "support/Screenshot.h"

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <QImage>
#include <QTest>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>

#include <algorithm>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <tuple>

#include <time.h>

namespace {

// Drives the performance chart through its window and its data layer and checks what is drawn,
// tipped, exported and deleted. Window tests write a log file with writeLog(), open the window,
// switch to the chart page and then read lines, points and tips back from chart(). Data tests fill
// a ConnectionLog by hand, load it into a ChartData and check series, runs, ticks, averages and
// thinning without a window. Times are day numbers whose fraction is the time of day, so 0.5 is
// noon and 1.0 / 24 an hour. Dialog answers are queued before the action that asks, and ChartData
// is cleared before the log's records are released.
constexpr double Saturday = 45360.5;       // 9 March 2024 12:00
constexpr double SundayMorning = 45361.25; // 10 March 2024 06:00
constexpr double MondayEvening = 45362.75; // 11 March 2024 18:00

// Three runs, not in time order in the file: the default group twice, Europe once.
QList<TLogClass> threeRuns() {
    // Six records in file order: 0 and 1 are Monday's a01 and a02, 2 and 3 Saturday's a01 and a02,
    // 4 and 5 Sunday's a02 and a03. Other tests pick records by these indexes, so a change of
    // order here breaks them. The first and last run leave out service, speed and tweak, which
    // then come out as Direct Connection, 512000 and 0.
    return ChartTest::run(MondayEvening, ChartTest::DefaultGroup, 90, {{"a01", 95}, {"a02", 85}}) +
           ChartTest::run(Saturday, ChartTest::DefaultGroup, 80, {{"a01", 85}, {"a02", 75}}, "Home Dial-Up",
                          49333, -2) +
           ChartTest::run(SundayMorning, ChartTest::Europe, 60, {{"a02", 55}, {"a03", 65}});
}

// ---- series ----

TEST_F(ChartTest, OneLinePerGroupWithOnePointPerRunInTimeOrder) {
    // The file holds Monday's run before Saturday's, so 80 before 90 on the first line shows that
    // the points are sorted by time and not taken in file order.
    writeLog(threeRuns());
    open();
    EXPECT_EQ(pages()->tabText(1), QStringLiteral("Performance Chart"));
    showChart();
    EXPECT_EQ(lineNames(), (QStringList{QStringLiteral("Default Group"), QStringLiteral("Europe")}));
    EXPECT_EQ(drawnPercents(0), (QList<int>{80, 90}));
    EXPECT_EQ(drawnPercents(1), (QList<int>{60}));
    EXPECT_EQ(chart()->drawnPoints(0)[0].time, Saturday);
    EXPECT_EQ(chart()->drawnPoints(0)[1].time, MondayEvening);

    // The 100 % line spans the visible time.
    const QList<QPointF> nominal = chart()->nominalLine()->points();
    ASSERT_EQ(nominal.size(), 2);
    EXPECT_EQ(nominal[0].y(), 100.0);
    EXPECT_EQ(nominal[1].y(), 100.0);
    // The ends are compared with the axis itself and not with the runs, because the visible span
    // may reach beyond the first and last run.
    EXPECT_EQ(nominal[0].x(), chart()->timeAxis()->min());
    EXPECT_EQ(nominal[1].x(), chart()->timeAxis()->max());

    // The lines keep apart in colour, and the legend names them.
    EXPECT_NE(chart()->lines()[0]->pen().color(), chart()->lines()[1]->pen().color());
    QStringList legend;
    for (int row = 0; row < chart()->legendList()->count(); ++row)
        legend << chart()->legendList()->item(row)->text();
    EXPECT_TRUE(chart()->legendList()->isVisible());
    EXPECT_TRUE(legend.contains(QStringLiteral("Default Group")));
    EXPECT_TRUE(legend.contains(QStringLiteral("Europe")));
}

TEST_F(ChartTest, ChoosingAGroupShowsItsLineAndOneLinePerSite) {
    writeLog(threeRuns());
    open();
    showChart();
    auto* groups = control<QComboBox>("cmbGroup");
    ASSERT_EQ(groups->count(), 3);
    EXPECT_EQ(groups->itemText(0), QStringLiteral("All groups"));
    groups->setCurrentIndex(1);
    EXPECT_EQ(lineNames(), (QStringList{QStringLiteral("Default Group"), QStringLiteral("first.example"),
                                        QStringLiteral("second.example")}));
    EXPECT_EQ(drawnPercents(0), (QList<int>{80, 90}));
    EXPECT_EQ(drawnPercents(1), (QList<int>{85, 95}));
    EXPECT_EQ(drawnPercents(2), (QList<int>{75, 85}));

    groups->setCurrentIndex(2);
    EXPECT_EQ(lineNames(), (QStringList{QStringLiteral("Europe"), QStringLiteral("second.example"),
                                        QStringLiteral("third.example")}));
    EXPECT_EQ(drawnPercents(2), (QList<int>{65}));

    groups->setCurrentIndex(0);
    EXPECT_EQ(lineNames(), (QStringList{QStringLiteral("Default Group"), QStringLiteral("Europe")}));
}

// Uses a bare ChartPage on a log built in memory, so neither the window nor a log file takes part.
// All eight records share one time and group and differ in site and percent, which makes one group
// line and eight site lines with a single point each.
TEST(ChartColours, AGroupOfEightSitesHasNineColours) {
    // More sites than colours would repeat; a group of eight sites and its own line do not.
    InitResources();
    ConnectionLog log;
    for (int site = 0; site < 8; ++site) {
        auto* record = log.NewRecord();
        record->DateTime = Saturday;
        record->SiteId = QByteArray("a0") + QByteArray::number(site);
        record->GroupName = ChartTest::DefaultGroup;
        record->SitePercent = 10 * site;
    }
    ChartPage page(log);
    page.resize(700, 400);
    page.show();
    page.reload();
    auto* groups = page.findChild<QComboBox*>(QStringLiteral("cmbGroup"));
    groups->setCurrentIndex(1);
    ASSERT_EQ(page.lines().size(), 9);
    // A set keeps equal colours once, so nine entries mean that no two of the nine lines share a
    // colour.
    std::set<QRgb> colours;
    for (int i = 0; i < 9; ++i)
        colours.insert(page.lines()[i]->pen().color().rgb());
    EXPECT_EQ(colours.size(), 9u);
    EXPECT_GT(page.lines()[0]->pen().widthF(), page.lines()[1]->pen().widthF());
    // The page was filled from the records of this log, so it is invalidated while they still
    // exist and the records are released after that.
    page.invalidate();
    log.ReleaseAll();
}

// ---- tips and clicks ----

TEST_F(ChartTest, HoveringAPointTipsItsLineAsTheListShowsIt) {
    writeLog(threeRuns());
    open();
    showChart();
    // where(line, point) gives the pixel of a drawn point, so (0, 0) is Default Group on Saturday.
    // Its speed of 49333 bit/s is shown rounded, as 49.3 kbit/s.
    moveTo(where(0, 0));
    EXPECT_EQ(chart()->tipText(),
              QStringLiteral("Date: %1 (Saturday)\nTime: %2\nGroup: Default Group\n"
                             "Sites: first.example (85%), second.example (75%)\nService: Home Dial-Up\n"
                             "Speed: 49.3 kbit/s\n"
                             "Performance: 80%\nTweak: -2")
                  .arg(DateToStr(Saturday), TimeToStr(Saturday)));

    // Off every point: no tip.
    moveTo(where(0, 0) + QPoint(0, 40));
    EXPECT_EQ(chart()->tipText(), QString());

    control<QComboBox>("cmbGroup")->setCurrentIndex(1);
    moveTo(where(1, 1));
    EXPECT_EQ(
        chart()->tipText(),
        QStringLiteral("Date: %1 (Monday)\nTime: %2\nGroup: Default Group (90%)\n"
                       "Site: first.example (First Town)\nService: Direct Connection\nSpeed: 512 kbit/s\n"
                       "Performance: 95%\nTweak: 0")
            .arg(DateToStr(MondayEvening), TimeToStr(MondayEvening)));
}

// Sorting first makes the row numbers differ from the file's order, so a click that mapped a point
// to a file position instead of a row would select the wrong record.
TEST_F(ChartTest, ClickingAPointSelectsItsLineInTheSortedList) {
    writeLog(threeRuns());
    open();
    clickHeading(5); // Performance: the rows no longer follow the file
    showChart();
    control<QComboBox>("cmbGroup")->setCurrentIndex(1);
    // Whatever the sort, the sites come in the order of their IDs.
    ASSERT_EQ(lineNames(), (QStringList{QStringLiteral("Default Group"), QStringLiteral("first.example"),
                                        QStringLiteral("second.example")}));
    Controls::click(viewport(), where(2, 0)); // second.example on Saturday
    showList();
    // selectedRow() is -1 when nothing is selected, and the result is used as an index into the
    // log on the next line, so this has to be an assert.
    ASSERT_GE(selectedRow(), 0);
    const TConnectLog* selected = log.GetRecord(selectedRow());
    EXPECT_EQ(selected->DateTime, Saturday);
    EXPECT_EQ(selected->SiteId, QByteArray("a02"));
    EXPECT_EQ(selected->SitePercent, 75);

    // A click beside every point selects nothing new.
    showChart();
    // The click above left a row selected. It is cleared first, so that -1 at the end can only
    // mean that the second click selected nothing.
    list()->selectionModel()->clear();
    Controls::click(viewport(), where(2, 0) + QPoint(0, 40));
    EXPECT_EQ(selectedRow(), -1);
}

// ---- zoom ----

TEST_F(ChartTest, WheelBandAndDoubleClickZoomTheTimeAxis) {
    writeLog(ninetyDays());
    open();
    showChart();
    // The span shown before any zooming is kept as the reference for the rest of the test: zooming
    // out, the double click and the limit must all return to exactly these two values.
    const double from = chart()->visibleFrom(), to = chart()->visibleTo();
    // The full view starts before 1 March 2024 08:00 (45352 + 8/24) and ends after 29 May 19:00
    // (45441 + 19/24), so the outermost points do not lie on the frame.
    EXPECT_LT(from, 45352.0 + 8.0 / 24);
    EXPECT_GT(to, 45441.0 + 19.0 / 24);
    const int fullPoints = int(chart()->drawnPoints(0).size());

    // Each wheel notch narrows the span by a quarter around the pointer's time.
    const QRectF plot = chart()->plotArea();
    const QPoint middle(int(plot.center().x()), int(plot.center().y()));
    const double atPointer = chart()->timeAt(middle.x());
    wheel(middle, 2);
    // Each notch divides the span by 1.25, and two notches by 1.25 * 1.25 = 1.5625. A span of 100
    // days would become 64.
    EXPECT_NEAR(chart()->visibleTo() - chart()->visibleFrom(), (to - from) / 1.5625, 1e-6);
    // The time under the pointer stays where it was. The tolerance is the time that one pixel
    // covered before the zoom, since pointer positions are whole pixels.
    EXPECT_NEAR(chart()->timeAt(middle.x()), atPointer, (to - from) / plot.width());
    EXPECT_LT(int(chart()->drawnPoints(0).size()), fullPoints);
    wheel(middle, -2);
    EXPECT_NEAR(chart()->visibleTo() - chart()->visibleFrom(), to - from, 1e-6);

    // A band a few pixels wide narrows the axis to hours.
    const int left = int(plot.left() + plot.width() / 3);
    // Both times are read before the drag, because the drag changes the axis and the same pixels
    // then stand for other times.
    const double bandFrom = chart()->timeAt(left), bandTo = chart()->timeAt(left + 10);
    drag(QPoint(left, middle.y()), QPoint(left + 10, middle.y()));
    EXPECT_DOUBLE_EQ(chart()->visibleFrom(), bandFrom);
    EXPECT_DOUBLE_EQ(chart()->visibleTo(), bandTo);
    // Ten pixels of a span of about 90 days stay below 1.5 days as long as the plot is wider than
    // about 600 pixels: 90 * 10 / 600 = 1.5.
    EXPECT_LT(bandTo - bandFrom, 1.5);
    // At this zoom a label either shows a clock time or belongs to a tick at midnight, which is a
    // whole day number.
    for (const TimeTick& tick : chart()->timeTicks())
        EXPECT_TRUE(tick.label.contains(u':') || tick.time == std::floor(tick.time))
            << tick.label.toStdString();
    EXPECT_EQ(chart()->timeAxis()->min(), bandFrom);
    // Only the points inside and one on either side are drawn.
    for (int line = 0; line < int(chart()->lines().size()); ++line) {
        const auto& points = chart()->drawnPoints(line);
        // The first and the last point are left out because they may be the neighbours outside the
        // span that carry the line to the edges. Writing i + 1 < size() also keeps an empty list
        // from wrapping the unsigned size around.
        for (size_t i = 1; i + 1 < points.size(); ++i) {
            EXPECT_GE(points[i].time, bandFrom);
            EXPECT_LE(points[i].time, bandTo);
        }
    }

    doubleClick(middle);
    EXPECT_DOUBLE_EQ(chart()->visibleFrom(), from);
    EXPECT_DOUBLE_EQ(chart()->visibleTo(), to);
    EXPECT_EQ(int(chart()->drawnPoints(0).size()), fullPoints);

    // Zooming out past the whole log stops at the log's span, wherever the pointer is.
    for (const int x : {int(plot.left()) + 1, middle.x(), int(plot.right()) - 1}) {
        // Two notches in and eight out would leave the span 1.25 to the sixth power, about 3.8
        // times, too wide. The result must be the full span exactly, also with the pointer one
        // pixel from either edge, where the zoom is most lopsided.
        wheel(QPoint(x, middle.y()), 2);
        wheel(QPoint(x, middle.y()), -8);
        EXPECT_DOUBLE_EQ(chart()->visibleFrom(), from) << x;
        EXPECT_DOUBLE_EQ(chart()->visibleTo(), to) << x;
    }
}

// Grid lines on calendar boundaries, at most as many as asked, no label twice.
struct TickCase {
    const char* name;
    double from, to;
    int most;
    const char* firstLabel;
    double firstTime;
};
// GoogleTest finds this by its name and uses it to show the parameter. Without it the struct would
// be printed as raw bytes, which include pointer values and tell a reader nothing.
void PrintTo(const TickCase& c, std::ostream* os) {
    *os << c.name;
}
// Tick labels depend on the locale, so each case runs with UK English and the destructor sets the
// test locale back. Without the reset, later tests in the same process would inherit it.
class ChartTimeTicks : public ::testing::TestWithParam<TickCase> {
protected:
    ChartTimeTicks() { LocaleFormat::setLocaleForTest(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    ~ChartTimeTicks() override { LocaleFormat::resetForTest(); }
};
TEST_P(ChartTimeTicks, OnBoundariesNamedOnce) {
    const TickCase& c = GetParam();
    const std::vector<TimeTick> ticks = ChartData::timeTicks(c.from, c.to, c.most);
    // This has to be an assert: front() on an empty vector is undefined.
    ASSERT_FALSE(ticks.empty());
    EXPECT_LE(int(ticks.size()), c.most);
    EXPECT_EQ(ticks.front().label, QString::fromUtf8(c.firstLabel));
    EXPECT_NEAR(ticks.front().time, c.firstTime, 1e-9);
    std::set<QString> labels;
    for (size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_GE(ticks[i].time, c.from);
        EXPECT_LE(ticks[i].time, c.to);
        // insert() reports false for a label that is already in the set, which catches two ticks
        // that would read the same on the axis.
        EXPECT_TRUE(labels.insert(ticks[i].label).second) << ticks[i].label.toStdString();
        if (i > 0) {
            EXPECT_GT(ticks[i].time, ticks[i - 1].time);
        }
        // Each on a whole minute of the calendar.
        EXPECT_NEAR(ticks[i].time * 1440, std::round(ticks[i].time * 1440), 1e-6);
    }
}
constexpr double June1st2026 = 46174.0; // a Monday
// The spans grow from a minute to 25 years, so that the step has to change from minutes to hours,
// days, weeks, months and years. In "Hours" the span starts at 07:12 and the first tick is 09:00.
// "Years" starts on 1 January 2001, itself a year boundary, yet the first tick is 2005: yearly
// ticks would be far more than 8, while steps of five years give 2005, 2010, 2015, 2020 and 2025.
INSTANTIATE_TEST_SUITE_P(
    Spans, ChartTimeTicks,
    ::testing::Values(
        // A minute today: seconds are not shown, so one label per minute step.
        TickCase{"OneMinute", June1st2026 + 9.0 / 24 + 20.0 / 1440, June1st2026 + 9.0 / 24 + 21.0 / 1440, 7,
                 "01 Jun 09:20", June1st2026 + 9.0 / 24 + 20.0 / 1440},
        // Under a day, the first label names the date as well.
        TickCase{"Hours", June1st2026 + 0.3, June1st2026 + 0.9, 7, "01 Jun 09:00", June1st2026 + 9.0 / 24},
        // Across midnight the day is named at its midnight, and no hour repeats.
        TickCase{"ThreeDays", June1st2026 - 0.4, June1st2026 + 2.6, 8, "01 Jun", June1st2026},
        TickCase{"Week", June1st2026 - 0.5, June1st2026 + 6.5, 8, "01 Jun", June1st2026},
        TickCase{"Mondays", June1st2026 - 3, June1st2026 + 40, 8, "01 Jun", June1st2026},
        TickCase{"Months", June1st2026 - 20, June1st2026 + 200, 8, "Jun 2026", June1st2026},
        TickCase{"Years", 36892.0, 46000.0, 8, "2005", 38353.0}),
    [](const auto& tested) { return std::string(tested.param.name); });

// ---- following the list ----

TEST_F(ChartTest, ASortChangesNothingADeletionAndClearLogRedraw) {
    writeLog(threeRuns());
    open();
    showChart();
    // This has to be a copy. The chart may rebuild its points when the page is shown again, and a
    // reference would then compare the new points with themselves.
    const std::vector<ChartPoint> before = chart()->drawnPoints(0);
    showList();
    clickHeading(4);
    showChart();
    ASSERT_EQ(chart()->drawnPoints(0).size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(chart()->drawnPoints(0)[i].time, before[i].time);
        EXPECT_EQ(chart()->drawnPoints(0)[i].percent, before[i].percent);
    }

    // Deleting both lines of the Europe run takes its line away.
    showList();
    for (int deleted = 0; deleted < 2; ++deleted) {
        // The search starts again from row 0 for each deletion, because the first one moves the
        // rows behind it up. The inner loop has no bound of its own and relies on a Europe record
        // still being there, which holds for two rounds.
        int row = 0;
        while (log.GetRecord(row)->GroupName != QByteArray(Europe))
            ++row;
        list()->setCurrentIndex(list()->model()->index(row, 0));
        pressKey(list(), Qt::Key_Delete);
    }
    // Six records less the two of the Europe run. The list and the chart are both expected to
    // follow the deletion while the window stays open.
    EXPECT_EQ(rows(), 4);
    showChart();
    EXPECT_EQ(lineNames(), (QStringList{QStringLiteral("Default Group")}));
    EXPECT_EQ(drawnPercents(0), (QList<int>{80, 90}));

    // Clear Log on the chart page leaves the empty page's text.
    dialogs.answerMessage(Dialogs::MsgResult::Yes);
    control<QAction>("itemClearLog")->trigger();
    auto* empty = control<QLabel>("lblNoRecords");
    ASSERT_TRUE(waitFor([&] { return empty->isVisible(); }));
    EXPECT_FALSE(chart()->view()->isVisible());
    EXPECT_TRUE(chart()->lines().isEmpty());
}

// No log is written, so the page has nothing to draw. The message and the chart's view take turns:
// exactly one of them is visible.
TEST_F(ChartTest, AnEmptyLogSaysSoInsteadOfAnEmptyFrame) {
    open();
    showChart();
    auto* empty = control<QLabel>("lblNoRecords");
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), QStringLiteral("No records to chart yet: press Quorize in the main window."));
    EXPECT_FALSE(chart()->view()->isVisible());
}

TEST_F(ChartTest, LinesARunAppendsWhileTheWindowIsOpenAppearOnReopening) {
    writeLog(threeRuns());
    open();
    showChart();
    // The name is padded with blanks to 30 characters, while the line's name on the chart is
    // expected without them. The records go straight to the log file, behind the open window's
    // back.
    for (const TLogClass& line : run(MondayEvening + 1, "Asia                          ", 70, {{"a03", 70}}))
        line.AppendToLog();
    // The window still shows the two groups it loaded. The third appears only after closing and
    // opening again, as the last line because its run, a day after Monday's, is the latest.
    EXPECT_EQ(lineNames().size(), 2);
    close();

    open();
    showChart();
    EXPECT_EQ(lineNames(), (QStringList{QStringLiteral("Default Group"), QStringLiteral("Europe"),
                                        QStringLiteral("Asia")}));
}

// With two pages both directions wrap around: Ctrl+Tab goes 0, 1, 0, and Ctrl+Shift+Tab from page
// 0 goes to 1. The focus widget is asked for anew before each key, because switching pages can
// move the focus.
TEST_F(ChartTest, CtrlTabAndATabClickSwitchPages) {
    writeLog(threeRuns());
    open();
    ASSERT_EQ(pages()->currentIndex(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(pages()->currentIndex(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(pages()->currentIndex(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(pages()->currentIndex(), 1);
    showList();
    EXPECT_EQ(pages()->currentIndex(), 0);
    // From inside the list as well.
    list()->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(list(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(pages()->currentIndex(), 1);
}

// ---- decimation ----

struct DecimationCase {
    const char* name;
    int columns;
    double fromShare, toShare; // of the records' span
};
void PrintTo(const DecimationCase& c, std::ostream* os) {
    *os << c.name;
}

// Loads 20000 random records of one group, which decimate() then thins out. The log is declared
// before the data, so the data is destroyed first, and its destructor clears it while the records
// still exist.
class ChartDecimation : public ::testing::TestWithParam<DecimationCase> {
protected:
    ChartDecimation() {
        // The seed is fixed, so each run of the test sees the same records. The standard
        // prescribes the numbers that mt19937 gives for a seed, which makes them equal on all
        // platforms too.
        std::mt19937 random(7);
        for (int i = 0; i < Records; ++i) {
            auto* record = log.NewRecord();
            // Times fall within 100 days from 45000, in steps of 0.00001 day or 0.864 seconds, and
            // in no order. Two records can get the same time, so the order check below allows
            // equal neighbours.
            record->DateTime = 45000.0 + double(random() % 10000000) / 100000.0;
            record->GroupName = ChartTest::DefaultGroup;
            record->GroupPercent = int(random() % 130);
            record->SiteId = "a01";
        }
        data.load(log);
    }
    ~ChartDecimation() override { data.clear(); }
    static constexpr int Records = 20000;
    ConnectionLog log;
    ChartData data;
};

// Computes the expected extremes by a plain pass over all records and compares them with those
// found in the thinned points. Both passes use the same column formula, so any difference comes
// from the points that decimate() kept or dropped.
TEST_P(ChartDecimation, KeepsEachColumnsLowestAndHighestAndTheNeighbours) {
    const DecimationCase& c = GetParam();
    const ChartSeries& series = *data.series().front();
    // Here each record must have become a point of its own. If records were merged into runs, the
    // record-by-record count below would not describe the series.
    ASSERT_EQ(int(series.points.size()), Records);
    const double first = data.firstTime(), span = data.lastTime() - first;
    const double from = first + c.fromShare * span, to = first + c.toShare * span;
    const std::vector<ChartPoint> kept = data.decimate(series, from, to, c.columns);

    // Brute force: per column the lowest and highest percent inside the span.
    std::map<int, std::pair<int, int>> columns;
    int inside = 0;
    for (quint32 position = 0; position < quint32(Records); ++position) {
        const double t = data.record(position)->DateTime;
        if (t < from || t > to)
            continue;
        ++inside;
        // At t == to the quotient equals the number of columns, one past the last index. With 300
        // columns the value 300 is therefore put into column 299.
        const int column = std::min(c.columns - 1, int((t - from) * c.columns / (to - from)));
        const int percent = data.record(position)->GroupPercent;
        // A column's first record sets both its lowest and its highest value. try_emplace leaves
        // an existing entry alone and returns it, and the code below then widens it.
        auto [it, fresh] = columns.try_emplace(column, percent, percent);
        if (!fresh) {
            it->second.first = std::min(it->second.first, percent);
            it->second.second = std::max(it->second.second, percent);
        }
    }
    ASSERT_GT(inside, 0);
    // Each column keeps at most its lowest and its highest point, and one neighbour may be added
    // on either side. One column gives at most 2 * 1 + 2 = 4 points. Where the span holds fewer
    // points than that, their own number is the limit.
    EXPECT_LE(int(kept.size()), std::min(inside, 2 * c.columns) + 2);
    std::map<int, std::pair<int, int>> found;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) {
            EXPECT_LE(kept[i - 1].time, kept[i].time) << i;
        }
        // A kept point must be a real record and not a computed one: its position leads back to a
        // record with the same percent.
        EXPECT_EQ(kept[i].percent, data.record(kept[i].position)->GroupPercent);
        // The neighbours outside the span belong to no column. They are skipped here as in the
        // pass over the records, or the two maps could not be equal.
        if (kept[i].time < from || kept[i].time > to)
            continue;
        const int column = std::min(c.columns - 1, int((kept[i].time - from) * c.columns / (to - from)));
        auto [it, fresh] = found.try_emplace(column, kept[i].percent, kept[i].percent);
        if (!fresh) {
            it->second.first = std::min(it->second.first, kept[i].percent);
            it->second.second = std::max(it->second.second, kept[i].percent);
        }
    }
    // Comparing whole maps checks three things at once: the same columns are filled, and each has
    // the same lowest and highest value. A lost spike or a column left empty shows up here.
    EXPECT_EQ(found, columns);
    // The line runs on past both edges when there is more outside.
    if (c.fromShare > 0) {
        EXPECT_LT(kept.front().time, from);
    }
    if (c.toShare < 1) {
        EXPECT_GT(kept.back().time, to);
    }
}

// The cases differ in how crowded a column is: about 31 records in "Whole", all 20000 in
// "OneColumn", about 13 in "Middle". In "FewerPointsThanColumns" about 200 records meet 800
// columns, so many columns stay empty.
INSTANTIATE_TEST_SUITE_P(Spans, ChartDecimation,
                         ::testing::Values(DecimationCase{"Whole", 640, 0.0, 1.0},
                                           DecimationCase{"OneColumn", 1, 0.0, 1.0},
                                           DecimationCase{"Middle", 300, 0.4, 0.6},
                                           DecimationCase{"FewerPointsThanColumns", 800, 0.5, 0.51}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST(ChartRuns, ARunIsTheLinesOfAGroupStartedWithinTheirDownloadTimes) {
    ConnectionLog log;
    struct Line {
        double seconds; // after Saturday
        const char* group;
        qint32 percent;
        qint32 downloadSeconds;
        qint32 tweak;
    };
    // As the runner writes them: each site's line at its own start, the group percent on every line.
    // Interleaved groups still make one point each; a new percent, a new tweak or a start later than
    // the previous download's end (with two seconds to connect) is a new run.
    for (const Line& l : {Line{0, ChartTest::DefaultGroup, 80, 9, 0}, Line{1, ChartTest::Europe, 50, 2, 0},
                          Line{10, ChartTest::DefaultGroup, 80, 12, 0},
                          Line{23.5, ChartTest::DefaultGroup, 80, 5, 0}, // 12 + 1.5 s later: same run
                          Line{31, ChartTest::DefaultGroup, 80, 5, 0},   // 5 + 2.5 s later: too late
                          Line{32, ChartTest::DefaultGroup, 81, 5, 0},   // another percent
                          Line{33, ChartTest::DefaultGroup, 81, 5, 1},   // another tweak
                          Line{6, ChartTest::Europe, 50, 2, 0}}) {       // 2 + 3 s later
        // The records are added in the order of the list above, where Europe's line at 6 s comes
        // last. Loading therefore has to sort by time before it can tell which line follows which
        // within a group.
        auto* record = log.NewRecord();
        record->DateTime = Saturday + l.seconds / 86400;
        record->GroupName = l.group;
        record->GroupPercent = l.percent;
        record->Seconds = l.downloadSeconds;
        record->TweakLevel = l.tweak;
        record->SiteId = "a01";
    }
    ChartData data;
    // The second argument is the present time. Lines a few seconds later still count, because
    // dates are drawn up to one day after it.
    data.load(log, Saturday);
    ASSERT_EQ(data.series().size(), 2u);
    // The default group's four runs are the lines at 0, 10 and 23.5 s together, then those at 31,
    // 32 and 33 s alone. The line at 10 s joins because 10 is within 9 + 2 s, and the one at 23.5
    // s because 13.5 is within 12 + 2 s.
    EXPECT_EQ(data.series()[0]->points.size(), 4u);
    // Europe's second line starts 5 s after the first, later than its 2 s of download plus 2 s, so
    // it is a run of its own.
    EXPECT_EQ(data.series()[1]->points.size(), 2u);
    // The first run's three lines, whichever of them is asked about.
    const quint32 first = data.series()[0]->points[0];
    const std::vector<quint32> run = data.runLines(first);
    ASSERT_EQ(run.size(), 3u);
    EXPECT_EQ(data.runLines(run[2]), run);
    EXPECT_EQ(data.record(run[2])->DateTime, Saturday + 23.5 / 86400);
    data.clear();
    log.ReleaseAll();
}

// Each Speed is the index at which its record was added, so the speeds read in time order show
// both the sorting and how ties were settled. The list is sorted before each load, and the outcome
// has to stay the same.
TEST(ChartOrder, RecordsInTimeOrderWithEqualTimesInLoadOrderWhateverTheListsSort) {
    ConnectionLog log;
    // Broken lines read as 30 December 1899 or earlier; equal times told apart by their speed.
    const double times[] = {45360.5, 0.0, -1.25, 45360.5, 36892.604167, -693593.0, 45360.5, 2958465.5};
    for (size_t i = 0; i < std::size(times); ++i) {
        auto* record = log.NewRecord();
        record->DateTime = times[i];
        record->Speed = qint32(i);
        record->GroupName = ChartTest::DefaultGroup;
    }
    for (const char* column : {"Speed", "Speed", "Date"}) {
        log.SortByColumn(QString::fromLatin1(column));
        ChartData data;
        data.load(log);
        QList<qint64> speeds;
        // All eight records are counted, also those whose dates are too early or too late to be
        // drawn: positions cover the whole log.
        for (int i = 0; i < data.recordCount(); ++i)
            speeds << data.record(quint32(i))->Speed;
        // The three records with the time 45360.5 were added as 0, 3 and 6 and must come out in
        // that order, although the list may hold them differently after a sort.
        EXPECT_EQ(speeds, (QList<qint64>{5, 2, 1, 4, 0, 3, 6, 7})) << column;
        data.clear();
    }
    log.ReleaseAll();
}

// ---- export ----

TEST_F(ChartTest, ExportWritesTheLogAsCsvInTheListsOrder) {
    QList<TLogClass> records = threeRuns();
    // The log's text is in a single-byte encoding, while the CSV is UTF-8: the one byte e9 is
    // expected there as the two bytes c3 a9.
    records[0].Service = "Caf\xe9 Wi-Fi";     // Windows-1252
    records[1].Service = "Home, \"Dial-Up\""; // a comma and quotes
    writeLog(records);
    open();
    clickHeading(4); // Speed, ascending or descending: the file follows the rows
    const QString path = cwd.filePath(QStringLiteral("log.csv"));
    dialogs.answerSaveFile(path);
    control<QAction>("itemExport")->trigger();

    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().type, ShownDialog::Type::SaveFile);
    EXPECT_EQ(dialogs.last().title, QStringLiteral("Export Log"));
    EXPECT_EQ(dialogs.last().defaultText, QStringLiteral("Quorizer log.csv"));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("CSV files (*.csv)"));

    // Every line ends in CR LF, the header included. The header's column names are spelled out
    // here, so renaming or moving a column has to be a deliberate change.
    QByteArray expected =
        "date,time,service,speed_bps,performance,site,group,group_performance,tweak,seconds,timestamp\r\n";
    // The expected rows come from csvRow() itself, so this comparison checks the order and the
    // completeness of the rows but not their format. The literal rows below check the format.
    for (int row = 0; row < rows(); ++row)
        expected += LogExport::csvRow(*this->log.GetRecord(row));
    EXPECT_EQ(readFileBytes(path), expected);
    // The rows themselves, as another program reads them.
    EXPECT_TRUE(expected.contains(
        "2024-03-11,18:00:00,Caf\xc3\xa9 Wi-Fi,512000,95,a01,Default Group,90,0,4,2024-03-11T18:"))
        << expected.toStdString();
    // A field with a comma or quotes is enclosed in quotes and each quote inside it is doubled.
    EXPECT_TRUE(expected.contains(
        "2024-03-11,18:00:00,\"Home, \"\"Dial-Up\"\"\",512000,85,a02,Default Group,90,0,4,"))
        << expected.toStdString();
    EXPECT_TRUE(expected.contains("2024-03-09,12:00:00,Home Dial-Up,49333,85,a01,Default Group,80,-2,4,"));
    EXPECT_TRUE(expected.contains("2024-03-10,06:00:00,Direct Connection,512000,65,a03,Europe,60,0,4,"));
    // The log file itself stays as it was until the window closes.
    EXPECT_EQ(logBytes(), lines(records));
}

TEST_F(ChartTest, ExportOnTheChartPageWritesPngOrSvg) {
    writeLog(threeRuns());
    open();
    showChart();

    const QString png = cwd.filePath(QStringLiteral("chart.png"));
    // The second argument is the index of the chosen file filter: 0 is PNG and 1 is SVG, in the
    // order of the filter text checked below.
    dialogs.answerSaveFile(png, 0);
    control<QAction>("itemExport")->trigger();
    EXPECT_EQ(dialogs.last().title, QStringLiteral("Export Chart"));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("PNG pictures (*.png);;SVG drawings (*.svg)"));
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    // The chart under a title line, at the screen's pixel ratio.
    const qreal ratio = chart()->devicePixelRatioF();
    EXPECT_EQ(image.width(), int(chart()->view()->width() * ratio));
    // The picture is at least 10 logical pixels taller than the view, which leaves room for the
    // title. The upper bound allows for the legend and 40 pixels more, so the exact heights of the
    // title and legend stay open.
    EXPECT_GT(image.height(), int((chart()->view()->height() + 10) * ratio));
    EXPECT_LT(image.height(),
              int((chart()->view()->height() + chart()->legendList()->height() + 40) * ratio));
    // The first line's colour is in the picture.
    EXPECT_GT(Screenshot::countColour(image, chart()->lines()[0]->pen().color()), 20);

    // A name without extension takes the chosen filter's.
    dialogs.answerSaveFile(cwd.filePath(QStringLiteral("chart")), 1);
    control<QAction>("itemExport")->trigger();
    const QByteArray svg = readFileBytes(cwd.filePath(QStringLiteral("chart.svg")));
    EXPECT_TRUE(svg.contains("<svg")) << svg.left(200).toStdString();
    EXPECT_TRUE(svg.contains(">Default Group<")) << svg.toStdString();
    EXPECT_TRUE(svg.contains(">Europe<"));
    EXPECT_TRUE(svg.contains(">Quorizer performance chart: All groups, 09/03/2024 "));
    // Other renderers find the font: every text names the generic family, laid out with its widths.
    EXPECT_FALSE(svg.contains("MS Sans Serif"));
    // Equal counts mean that each font-family attribute in the drawing names sans-serif. Checking
    // only that the name occurs would miss a text with another font.
    EXPECT_EQ(svg.count("font-family=\"sans-serif\""), svg.count("font-family="));
    // The chart on screen keeps its own font.
    EXPECT_EQ(chart()->view()->chart()->legend()->font().family(), chart()->font().family());
}

// A name typed without extension is asked about as the name that is written.
struct ReplaceCase {
    const char* name;
    bool chartPage;
    int filter;
    const char* written;
};
void PrintTo(const ReplaceCase& c, std::ostream* os) {
    *os << c.name;
}
// ChartTest is not a parameterised fixture, so the parameter comes in through WithParamInterface.
// That keeps the window helpers and still gives each test GetParam().
class ChartExportReplace : public ChartTest, public ::testing::WithParamInterface<ReplaceCase> {};
TEST_P(ChartExportReplace, TheExtensionIsAddedBeforeTheQuestion) {
    const ReplaceCase& c = GetParam();
    writeLog(threeRuns());
    open();
    if (c.chartPage)
        showChart();
    const QString written = cwd.filePath(QString::fromLatin1(c.written));
    // The file under the full name exists beforehand with known contents, so it is easy to see
    // whether it was replaced.
    writeFileBytes(written, "keep");

    // No: the file stays.
    dialogs.answerSaveFile(cwd.filePath(QStringLiteral("report")), c.filter);
    dialogs.answerMessage(Dialogs::MsgResult::No);
    control<QAction>("itemExport")->trigger();
    // Two dialogs were shown, the save dialog and the question. Had the check used the name as
    // typed, which does not exist, no question would have come up. The count goes on to 4 after
    // the second attempt.
    ASSERT_EQ(dialogs.count(), 2);
    EXPECT_EQ(dialogs.last().kind, Dialogs::MsgKind::Confirmation);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                       .arg(QDir::toNativeSeparators(written)));
    EXPECT_EQ(readFileBytes(written), QByteArray("keep"));

    // Yes: replaced.
    dialogs.answerSaveFile(cwd.filePath(QStringLiteral("report")), c.filter);
    dialogs.answerMessage(Dialogs::MsgResult::Yes);
    control<QAction>("itemExport")->trigger();
    EXPECT_EQ(dialogs.count(), 4);
    EXPECT_NE(readFileBytes(written), QByteArray("keep"));
    // Nothing may be written under the name without extension either.
    EXPECT_FALSE(QFile::exists(cwd.filePath(QStringLiteral("report"))));
}
INSTANTIATE_TEST_SUITE_P(Formats, ChartExportReplace,
                         ::testing::Values(ReplaceCase{"Csv", false, 0, "report.csv"},
                                           ReplaceCase{"Png", true, 0, "report.png"},
                                           ReplaceCase{"Svg", true, 1, "report.svg"}),
                         [](const auto& tested) { return std::string(tested.param.name); });

// ---- deleting on the chart page ----

TEST_F(ChartTest, DeleteOnTheChartPageActsOnTheClickedPointsRunAfterAsking) {
    writeLog(threeRuns());
    open();
    showChart();
    // No point chosen: neither Edit > Delete nor the Delete key deletes anything (the list's hidden
    // current row is row 0).
    ASSERT_EQ(selectedRow(), 0);
    control<QAction>("itemDelete")->trigger();
    QTest::keyClick(window.get(), Qt::Key_Delete);
    EXPECT_EQ(rows(), 6);
    EXPECT_EQ(dialogs.count(), 0);

    // The Saturday run of the default group, asked about by its date, time and group.
    Controls::click(viewport(), where(0, 0));
    dialogs.answerMessage(Dialogs::MsgResult::No);
    control<QAction>("itemDelete")->trigger();
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().kind, Dialogs::MsgKind::Confirmation);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Delete the run of Default Group on %1 at %2 (2 lines)?")
                                       .arg(DateToStr(Saturday), TimeToStr(Saturday)));
    EXPECT_EQ(rows(), 6);

    dialogs.answerMessage(Dialogs::MsgResult::Yes);
    // The key goes to the widget with the focus, as a user's would. If no widget has it, the
    // window receives the key instead.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Delete);
    EXPECT_EQ(dialogs.count(), 2);
    ASSERT_EQ(rows(), 4);
    for (int row = 0; row < rows(); ++row)
        EXPECT_NE(log.GetRecord(row)->DateTime, Saturday) << row;
    // The chart follows, and nothing is chosen any more.
    ASSERT_TRUE(waitFor([this] { return !chart()->isStale() && !chart()->lines().isEmpty(); }));
    // The order has changed: Default Group now starts with Monday's run, after Europe's on Sunday,
    // and the lines come in the order of each group's first run.
    EXPECT_EQ(lineNames(), (QStringList{QStringLiteral("Europe"), QStringLiteral("Default Group")}));
    EXPECT_EQ(drawnPercents(1), (QList<int>{90}));
    // The deleted run was the chosen one, so the choice went with it. Another Delete neither asks
    // nor removes anything until a point is clicked again.
    control<QAction>("itemDelete")->trigger();
    EXPECT_EQ(rows(), 4);
    EXPECT_EQ(dialogs.count(), 2);

    // The log loses just those lines.
    close();
    // Records 2 and 3 were the Saturday run. The others must keep their order in the file and
    // their bytes, and the file is compared only after the window has closed.
    const QList<TLogClass> left = {threeRuns()[0], threeRuns()[1], threeRuns()[4], threeRuns()[5]};
    EXPECT_EQ(logBytes(), lines(left));
}

TEST_F(ChartTest, ExportShowsAWriteFailureAndACancelWritesNothing) {
    writeLog(threeRuns());
    open();
    dialogs.cancelSaveFile();
    control<QAction>("itemExport")->trigger();
    EXPECT_EQ(dialogs.count(), 1);

    // The folder does not exist, so the file cannot be created. That makes the write fail without
    // depending on access rights.
    const QString path = cwd.filePath(QStringLiteral("no such folder/log.csv"));
    dialogs.answerSaveFile(path);
    control<QAction>("itemExport")->trigger();
    // One dialog from the cancelled attempt, then the save dialog and the error message of this
    // one.
    ASSERT_EQ(dialogs.count(), 3);
    EXPECT_EQ(dialogs.last().kind, Dialogs::MsgKind::Error);
    EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("Cannot write %1: ").arg(path)))
        << dialogs.last().text.toStdString();
    // There has to be something after the colon, so that the message also gives a reason.
    EXPECT_GT(dialogs.last().text.size(), QStringLiteral("Cannot write %1: ").arg(path).size());
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace

namespace {

// ---- axes that hold on real logs ----

TEST(ChartRange, DatesOutside1990ToTomorrowAreLeftOffAndBlankGroupsNamed) {
    ConnectionLog log;
    const double now = 45400.0;
    const double dates[] = {
        0.0,     std::nan(""), INFINITY, -700000.0, 1e300, 45360.5, 32873.9 /* 31 Dec 1989 */,
        45361.5, now + 1.5};
    for (const double date : dates) {
        auto* record = log.NewRecord();
        record->DateTime = date;
        // A group name of blanks only still gets a series and a readable name. The comparison with
        // 45361.5 is exact, which works because both come from the same literal; not-a-number
        // compares unequal and takes the default group.
        record->GroupName = date == 45361.5 ? "                              " : ChartTest::DefaultGroup;
        record->GroupPercent = 80;
    }
    ChartData data;
    data.load(log, now);
    EXPECT_EQ(data.outsideCount(), 7);
    EXPECT_EQ(data.firstTime(), 45360.5);
    EXPECT_EQ(data.lastTime(), 45361.5);
    EXPECT_EQ(data.groupNames(),
              (QStringList{QStringLiteral("Default Group"), QStringLiteral("(no group)")}));
    ASSERT_EQ(data.series().size(), 2u);
    EXPECT_EQ(data.series()[0]->points.size(), 1u);
    data.clear();
    log.ReleaseAll();
}

// The first and the last date drawn: 1 January 1990 00:00 and one day after now, both included.
TEST(ChartRange, TheEdgesOfTheDrawnDatesAreDrawn) {
    const double now = 45400.25;
    const struct {
        double date;
        bool drawn;
    } cases[] = {{ChartData::EarliestDate, true},
                 {ChartData::EarliestDate - 1.0 / 86400, false},
                 {ChartData::EarliestDate + 1.0 / 86400, true},
                 {now + 1.0, true},
                 {now + 1.0 + 1.0 / 86400, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        ConnectionLog log;
        auto* record = log.NewRecord();
        record->DateTime = c.date;
        record->GroupName = ChartTest::DefaultGroup;
        record->GroupPercent = 80;
        ChartData data;
        data.load(log, now);
        // A date left off makes the data empty and is counted once; a drawn one is not counted.
        // The two numbers together account for the single record.
        EXPECT_EQ(data.isEmpty(), !c.drawn);
        EXPECT_EQ(data.outsideCount(), c.drawn ? 0 : 1);
        if (c.drawn) {
            EXPECT_EQ(data.firstTime(), c.date);
            ASSERT_EQ(data.series().size(), 1u);
            EXPECT_EQ(data.series()[0]->points.size(), 1u);
        }
        data.clear();
    }
}

TEST_F(ChartTest, ANoteCountsTheRecordsWithDatesTheChartLeavesOff) {
    QList<TLogClass> records = threeRuns();
    for (const double date : {0.0, -700000.0, 1e300}) {
        // The arguments are speed, site and time. Each of the three dates lies outside the drawn
        // range for a reason of its own: the day number zero, far too early and far too late.
        TLogClass line = record(1, "a01", date);
        records << line;
    }
    writeLog(records);
    open();
    showChart();
    // The list shows all nine records, the six of the runs and the three with odd dates. Only the
    // chart leaves those three off, and the note tells how many they are.
    EXPECT_EQ(rows(), 9);
    ASSERT_TRUE(chart()->outsideNote()->isVisible());
    EXPECT_EQ(chart()->outsideNote()->text(),
              QStringLiteral("3 records with dates outside 1990 \u2013 today are not drawn"));
    // The axis spans the runs, not the years 0001 to 9999.
    EXPECT_GT(chart()->visibleFrom(), Saturday - 1);
    EXPECT_LT(chart()->visibleTo(), MondayEvening + 1);
}

// A line whose group percent is text is no record: neither a row nor a point, not even of its site.
TEST_F(ChartTest, ALineWhoseGroupPercentDoesNotReadIsNoPoint) {
    QByteArray bytes = lines(threeRuns());
    // The Saturday run's second line: its group percent is text.
    QByteArray broken = run(Saturday + 5.0 / 86400, DefaultGroup, 80, {{"a03", 70}})[0].LogLine();
    broken.replace("\"80\"", "\"eighty\"");
    writeFileBytes(logPath(), bytes + broken);
    open();
    showChart();
    EXPECT_EQ(rows(), 6);
    EXPECT_EQ(window->statusText(), QStringLiteral("1 damaged lines are kept as they are"));
    EXPECT_EQ(drawnPercents(0), (QList<int>{80, 90}));
    // The highest value is 95, from the site a01 on Monday, and not a group's 90: sites count for
    // it too.
    EXPECT_EQ(chart()->data().highestPercent(), 95);
    control<QComboBox>("cmbGroup")->setCurrentIndex(1);
    EXPECT_FALSE(lineNames().contains(QStringLiteral("third.example")));
}

// For the highest value to be shown, the expected top of the axis and the distance of its ticks.
struct ScaleCase {
    double highest;
    double top;
    double step;
};
class ChartValueScale : public ::testing::TestWithParam<ScaleCase> {};
TEST_P(ChartValueScale, AtMostTenRoundTicks) {
    const ValueScale scale = ChartData::valueScale(GetParam().highest);
    EXPECT_DOUBLE_EQ(scale.top, GetParam().top);
    EXPECT_DOUBLE_EQ(scale.step, GetParam().step);
}
// Zero counts as a tick, so 90 with step 10 and 225 with step 25 give exactly ten and are allowed.
// For 240 a step of 25 would need eleven ticks up to 250, so the step becomes 50. In the same way
// 4500 keeps the step 500, while 4600 would need eleven and goes to 1000.
INSTANTIATE_TEST_SUITE_P(Highest, ChartValueScale,
                         ::testing::Values(ScaleCase{120, 120, 20}, ScaleCase{240, 250, 50},
                                           ScaleCase{1000, 1000, 200}, ScaleCase{90, 90, 10},
                                           ScaleCase{225, 225, 25}, ScaleCase{0.37, 0.4, 0.05},
                                           ScaleCase{4500, 4500, 500}, ScaleCase{4600, 5000, 1000}));

// The highest value is given both to a fourth run and to its only site. The top is the axis
// maximum expected on screen, and clipped tells whether the value lies outside the axis and is
// marked at its edge.
struct PercentAxisCase {
    const char* name;
    qint32 highest;
    double top;
    bool clipped;
};
void PrintTo(const PercentAxisCase& c, std::ostream* os) {
    *os << c.name;
}
class ChartPercentAxis : public ChartTest, public ::testing::WithParamInterface<PercentAxisCase> {};
TEST_P(ChartPercentAxis, RoundTicksWholeLabelsAndPointsBeyondAtTheEdge) {
    const PercentAxisCase& c = GetParam();
    writeLog(threeRuns() + run(MondayEvening + 1, Europe, c.highest, {{"a02", c.highest}}));
    open();
    showChart();
    QValueAxis* axis = chart()->valueAxis();
    EXPECT_EQ(axis->min(), 0.0);
    EXPECT_EQ(axis->max(), c.top);
    // The number of ticks is the range divided by the interval, plus one for the tick at zero. The
    // axis starts at zero in all cases.
    EXPECT_LE(axis->max() / axis->tickInterval() + 1, 10.0);
    // The labels as drawn: whole, one per tick.
    const QByteArray svg = chart()->picture("SVG");
    EXPECT_FALSE(svg.contains("\xe2\x80\xa6")) << "an elided label";
    // Each tick's label is looked for as a complete text element, "0 %", "20 %" and so on. A
    // shortened or missing label would not match.
    for (double value = 0; value <= c.top; value += axis->tickInterval())
        EXPECT_TRUE(svg.contains(">" + QByteArray::number(value) + " %<")) << value;
    EXPECT_EQ(chart()->clippedMarkers()->count(), c.clipped ? 1 : 0);
    // The point beyond sits at the edge; its tip tells its true value.
    const int line = 1;
    ASSERT_EQ(lineNames()[line], QStringLiteral("Europe"));
    moveTo(where(line, 1));
    EXPECT_TRUE(chart()->tipText().contains(QStringLiteral("Performance: %1%").arg(c.highest)))
        << chart()->tipText().toStdString();
}
// The axis goes no higher than 1000 in these cases, so 7142 and the largest 32-bit value are
// clipped at the top. A value of -40 is clipped at the bottom; the top is then 120, although the
// highest other value is 95.
INSTANTIATE_TEST_SUITE_P(Highest, ChartPercentAxis,
                         ::testing::Values(PercentAxisCase{"Above200", 240, 300, false},
                                           PercentAxisCase{"FirstRunAtTheDefaultSpeed", 7142, 1000, true},
                                           PercentAxisCase{"Largest", 2147483647, 1000, true},
                                           PercentAxisCase{"Negative", -40, 120, true}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(ChartTest, LonePointsAreMarkersAndGapsBreakTheLine) {
    // One run alone, and two runs of a group in the same second.
    writeLog(run(Saturday, DefaultGroup, 80, {{"a01", 80}}) + run(SundayMorning, Europe, 60, {{"a02", 60}}) +
             run(SundayMorning, Europe, 70, {{"a03", 70}}));
    open();
    showChart();
    EXPECT_EQ(chart()->singleMarkers(0)->count(), 1);
    EXPECT_EQ(chart()->singleMarkers(1)->count(), 2);
    close();

    // Ten daily runs, forty days without, ten more: two stretches, no ramp across the gap.
    QList<TLogClass> records;
    // The second ten days are moved by forty. Day 9 falls on 45309.5 and day 10 on 45350.5, which
    // is 41 days later, against a usual distance of one day.
    for (int day = 0; day < 20; ++day)
        records << run(45300.5 + day + (day >= 10 ? 40 : 0), DefaultGroup, 70 + day % 5, {{"a01", 70}});
    writeLog(records);
    open();
    showChart();
    ASSERT_EQ(chart()->segments(0).size(), 2);
    EXPECT_EQ(chart()->segments(0)[0]->count(), 10);
    EXPECT_EQ(chart()->segments(0)[1]->count(), 10);
    EXPECT_EQ(chart()->singleMarkers(0)->count(), 0);
}

// A year of hourly runs without averaging: a pixel column holds days of runs, so neighbouring drawn
// points lie up to two columns apart, far more than three hours. The line still runs on; only the
// forty days without runs break it.
TEST_F(ChartTest, AYearOfHourlyRunsIsOneLineOnEitherSideOfItsGap) {
    QList<TLogClass> records;
    for (int hour = 0; hour < 365 * 24; ++hour) {
        if (hour >= 150 * 24 && hour < 190 * 24)
            continue;
        // The percent changes from one hour to the next and covers 50 to 90, because 37 and 41
        // have no common divisor. Thinning therefore finds different lowest and highest values to
        // keep.
        const int percent = 50 + (hour * 37) % 41;
        records << run(45292.0 + hour / 24.0 + 0.01, DefaultGroup, percent, {{"a01", percent}});
    }
    writeLog(records);
    open();
    showChart();
    // Below 365 * 3 pixels a column covers more than 8 hours, as 365 * 24 / (365 * 3) = 8. The
    // test proves nothing on a wider plot, so it stops there.
    ASSERT_LT(chart()->plotArea().width(), 365 * 3) << "a column holds several runs";
    const QList<QLineSeries*> stretches = chart()->segments(0);
    ASSERT_EQ(stretches.size(), 2);
    // The first stretch ends before day 150 and the second begins after day 190, so nothing is
    // drawn in the forty days between.
    EXPECT_LT(stretches[0]->at(stretches[0]->count() - 1).x(), 45292.0 + 150);
    EXPECT_GT(stretches[1]->at(0).x(), 45292.0 + 190);
    EXPECT_GT(stretches[0]->count(), 100);
    EXPECT_GT(stretches[1]->count(), 100);
    EXPECT_EQ(chart()->singleMarkers(0)->count(), 0);
}

// ---- series, legend and colours ----

TEST_F(ChartTest, TheGroupLineLiesOnTopAndTheLegendHidesAndShowsLines) {
    writeLog(threeRuns());
    open();
    showChart();
    control<QComboBox>("cmbGroup")->setCurrentIndex(1);
    const QList<QAbstractSeries*> drawnOrder = chart()->view()->chart()->series();
    EXPECT_GT(drawnOrder.indexOf(chart()->lines()[0]), drawnOrder.indexOf(chart()->lines()[1]));
    EXPECT_GT(drawnOrder.indexOf(chart()->lines()[0]), drawnOrder.indexOf(chart()->lines()[2]));

    // The legend's entry: a click on its check box hides the line, and the entry stays to bring it back.
    QListWidget* legend = chart()->legendList();
    QListWidgetItem* entry = legend->item(1);
    ASSERT_EQ(entry->text(), chart()->lines()[1]->name());
    // Changing the check state in code sends the same item change as a click on the box.
    entry->setCheckState(Qt::Unchecked);
    settle();
    EXPECT_FALSE(chart()->lines()[1]->isVisible());
    EXPECT_FALSE(legend->visualItemRect(entry).isEmpty());
    // where() still finds the place of the hidden line's point, but hovering there must no longer
    // give that site's tip.
    moveTo(where(1, 0));
    EXPECT_FALSE(chart()->tipText().contains(QStringLiteral("Site: first.example")));
    entry->setCheckState(Qt::Checked);
    EXPECT_TRUE(chart()->lines()[1]->isVisible());
}

TEST_F(ChartTest, FortyGroupsNeverShareAColourAndADash) {
    // 41 groups, one more than forty, one hour apart. Line i is therefore "Group i", which the
    // legend checks below rely on.
    QList<TLogClass> records;
    for (int group = 0; group < 41; ++group) {
        const QByteArray name = QByteArray("Group ") + QByteArray::number(group);
        records << run(Saturday + group / 24.0, name.leftJustified(30, ' ').constData(), 50 + group,
                       {{"a01", 50}});
    }
    writeLog(records);
    open();
    showChart();
    ASSERT_EQ(chart()->lines().size(), 41);
    // A look is the colour, the pen style and the dash pattern. The pattern is compared only for
    // custom dashes, since a built-in style is already told by its number.
    std::set<std::tuple<QRgb, int, QList<qreal>>> looks;
    for (QLineSeries* line : chart()->lines())
        looks.insert(
            {line->pen().color().rgb(), int(line->pen().style()),
             line->pen().style() == Qt::CustomDashLine ? line->pen().dashPattern() : QList<qreal>()});
    EXPECT_EQ(looks.size(), 41u);

    // The legend lists the names in rows that wrap within the page, and a click on one hides its line.
    QListWidget* legend = chart()->legendList();
    ASSERT_TRUE(legend->isVisible());
    ASSERT_EQ(legend->count(), 41);
    EXPECT_EQ(legend->item(40)->text(), QStringLiteral("Group 40"));
    EXPECT_LE(legend->geometry().right(), chart()->width());
    // The last entry sits lower than the first, so the names have wrapped into more than one row
    // instead of running off the page.
    EXPECT_GT(legend->visualItemRect(legend->item(40)).top(), legend->visualItemRect(legend->item(0)).top());
    // The names are shown in the separate list, so the markers of the chart's own legend have to
    // be hidden or each line would be named twice.
    for (QLegendMarker* marker : chart()->view()->chart()->legend()->markers(chart()->lines()[0]))
        EXPECT_FALSE(marker->isVisible());
    legend->item(3)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(chart()->lines()[3]->isVisible());
    legend->item(3)->setCheckState(Qt::Checked);
    EXPECT_TRUE(chart()->lines()[3]->isVisible());
}

// ---- the rate, averages and ranges ----

TEST_F(ChartTest, TheRateInMbitPerSecondDoesNotFallWhenTheConnectSpeedRises) {
    // Percent and connect speed change in opposite ways: 100 % of 50 Mbit/s and 50 % of 100 Mbit/s
    // are both 50 Mbit/s. In percent the line falls by half, while the rate stays level.
    writeLog(run(Saturday, DefaultGroup, 100, {{"a01", 100}}, "Direct Connection", 50000000) +
             run(MondayEvening, DefaultGroup, 50, {{"a01", 50}}, "Direct Connection", 100000000));
    open();
    showChart();
    auto* show = control<QComboBox>("cmbShow");
    EXPECT_EQ(show->itemText(0), QStringLiteral("Performance (%)"));
    EXPECT_EQ(show->itemText(1), QStringLiteral("Download rate (Mbit/s)"));
    show->setCurrentIndex(1);
    ASSERT_EQ(chart()->drawnPoints(0).size(), 2u);
    EXPECT_DOUBLE_EQ(chart()->drawnPoints(0)[0].value, 50.0);
    EXPECT_DOUBLE_EQ(chart()->drawnPoints(0)[1].value, 50.0);
    EXPECT_TRUE(chart()->valueAxis()->labelFormat().contains(QStringLiteral("Mbit/s")));
    // The change of connect speed is marked on the time axis.
    QScatterSeries* changes = nullptr;
    // The series is found by its name, and the cast relies on that name being given to a scatter
    // series only.
    for (QAbstractSeries* series : chart()->view()->chart()->series())
        if (series->name() == QStringLiteral("Connect speed change"))
            changes = static_cast<QScatterSeries*>(series);
    ASSERT_NE(changes, nullptr);
    // One mark for two runs: the first run has no earlier speed to differ from. The mark has the
    // time of the first run at the new speed and the value 0, which puts it on the time axis.
    ASSERT_EQ(changes->count(), 1);
    EXPECT_EQ(changes->at(0), QPointF(MondayEvening, 0));
    moveTo(where(0, 1));
    EXPECT_TRUE(chart()->tipText().contains(QStringLiteral("\nSpeed: 100 Mbit/s\n")));
    EXPECT_TRUE(chart()->tipText().contains(QStringLiteral("\nDownload rate: 50 Mbit/s\n")));
}

TEST_F(ChartTest, DailyAveragesDrawOnePointPerDayWithItsBand) {
    // Three days of hourly runs: 60 % at night, 90 % by day.
    QList<TLogClass> records;
    for (int hour = 0; hour < 72; ++hour) {
        const int percent = hour % 24 < 12 ? 60 : 90 + hour / 24;
        // The extra 0.01 day, about 14 minutes, keeps every run well inside its hour, so rounding
        // cannot move it into the neighbouring bucket.
        records << run(45360.0 + hour / 24.0 + 0.01, DefaultGroup, percent, {{"a01", percent}});
    }
    writeLog(records);
    open();
    showChart();
    auto* average = control<QComboBox>("cmbAverage");
    EXPECT_EQ(average->itemText(2), QStringLiteral("Daily"));
    average->setCurrentIndex(2);
    const std::vector<ChartPoint>& days = chart()->drawnPoints(0);
    ASSERT_EQ(days.size(), 3u);
    for (int day = 0; day < 3; ++day) {
        EXPECT_DOUBLE_EQ(days[size_t(day)].time, 45360.5 + day);
        // Twelve runs at 60 and twelve at 90, 91 or 92 give averages of 75, 75.5 and 76. Each
        // point stands at the day's noon and not at one of its runs.
        EXPECT_DOUBLE_EQ(days[size_t(day)].value, (60.0 + 90 + day) / 2);
        EXPECT_EQ(days[size_t(day)].low, 60);
        EXPECT_EQ(days[size_t(day)].high, 90 + day);
        EXPECT_EQ(days[size_t(day)].count, 24);
    }
    ASSERT_NE(chart()->band(0), nullptr);
    EXPECT_EQ(chart()->band(0)->upperSeries()->count(), 3);
    // The band runs between the lowest and the highest value of each day, so its second lower
    // point is the 60 % of the second day, again at noon.
    EXPECT_EQ(chart()->band(0)->lowerSeries()->at(1), QPointF(45361.5, 60));
    moveTo(where(0, 1));
    EXPECT_TRUE(chart()->tipText().contains(QStringLiteral("Average: 75.5% (lowest 60%, highest 91%)")))
        << chart()->tipText().toStdString();
    average->setCurrentIndex(1);
    // Index 1 averages by the hour. With one run in each of the 72 hours this gives as many points
    // as there are runs.
    EXPECT_EQ(chart()->drawnPoints(0).size(), 72u);
    average->setCurrentIndex(0);
    // Without averaging a point has no range of values, so there is no band object at all.
    EXPECT_EQ(chart()->band(0), nullptr);
}

// Hourly and weekly averages: the hour or the week (from Monday 00:00) a run falls in, the middle of
// it as the point's time, and the bucket the tip names.
struct AverageCase {
    const char* name;
    ChartData::Average average;
    std::vector<std::pair<double, int>> runs; // date-time and group percent
    struct Bucket {
        double time;
        int count;
        double value, low, high;
        const char* tip; // the tip's first line
    };
    std::vector<Bucket> buckets;
};
void PrintTo(const AverageCase& c, std::ostream* os) {
    *os << c.name;
}

class ChartAverages : public ::testing::TestWithParam<AverageCase> {
protected:
    void SetUp() override {
        LocaleFormat::setLocaleForTest(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }
    void TearDown() override { LocaleFormat::resetForTest(); }
    ConnectionLog log;
};

TEST_P(ChartAverages, ARunFallsInItsBucketAndTheTipNamesIt) {
    const AverageCase& c = GetParam();
    for (const auto& [date, percent] : c.runs) {
        auto* record = log.NewRecord();
        record->DateTime = date;
        record->GroupName = ChartTest::DefaultGroup;
        record->GroupPercent = percent;
    }
    ChartData data;
    data.load(log, 45400.0);
    // The kind is set on the data as well as passed to averages() below, because tipText() and
    // usualSpacing() take no kind of their own.
    data.setAverage(c.average);
    ASSERT_EQ(data.series().size(), 1u);
    const ChartSeries& series = *data.series()[0];
    const std::vector<ChartPoint> points = data.averages(series, c.average);
    ASSERT_EQ(points.size(), c.buckets.size());
    for (size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(points[i].time, c.buckets[i].time, 1e-9);
        EXPECT_EQ(points[i].count, c.buckets[i].count);
        EXPECT_DOUBLE_EQ(points[i].value, c.buckets[i].value);
        EXPECT_DOUBLE_EQ(points[i].low, c.buckets[i].low);
        EXPECT_DOUBLE_EQ(points[i].high, c.buckets[i].high);
        // Only the first line of the tip is compared, the one that names the bucket. The en dash
        // in it makes this a comparison of UTF-8 text.
        EXPECT_EQ(data.tipText(series, points[i]).section(u'\n', 0, 0).toStdString(), c.buckets[i].tip);
    }
    // A gap of three buckets breaks the line.
    EXPECT_DOUBLE_EQ(data.usualSpacing(series), c.average == ChartData::Average::Hourly ? 1.0 / 24 : 7.0);
    data.clear();
}

constexpr double Monday11March = 45362.0;
constexpr double Minute = 1.0 / 1440;

// The hourly runs at 23:10 and 23:50 share a bucket and average (70 + 90) / 2 = 80, while 22:50
// and 00:10 fall on either side. In the weekly case Sunday 20:00 is four hours before Monday 00:00
// and still counts for the old week. A week's middle is 3.5 days after its start, which is
// Thursday noon.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ChartAverages,
    ::testing::Values(
        AverageCase{"Hourly",
                    ChartData::Average::Hourly,
                    {{Monday11March + (22 * 60 + 50) * Minute, 60},
                     {Monday11March + (23 * 60 + 10) * Minute, 70},
                     {Monday11March + (23 * 60 + 50) * Minute, 90},
                     {Monday11March + 1 + 10 * Minute, 50}},
                    {{Monday11March + 22.5 / 24, 1, 60, 60, 60, "Hour: 11/03/2024 22:00 \u2013 23:00"},
                     {Monday11March + 23.5 / 24, 2, 80, 70, 90, "Hour: 11/03/2024 23:00 \u2013 00:00"},
                     {Monday11March + 1 + 0.5 / 24, 1, 50, 50, 50, "Hour: 12/03/2024 00:00 \u2013 01:00"}}},
        // Sunday evening belongs to the week before; Monday morning starts a week.
        AverageCase{"Weekly",
                    ChartData::Average::Weekly,
                    {{Monday11March - 4.0 / 24, 60},
                     {Monday11March + 8.0 / 24, 70},
                     {Monday11March + 7 - 4.0 / 24, 90},
                     {Monday11March + 7 + 8.0 / 24, 50}},
                    {{Monday11March - 7 + 3.5, 1, 60, 60, 60, "Week from: 04/03/2024 (Monday)"},
                     {Monday11March + 3.5, 2, 80, 70, 90, "Week from: 11/03/2024 (Monday)"},
                     {Monday11March + 7 + 3.5, 1, 50, 50, 50, "Week from: 18/03/2024 (Monday)"}}}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(ChartTest, TimeRangesAndPanning) {
    // The ranges are counted back from the present, so this test uses the real clock and places
    // its runs relative to it.
    const double now = NowDateTime();
    writeLog(run(now - 20, DefaultGroup, 70, {{"a01", 70}}) + run(now - 3, DefaultGroup, 80, {{"a01", 80}}) +
             run(now - 2.0 / 24, DefaultGroup, 90, {{"a01", 90}}));
    open();
    showChart();
    auto* range = control<QComboBox>("cmbRange");
    EXPECT_EQ(range->itemText(1), QStringLiteral("Last 24 hours"));
    range->setCurrentIndex(1);
    EXPECT_NEAR(chart()->visibleTo() - chart()->visibleFrom(), 1.0, 1e-9);
    // The newest run is two hours old and the tolerance is one hour, so this also shows that the
    // range ends at the present and not at the last run.
    EXPECT_NEAR(chart()->visibleTo(), now, 1.0 / 24);
    range->setCurrentIndex(2);
    EXPECT_NEAR(chart()->visibleTo() - chart()->visibleFrom(), 7.0, 1e-9);
    range->setCurrentIndex(0);
    const double fullFrom = chart()->visibleFrom();

    // Zoomed in, Shift+wheel and a right-button drag move the span without changing its width.
    chart()->zoomTo(now - 10, now - 5);
    // An angle of 120 is one wheel notch. With Shift it moves the five-day span by a tenth, half a
    // day, towards earlier times.
    QWheelEvent event(QPointF(100, 100), viewport()->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport(), &event);
    EXPECT_NEAR(chart()->visibleFrom(), now - 10.5, 1e-9);
    EXPECT_NEAR(chart()->visibleTo(), now - 5.5, 1e-9);
    // The arrow keys, once a click has given the chart the focus.
    Controls::click(viewport(), QPoint(5, 5));
    chart()->view()->setFocus(Qt::MouseFocusReason);
    // The arrow keys move by the same tenth of the span, and one step in each direction cancels
    // out.
    const double before = chart()->visibleFrom();
    QTest::keyClick(chart()->view(), Qt::Key_Right);
    EXPECT_NEAR(chart()->visibleFrom(), before + 0.5, 1e-9);
    QTest::keyClick(chart()->view(), Qt::Key_Left);
    EXPECT_NEAR(chart()->visibleFrom(), before, 1e-9);
    // Never past the log's start.
    for (int i = 0; i < 40; ++i)
        chart()->panBy(-0.5);
    // The steps add up to far more than there is to the left. The span has to stop exactly at the
    // start of the full view and keep its five days, and not shrink against the edge.
    EXPECT_DOUBLE_EQ(chart()->visibleFrom(), fullFrom);
    EXPECT_NEAR(chart()->visibleTo() - chart()->visibleFrom(), 5.0, 1e-9);
}

// ---- time zones ----

// The process's zone for one test: the machine's own is often UTC, which hides a swapped sign.
class ScopedZone {
public:
    // Remembers whether TZ was set at all as well as its value, because an unset variable and an
    // empty one are different things to restore. tzset() makes the C library read the variable
    // again; the destructor needs it for the same reason.
    explicit ScopedZone(const char* zone)
        : m_old(qgetenv("TZ"))
        , m_had(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedZone() {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    // A copy would put the old zone back when it is destroyed, while the first object still counts
    // on the new one.
    ScopedZone(const ScopedZone&) = delete;
    ScopedZone& operator=(const ScopedZone&) = delete;

private:
    QByteArray m_old;
    bool m_had;
};

// The date-time is local time, and the timestamp is the text expected for it with the zone's UTC
// offset on that day.
struct ZoneCase {
    const char* zone;
    double dateTime;
    const char* timestamp;
};
void PrintTo(const ZoneCase& c, std::ostream* os) {
    *os << c.zone << ' ' << c.timestamp;
}
class ChartZones : public ChartTest, public ::testing::WithParamInterface<ZoneCase> {};
TEST_P(ChartZones, TheCsvTimestampAndTheTimeAxisFollowTheLocalZone) {
    const ZoneCase& c = GetParam();
    // The zone is set before any record or window is made and lasts to the end of the test, so
    // writing, loading and drawing all see the same one.
    const ScopedZone zone(c.zone);
    TLogClass line = record(512000, "a01", c.dateTime);
    // The 3 is the record's download time in seconds, the column before the timestamp. Including
    // it and the line end pins the timestamp to its place in the row.
    EXPECT_TRUE(LogExport::csvRow(line).endsWith(QByteArray(",3,") + c.timestamp + "\r\n"))
        << LogExport::csvRow(line).toStdString();

    // A run at local midnight sits on the axis' midnight line, named by its day.
    writeLog(run(June1st2026 - 1, DefaultGroup, 70, {{"a01", 70}}) +
             run(June1st2026, DefaultGroup, 80, {{"a01", 80}}) +
             run(June1st2026 + 1, DefaultGroup, 90, {{"a01", 90}}));
    open();
    showChart();
    // The span reaches equally far on both sides of midnight, so midnight has to lie in the middle
    // of the plot. An offset slipping into the drawing would move it.
    chart()->zoomTo(June1st2026 - 0.6, June1st2026 + 0.6);
    // begin() and end() come from separate calls, so this relies on timeTicks() giving out a
    // reference to one list and not a new copy each time.
    const auto tick = std::find_if(chart()->timeTicks().begin(), chart()->timeTicks().end(),
                                   [](const TimeTick& t) { return t.label == QStringLiteral("01 Jun"); });
    ASSERT_NE(tick, chart()->timeTicks().end());
    EXPECT_EQ(tick->time, June1st2026);
    const auto& points = chart()->drawnPoints(0);
    // The run at midnight is found by its percent, as 80 occurs only once. Its index is needed
    // again below to hover over it.
    const auto midnight =
        std::find_if(points.begin(), points.end(), [](const ChartPoint& p) { return p.percent == 80; });
    ASSERT_NE(midnight, points.end());
    EXPECT_EQ(midnight->time, tick->time);
    const QRectF plot = chart()->plotArea();
    EXPECT_NEAR(chart()->positionOf(0, *midnight).x(), plot.left() + plot.width() / 2, 1.0);
    moveTo(where(0, int(midnight - points.begin())));
    EXPECT_TRUE(chart()->tipText().contains(QStringLiteral("Time: 00:00:00")))
        << chart()->tipText().toStdString();
}
// All offsets include half an hour, so a lost half hour shows as well as a swapped sign. St John's
// appears twice because its offset is -03:30 in March and -02:30 in July.
INSTANTIATE_TEST_SUITE_P(Offsets, ChartZones,
                         ::testing::Values(ZoneCase{"Asia/Kolkata", 45360.5, "2024-03-09T12:00:00+05:30"},
                                           ZoneCase{"America/St_Johns", 45360.5, "2024-03-09T12:00:00-03:30"},
                                           ZoneCase{"America/St_Johns", 45474.25,
                                                    "2024-07-01T06:00:00-02:30"}),
                         [](const auto& tested) {
                             // The names are chosen by index: zone names contain a slash, which
                             // GoogleTest does not allow in a test name, and one zone is used
                             // twice. A new case needs its own name here.
                             return std::string(tested.index == 0   ? "Kolkata"
                                                : tested.index == 1 ? "StJohnsWinter"
                                                                    : "StJohnsSummer");
                         });

} // namespace
