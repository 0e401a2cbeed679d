// SPDX-License-Identifier: GPL-3.0-or-later
// The report window over a generated log of 1,000,000 lines in a temporary folder, offscreen: opening
// (window, load, first paint), a heading click until the list is repainted, closing with the rewrite,
// Clear Log answered Yes, and how many rows a scroll paints.
//
//   report.open_1m, report.sort_click_1m, report.close_rewrite_1m, report.clear_1m,
//   report.rows_painted_per_scroll, report.visible_rows

#include "ReportLog.h"
#include "data/Placement.h"
#include "log/ConnLog.h"
#include "look/Resources.h"
#include "platform/widgets/DialogRecorder.h"
#include "report/HeaderControl.h"
#include "report/LogListView.h"
#include "report/LogRowDelegate.h"
#include "report/ReportWindow.h"
#include "support/TempDir.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Written to the log and then expected back from each opening in the rounds; the metric names say
// 1m and depend on it.
constexpr int Lines = 1000000;
constexpr int Rounds = 3;

LogListView* listOf(TfmReport* window) {
    return window->findChild<LogListView*>(QStringLiteral("lstLog"));
}
LogRowDelegate* delegateOf(TfmReport* window) {
    return qobject_cast<LogRowDelegate*>(listOf(window)->itemDelegate());
}

// Runs the event loop until the list has painted rows beyond `count`.
void waitForPaint(TfmReport* window, quint64 count) {
    LogRowDelegate* delegate = delegateOf(window);
    QElapsedTimer guard;
    guard.start();
    // Handles events in slices of up to 5 ms until new rows are painted. After 30 seconds it
    // returns without an error, so a list that fails to repaint shows up as a time of about 30 s
    // and not as a hang.
    while (delegate->paintCount() <= count && guard.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Clicks the middle of the heading, away from the edges where a drag would resize it: a section
// starting at 200 and 80 wide is hit at 240. The events go to the viewport, where a scroll area
// takes its mouse input.
void clickHeading(TfmReport* window, int section) {
    auto* heading = window->findChild<HeaderControl*>(QStringLiteral("HeaderControl1"));
    QWidget* viewport = heading->viewport();
    const QPoint pos(heading->sectionViewportPosition(section) + heading->sectionSize(section) / 2,
                     heading->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, pos, viewport->mapToGlobal(pos), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    // By the time of a release the button is no longer held, hence NoButton for the state, while
    // the press reports LeftButton for both.
    QMouseEvent release(QEvent::MouseButtonRelease, pos, viewport->mapToGlobal(pos), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
}

// Times construction, showing and the first painted rows, and hands the time back through seconds.
// A new window has a new delegate, so waiting for a count above 0 is enough.
std::unique_ptr<TfmReport> open(ConnectionLog& log, const ReportPlacement& placement, double& seconds) {
    QElapsedTimer timer;
    timer.start();
    auto window = std::make_unique<TfmReport>(nullptr, log, placement);
    window->show();
    waitForPaint(window.get(), 0);
    seconds = double(timer.nsecsElapsed()) / 1e9;
    return window;
}

// Sorts its own copy and returns the upper middle value, so the list must not be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const UserFolders folders;
    // Needed before QApplication, which picks its platform plugin on construction; a value already
    // set is kept.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    InitResources();
    TempCwd cwd;
    const ReportPlacement placement{cwd.filePath(QStringLiteral("quorizer.wqz"))};
    ReportLog::addSites();
    ReportLog::writeLog(Lines);
    DialogRecorder dialogs;
    ConnectionLog log;

    std::vector<double> opens, sorts, closes;
    for (int round = 0; round < Rounds; ++round) {
        double seconds = 0;
        auto window = open(log, placement, seconds);
        opens.push_back(seconds);
        // Checked on each opening, so a close that rewrote the log with lines missing is noticed
        // in the next round.
        if (log.RecordCount() != Lines) {
            std::fprintf(stderr, "report_bench: %d records listed, %d expected\n", log.RecordCount(), Lines);
            return 1;
        }

        QElapsedTimer timer;
        // Read before the click, so that waitForPaint() waits for rows painted after it and is not
        // satisfied by those of the opening.
        const quint64 painted = delegateOf(window.get())->paintCount();
        timer.start();
        clickHeading(window.get(), 4); // Speed
        waitForPaint(window.get(), painted);
        sorts.push_back(double(timer.nsecsElapsed()) / 1e9);

        timer.restart();
        // The rewrite runs inside close(), so the timer is read right after it; destroying the
        // window at the end of the round is not counted.
        window->close();
        closes.push_back(double(timer.nsecsElapsed()) / 1e9);
    }

    double seconds = 0;
    // One more window for scrolling and clearing; its opening time is not added to the medians.
    auto window = open(log, placement, seconds);
    LogListView* list = listOf(window.get());
    LogRowDelegate* delegate = delegateOf(window.get());
    constexpr int Scrolls = 20;
    quint64 scrolled = 0;
    for (int i = 0; i < Scrolls; ++i) {
        const quint64 before = delegate->paintCount();
        // Twenty steps of 997 come to 19,940, far from the end of a million lines, so the bar can
        // move the full distance each time.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() + 997);
        // Paints at once, so the rise in the delegate's count belongs to this scroll and is not
        // merged with the next one.
        list->viewport()->repaint();
        scrolled += delegate->paintCount() - before;
    }

    // The answer has to be ready before the call below, because the question is asked while
    // itemClearLogClick() runs.
    dialogs.answerMessage(Dialogs::MsgResult::Yes);
    QElapsedTimer timer;
    timer.start();
    window->itemClearLogClick();
    // Lets the events queued by the clearing, such as the list's repaint, run before the time is
    // taken.
    QCoreApplication::processEvents();
    const double clear = double(timer.nsecsElapsed()) / 1e9;
    window->close();

    std::printf("report.open_1m: %.3f s\n", median(opens));
    std::printf("report.sort_click_1m: %.3f s\n", median(sorts));
    std::printf("report.close_rewrite_1m: %.3f s\n", median(closes));
    std::printf("report.clear_1m: %.3f s\n", clear);
    // The mean over the twenty scrolls: 500 rows painted in total print as 25.0. Set beside the
    // visible rows, it shows whether a scroll paints more than fits the view.
    std::printf("report.rows_painted_per_scroll: %.1f rows\n", double(scrolled) / Scrolls);
    // Whole rows only, as the integer division drops a partly visible last one: a height of 410
    // with rows of 20 gives 20. The window is closed but not yet destroyed, so the list can still
    // be asked.
    std::printf("report.visible_rows: %d rows\n", list->viewport()->height() / LogRowDelegate::RowHeight);
    return 0;
}
