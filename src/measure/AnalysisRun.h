// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The test run over the current group: one download per site, one after the other, then the result
// display and one log line per site. GUI-free: the main window (or a headless front end) implements
// AnalysisRunView, forwards its button and gives the run its ResultDisplay.

#include "data/GroupList.h"
#include "log/LogClass.h"
#include "log/RunJournal.h"
#include "measure/Latency.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <QStringList>
#include <QTimer>

#include <array>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>

class LatencyProbe;
class RangedDownload;

// A record a run appended to the log and the exact line it became.
struct TLogClassLine {
    int slot = 0;
    TLogClass record;
    QByteArray line;
};
class TPerformance;
class ResultDisplay;

namespace Run {

// The texts of the run's message boxes, all titled Title with the information icon.
inline constexpr char Title[] = QT_TRANSLATE_NOOP("Run", "Information");
inline constexpr char AskForSitesText[] =
    QT_TRANSLATE_NOOP("Run", "Please select at least one download site.\rWould you like to do this now?");
inline constexpr char FailurePrefix[] =
    QT_TRANSLATE_NOOP("Run", "Hi!  Please check you connection because I got the "
                             "following\n\rmessage whilst trying to quorize:\n\r\n\r");
// The reason phrase of a request that succeeded without a body: nothing could be timed.
inline constexpr char EmptyBodyReason[] = QT_TRANSLATE_NOOP("Run", "the server sent an empty test file");

// The result panel's hint after a run in which some site's download ended within MinReliableSeconds.
inline constexpr char TooShortHint[] = QT_TRANSLATE_NOOP(
    "Run", "Some downloads were too short for a reliable rating: choose a group with larger files.");

// The journal's warning for a site whose download ended within MinReliableSeconds.
inline constexpr char SiteTooShortWarning[] = "download too short for a reliable rating";

// A site whose round trip exceeds FarRoundTripMs and whose rating is below FarBelowPercent gets
// FarAwayHint ("%1" its ID, "%2" the round trip in milliseconds).
inline constexpr int FarRoundTripMs = 100;
inline constexpr int FarBelowPercent = 50;
inline constexpr char FarAwayHint[] = QT_TRANSLATE_NOOP(
    "Run", "Site %1 is far away (round trip %2 ms): distance limits one download more than your line does.");
// A site asked for byte ranges that sent the whole file instead ("%1" its ID).
inline constexpr char NoRangesHint[] =
    QT_TRANSLATE_NOOP("Run", "Site %1 sent the whole file instead of byte ranges: it was measured "
                             "over one connection.");
// A site whose server refused some of the connections asked for ("%2" of "%3" carried the file).
inline constexpr char RefusedHint[] =
    QT_TRANSLATE_NOOP("Run", "Site %1: the server allowed %2 of %3 connections.");
// A site some of whose connections stalled and handed their ranges on.
inline constexpr char StalledHint[] = QT_TRANSLATE_NOOP("Run", "Site %1: %2 of %3 connections stalled.");
// What a site's download met and went on after ("%2" the note).
inline constexpr char NoteHint[] = QT_TRANSLATE_NOOP("Run", "Site %1: %2.");
// Where the sites of a group differ by more than WeakestSpread points, the weakest is named ("%1" its
// ID, "%2" its rating, "%3" the points below the best, "%4" its round trip in milliseconds).
inline constexpr int WeakestSpread = 25;
inline constexpr char WeakestSiteHint[] = QT_TRANSLATE_NOOP(
    "Run",
    "Site %1 rated %2 %, %3 points below the best site of the group (round trip %4 ms): the site or its "
    "distance limits it, not your line.");

// Width of the paint box pbDownload in pixels.
inline constexpr int DownloadBoxWidth = 283;
// Slots 1 to MaxSamples of Samples; a group holds at most 50 sites.
inline constexpr int MaxSamples = 100;

// The download panel's caption for a progress: "37% complete.".
QString ProgressCaption(int percent);

} // namespace Run

// What the run asks of the window. Every call is made on the UI thread.
class AnalysisRunView {
public:
    virtual ~AnalysisRunView() = default;

    // 0 instructions, 1 download progress, 2 result.
    virtual void ShowPanel(int kind) = 0;
    virtual void SetAnalyseEnabled(bool enabled) = 0; // btnAnalyse
    virtual void SetReportEnabled(bool enabled) = 0;  // btnReport
    // DownloadBarWidth and lblFilePc changed: repaint pbDownload at once and set the caption.
    // Called only when the width or the caption differs from what was last reported.
    virtual void DownloadProgressChanged(int percent, int barWidth, const QString& caption) = 0;
    // Let pending window messages be handled (so that a panel is painted before the next step).
    virtual void ProcessPendingMessages() = 0;
    // The prompt Run::AskForSitesText titled Run::Title, buttons OK and Cancel; true on OK.
    virtual bool AskForSites(const QString& text, const QString& title) = 0;
    // btnConfigureClick: the answer OK to AskForSites.
    virtual void OpenConfiguration() = 0;
    // A failed request (or an empty test file): the message titled Run::Title, button OK.
    virtual void ShowRunFailure(const QString& text, const QString& title) = 0;
    // A log line could not be appended: the application's standard error box with the error's text.
    virtual void ShowLogError(const std::exception& error) = 0;
    // The result panel's hint, one line each: Run::TooShortHint, Run::FarAwayHint and Run::NoRangesHint
    // where they apply; empty when none does.
    virtual void SetResultHint(const QString& /*text*/) {}
};

class AnalysisRun : public QObject {
    Q_OBJECT
public:
    // Owns its HTTP client HttpCli1 with the program's Agent and Accept.
    AnalysisRun(AnalysisRunView& view, ResultDisplay& display, QObject* parent = nullptr);
    ~AnalysisRun() override;

    // The Quorize button. Ignored while a run is going on.
    void btnAnalyseClick();

    // The width of pbDownload in pixels (Run::DownloadBoxWidth until told otherwise).
    void setDownloadBoxWidth(int width);

    // From the press of Quorize until the run has ended (finished, failed or empty).
    bool isRunning() const { return m_phase != Phase::Idle; }
    const QList<QByteArray>& sites() const { return lstSites; }
    int runSiteCount() const { return RunSiteCount; }
    int currentSite() const { return CurrentSite; }
    int downloadBarWidth() const { return DownloadBarWidth; }
    // The sample of slot 1..Run::MaxSamples, nullptr for an empty slot or a number outside.
    const TPerformance* sample(int slot) const;
    // SitePercent summed over the filled slots 1..RunSiteCount, divided by RunSiteCount (0 for none).
    int averagePercent() const;
    // Some filled slot 1..RunSiteCount holds a download too short for a trustworthy rating.
    bool tooShortForRating() const;
    // The group's measured rate in bit/s: the bytes of the filled slots 1..RunSiteCount × 8 over their
    // seconds (0 when none was timed).
    double measuredRate() const;

    // How a site's download went: connections used, split in byte ranges, the first connection's
    // round trip (its TCP connect time) in milliseconds.
    struct SiteDetail {
        int connections = 0; // that carried the file
        int asked = 0;       // connections asked for
        bool ranged = false;
        bool rangesRefused = false; // several connections were asked for, the server allowed one
        int refused = 0;            // connections the server refused
        int stalled = 0;            // connections that stalled and handed their range on
        QStringList notes;          // what the download met and went on after
        double roundTripMs = 0;
    };
    SiteDetail siteDetail(int slot) const;
    // The hint lines for one site: Run::FarAwayHint (only over one connection), Run::NoRangesHint,
    // Run::RefusedHint, Run::StalledHint and Run::NoteHint where they apply.
    static QStringList siteHints(const QString& id, const SiteDetail& detail, int sitePercent);
    // Run::WeakestSiteHint for the weakest of the rated sites, when they differ by more than
    // Run::WeakestSpread points; empty otherwise. Each entry: ID, rating, round trip in ms.
    struct RatedSite {
        QString id;
        int percent = 0;
        double roundTripMs = 0;
    };
    static QString weakestSiteHint(const QList<RatedSite>& sites);
    // The hint lines of the finished run, as SetResultHint receives them joined.
    QStringList resultHints() const;

    // For this run only, in place of the settings (the runner's --connections and --max-seconds).
    void setConnectionsOverride(std::optional<int> connections) { m_connectionsOverride = connections; }
    void setMaxDurationOverride(std::optional<std::chrono::milliseconds> bound) { m_boundOverride = bound; }
    // For this run only, in place of Settings.MeasureLatency (the runner's --no-latency).
    void setLatencyOverride(std::optional<bool> measure) { m_latencyOverride = measure; }

    // The slot's latency figures (none when its site was not probed), and the group's.
    Latency::Figures siteLatency(int slot) const;
    Latency::Figures groupLatency() const;
    LatencyProbe& latencyProbe() { return *m_probe; }

    // Every run that starts from here on is journaled (RunJournal) under this source when it ends,
    // measured, failed or cancelled by the run's destruction; none when empty (the runner journals its
    // own runs, with the reasons only it knows).
    void setJournalSource(const QString& source) { m_journalSource = source; }
    // The last run, completed and not followed by another, rated again against connectSpeed: its samples,
    // the result panel (percent, picture, advice, hints) and its lines in the log, put right in place
    // under the log's lock. False when there is no such run (nothing changes then).
    bool rerate(qint64 connectSpeed);

    // The journal's record of the run as it stands: its sites up to the one that failed.
    RunJournal::Run journalRun(RunJournal::Outcome outcome, const QString& error) const;

    RangedDownload& httpClient() { return *HttpCli1; }
    // The window's own copy of the group list (lstGroups), reloaded at every press of Quorize.
    GroupList& groups() { return lstGroups; }

signals:
    // The run has ended: completed is true when its log lines were written (or their writing failed),
    // false after a failed request or an empty test file.
    void runEnded(bool completed);
    // The sample of the slot has just stopped (its document ended); the client still holds that
    // request's figures, the next site's request has not begun.
    void siteFinished(int slot);
    // The run fails at the slot's site, just before ShowRunFailure: statusCode is the server's status
    // when its answer failed the request, 0 when no answer did (refused, unknown host, stalled, ...).
    void siteFailed(int slot, int statusCode, const QString& reasonPhrase);

private:
    enum class Phase { Idle, Downloading, Finishing };

    void StartSiteDownload();
    void startRequest();
    void BeginSite();
    void CountBytes(qint64 n);
    // The current site's progress in percent: its bytes against its size, or under a time bound the
    // share of the bound that has passed (a download that keeps every connection busy lasts it).
    int currentSitePercent(TPerformance& sample) const;
    void refreshProgress();
    void ShowDownloadProgress(int percent, bool force = false);
    void SiteDone(quint64 run);
    void WriteLogRecord();
    void onDocEnd();
    void onRequestDone(bool failed, int statusCode, const QString& reasonPhrase);
    void requestDone(quint64 run, bool failed, int statusCode, const QString& reasonPhrase, bool docBegun);
    void failRun(const QString& reasonPhrase, int statusCode = 0);
    void endRun(bool completed);
    void journal(RunJournal::Outcome outcome, const QString& error);

    AnalysisRunView& m_view;
    ResultDisplay& m_display;
    std::unique_ptr<RangedDownload> HttpCli1;
    std::unique_ptr<LatencyProbe> m_probe;
    std::array<Latency::Figures, Run::MaxSamples + 1> m_latency;
    std::optional<bool> m_latencyOverride;
    int m_idleProbed = 0; // the site whose idle probes have run
    GroupList lstGroups;

    QList<QByteArray> lstSites;
    int RunSiteCount = 0;
    int CurrentSite = 0;
    std::array<std::unique_ptr<TPerformance>, Run::MaxSamples + 1> Samples; // slot 0 unused
    std::array<SiteDetail, Run::MaxSamples + 1> m_details;
    std::optional<int> m_connectionsOverride;
    std::optional<std::chrono::milliseconds> m_boundOverride;
    QString m_journalSource;
    QDateTime m_started;
    // The failed site's slot and reason, for the journal.
    int m_failedSlot = 0;
    QString m_failure;
    QString m_logError;
    // The log lines the last completed run wrote, as written; emptied when a run starts.
    QList<TLogClassLine> m_loggedLines;
    int m_connectionsAsked = 1;
    int DownloadBarWidth = 0;

    int m_boxWidth = Run::DownloadBoxWidth;
    Phase m_phase = Phase::Idle;
    // Counts runs, so that a message posted for an ended run is dropped.
    quint64 m_runNumber = 0;
    // The run of the request in flight.
    quint64 m_requestRun = 0;
    // The current site's request is wanted but the client was still busy with the previous one.
    bool m_startWhenIdle = false;
    // The request in flight has begun its document.
    bool m_docBegun = false;
    // PercentDone of the finished sites of the run, summed once per site.
    qint64 m_finishedPercent = 0;
    // Moves the bar while no byte comes, so that a time-bound download never looks frozen.
    QTimer m_progressTimer;
    int m_shownWidth = -1;
    int m_shownPercent = -1;
};
