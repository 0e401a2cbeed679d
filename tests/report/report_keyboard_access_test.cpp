// SPDX-License-Identifier: GPL-3.0-or-later
// The report from the keyboard and for screen readers: the Sort menu sorts as a heading click does,
// the quick tip says so, the rows and headings are exposed with their texts, and the chart sums itself up.
#include "report/ChartPage.h"
#include "report/ChartSummary.h"
#include "report/ReportFixture.h"

#include "data/DateTime.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QChartView>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

namespace {

// Drives the report window through its menu actions and Qt's accessibility interfaces, then
// compares the outcome with the rows, the heading and the chart page. Each test writes its log
// before opening the window, because the records are read while the window is being constructed.
// The sorting checks identify rows by their speeds, so the records of one test are given different
// speeds. Menu items are looked up by an object name built from the column number, and a name that
// does not exist gives a null pointer.
QAction* sortItem(QWidget* window, int column) {
    return window->findChild<QAction*>(QStringLiteral("itemSort%1").arg(column));
}

} // namespace

class ReportKeyboard : public ReportTest {};

TEST_F(ReportKeyboard, TheSortMenuSortsEachColumnBothWaysAsTheHeadingDoes) {
    // Speeds 20, 10, 30 with dates in the other order, so that Speed and Date sort differently.
    writeLog({record(20, "a01", 45362.5), record(10, "a02", 45361.5), record(30, "a03", 45360.5)});
    open();
    auto* menu = window->findChild<QMenu*>(QStringLiteral("Sort1"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QStringLiteral("&Sort"));
    // One item per column, in column order, each mnemonic its own.
    QStringList mnemonics;
    for (int column = 0; column < LogColumnCount; ++column) {
        QAction* item = sortItem(window.get(), column);
        ASSERT_NE(item, nullptr) << column;
        // value() returns null for an index past the end, so a menu with too few items fails the
        // comparison and is not read out of bounds.
        EXPECT_EQ(menu->actions().value(column), item);
        EXPECT_EQ(QString(item->text()).remove(u'&'), ConnectionLog::ColumnName(column));
        const qsizetype amp = item->text().indexOf(u'&');
        // This must stop the test: with no ampersand indexOf() gives -1, and mid(0, 1) would then
        // take the first letter for a mnemonic.
        ASSERT_GE(amp, 0) << item->text().toStdString();
        mnemonics << item->text().mid(amp + 1, 1).toLower();
    }
    // Two items sharing a letter would collapse into one entry here and leave fewer than
    // LogColumnCount. The letters were lower-cased first, so a difference in case does not hide a
    // clash.
    mnemonics.removeDuplicates();
    EXPECT_EQ(mnemonics.size(), LogColumnCount);

    // Speed (column 4): the menu gives the order a heading click gives, and again the other way.
    const int speed = 4;
    sortItem(window.get(), speed)->trigger();
    const QList<qint64> first = rowSpeeds();
    // Either direction is accepted for the first sort; the rest of the test only needs the next
    // one to be its exact reverse.
    EXPECT_TRUE(first == (QList<qint64>{10, 20, 30}) || first == (QList<qint64>{30, 20, 10}));
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" milliseconds to sort")));
    EXPECT_EQ(selectedRow(), 0);
    sortItem(window.get(), speed)->trigger();
    QList<qint64> reversed = first;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(rowSpeeds(), reversed);
    // Two menu sorts have turned the direction round and back, so a third sort, now from the
    // heading, has to give the first order again.
    clickHeading(speed);
    EXPECT_EQ(rowSpeeds(), first) << "the menu and the heading share one direction per column";
    EXPECT_TRUE(window->logChanged());

    // Date (column 0) sorts by date, not by speed.
    sortItem(window.get(), 0)->trigger();
    const QList<qint64> byDate = rowSpeeds();
    // By ascending date the speeds read 30, 10, 20. Neither this nor its reverse is an order by
    // speed, so sorting the wrong column cannot pass.
    EXPECT_TRUE(byDate == (QList<qint64>{30, 10, 20}) || byDate == (QList<qint64>{20, 10, 30}));
}

TEST_F(ReportKeyboard, TheQuickTipTellsTheKeyboardWay) {
    EXPECT_TRUE(TfmReport::TipText(0).contains(QStringLiteral("Sort menu (Alt+S)")));
    writeLog({record(10)});
    open();
    EXPECT_EQ(label("lblTip"), TfmReport::TipText(0));
}

TEST_F(ReportKeyboard, RowsAndHeadingsAreExposedWithTheirTexts) {
    writeLog({record(56000, "a01", 45360.5), record(33600, "a02", 45361.25)});
    open();
    QAccessibleInterface* listIface = QAccessible::queryAccessibleInterface(list());
    ASSERT_NE(listIface, nullptr);
    EXPECT_EQ(listIface->text(QAccessible::Name), QStringLiteral("Performance list"));
    ASSERT_EQ(listIface->childCount(), 2);
    const QString row = listIface->child(1)->text(QAccessible::Name);
    // The fraction .25 of a day is 06:00, and 33600 bit/s is shown as 33.6 kbit/s. Only the date
    // goes through DateToStr(), so the expected text follows its format.
    EXPECT_EQ(row, QStringLiteral(
                       "Date: %1, Day: Sunday, Time: 06:00, Service: Direct Connection, Speed: 33.6 kbit/s, "
                       "Performance: 85%, Group: Default Group, Group %: 80%, Tweak: -2")
                       .arg(DateToStr(45361.25)));

    QAccessibleInterface* headingIface = QAccessible::queryAccessibleInterface(heading());
    ASSERT_NE(headingIface, nullptr);
    ASSERT_EQ(headingIface->childCount(), LogColumnCount);
    for (int column = 0; column < LogColumnCount; ++column) {
        QAccessibleInterface* section = headingIface->child(column);
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(section->role(), QAccessible::ColumnHeader);
        EXPECT_EQ(section->text(QAccessible::Name), ConnectionLog::ColumnName(column));
        EXPECT_EQ(section->parent(), headingIface);
        // child() and indexOfChild() have to be inverses of each other, or a client walking from a
        // section to its neighbour would land on the wrong column.
        EXPECT_EQ(headingIface->indexOfChild(section), column);
        EXPECT_TRUE(headingIface->rect().contains(section->rect().center())) << column;
    }
    // Pressing a heading through its action sorts as a click does.
    QAccessibleActionInterface* press = headingIface->child(4)->actionInterface();
    ASSERT_NE(press, nullptr);
    press->doAction(QAccessibleActionInterface::pressAction());
    // The sort sets the caption, so waiting for it proves that the action has run before the rows
    // are read.
    ASSERT_TRUE(
        waitFor([this] { return window->windowTitle().endsWith(QStringLiteral("milliseconds to sort")); }));
    const QList<qint64> speeds = rowSpeeds();
    EXPECT_TRUE(speeds == (QList<qint64>{33600, 56000}) || speeds == (QList<qint64>{56000, 33600}));
}

TEST_F(ReportKeyboard, TheChartSumsItselfUp) {
    // Two groups: Default Group's runs at 80 % then 60 %, Europe's one run at 95 %.
    TLogClass europe = record(20, "a02", 45362.5);
    // The name is padded with spaces as stored; the summary expected below shows it without them.
    europe.GroupName = "Europe                        ";
    europe.GroupPercent = 95;
    TLogClass later = record(30, "a01", 45361.5);
    later.GroupPercent = 60;
    writeLog({record(10, "a01", 45360.5), later, europe});
    open();
    auto* pages = control<QTabWidget>("PageControl1");
    auto* chart = window->findChild<ChartPage*>();
    ASSERT_NE(chart, nullptr);
    pages->setCurrentWidget(chart);
    // The description is read only once the chart is no longer stale, as the page may still be
    // catching up after it becomes the current one.
    ASSERT_TRUE(waitFor([chart] { return !chart->isStale(); }));
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(chart->view());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->text(QAccessible::Name), QStringLiteral("Performance Chart"));
    // The speed changes follow the dates across both groups: 10, 30, then 20. Both gaps last
    // exactly one day, and the earlier one is reported.
    EXPECT_EQ(view->text(QAccessible::Description),
              QStringLiteral(
                  "Performance of 2 groups from %1 to %2. Default Group: latest 60 %, average 80 % over 1 "
                  "run on 10 bit/s, 60 % over 1 run on 30 bit/s. Europe: latest 95 %, average 95 % over 1 "
                  "run on 20 bit/s. Speed changes: 10 \u2192 30 bit/s on %3, 30 \u2192 20 bit/s on %2. "
                  "Longest gap: 1 day, from %1 12:00 to %3 12:00.")
                  .arg(DateToStr(45360.5), DateToStr(45362.5), DateToStr(45361.5)));

    // A chosen group: its line and one per site.
    auto* groups = chart->findChild<QComboBox*>(QStringLiteral("cmbGroup"));
    ASSERT_NE(groups, nullptr);
    groups->setCurrentIndex(1);
    EXPECT_TRUE(
        view->text(QAccessible::Description)
            .startsWith(QStringLiteral("Performance of 1 group and 1 site from %1").arg(DateToStr(45360.5))))
        << view->text(QAccessible::Description).toStdString();
    // The site line takes the run's own performance, 85 %, and not the group's percentage, which
    // is 60 % for the latest run.
    EXPECT_TRUE(view->text(QAccessible::Description).contains(QStringLiteral("first.example: latest 85 %")));
}
