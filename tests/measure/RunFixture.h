// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A test run against the fixture HTTP server: sites in the site table pointing at it, a groups file in
// a temporary working directory, and views that write down what the run shows.

#include "data/GroupList.h"
#include "data/Settings.h"
#include "data/SiteTable.h"
#include "log/LogClass.h"
#include "measure/AnalysisRun.h"
#include "measure/ConnectionMonitor.h"
#include "measure/RecordingDisplayView.h"
#include "measure/ResultDisplay.h"
#include "platform/Clock.h"
#include "platform/LocaleFormat.h"
#include "support/DBusMock.h" // waitUntil
#include "support/FixtureHttpServer.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QStringList>

#include <functional>

// Stands in for the window: answers the run's question with askAnswer and keeps what it shows.
// Panels, questions, the configuration request and failures share `calls`, so a test can check
// their order against one another; progress, log errors and hints go to lists of their own and
// have no recorded order relative to `calls`.
class RecordingRunView : public AnalysisRunView {
public:
    struct Progress {
        int site; // the run's CurrentSite when it was shown
        int percent;
        int width;
        QString caption;
    };

    void ShowPanel(int kind) override { calls << QStringLiteral("panel %1").arg(kind); }
    void SetAnalyseEnabled(bool enabled) override { analyseEnabled = enabled; }
    void SetReportEnabled(bool enabled) override { reportEnabled = enabled; }
    void DownloadProgressChanged(int percent, int barWidth, const QString& caption) override {
        // The site number is read from the run at the moment of the call, because the callback
        // doesn't carry it. `run` must be set before progress arrives if lastPercentPerSite is to
        // be used: without it the site is stored as 0, and that method indexes by site - 1.
        progress.push_back({run ? run->currentSite() : 0, percent, barWidth, caption});
        // Runs after the entry is stored, so a hook that looks at `progress` finds this percentage
        // last.
        if (onProgress) {
            onProgress(percent);
        }
    }
    // Delivers real queued events, so slots and an onProgress hook can run while the run is still
    // inside its own call.
    void ProcessPendingMessages() override { QCoreApplication::processEvents(); }
    bool AskForSites(const QString& text, const QString& title) override {
        calls << QStringLiteral("ask ") + title + QStringLiteral(": ") + text;
        return askAnswer;
    }
    void OpenConfiguration() override { calls << QStringLiteral("configure"); }
    void ShowRunFailure(const QString& text, const QString& title) override {
        calls << QStringLiteral("failure");
        failures << title + QStringLiteral(": ") + text;
    }
    void ShowLogError(const std::exception& error) override { logErrors << QString::fromUtf8(error.what()); }
    void SetResultHint(const QString& text) override { hints << text; }

    // The last progress shown while each site was being downloaded, site 1 first.
    QList<int> lastPercentPerSite() const {
        QList<int> last;
        for (const Progress& p : progress) {
            // Growing the list fills skipped sites with 0: progress of 40 and 100 for site 1 and
            // then 20 for site 3 gives {100, 0, 20}.
            if (p.site > last.size()) {
                last.resize(p.site);
            }
            last[p.site - 1] = p.percent;
        }
        return last;
    }

    const AnalysisRun* run = nullptr;
    std::function<void(int)> onProgress;
    bool askAnswer = false;
    bool analyseEnabled = true;
    bool reportEnabled = true;
    QStringList calls;
    QStringList failures;
    QStringList logErrors;
    QStringList hints;
    QList<Progress> progress;
};

class RunFixture {
public:
    RunFixture() {
        Settings = TSettings{};
        resetConnectionState();
        ServiceName = "Direct Connection";
        ResetSiteTableForTest();
        LocaleFormat::setLocaleForTest(QLocale::c());
        view.run = &run;
        // What these runs ask of the server is the downloads' alone; the latency tests turn probes on.
        run.setLatencyOverride(false);
        QObject::connect(&run, &AnalysisRun::runEnded, &run, [this](bool completed) {
            ++ended;
            lastCompleted = completed;
        });
    }
    ~RunFixture() {
        Clock::resetForTest();
        LocaleFormat::resetForTest();
        ResetSiteTableForTest();
        resetConnectionState();
        Settings = TSettings{};
    }

    // A site of the table whose test file is served by `server` at /<id>.bin.
    void addSite(const char* id, qint32 expectedSize, const FixtureResponse& response) {
        // The table's file name and the server's route both come from the id: "a01" becomes
        // "a01.bin" here and "/a01.bin" below. Change them together. expectedSize is what the
        // table claims and may differ from the body served.
        addSiteAt(id, server.address().toLatin1(), expectedSize);
        server.route(QStringLiteral("/%1.bin").arg(QString::fromLatin1(id)), response);
    }
    void addSiteAt(const char* id, const QByteArray& host, qint32 expectedSize) {
        SiteRecord& r = SiteTable.Records[SiteTable.Count++];
        r.Ticked = 1;
        r.Removed = 0;
        r.Host.setText(host);
        r.FileName.setText(QByteArray(id) + ".bin");
        r.Location.setText("Here");
        r.Id.setText(id);
        r.FileSize = expectedSize;
    }

    // The groups file with the `Settings.Group` group holding these IDs, and a group of others.
    void writeGroup(const QByteArray& ids) {
        // Settings.Group is written as it stands, unlike the other name, which is padded here, so
        // it must already have its final value and padding. The IDs follow without a separator, as
        // in "a01a02".
        writeFileBytes(QStringLiteral("Quorizer.gop"),
                       Settings.Group + ids + "\r\n" + GroupList::PadGroupName("Other Group") + "a07\r\n");
    }

    // Presses Quorize and waits until the run has ended.
    bool press() {
        // Comparing with the count from before the click also catches a run that ends inside
        // btnAnalyseClick, and lets one fixture be pressed repeatedly. A run that doesn't end
        // within 30 seconds gives false.
        const int before = ended;
        run.btnAnalyseClick();
        return waitUntil([&] { return ended > before; }, 30000);
    }

    QList<QByteArray> logLines() const {
        if (!QFile::exists(QStringLiteral("Quorizer.log"))) {
            return {};
        }
        // Splitting at '\n' leaves the '\r' on the lines: "x\r\ny\r\n" gives "x\r", "y\r" and an
        // empty piece, which is dropped below.
        QList<QByteArray> lines = readFileBytes(QStringLiteral("Quorizer.log")).split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty()) {
            lines.removeLast();
        }
        return lines;
    }

    QStringList requestedPaths() const {
        QStringList paths;
        for (const FixtureRequest& r : server.requests()) {
            paths << QString::fromLatin1(r.path);
        }
        return paths;
    }

    // Declaration order matters: the views must exist before `display` and `run`, which are built
    // on them, and are destroyed after them.
    TempCwd cwd;
    FixtureHttpServer server;
    RecordingRunView view;
    RecordingDisplayView displayView;
    ResultDisplay display{displayView};
    AnalysisRun run{view, display};
    // Counts completed and broken-off runs alike; lastCompleted tells which kind the latest was.
    int ended = 0;
    bool lastCompleted = false;
};
