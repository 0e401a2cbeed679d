// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/AnalysisRun.h"

#include "data/Maker.h"
#include "data/Settings.h"
#include "data/SiteTable.h"
#include "log/LogClass.h"
#include "log/LogReplace.h"
#include "measure/ConnectionMonitor.h"
#include "measure/Performance.h"
#include "measure/ResultDisplay.h"
#include "measure/SpeedQuestion.h"
#include "platform/AnsiCodec.h"
#include "platform/Clock.h"
#include "platform/LatencyProbe.h"
#include "platform/RangedDownload.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <cmath>

// Downloads the sites of a group one after the other and turns what arrives into ratings, hints,
// log lines and a journal entry. A button press leads through StartSiteDownload to startRequest;
// the client's signals then fill the current sample, and SiteDone, posted through the event loop,
// moves on to the next site or finishes the run. Failures leave through failRun, and both ways end
// in endRun. m_phase, m_runNumber and m_requestRun decide whether a signal or posted call still
// counts. Slots count from 1 while lstSites counts from 0, hence the "slot - 1" at each access.
QString Run::ProgressCaption(int percent) {
    return QCoreApplication::translate("AnalysisRun", "%1% complete.").arg(percent);
}

AnalysisRun::AnalysisRun(AnalysisRunView& view, ResultDisplay& display, QObject* parent)
    : QObject(parent)
    , m_view(view)
    , m_display(display)
    , HttpCli1(std::make_unique<RangedDownload>())
    , m_probe(std::make_unique<LatencyProbe>()) {
    HttpCli1->Agent = QStringLiteral("Quorizer (") + QString::fromLatin1(Maker::WebHost) +
                      QStringLiteral(") Mozilla/3.0 (compatible)");
    HttpCli1->Accept = QStringLiteral("image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*");
    HttpCli1->NoCache = false;
    HttpCli1->ProxyPort = QStringLiteral("80");
    connect(HttpCli1.get(), &RangedDownload::OnDocBegin, this, &AnalysisRun::BeginSite);
    connect(HttpCli1.get(), &RangedDownload::OnDocData, this, &AnalysisRun::CountBytes);
    connect(HttpCli1.get(), &RangedDownload::OnDocEnd, this, &AnalysisRun::onDocEnd);
    connect(HttpCli1.get(), &RangedDownload::OnRequestDone, this, &AnalysisRun::onRequestDone);
    m_progressTimer.setInterval(250);
    connect(&m_progressTimer, &QTimer::timeout, this, &AnalysisRun::refreshProgress);
    m_probe->Agent = HttpCli1->Agent;
    // Second half of startRequest for a probed site: the first pass only started the idle probes.
    // Calling it again goes on to the download, because m_idleProbed now equals CurrentSite. If
    // the client is still busy, requestDone makes the call later.
    connect(m_probe.get(), &LatencyProbe::idleDone, this, [this] {
        if (m_phase != Phase::Downloading) {
            return;
        }
        if (HttpCli1->isIdle()) {
            startRequest();
        } else {
            m_startWhenIdle = true;
        }
    });
}

AnalysisRun::~AnalysisRun() {
    // A request still in flight ends silently with its client; none of its signals may reach us then.
    HttpCli1->disconnect(this);
    // A run that ended earlier got its entry in endRun; only one still downloading is recorded
    // here as cancelled.
    if (m_phase == Phase::Downloading) {
        journal(RunJournal::Outcome::Cancelled, QStringLiteral("the program ended during the run"));
    }
    HttpCli1.reset();
    m_probe->disconnect(this);
    m_probe.reset();
}

void AnalysisRun::setDownloadBoxWidth(int width) {
    m_boxWidth = width;
}

const TPerformance* AnalysisRun::sample(int slot) const {
    // The range is checked before the cast, which would turn a negative slot into a huge index.
    if (slot < 1 || slot > Run::MaxSamples) {
        return nullptr;
    }
    return Samples[static_cast<size_t>(slot)].get();
}

int AnalysisRun::averagePercent() const {
    if (RunSiteCount <= 0) {
        return 0;
    }
    qint64 sum = 0;
    for (int slot = 1; slot <= RunSiteCount; ++slot) {
        if (const TPerformance* s = sample(slot)) {
            sum += s->SitePercent;
        }
    }
    // An empty slot adds nothing to the sum but still counts in the divisor, and the division
    // drops the fraction: ratings of 80 and 60 with a third slot empty give 140 / 3 = 46.
    return static_cast<int>(sum / RunSiteCount);
}

AnalysisRun::SiteDetail AnalysisRun::siteDetail(int slot) const {
    if (slot < 1 || slot > Run::MaxSamples) {
        return {};
    }
    return m_details[static_cast<size_t>(slot)];
}

Latency::Figures AnalysisRun::siteLatency(int slot) const {
    if (slot < 1 || slot > Run::MaxSamples) {
        return {};
    }
    return m_latency[static_cast<size_t>(slot)];
}

Latency::Figures AnalysisRun::groupLatency() const {
    QList<Latency::Figures> sites;
    for (int slot = 1; slot <= RunSiteCount; ++slot) {
        // The latency of a slot without a sample is left out, so the group's figures rest on
        // downloaded sites only.
        if (sample(slot)) {
            sites << m_latency[static_cast<size_t>(slot)];
        }
    }
    return Latency::GroupFigures(sites);
}

// Builds the lines in a fixed order: the remark on short downloads, each site's own hints in slot
// order, the weakest site, and last the group's latency. It reads only stored results, so SiteDone
// and rerate can both call it.
QStringList AnalysisRun::resultHints() const {
    QStringList hints;
    if (tooShortForRating()) {
        hints << QCoreApplication::translate("Run", Run::TooShortHint);
    }
    QList<RatedSite> rated;
    for (int slot = 1; slot <= RunSiteCount; ++slot) {
        const TPerformance* s = sample(slot);
        if (!s) {
            continue;
        }
        const QString id = Ansi::decode(lstSites.at(slot - 1));
        const SiteDetail& detail = m_details[static_cast<size_t>(slot)];
        hints << siteHints(id, detail, s->SitePercent);
        rated.append({id, s->SitePercent, detail.roundTripMs});
        if (const Latency::Figures& latency = m_latency[static_cast<size_t>(slot)]; latency.allFailed()) {
            hints << Latency::AllFailedLine(id, latency);
        }
    }
    const QString weakest = weakestSiteHint(rated);
    if (!weakest.isEmpty()) {
        hints << weakest;
    }
    if (const QString line = Latency::HintLine(groupLatency()); !line.isEmpty()) {
        hints << line;
    }
    return hints;
}

QStringList AnalysisRun::siteHints(const QString& id, const SiteDetail& detail, int sitePercent) {
    QStringList hints;
    // In the whole milliseconds that the hint shows.
    const qint64 roundTrip = qRound64(detail.roundTripMs);
    // Several connections make up for distance: only a single one is limited by it.
    if (detail.connections <= 1 && roundTrip > Run::FarRoundTripMs && sitePercent < Run::FarBelowPercent) {
        // With one connection and a rating of 49, a round trip of 100.4 ms rounds to 100 and gives
        // no hint, while 100.5 ms rounds to 101 and does.
        hints << QCoreApplication::translate("Run", Run::FarAwayHint).arg(id).arg(roundTrip);
    }
    if (detail.rangesRefused) {
        hints << QCoreApplication::translate("Run", Run::NoRangesHint).arg(id);
    }
    if (detail.refused > 0) {
        hints << QCoreApplication::translate("Run", Run::RefusedHint)
                     .arg(id)
                     .arg(detail.connections)
                     .arg(detail.asked);
    }
    if (detail.stalled > 0) {
        hints << QCoreApplication::translate("Run", Run::StalledHint)
                     .arg(id)
                     .arg(detail.stalled)
                     .arg(detail.asked);
    }
    for (const QString& note : detail.notes) {
        // The two-argument form fills both places in one pass, so a "%2" that happens to stand in
        // the ID is kept as text and not replaced by the note.
        hints << QCoreApplication::translate("Run", Run::NoteHint).arg(id, note);
    }
    return hints;
}

QString AnalysisRun::weakestSiteHint(const QList<RatedSite>& sites) {
    // One site has nothing to be compared with. The check also keeps the two searches below from
    // dereferencing the end of an empty list.
    if (sites.size() < 2) {
        return {};
    }
    const auto byPercent = [](const RatedSite& a, const RatedSite& b) {
        return a.percent < b.percent;
    };
    // The first of equal lowest ratings, in the group's order.
    const RatedSite& weakest = *std::min_element(sites.cbegin(), sites.cend(), byPercent);
    const RatedSite& best = *std::max_element(sites.cbegin(), sites.cend(), byPercent);
    const int spread = best.percent - weakest.percent;
    // The limit itself is still accepted: ratings of 80 and 55 differ by 25 and give no hint, 80
    // and 54 differ by 26 and do.
    if (spread <= Run::WeakestSpread) {
        return {};
    }
    return QCoreApplication::translate("Run", Run::WeakestSiteHint)
        .arg(weakest.id)
        .arg(weakest.percent)
        .arg(spread)
        .arg(qRound64(weakest.roundTripMs));
}

bool AnalysisRun::tooShortForRating() const {
    for (int slot = 1; slot <= RunSiteCount; ++slot) {
        if (const TPerformance* s = sample(slot); s && s->TooShortForRating()) {
            return true;
        }
    }
    return false;
}

double AnalysisRun::measuredRate() const {
    qint64 bytes = 0;
    double seconds = 0;
    for (int slot = 1; slot <= RunSiteCount; ++slot) {
        if (const TPerformance* s = sample(slot)) {
            // Bytes and seconds are summed apart, so a slow site weighs by the time it took. Two
            // sites of 1,000,000 bytes in 1 s and 3 s give 16,000,000 bits over 4 s, that is 4
            // Mbit/s, where the mean of their two rates would be about 5.3.
            bytes += s->BytesRead;
            seconds += s->ElapsedSeconds();
        }
    }
    return SpeedQuestion::MeasuredRate(bytes, seconds);
}

void AnalysisRun::btnAnalyseClick() {
    if (m_phase != Phase::Idle) {
        return;
    }
    lstSites = lstGroups.CurrentGroupSites();
    // A group line holds at most 50 IDs; more could not have a slot each.
    if (lstSites.size() > Run::MaxSamples) {
        lstSites.resize(Run::MaxSamples);
    }
    RunSiteCount = static_cast<int>(lstSites.size());
    // An empty group ends here with m_phase still Idle and no new run number. RunSiteCount is
    // already 0 by then, so rerate refuses until a run with sites has completed.
    if (RunSiteCount <= 0) {
        if (m_view.AskForSites(QCoreApplication::translate("Run", Run::AskForSitesText),
                               QCoreApplication::translate("Run", Run::Title))) {
            m_view.OpenConfiguration();
        }
        return;
    }

    // From here on, calls posted for an earlier run carry an older number and are dropped. The
    // per-run figures are cleared so that no slot shows the details or latency of the run before.
    ++m_runNumber;
    m_details = {};
    m_latency = {};
    m_idleProbed = 0;
    m_started = Clock::now();
    m_failedSlot = 0;
    m_failure.clear();
    m_logError.clear();
    m_loggedLines.clear();
    // Set before the calls to the view: ProcessPendingMessages may deliver another press of the
    // button, which the check at the top then ignores.
    m_phase = Phase::Downloading;
    m_startWhenIdle = false;
    m_finishedPercent = 0;
    m_view.SetReportEnabled(false);
    CurrentSite = 1;
    // Forced, because the last reported progress may have been 0 as well, and an unchanged value
    // is otherwise not sent to the view.
    ShowDownloadProgress(0, true);
    m_view.ShowPanel(1);
    m_view.ProcessPendingMessages();
    m_display.EnableAnimation();
    StartSiteDownload();
}

void AnalysisRun::StartSiteDownload() {
    m_view.SetAnalyseEnabled(false);
    // The previous site's document has ended but its request may not have reported yet: then the
    // request starts when it does.
    if (!HttpCli1->isIdle()) {
        m_startWhenIdle = true;
        return;
    }
    startRequest();
}

// Runs twice for a site whose latency is measured: the first pass starts the idle probes and
// returns, the second, called from idleDone or requestDone, sets up the client and starts the
// download. Without latency one pass does it all.
void AnalysisRun::startRequest() {
    m_startWhenIdle = false;
    const QByteArray& id = lstSites.at(CurrentSite - 1);
    const bool measureLatency = m_latencyOverride ? *m_latencyOverride : Settings.MeasureLatency != 0;
    // An override counts even when it holds false. With measuring off, m_idleProbed is not set to
    // this site, so BeginSite and SiteDone leave the probe alone.
    if (!measureLatency) {
        m_probe->reset();
    } else if (m_idleProbed != CurrentSite) {
        // The idle probes first, on a quiet line; the download starts when they are done.
        m_idleProbed = CurrentSite;
        m_probe->URL = Ansi::decode(SiteUrl(id));
        m_probe->Proxy = Ansi::decode(Settings.ProxyAddress);
        m_probe->ProxyPort = QString::number(Settings.ProxyPort);
        m_probe->startIdle();
        return;
    }
    HttpCli1->URL = Ansi::decode(SiteUrl(id));
    // The address is empty for a direct connection: the configuration empties it when the proxy is off.
    HttpCli1->Proxy = Ansi::decode(Settings.ProxyAddress);
    HttpCli1->ProxyPort = QString::number(Settings.ProxyPort);
    // Kept in a member because SiteDone needs the number asked for, to tell a refused split from a
    // download that was meant to use one connection.
    m_connectionsAsked = m_connectionsOverride ? *m_connectionsOverride : EffectiveConnections(Settings);
    HttpCli1->Connections = m_connectionsAsked;
    // The seconds are widened to 64 bits before the multiplication, so a large setting cannot
    // overflow an int; 20 seconds become 20000 ms.
    HttpCli1->MaxDuration = m_boundOverride
                                ? *m_boundOverride
                                : std::chrono::milliseconds(qint64(EffectiveMaxSeconds(Settings)) * 1000);
    HttpCli1->ExpectedSize = SiteFileSize(id);
    // Both are set before Get, so that a signal of the new request never meets the state of the
    // previous one.
    m_docBegun = false;
    m_requestRun = m_runNumber;
    try {
        HttpCli1->Get();
    } catch (const std::exception& error) {
        // An exception from Get ends the run like a failed request, with the default status 0
        // because no server answer is involved.
        failRun(QString::fromUtf8(error.what()));
    }
}

void AnalysisRun::BeginSite() {
    // The client can still be busy with a failed run's request when a new run starts. Then
    // m_requestRun is, say, 4 while m_runNumber is 5, and the old request's signals are ignored.
    if (m_phase != Phase::Downloading || m_requestRun != m_runNumber) {
        return;
    }
    m_docBegun = true;
    // Without a time bound the progress depends on bytes alone, and CountBytes reports those, so
    // the timer is not needed.
    if (HttpCli1->MaxDuration.count() > 0) {
        m_progressTimer.start();
    }
    const QByteArray& id = lstSites.at(CurrentSite - 1);
    auto& slot = Samples[static_cast<size_t>(CurrentSite)];
    // A new sample replaces whatever an earlier run left in this slot. Its clock starts with the
    // document and not with Get, so the wait before that is not part of the measured time.
    slot = std::make_unique<TPerformance>();
    slot->ExpectedSize = SiteFileSize(id);
    slot->StartTiming();
    // The loaded probes run alongside the download, and only where this site's idle probes ran
    // first; SiteDone stops them and pairs the two series.
    if (m_idleProbed == CurrentSite) {
        m_probe->startLoaded();
    }
}

void AnalysisRun::CountBytes(qint64 n) {
    if (m_phase != Phase::Downloading || !m_docBegun || m_requestRun != m_runNumber) {
        return;
    }
    // No null check is needed: m_docBegun is true only after BeginSite has filled this slot.
    TPerformance* s = Samples[static_cast<size_t>(CurrentSite)].get();
    s->AddBytes(n);
    // The finished sites are summed once each when they end, so a chunk costs the same at any site.
    const qint64 sum = m_finishedPercent + currentSitePercent(*s);
    // Each site has an equal share of the bar: with one of four sites finished at 100 and the
    // current one at 40, the bar stands at 140 / 4 = 35.
    ShowDownloadProgress(static_cast<int>(sum / RunSiteCount));
}

int AnalysisRun::currentSitePercent(TPerformance& sample) const {
    const int bytes = sample.PercentDone();
    const int time = HttpCli1->BoundPercent();
    // A negative share of the bound leaves the bytes as the only measure.
    if (time < 0) {
        return bytes;
    }
    // With 90 percent of the bytes and 40 percent of the time gone, a download that keeps its
    // connections busy shows 40, as it goes on until the bound; another one shows 90, since it may
    // end with its last byte.
    return HttpCli1->KeepsBusy() ? time : std::max(bytes, time);
}

void AnalysisRun::refreshProgress() {
    if (m_phase != Phase::Downloading || !m_docBegun || m_requestRun != m_runNumber) {
        return;
    }
    if (TPerformance* s = Samples[static_cast<size_t>(CurrentSite)].get()) {
        ShowDownloadProgress(static_cast<int>((m_finishedPercent + currentSitePercent(*s)) / RunSiteCount));
    }
}

void AnalysisRun::ShowDownloadProgress(int percent, bool force) {
    DownloadBarWidth = ResultText::BarWidth(percent, m_boxWidth);
    // Both values are compared, since in a narrow box two percentages can share one width while
    // the caption still has to change.
    if (!force && DownloadBarWidth == m_shownWidth && percent == m_shownPercent) {
        return;
    }
    m_shownWidth = DownloadBarWidth;
    m_shownPercent = percent;
    m_view.DownloadProgressChanged(percent, DownloadBarWidth, Run::ProgressCaption(percent));
}

void AnalysisRun::onDocEnd() {
    m_progressTimer.stop();
    if (m_phase != Phase::Downloading || !m_docBegun || m_requestRun != m_runNumber) {
        return;
    }
    // The next request is never started from inside the client's own event.
    const quint64 run = m_runNumber;
    QMetaObject::invokeMethod(
        this, [this, run] { SiteDone(run); }, Qt::QueuedConnection);
}

void AnalysisRun::onRequestDone(bool failed, int statusCode, const QString& reasonPhrase) {
    // What belongs to this request is taken now: by the time the posted call runs, the next request
    // may have begun.
    const quint64 run = m_requestRun;
    const bool docBegun = m_docBegun;
    // The status is passed on only if the client's own response status agrees with it; otherwise 0
    // stands for a failure without a server's answer.
    const int status = statusCode == HttpCli1->ResponseStatus() ? statusCode : 0;
    QMetaObject::invokeMethod(
        this,
        [this, run, failed, status, reasonPhrase, docBegun] {
            requestDone(run, failed, status, reasonPhrase, docBegun);
        },
        Qt::QueuedConnection);
}

// Runs from the event loop after the client has reported. For a good download SiteDone may already
// have moved CurrentSite on, which is why the values captured in onRequestDone are used here and
// not the members.
void AnalysisRun::requestDone(quint64 run, bool failed, int statusCode, const QString& reasonPhrase,
                              bool docBegun) {
    if (m_phase == Phase::Downloading && run == m_runNumber) {
        if (failed) {
            failRun(reasonPhrase, statusCode);
            return;
        }
        if (!docBegun) {
            // Nothing arrived to be timed; without a document the run could go no further.
            failRun(QCoreApplication::translate("Run", Run::EmptyBodyReason));
            return;
        }
    }
    // Stands outside the run check above, because the end of an earlier run's request also frees
    // the client for the request that the present run is waiting to start.
    if (m_phase == Phase::Downloading && m_startWhenIdle && HttpCli1->isIdle()) {
        startRequest();
    }
}

void AnalysisRun::SiteDone(quint64 run) {
    if (m_phase != Phase::Downloading || run != m_runNumber) {
        return;
    }
    TPerformance* finished = Samples[static_cast<size_t>(CurrentSite)].get();
    // The clock stops before any figure is taken from the sample, so the work below is not counted
    // as download time.
    finished->StopTiming();
    // A download that the bound ended is complete, whatever share of the file it brought.
    m_finishedPercent += HttpCli1->EndedByBound() ? 100 : finished->PercentDone();
    // The client's figures describe its latest request, so they are copied before
    // StartSiteDownload can begin the next one.
    SiteDetail& detail = m_details[static_cast<size_t>(CurrentSite)];
    detail.connections = HttpCli1->ConnectionsUsed();
    detail.asked = HttpCli1->ConnectionsAsked();
    detail.ranged = HttpCli1->Ranged();
    detail.rangesRefused = m_connectionsAsked > 1 && !detail.ranged;
    detail.refused = HttpCli1->ConnectionsRefused();
    detail.stalled = HttpCli1->ConnectionsStalled();
    detail.notes = HttpCli1->Notes();
    const THttpCli::TransferTiming timing = HttpCli1->Timing();
    // The connect time includes the name lookup, so that part is taken off and seconds become
    // milliseconds: 0.085 - 0.025 = 0.060 s gives 60 ms. The lower limit keeps a negative
    // difference out of the hints and the journal.
    detail.roundTripMs = std::max(0.0, timing.connect - timing.dns) * 1000;
    if (m_idleProbed == CurrentSite) {
        m_probe->stopLoaded();
        const auto probes = [](const LatencyProbe::Series& series) {
            return Latency::Probes{series.ms, series.failed, series.failure};
        };
        m_latency[static_cast<size_t>(CurrentSite)] =
            Latency::SiteFigures(probes(m_probe->idle()), probes(m_probe->loaded()));
    }
    // Emitted before CurrentSite moves on and before the next request starts, so a listener still
    // finds this site's state in the run and in the client.
    emit siteFinished(CurrentSite);
    ++CurrentSite;
    if (CurrentSite <= RunSiteCount) {
        StartSiteDownload();
        return;
    }

    // No longer Downloading, so late client signals are dropped, yet not Idle, so a button press
    // delivered by ProcessPendingMessages cannot start a new run while this one is being written
    // up.
    m_phase = Phase::Finishing;
    m_display.ShowProcessingCaption();
    m_view.ShowPanel(2);
    m_view.ProcessPendingMessages();
    m_display.ClearResultBar();
    // Needs every sample stopped, so it waits for the last site; the same value goes to the
    // display and into each log line.
    const int average = averagePercent();
    m_view.SetResultHint(resultHints().join(u'\n'));
    m_display.BeginResultAnimation(average);
    for (int i = 1; i <= RunSiteCount; ++i) {
        // WriteLogRecord takes its slot from CurrentSite, so the loop moves that member along.
        CurrentSite = i;
        Samples[static_cast<size_t>(i)]->GroupPercent = average;
        try {
            WriteLogRecord();
        } catch (const std::exception& error) {
            // The remaining lines are not written; the animation goes on to its end.
            m_logError = QString::fromUtf8(error.what());
            m_view.ShowLogError(error);
            break;
        }
    }
    // A log that could not be written still counts as a completed run; endRun adds the error to
    // the journal entry.
    endRun(true);
}

void AnalysisRun::WriteLogRecord() {
    const TPerformance& s = *Samples[static_cast<size_t>(CurrentSite)];
    TLogClass record;
    record.DateTime = s.StartTime;
    record.Seconds = s.Seconds;
    record.Service = ServiceName;
    record.Speed = s.ConnectSpeed;
    record.SitePercent = s.SitePercent;
    record.SiteId = lstSites.at(CurrentSite - 1);
    record.GroupName = Settings.Group;
    record.GroupPercent = s.GroupPercent;
    record.TweakLevel = Settings.Tweak;
    record.AppendToLog();
    // Reached only if AppendToLog did not throw, so rerate later replaces only lines that were
    // really written.
    m_loggedLines.append({CurrentSite, record, record.LogLine()});
    m_view.SetReportEnabled(true);
}

bool AnalysisRun::rerate(qint64 connectSpeed) {
    if (m_phase != Phase::Idle || RunSiteCount <= 0 || m_loggedLines.isEmpty()) {
        return false;
    }
    // All slots are checked before the first one is changed, so a refusal leaves every sample as
    // it was.
    for (int slot = 1; slot <= RunSiteCount; ++slot) {
        if (!sample(slot)) {
            return false;
        }
    }
    // All samples are rated again before the average is taken, because each log line carries the
    // group's average as well as its own rating.
    for (int slot = 1; slot <= RunSiteCount; ++slot) {
        TPerformance& s = *Samples[static_cast<size_t>(slot)];
        s.ConnectSpeed = connectSpeed;
        s.Calculate();
    }
    const int average = averagePercent();
    QList<std::pair<QByteArray, QByteArray>> changes;
    for (TLogClassLine& logged : m_loggedLines) {
        TPerformance& s = *Samples[static_cast<size_t>(logged.slot)];
        s.GroupPercent = average;
        logged.record.Speed = s.ConnectSpeed;
        logged.record.SitePercent = s.SitePercent;
        logged.record.GroupPercent = average;
        QByteArray line = logged.record.LogLine();
        // Pairs the line as it was written with its new text. The new text is then kept, so that a
        // further rerate looks for what this one put there.
        changes.append({logged.line, line});
        logged.line = std::move(line);
    }
    m_view.SetResultHint(resultHints().join(u'\n'));
    m_display.ShowRerated(average);
    try {
        LogReplace::replaceLines(changes, QString::fromLatin1(QuorizerLogName));
    } catch (const std::exception& error) {
        m_view.ShowLogError(error);
    }
    return true;
}

void AnalysisRun::failRun(const QString& reasonPhrase, int statusCode) {
    m_progressTimer.stop();
    // Ended before the message shows: whatever the message box's loop dispatches finds no run.
    m_phase = Phase::Idle;
    m_startWhenIdle = false;
    m_probe->reset();
    // Slot and reason are stored because endRun takes only a flag and builds the journal's error
    // text from these members.
    m_failedSlot = CurrentSite;
    m_failure = reasonPhrase;
    emit siteFailed(CurrentSite, statusCode, reasonPhrase);
    m_view.ShowPanel(0);
    m_view.ShowRunFailure(QCoreApplication::translate("Run", Run::FailurePrefix) + reasonPhrase,
                          QCoreApplication::translate("Run", Run::Title));
    endRun(false);
}

void AnalysisRun::endRun(bool completed) {
    m_phase = Phase::Idle;
    if (completed) {
        // A run whose log lines failed still counts as measured; the log error is only added as a
        // remark.
        journal(RunJournal::Outcome::Measured,
                m_logError.isEmpty() ? QString() : QStringLiteral("not logged: ") + m_logError);
    } else {
        // The text becomes "ID: reason"; without a valid slot the reason stands alone.
        const QString id = m_failedSlot >= 1 && m_failedSlot <= RunSiteCount
                               ? Ansi::decode(lstSites.at(m_failedSlot - 1))
                               : QString();
        journal(RunJournal::Outcome::Failed,
                id.isEmpty() ? m_failure : id + QStringLiteral(": ") + m_failure);
    }
    m_view.SetAnalyseEnabled(true);
    m_view.SetReportEnabled(true);
    emit runEnded(completed);
}

// Collects the run from the stored samples and details. A measured run lists all its filled slots.
// Otherwise the list ends at CurrentSite: a run of five sites that fails at the third gives two
// full entries and one with the status and the error.
RunJournal::Run AnalysisRun::journalRun(RunJournal::Outcome outcome, const QString& error) const {
    RunJournal::Run run;
    run.started = m_started;
    run.ended = Clock::now();
    run.source = m_journalSource;
    QByteArray group = Settings.Group;
    // Trailing spaces are cut from a copy, so the setting itself keeps its padding.
    while (group.endsWith(' ')) {
        group.chop(1);
    }
    run.group = Ansi::decode(group);
    run.outcome = outcome;
    run.error = error;
    run.connectSpeed = Settings.ConnectSpeed;
    for (int slot = 1; slot <= RunSiteCount; ++slot) {
        const TPerformance* s = sample(slot);
        // CurrentSite marks the broken-off site only when the run was not measured; after a
        // measured run it has no such meaning.
        const bool failedHere = outcome != RunJournal::Outcome::Measured && slot == CurrentSite;
        if (!failedHere && (!s || (outcome != RunJournal::Outcome::Measured && slot > CurrentSite))) {
            continue;
        }
        RunJournal::Site site;
        site.site = Ansi::decode(lstSites.at(slot - 1));
        const SiteDetail& detail = m_details[static_cast<size_t>(slot)];
        if (failedHere) {
            site.status = outcome;
            // A site can fail before its document began, so its sample may be missing; 0 bytes are
            // recorded then.
            site.bytes = s ? s->BytesRead : 0;
            site.error = outcome == RunJournal::Outcome::Failed ? m_failure : error;
            run.sites << site;
            break;
        }
        site.bytes = s->BytesRead;
        // Rounded to thousandths, so 2.34567 s is recorded as 2.346; the rate below is worked out
        // from the unrounded seconds.
        site.seconds = std::round(s->ElapsedSeconds() * 1000) / 1000;
        // A rate of 0 means nothing could be timed, and the field then keeps its default.
        if (const double rate = SpeedQuestion::MeasuredRate(s->BytesRead, s->ElapsedSeconds()); rate > 0) {
            site.rateBps = std::round(rate * 100) / 100;
        }
        site.rttMs = std::round(detail.roundTripMs * 1000) / 1000;
        site.connections = detail.connections;
        site.ranged = detail.ranged;
        if (s->TooShortForRating()) {
            site.warnings << QString::fromLatin1(Run::SiteTooShortWarning);
        }
        site.warnings << siteHints(site.site, detail, s->SitePercent);
        run.sites << site;
    }
    // The average divides by all sites of the run, so for one that broke off the missing sites
    // would pull it down; it is recorded for a measured run only.
    if (outcome == RunJournal::Outcome::Measured && RunSiteCount > 0) {
        run.groupPerformance = averagePercent();
    }
    return run;
}

void AnalysisRun::journal(RunJournal::Outcome outcome, const QString& error) {
    if (m_journalSource.isEmpty()) {
        return;
    }
    try {
        RunJournal::append(journalRun(outcome, error), {});
    } catch (const std::exception& failure) {
        // Said as a log line that cannot be written is; the run itself stands.
        if (outcome != RunJournal::Outcome::Cancelled) {
            // The cancelled outcome is journaled from the destructor, where no error box is to be
            // opened on the view any more.
            m_view.ShowLogError(failure);
        }
    }
}
