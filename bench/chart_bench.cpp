// SPDX-License-Identifier: GPL-3.0-or-later
// The report window's chart page over a generated log of 1,000,000 lines in a temporary folder,
// offscreen: from the loaded records to a drawn chart, a wheel zoom until the chart is drawn again,
// choosing a group (one line per site), switching all groups to daily and to hourly averages and to the
// time of day, and the resident memory the chart adds per record.
//
//   chart.open_1m, chart.zoom_1m, chart.choose_group_1m, chart.average_daily_1m, chart.average_hourly_1m,
//   chart.time_of_day_1m, chart.bytes_per_record

#include "ReportLog.h"
#include "data/Placement.h"
#include "log/ConnLog.h"
#include "look/Resources.h"
#include "platform/widgets/DialogRecorder.h"
#include "report/ChartPage.h"
#include "report/ReportWindow.h"
#include "report/TimeOfDayView.h"
#include "support/TempDir.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QWheelEvent>
#include <QtCharts/QChartView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace {

// Used both to generate the log and to check it after loading, so the metric names ending in 1m
// hold only while this stays at one million.
constexpr int Lines = 1000000;
// With three rounds, median() picks index 1 of the sorted values, so a single slow round does not
// set the figure.
constexpr int Rounds = 3;
// Wheel steps per round; over three rounds they give 27 samples, of which median() takes index 13.
constexpr int Zooms = 9;

// Reads the second field of statm, the resident pages, and multiplies it by the page size: 1000
// pages of 4096 bytes give 4,096,000. Returns 0 if the file can't be opened or has fewer than two
// fields.
long residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * sysconf(_SC_PAGESIZE) : 0;
}

// Lets pending layouts happen, then draws the chart's view at once.
void drawn(ChartPage* page) {
    QCoreApplication::processEvents();
    // repaint() paints before it returns, while update() would only queue the work, so a timer
    // read after this call includes the drawing.
    page->view()->viewport()->repaint();
}

double seconds(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e9;
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty; with an
// even count the upper of the two middle values is returned.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const UserFolders folders;
    // Has to be set before QApplication is constructed, because the platform plugin is chosen
    // there. The last argument 0 keeps a value already in the environment, so the bench can also
    // be run on a real display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    InitResources();
    TempCwd cwd;
    const ReportPlacement placement{cwd.filePath(QStringLiteral("quorizer.wqz"))};
    ReportLog::addSites();
    ReportLog::writeLog(Lines);
    DialogRecorder dialogs;
    ConnectionLog log;

    std::vector<double> opens, zooms, chooses, averages, hourlies, timesOfDay;
    double bytesPerRecord = 0;
    for (int round = 0; round < Rounds; ++round) {
        // Each round gets a new window and so an unopened chart, while the log object is shared by
        // the rounds.
        auto window = std::make_unique<TfmReport>(nullptr, log, placement);
        window->show();
        QCoreApplication::processEvents();
        // A short or doubled load would make the later times meaningless, so the bench stops
        // before it measures anything on the chart.
        if (log.RecordCount() != Lines) {
            std::fprintf(stderr, "chart_bench: %d records listed, %d expected\n", log.RecordCount(), Lines);
            return 1;
        }
        auto* pages = window->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        auto* page = window->findChild<ChartPage*>();

        // The chart gives the heap's free pages back; so does the baseline, so that only what the chart
        // keeps is counted.
        malloc_trim(0);
        const long before = residentBytes();
        QElapsedTimer timer;
        timer.start();
        // Switching to the second tab is the first time the chart page is shown in this window;
        // loading the records is already over and is not part of the figure.
        pages->setCurrentIndex(1);
        drawn(page);
        opens.push_back(seconds(timer));
        // Keeps the largest growth of the rounds, since later rounds can reuse memory the process
        // already holds and so show less. A growth of 40,000,000 bytes would give 40 bytes per
        // record.
        bytesPerRecord = std::max(bytesPerRecord, double(residentBytes() - before) / Lines);
        if (page->lines().isEmpty() || page->drawnPoints(0).empty()) {
            std::fprintf(stderr, "chart_bench: nothing drawn\n");
            return 1;
        }

        QWidget* viewport = page->view()->viewport();
        const QRectF plot = page->plotArea();
        for (int zoom = 0; zoom < Zooms; ++zoom) {
            // Spreads the pointer over the plot without touching its edges: step 0 is at 1/10 of
            // the width, step 8 at 9/10. The zoom is not reset between steps, so each one starts
            // from the previous view.
            const QPointF at(plot.left() + plot.width() * (zoom + 1) / (Zooms + 1), plot.center().y());
            // An angle delta of 120 is one notch of an ordinary wheel in Qt's units of an eighth
            // of a degree; being positive, it turns away from the user.
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            timer.restart();
            QApplication::sendEvent(viewport, &wheel);
            drawn(page);
            zooms.push_back(seconds(timer));
        }
        // Undone outside the timer, so the group and average steps start from the full range.
        page->resetZoom();

        auto* groups = page->findChild<QComboBox*>(QStringLiteral("cmbGroup"));
        timer.restart();
        groups->setCurrentIndex(1);
        drawn(page);
        chooses.push_back(seconds(timer));

        // Back to all groups, and drawn before the timer restarts, so that this redraw is not
        // charged to the daily averages.
        groups->setCurrentIndex(0);
        drawn(page);
        auto* average = page->findChild<QComboBox*>(QStringLiteral("cmbAverage"));
        timer.restart();
        average->setCurrentIndex(2);
        drawn(page);
        averages.push_back(seconds(timer));
        // A first point made from fewer than two records would mean that raw records are still
        // drawn, or that nothing was averaged, and the time would not be that of averaging.
        if (page->drawnPoints(0).empty() || page->drawnPoints(0).front().count < 2) {
            std::fprintf(stderr, "chart_bench: no daily averages drawn\n");
            return 1;
        }
        timer.restart();
        // Goes straight from daily to hourly, so this figure is for changing one average to
        // another, not for turning averaging on.
        average->setCurrentIndex(1);
        drawn(page);
        hourlies.push_back(seconds(timer));
        if (page->drawnPoints(0).empty()) {
            std::fprintf(stderr, "chart_bench: no hourly averages drawn\n");
            return 1;
        }
        average->setCurrentIndex(0);
        drawn(page);

        auto* view = page->findChild<QComboBox*>(QStringLiteral("cmbView"));
        timer.restart();
        view->setCurrentIndex(1);
        QCoreApplication::processEvents();
        // The time-of-day view is a widget of its own, so drawn(), which repaints the chart's
        // view, would not measure it.
        page->timeOfDay()->repaint();
        timesOfDay.push_back(seconds(timer));
        if (page->timeOfDay()->grid().total == 0) {
            std::fprintf(stderr, "chart_bench: an empty time-of-day grid\n");
            return 1;
        }
        view->setCurrentIndex(0);
        window->close();
    }

    // Figures are printed after the last round, so a run that fails a check on the way prints
    // none.
    std::printf("chart.open_1m: %.3f s\n", median(opens));
    std::printf("chart.zoom_1m: %.3f s\n", median(zooms));
    std::printf("chart.choose_group_1m: %.3f s\n", median(chooses));
    std::printf("chart.average_daily_1m: %.3f s\n", median(averages));
    std::printf("chart.average_hourly_1m: %.3f s\n", median(hourlies));
    std::printf("chart.time_of_day_1m: %.3f s\n", median(timesOfDay));
    std::printf("chart.bytes_per_record: %.1f bytes\n", bytesPerRecord);
    return 0;
}
