// SPDX-License-Identifier: GPL-3.0-or-later
// A 1 GiB site run through the whole main window (offscreen), against the curl program downloading
// the same address, side by side; and how often the download bar was repainted during the run.
// The server is a child process sending from a memory file, so that its work is not counted as ours.
//
//   run.throughput, run.curl_throughput, run.vs_curl_throughput, run.repaints_1gib

#include "measure/AnalysisRun.h"
#include "measure/ConnectionMonitor.h"
#include "measure/ResultDisplay.h"

#include "data/GroupList.h"
#include "data/Settings.h"
#include "data/SiteTable.h"
#include "log/ConnLog.h"
#include "look/Resources.h"
#include "platform/SettingsStore.h"
#include "platform/widgets/DialogRecorder.h"
#include "shell/MainWindow.h"
#include "shell/PaintBox.h"
#include "support/TempDir.h"

#include "LoopbackServer.h"
#include "PairedRatio.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr qint64 BodySize = qint64(1) << 30;
constexpr int Rounds = 5;

struct WindowFigure {
    double seconds;
    qint64 repaints;
};

// One press of Quorize in the window, until the run has ended.
std::optional<WindowFigure> throughWindow(TfmMain& window) {
    auto* bar = window.findChild<PaintBox*>(QStringLiteral("pbDownload"));
    const qint64 paintsBefore = bar->paintCount();
    bool ended = false, completed = false;
    QEventLoop loop;
    auto connection = QObject::connect(&window.run(), &AnalysisRun::runEnded, &loop, [&](bool c) {
        ended = true;
        completed = c;
        loop.quit();
    });
    const double start = Bench::now();
    window.btnAnalyseClick();
    if (!ended) {
        loop.exec();
    }
    const double end = Bench::now();
    QObject::disconnect(connection);
    if (!completed || window.run().sample(1) == nullptr) {
        return std::nullopt;
    }
    return WindowFigure{end - start, bar->paintCount() - paintsBefore};
}

} // namespace

int main(int argc, char** argv) {
    // No Content-Length: the body ends when the server closes the connection, as HTTP/1.0 allows.
    Bench::LoopbackServer server(BodySize, false);
    if (!server.running()) {
        return 1;
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitResources();
    TempCwd cwd;
    SettingsStore::setFileForTest(cwd.filePath(QStringLiteral("store.conf")));
    // Nobody answers boxes here: a box would mean a failed run, which the figures report.
    DialogRecorder dialogs(
        [](const QString& fault) { std::fprintf(stderr, "run_bench: %s\n", qPrintable(fault)); });

    const QByteArray host = server.hostAndPort();
    SiteRecord site{};
    site.Ticked = 1;
    site.Host.setText(host);
    site.FileName.setText("1GiB.bin");
    site.Location.setText("Loopback");
    site.Id.setText("a01");
    site.FileSize = qint32(BodySize);
    writeFileBytes(QString::fromLatin1(SitesFileName),
                   QByteArray(reinterpret_cast<const char*>(&site), sizeof site));
    writeFileBytes(QString::fromLatin1(GroupList::FileName), DefaultGroupName() + "a01\r\n");

    std::vector<double> windowSeconds, curlSeconds;
    Bench::PairedRatio ratio;
    qint64 repaints = -1;
    {
        ConnectionLog connectionLog;
        TfmMain window(connectionLog);
        window.show();
        QCoreApplication::processEvents();
        throughWindow(window); // warms the loopback path and the allocator
        for (int round = 0; round < Rounds; ++round) {
            const auto f = throughWindow(window);
            if (f) {
                windowSeconds.push_back(f->seconds);
                repaints = repaints < 0 ? f->repaints : std::max(repaints, f->repaints);
            }
            const auto c = Bench::curlDownload("http://" + host + "/1GiB.bin");
            if (c) {
                curlSeconds.push_back(c->seconds);
            }
            if (f && c) {
                ratio.add(c->seconds / f->seconds);
            }
        }
    }
    SettingsStore::setFileForTest(QString());

    if (windowSeconds.empty()) {
        std::fprintf(stderr, "run_bench: the run through the window failed\n");
        return 1;
    }
    const double mine = *std::min_element(windowSeconds.begin(), windowSeconds.end());
    std::printf("run.throughput: %.0f MB/s\n", double(BodySize) / mine / 1e6);
    if (!curlSeconds.empty()) {
        const double theirs = *std::min_element(curlSeconds.begin(), curlSeconds.end());
        std::printf("run.curl_throughput: %.0f MB/s\n", double(BodySize) / theirs / 1e6);
        ratio.print("run.vs_curl_throughput");
    } else {
        std::fprintf(stderr, "run_bench: the curl program did not run; no comparison\n");
    }
    std::printf("run.repaints_1gib: %lld repaints\n", static_cast<long long>(repaints));
    return 0;
}
