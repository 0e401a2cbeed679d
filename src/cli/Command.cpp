// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Command.h"

#include "cli/Formats.h"
#include "cli/History.h"
#include "cli/Metrics.h"
#include "cli/Notifier.h"
#include "cli/Options.h"
#include "cli/RunResult.h"
#include "cli/Schedule.h"
#include "data/GroupList.h"
#include "data/Settings.h"
#include "data/SiteTable.h"
#include "measure/AnalysisRun.h"
#include "measure/ConnectionMonitor.h"
#include "measure/Performance.h"
#include "measure/ResultDisplay.h"
#include "platform/AnsiCodec.h"
#include "platform/HttpCli.h"
#include "platform/RangedDownload.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QMap>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Cli {

namespace {

// Messages go to standard error with the program's name in front, so standard output carries just
// the result and a script can parse it.
void warn(const QString& text) {
    writeAll(stderr, (QStringLiteral("quorizer-run: ") + text + u'\n').toUtf8());
}

// Writes the run's output to standard output; false (after saying why) when it did not all get there.
bool writeOut(const QByteArray& bytes) {
    if (writeAll(stdout, bytes)) {
        return true;
    }
    // errno must still be that of the failed write, so no other call may come between writeAll and
    // this statement.
    warn(
        QStringLiteral("cannot write standard output: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    return false;
}

// The message boxes' texts end their lines with "\n\r"; a console wants plain line feeds.
QString consoleText(QString text) {
    // The pair goes first: replacing each lone "\r" before it would turn one "\n\r" into two line
    // feeds and leave a blank line.
    text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// Undoes the padding that applyOverrides puts on with PadGroupName. Just trailing blanks go, so
// blanks inside a name stay; a name of nothing but blanks becomes an empty string.
QString unpadded(const QByteArray& group) {
    QByteArray name = group;
    while (name.endsWith(' ')) {
        name.chop(1);
    }
    return Ansi::decode(name);
}

// The window seen from a console: no panels, no buttons; the failure message is kept for the caller.
class ConsoleView : public AnalysisRunView, public ResultDisplayView, public ConnectionMonitorView {
public:
    void ShowPanel(int) override {}
    void SetAnalyseEnabled(bool) override {}
    void SetReportEnabled(bool) override {}
    void DownloadProgressChanged(int, int, const QString&) override {}
    // Timers, the signal notifier and network events can therefore run while btnAnalyseClick is
    // still on the stack, which is why runCommand prepares its connections and its deadline before
    // that call.
    void ProcessPendingMessages() override { QCoreApplication::processEvents(); }
    bool AskForSites(const QString&, const QString&) override { return false; }
    void OpenConfiguration() override {}
    void ShowRunFailure(const QString& text, const QString&) override { failure = consoleText(text); }
    void ShowLogError(const std::exception& error) override { logError = QString::fromUtf8(error.what()); }

    void ShowDownloadPicture(int) override {}
    void ResultBarChanged(int) override {}
    void SetPerformanceCaption(const QString&) override {}
    void ShowPerformancePicture(int) override {}
    void SetAdvice(const QString&) override {}

    bool ConfirmDisconnect(const QString&) override { return false; }
    void ShowMonitorError(const std::exception& error) override { warn(QString::fromUtf8(error.what())); }

    // runCommand falls back on this text when a run ends unsuccessfully without a siteFailed
    // signal to say why.
    QString failure;
    // Not empty when the run was measured but its lines could not be logged; runCommand then
    // treats the run as failed although its figures are complete.
    QString logError;
};

// "site 2 of 3: 41% of the file, 12.5 Mbit/s" on the terminal's last line, rewritten in place.
class Progress {
public:
    Progress(const AnalysisRun& run, RangedDownload& http)
        : m_run(run) {
        // The clock restarts at each document's beginning, so the rate shown is that of the
        // current file, not of the whole run. With m_timer as the context of both connections,
        // they end together with this object.
        QObject::connect(&http, &RangedDownload::OnDocBegin, &m_timer, [this] { m_clock.start(); });
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { show(); });
        m_timer.start(200);
    }
    // Carriage return plus the terminal's erase-to-end-of-line sequence: whatever is written next
    // starts on an empty line instead of over the rest of the progress text.
    ~Progress() { writeAll(stderr, "\r\033[K"); }

private:
    void show() {
        const int site = m_run.currentSite();
        const TPerformance* s = m_run.sample(site);
        // Slots count from 1 to runSiteCount(); a number outside that range means that no site is
        // being measured, and the line stays as it was.
        if (site < 1 || site > m_run.runSiteCount()) {
            return;
        }
        const qint64 bytes = s ? s->BytesRead : 0;
        // A size that is unknown or 0 is replaced by the default, which also keeps the division
        // below from dividing by zero.
        const qint64 expected = s && s->ExpectedSize > 0 ? s->ExpectedSize : DefaultExpectedSize;
        // The expected size may be the default rather than the file's own, so more bytes than
        // expected can arrive; the cap keeps the display at 100%. With 300 of 1000 bytes read it
        // shows 30%.
        const qint64 percent = std::min<qint64>(100, bytes * 100 / expected);
        // The clock is invalid until the first document begins. Seconds then stay 0 and the rate
        // is shown as 0 instead of being divided by nothing. Later, 2500000 bytes in 2 seconds
        // give 10000000 bit/s, shown as 10.00 Mbit/s.
        const double seconds = s && m_clock.isValid() ? static_cast<double>(m_clock.nsecsElapsed()) / 1e9 : 0;
        const double bps = seconds > 0 ? static_cast<double>(bytes) * 8 / seconds : 0;
        writeAll(stderr, QStringLiteral("\r\033[Ksite %1 of %2: %3% of the file, %4 Mbit/s")
                             .arg(site)
                             .arg(m_run.runSiteCount())
                             .arg(percent)
                             .arg(QString::number(bps / 1e6, 'f', 2))
                             .toUtf8());
    }

    // A reference, so the run must outlive this object; runCommand declares the run first and
    // resets the progress before it reports.
    const AnalysisRun& m_run;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

// Declared ahead because the check of a schedule's configuration uses the same three steps as a
// run, in the same order, and stands before their definitions.
std::optional<QString> loadSettings();
void applyOverrides(const Options& options);
std::optional<QString> loadGroupsAndSites(const Options& options, GroupList& groups);

// What a run of the schedule would say of its configuration, read in its folder (and for the system,
// with the runs' own settings store) before any unit is written.
std::optional<QString> scheduleConfigurationError(const Options& options, const SchedulePlace& place,
                                                  const QString& folder) {
    // The working folder and XDG_CONFIG_HOME belong to the whole process, so both are saved here
    // and put back at the end. Any return added in between must restore them too.
    const QString previous = QDir::currentPath();
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    // qgetenv gives an empty array both for an unset variable and for an empty one; this flag
    // tells them apart, so that an unset variable is unset again rather than left empty.
    const bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    // Nothing has been changed yet when this fails, so it may return at once without restoring
    // anything.
    if (!QDir::setCurrent(folder)) {
        return QStringLiteral("cannot work in %1").arg(folder);
    }
    if (place.system) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(place.state + QStringLiteral("/.config")));
    }
    std::optional<QString> reason;
    // lstat does not follow a symbolic link, so a link in the store's place is itself seen as no
    // regular file and is refused below, before loadSettings opens it.
    struct stat store {};
    const QString storePath = place.state + QStringLiteral("/.config/Quorizer/Quorizer.conf");
    if (place.system && ::lstat(QFile::encodeName(storePath).constData(), &store) != 0) {
        // The runs make their store at their first start; root makes nothing in their folder.
        Settings = TSettings{};
        Settings.Group = DefaultGroupName();
    } else if (place.system && !S_ISREG(store.st_mode)) {
        reason = QStringLiteral("the settings store %1 is no plain file").arg(storePath);
    } else {
        reason = loadSettings();
    }
    // The options go over the loaded or default settings before the groups are checked, since a
    // group given on the command line decides which group is looked up.
    if (!reason) {
        applyOverrides(options);
        GroupList groups;
        reason = loadGroupsAndSites(options, groups);
    }
    QDir::setCurrent(previous);
    if (hadConfig) {
        qputenv("XDG_CONFIG_HOME", config);
    } else {
        qunsetenv("XDG_CONFIG_HOME");
    }
    return reason;
}

// Handles one request per call, tested in this order: publishing metrics, listing, removing, and
// otherwise installing. The called functions put their text in out and err, which are written
// together at the end; the two usage errors return earlier with their own warning.
int scheduleCommand(const Options& options) {
    QString out, err;
    int code = ExitOk;
    const SchedulePlace place = schedulePlace(options.system);
    if (!options.publishFrom.isEmpty()) {
        code = publishMetrics(options.publishFrom, options.metrics, err);
    } else if (options.listSchedules) {
        code = listSchedules(place, out, err);
    } else if (options.unschedule) {
        code = removeSchedule(place, options.scheduleName, out, err);
    } else {
        // The unit will not start in today's working folder, so a relative path is made absolute
        // now and freed of "." and ".." parts: "runs/../lines" given in /srv becomes /srv/lines.
        const QString folder =
            QDir::cleanPath(QDir(options.dir.isEmpty() ? QDir::currentPath() : options.dir).absolutePath());
        if (!options.system && !QFileInfo(folder).isDir()) {
            warn(QStringLiteral("no folder %1").arg(folder));
            return ExitUsage;
        }
        if (options.system && options.notifyBelow) {
            warn(QStringLiteral("--notify-below cannot reach a desktop from a system schedule (there is no "
                                "session bus there); watch its metrics instead"));
            return ExitUsage;
        }
        ScheduleRequest request;
        request.program = QCoreApplication::applicationFilePath();
        request.group = options.group;
        // Tells by comparison, not by whether the option was used: a name given explicitly that
        // equals the group's default counts as not given.
        request.nameGiven = options.scheduleName != defaultScheduleName(options.group);
        request.folder = folder;
        request.arguments = options.passOn;
        request.interval = options.interval;
        request.name = options.scheduleName;
        request.spreadSeconds = options.spreadSeconds;
        request.timeout = options.timeoutText;
        request.timeoutSeconds = options.timeout;
        // Root moves a system run's metrics into place, from any folder: the path must not depend on it.
        request.metrics = options.system && !options.metrics.isEmpty()
                              ? QFileInfo(options.metrics).absoluteFilePath()
                              : options.metrics;
        // installSchedule says in which folder the configuration is to be read, and gets back a
        // reason or nothing. The lambda holds references to options and place, so it must not be
        // kept beyond this call.
        code = installSchedule(request, place, out, err, [&options, &place](const QString& where) {
            return scheduleConfigurationError(options, place, where);
        });
    }
    const bool written = writeOut(out.toUtf8());
    writeAll(stderr, err.toUtf8());
    // The command's own failure code comes first. ExitRunFailed stands in just where the command
    // succeeded but its output could not be written.
    return written || code != ExitOk ? code : ExitRunFailed;
}

// The settings store as the window reads it; a store that exists but cannot be read, or holds a bad
// value, is a configuration error that names its file.
std::optional<QString> loadSettings() {
    const QString location = SettingsStore::location();
    const QFileInfo info(location);
    // A store that does not exist is no error here and goes straight on to LoadSettings. An
    // existing one is opened once as a test, so that a permission problem is reported with the
    // file's name.
    if (info.exists()) {
        QFile file(location);
        if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
            return QStringLiteral("cannot read the settings store %1").arg(location);
        }
    }
    try {
        LoadSettings();
    } catch (const std::exception& error) {
        return QStringLiteral("the settings store %1: %2").arg(location, QString::fromUtf8(error.what()));
    }
    return std::nullopt;
}

// This run's own speed and proxy, over the stored ones (which stay as they are).
void applyOverrides(const Options& options) {
    if (options.speed) {
        Settings.ConnectSpeed = *options.speed;
        // The connection monitor would put the dial-up speed back.
        Settings.AutoDetect = 0;
    }
    // A given proxy wins over the direct option if both are set; with neither, the stored proxy
    // settings stay in force.
    if (options.proxy) {
        Settings.UseProxy = 1;
        Settings.ProxyAddress = options.proxy->first;
        Settings.ProxyPort = options.proxy->second;
    } else if (options.direct) {
        Settings.UseProxy = 0;
        Settings.ProxyAddress.clear();
    }
    if (options.group) {
        // Encoded and padded like the names in the groups file, because FindGroup and the current
        // group work with this stored form; unpadded turns it back for display.
        Settings.Group = GroupList::PadGroupName(Ansi::encode(*options.group));
    }
}

// Groups and sites as the window reads them. The reason when they do not make a run.
std::optional<QString> loadGroupsAndSites(const Options& options, GroupList& groups) {
    const QString folder = QDir::currentPath();
    if (!QFileInfo::exists(QLatin1String(SitesFileName))) {
        // The window's built-in stand-in site is no choice a schedule made.
        return QStringLiteral("no sites file %1 in %2").arg(QLatin1String(SitesFileName), folder);
    }
    if (!QFileInfo::exists(QLatin1String(GroupList::FileName))) {
        return QStringLiteral("no groups file %1 in %2").arg(QLatin1String(GroupList::FileName), folder);
    }
    try {
        groups.LoadGroups(GroupDefault::None);
        LoadSites();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    // A name too long for a group is shown whole, not as the 30 characters it was cut to.
    const QString name = options.group ? *options.group : unpadded(Settings.Group);
    // The length is counted in encoded bytes, the unit of NameLength, and tested before the
    // lookup: a longer name whose cut form happens to match an existing group would otherwise run
    // that group without a word.
    if ((options.group && Ansi::encode(*options.group).size() > GroupList::NameLength) ||
        groups.FindGroup(Settings.Group) < 0) {
        return QStringLiteral("no group \"%1\" in %2").arg(name, QLatin1String(GroupList::FileName));
    }
    const QList<QByteArray> ids = groups.CurrentGroupSites();
    if (ids.isEmpty()) {
        return QStringLiteral("the group \"%1\" has no sites").arg(name);
    }
    // One unknown site refuses the whole run, and the first one in the group's order is named.
    // listGroupsCommand is more lenient: it lists such a site and goes on.
    for (const QByteArray& id : ids) {
        if (FindSite(id) < 0) {
            return QStringLiteral("group \"%1\" names site %2, which %3 does not hold")
                .arg(name, Ansi::decode(id), QLatin1String(SitesFileName));
        }
    }
    return std::nullopt;
}

// "a01 Stockholm: 10485760 bytes, reliable up to 10.49 Mbit/s": a file rates reliably only while it
// takes at least MinReliableSeconds to arrive.
QString reliableUpTo(qint64 bytes) {
    // The speed at which the file would take exactly the minimum time; any faster line finishes
    // too soon. The 10485760 bytes of the example are 83886080 bits, and dividing these by the
    // minimum gives the speed. Units are decimal, so 1 Mbit/s is 1000000 bit/s.
    const double bps = static_cast<double>(bytes) * 8.0 / MinReliableSeconds;
    if (bps >= 1e9) {
        return QString::number(bps / 1e9, 'f', 2) + QStringLiteral(" Gbit/s");
    }
    if (bps >= 1e6) {
        return QString::number(bps / 1e6, 'f', 2) + QStringLiteral(" Mbit/s");
    }
    return QString::number(bps / 1e3, 'f', 1) + QStringLiteral(" kbit/s");
}

// The journal's last runs, failures too, in the chosen format.
int historyCommand(const Options& options) {
    QList<RunJournal::Run> runs;
    try {
        // Dereferenced without a test: runCommand calls this function just when the history option
        // is set.
        runs = RunJournal::lastRuns(*options.history);
    } catch (const std::exception& error) {
        warn(QString::fromUtf8(error.what()));
        return ExitUsage;
    }
    writeAll(stdout, formatHistory(runs, options.format, options.header));
    return ExitOk;
}

// Builds the whole list in memory before writing it, so an error while loading leaves standard
// output empty. Needs neither the settings store nor a current group; every group in the file is
// read by its position.
int listGroupsCommand() {
    GroupList groups;
    try {
        if (!QFileInfo::exists(QLatin1String(GroupList::FileName))) {
            warn(QStringLiteral("no groups file %1 in %2")
                     .arg(QLatin1String(GroupList::FileName), QDir::currentPath()));
            return ExitUsage;
        }
        groups.LoadGroups(GroupDefault::None);
        if (!QFileInfo::exists(QLatin1String(SitesFileName))) {
            warn(QStringLiteral("no sites file %1 in %2")
                     .arg(QLatin1String(SitesFileName), QDir::currentPath()));
            return ExitUsage;
        }
        LoadSites();
    } catch (const std::exception& error) {
        warn(QString::fromUtf8(error.what()));
        return ExitUsage;
    }
    QString out;
    for (int position = 0; position < groups.count(); ++position) {
        const QList<QByteArray> ids = GroupList::SplitSiteIds(groups.GroupSiteIds(position));
        // Stays empty until a known site is met, so a group without any known site gets no speed
        // in its heading instead of a false 0.
        std::optional<qint64> smallest;
        QString lines;
        for (const QByteArray& id : ids) {
            const int site = FindSite(id);
            if (site < 0) {
                lines +=
                    QStringLiteral("  %1: not in %2\n").arg(Ansi::decode(id), QLatin1String(SitesFileName));
                continue;
            }
            const qint64 size = SiteFileSize(id);
            smallest = smallest ? std::min(*smallest, size) : size;
            lines += QStringLiteral("  %1 %2: %3 bytes, reliable up to %4\n")
                         .arg(Ansi::decode(id), Ansi::decode(SiteTable.Records[site].Location.text()))
                         .arg(size)
                         .arg(reliableUpTo(size));
        }
        // The group's line starts with the name in a field of NameLength bytes, so the field is
        // cut out before its padding goes. The count includes sites that the sites file lacks.
        out += QStringLiteral("%1: %2 site(s)")
                   .arg(unpadded(groups.line(position).left(GroupList::NameLength)))
                   .arg(ids.size());
        if (smallest) {
            // The smallest file is the first to arrive too quickly, so it sets the limit for the
            // group: with files good for 10 and 80 Mbit/s, the heading says 10.
            out += QStringLiteral(", reliable up to ") + reliableUpTo(*smallest);
        }
        out += u'\n' + lines;
    }
    return writeOut(out.toUtf8()) ? ExitOk : ExitRunFailed;
}

// The connection in use, learnt once before the run as the window's monitor learns it every second.
void firstMonitorTick(ConnectionMonitor& monitor) {
    monitor.CreateComponents();
    QEventLoop loop;
    // Connected before the tick begins, so that a tick that ends later finds the loop to quit.
    QObject::connect(&monitor, &ConnectionMonitor::tickFinished, &loop, &QEventLoop::quit);
    monitor.MonitorTick();
    // A tick may already be over when MonitorTick returns. Its signal has then gone by, and
    // entering the loop would wait for a quit that does not come.
    if (monitor.tickInProgress()) {
        loop.exec();
    }
    monitor.Start();
}

// Why a run ended early and at which site. The slot counts from 1, as in AnalysisRun; collect
// reports the sites up to this slot and attaches the failure to it.
struct Failed {
    int slot = 0;
    SiteFailure failure;
};

// Both the message the user reads and the mark by which runCommand recognises a stopped run, so
// the two places must go on using this one constant.
inline constexpr char StoppedBySignal[] = "the run was stopped by a signal";

// SIGTERM (systemd's stop and its start timeout) and SIGINT (Ctrl+C) end the run as a failure that is
// still reported everywhere; the handler only notes the signal for the event loop.
volatile std::sig_atomic_t stopSignal = 0;
// Read end first, write end second. Both stay open once made, since the installed handler may
// still write to the pipe after a StopSignals object is gone.
int stopPipe[2] = {-1, -1};

// Runs at any point of the program, so it is limited to what a signal handler may do: set the flag
// and call write. errno is put back because the interrupted code may be about to read it. The
// first signal is the one kept, and it decides the exit code.
extern "C" void noteStopSignal(int signal) {
    const int saved = errno;
    if (stopSignal == 0) {
        stopSignal = signal;
    }
    const char byte = 1;
    // The result does not matter: if the pipe is full, the bytes waiting in it already wake the
    // event loop.
    [[maybe_unused]] const ssize_t sent = ::write(stopPipe[1], &byte, 1);
    errno = saved;
}

// Calls stopped (once) from the event loop when one of the signals came.
class StopSignals {
public:
    explicit StopSignals(std::function<void()> stopped)
        : m_stopped(std::move(stopped)) {
        // A second object reuses the existing pipe. If the pipe cannot be made, the handlers are
        // not installed either, and the signals keep the effect they had. Non-blocking mode serves
        // both ends: the handler cannot hang on a full pipe, and the reading loop below ends on an
        // empty one.
        if (stopPipe[0] < 0 && ::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            return;
        }
        m_notifier.emplace(stopPipe[0], QSocketNotifier::Read);
        QObject::connect(&*m_notifier, &QSocketNotifier::activated, &*m_notifier, [this] {
            char bytes[16];
            // Empties the pipe completely; the notifier would fire again for as long as a byte is
            // left to read.
            while (::read(stopPipe[0], bytes, sizeof bytes) > 0) {
            }
            if (m_stopped) {
                // The callback is taken out of the member before it is called, so a further signal
                // finds it empty, even one handled while the callback is still running.
                std::exchange(m_stopped, nullptr)();
            }
        });
        // The handlers come last, when the pipe and its notifier are ready for the first byte.
        struct sigaction action {};
        action.sa_handler = noteStopSignal;
        sigemptyset(&action.sa_mask);
        // Slow system calls interrupted by the signal are resumed where the system allows it,
        // instead of failing with EINTR in code that does not expect it.
        action.sa_flags = SA_RESTART;
        for (const int signal : {SIGTERM, SIGINT}) {
            ::sigaction(signal, &action, nullptr);
        }
    }

private:
    std::function<void()> m_stopped;
    std::optional<QSocketNotifier> m_notifier;
};

// Turns the run's samples into the result that the output, journal and metrics share. The caller
// passes a failure just for a run that did not complete; the sites before the failed one keep
// their full figures.
RunResult collect(const AnalysisRun& run, const QMap<int, SiteTiming>& timings, const QDateTime& started,
                  const std::optional<Failed>& failed) {
    RunResult result;
    result.group = unpadded(Settings.Group);
    result.service = Ansi::decode(ServiceName);
    result.connectSpeed = Settings.ConnectSpeed;
    result.tweak = Settings.Tweak;
    result.started = started;
    // A starting value: each successful site below replaces it with its own group percent, so the
    // last one in slot order is what the result keeps.
    result.performance = run.averagePercent();
    const int last = failed ? failed->slot : run.runSiteCount();
    for (int slot = 1; slot <= last && slot <= run.runSiteCount(); ++slot) {
        const TPerformance* s = run.sample(slot);
        const bool failedHere = failed && slot == failed->slot;
        // A slot with neither a sample nor the failure has nothing to report and is left out. The
        // failed slot is kept even without a sample, with 0 bytes.
        if (!s && !failedHere) {
            continue;
        }
        const QByteArray& id = run.sites().at(slot - 1);
        SiteResult site;
        site.id = Ansi::decode(id);
        site.url = Ansi::decode(SiteUrl(id));
        const int position = FindSite(id);
        if (position >= 0) {
            site.location = Ansi::decode(SiteTable.Records[position].Location.text());
        }
        site.bytes = s ? s->BytesRead : 0;
        // A failed site keeps its address and the bytes that did arrive, but gets no time, rating
        // or latency. It is the last site listed, since those after it were not measured.
        if (failedHere) {
            site.failure = failed->failure;
            result.error = QStringLiteral("%1 %2: %3").arg(site.id, site.url, failed->failure.message);
            result.sites.append(site);
            break;
        }
        site.seconds = roundedTo(s->ElapsedSeconds(), 3);
        site.performance = s->SitePercent;
        site.tooShort = s->TooShortForRating();
        // value() gives an empty timing for a slot without an entry and does not add one to the
        // map.
        site.timing = timings.value(slot);
        const AnalysisRun::SiteDetail detail = run.siteDetail(slot);
        site.connections = detail.connections;
        site.connectionsRefused = detail.refused;
        site.ranged = detail.ranged;
        site.latency = run.siteLatency(slot);
        result.performance = s->GroupPercent;
        result.sites.append(site);
    }
    result.warnings = run.resultHints();
    result.warnings.removeAll(QString::fromLatin1(Run::TooShortHint)); // each site's own warning says it
    result.latency = run.groupLatency();
    result.warnings.removeAll(Latency::HintLine(result.latency)); // figures, not a warning
    // Looks for the first site whose rate exceeds the set connect speed by more than the allowed
    // factor. The warning concerns the speed setting, not the site, so one is enough. Sites
    // without a rate are passed over.
    for (const SiteResult& site : result.sites) {
        const std::optional<double> rate = site.rateBps();
        if (!site.failure && rate &&
            *rate > static_cast<double>(result.connectSpeed) * FasterThanSpeedFactor) {
            result.warnings << QString::fromLatin1(FasterThanSpeedWarning).arg(result.connectSpeed);
            break;
        }
    }
    return result;
}

// A notification that cannot be sent is just warned about; the exit code stays what the run made
// it.
void notify(const QString& summary, const QString& body) {
    QString error;
    if (!sendNotification(summary, body, error)) {
        warn(QStringLiteral("no desktop notification: ") + error);
    }
}

// Writes the metrics file; false (after saying why) when it cannot be written. A null result is a run
// that failed or never started: the group's last figures stay, success is 0.
bool writeMetrics(const Options& options, const RunResult* result, const QString& group) {
    // No metrics file asked for counts as success, so callers need not test the option first.
    if (options.metrics.isEmpty()) {
        return true;
    }
    QFile previous(options.metrics);
    MetricsInput input;
    input.result = result;
    input.group = group;
    input.schedule = options.scheduleName;
    // The clock is started at the top of runCommand, so the duration covers reading the options
    // and settings too, not just the downloads.
    input.durationSeconds = static_cast<double>(options.clock.nsecsElapsed()) / 1e9;
    input.connectSpeed = Settings.ConnectSpeed;
    input.timestamp = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    // The old file has to be read before writeMetricsFile replaces it. If it is absent or
    // unreadable, previous simply stays empty.
    if (!result && previous.open(QIODevice::ReadOnly)) {
        input.previous = previous.readAll();
    }
    QString error;
    if (!writeMetricsFile(options.metrics, metricsText(input), error)) {
        warn(QStringLiteral("cannot write %1: %2").arg(options.metrics, error));
        return false;
    }
    return true;
}

// A run that could not start (exit 2) still reaches the monitoring: success 0 and the desktop told why,
// so that a misconfigured timer shows.
int configurationError(const Options& options, const QString& reason, bool alreadySaid = false) {
    // parseOptions has already told the user about its own errors; repeating the reason would
    // print it twice.
    if (!alreadySaid) {
        warn(reason);
    }
    // A script that reads JSON gets a document in any case.
    if (options.format == Format::Json || options.format == Format::Jsonl) {
        writeOut(
            jsonDocument(QJsonObject{{QStringLiteral("error"), reason}, {QStringLiteral("exit"), ExitUsage}},
                         options.format == Format::Jsonl));
    }
    // The option comes first because an error can occur before the settings are loaded, when
    // Settings.Group does not yet hold the stored group.
    const QString group = options.group ? *options.group : unpadded(Settings.Group);
    writeMetrics(options, nullptr, group);
    if (options.notifyBelow) {
        notify(QStringLiteral("%1: the run could not start").arg(group), reason);
    }
    return ExitUsage;
}

// Without HOME the settings store and the user's units would land under "/": only a run given its
// folder and its XDG folders, or root's system schedules, do without it.
std::optional<QString> homeMissing(const Options& options) {
    if (!qEnvironmentVariable("HOME").isEmpty() || options.system || !options.publishFrom.isEmpty()) {
        return std::nullopt;
    }
    // A relative or empty value does not count: the XDG base directory rules have programs ignore
    // paths that are not absolute.
    const bool configGiven = QDir::isAbsolutePath(qEnvironmentVariable("XDG_CONFIG_HOME"));
    const bool scheduling = options.unschedule || options.listSchedules || !options.schedule.isEmpty();
    // Schedule commands need just the configuration folder, while a run also needs its working
    // folder. XDG_CONFIG_HOME alone is therefore enough to list schedules but not to measure.
    if (configGiven && (scheduling || !options.dir.isEmpty())) {
        return std::nullopt;
    }
    return QStringLiteral("HOME is not set (give --dir and XDG_CONFIG_HOME to run without it)");
}

} // namespace

// The order matters: options, HOME check and schedule commands come before the change of folder,
// listing and history before the settings, and overrides after them. From there on one run is
// made, collected, journalled, printed, exported and announced, with each later step using the
// results of the earlier ones.
int runCommand(const QStringList& arguments, const QList<QByteArray>& rawArguments) {
    Options options;
    options.clock.start();
    // A value means that the program ends here. A usage error goes through configurationError so
    // that metrics, JSON readers and the desktop hear of it; any other code is returned as it is.
    if (const auto code = parseOptions(arguments, rawArguments, options)) {
        if (*code == ExitUsage) {
            return configurationError(options, options.failure, true);
        }
        return *code;
    }
    if (const auto reason = homeMissing(options)) {
        return configurationError(options, *reason);
    }
    // Done before the change of folder, because scheduleCommand resolves a relative folder itself,
    // against the folder the user called from.
    if (options.unschedule || options.listSchedules || !options.schedule.isEmpty() ||
        !options.publishFrom.isEmpty()) {
        return scheduleCommand(options);
    }
    // Uses the bytes as given, so a folder whose name does not decode cleanly can still be
    // entered; the decoded text serves the message. The sites and groups files are looked up
    // relative to this folder.
    if (!options.dirBytes.isEmpty() && ::chdir(options.dirBytes.constData()) != 0) {
        return configurationError(options, QStringLiteral("cannot work in %1").arg(options.dir));
    }
    if (options.listGroups) {
        return listGroupsCommand();
    }
    if (options.history) {
        return historyCommand(options);
    }

    // The view comes first and is destroyed last: the display, the run and the monitor are all
    // built on it and call it while they live.
    ConsoleView view;
    ResultDisplay display(view);
    AnalysisRun run(view, display);
    if (const auto reason = loadSettings()) {
        return configurationError(options, *reason);
    }
    applyOverrides(options);
    if (const auto reason = loadGroupsAndSites(options, run.groups())) {
        return configurationError(options, *reason);
    }
    ConnectionMonitor monitor(view);
    firstMonitorTick(monitor);

    RangedDownload& http = run.httpClient();
    // Whole milliseconds, with any smaller fraction cut off: 1.5 seconds become 1500.
    if (options.maxSeconds) {
        run.setMaxDurationOverride(
            std::chrono::milliseconds(static_cast<qint64>(*options.maxSeconds * 1000)));
    }
    run.setConnectionsOverride(options.connections);
    // The override can just switch the latency measurement off; without the option, the run
    // decides as it would otherwise.
    if (options.noLatency) {
        run.setLatencyOverride(false);
    }
    QMap<int, SiteTiming> timings;
    // One client serves all sites, so its timing is copied as each site finishes, before the next
    // transfer takes its place.
    QObject::connect(&run, &AnalysisRun::siteFinished, &run, [&](int slot) {
        const THttpCli::TransferTiming t = http.Timing();
        timings[slot] = {t.dns, t.connect, t.firstByte, t.total};
    });
    std::optional<Failed> failed;
    QObject::connect(&run, &AnalysisRun::siteFailed, &run, [&](int slot, int status, const QString& reason) {
        // From 400 up the status is an HTTP error and is put in front: 404 with "Not Found" reads
        // "HTTP 404 Not Found", and without a reason trimmed() leaves "HTTP 404". Below that, the
        // reason stands alone.
        const QString message =
            status >= 400 ? QStringLiteral("HTTP %1 %2").arg(status).arg(reason).trimmed() : reason;
        failed = Failed{slot, {message, status}};
    });
    // Empty while the run is going, then true or false for how it ended. Three handlers set it,
    // and the deadline and stop handlers do nothing once it is set, so a finished run is not
    // turned into a failure.
    std::optional<bool> completed;
    QEventLoop loop;
    QObject::connect(&run, &AnalysisRun::runEnded, &loop, [&](bool done) {
        completed = done;
        loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    if (options.timeout) {
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
            // Once the last site is in, the lines are being logged: the run ends as it would anyway.
            if (completed || run.currentSite() > run.runSiteCount()) {
                return;
            }
            failed =
                Failed{run.currentSite(),
                       {QStringLiteral("the run took longer than %1 seconds").arg(options.timeoutText), 0}};
            completed = false;
            loop.quit();
        });
    }
    const StopSignals stopping([&] {
        if (completed || run.currentSite() > run.runSiteCount()) {
            return;
        }
        // A signal can come before the first site has begun, when the current site is below 1; the
        // failure then goes to slot 1, the lowest that collect can report.
        failed = Failed{std::max(1, run.currentSite()), {QString::fromLatin1(StoppedBySignal), 0}};
        completed = false;
        loop.quit();
    });
    std::optional<Progress> progress;
    // Just for a terminal: in a file or the system's journal the rewritten line would leave a
    // trail of control sequences.
    if (::isatty(STDERR_FILENO)) {
        progress.emplace(run, http);
    }

    const QDateTime started = QDateTime::currentDateTime();
    // Started before the click, whose call may already process events and so lets the deadline
    // strike during it.
    if (options.timeout) {
        deadline.start(std::chrono::milliseconds(static_cast<qint64>(*options.timeout * 1000)));
    }
    run.btnAnalyseClick();
    // The run may have ended inside the click. A quit before exec has no effect, so entering the
    // loop then would wait without end.
    if (!completed) {
        loop.exec();
    }
    deadline.stop();
    // Clears the progress line before any result or warning is written.
    progress.reset();

    // completed holds a value here, since each handler that quits the loop sets it first.
    if (!*completed && !failed) {
        // A failure the run did not name a site for.
        failed = Failed{std::max(1, run.currentSite()), {view.failure, 0}};
    }
    const bool success = *completed && view.logError.isEmpty();
    const QString group = unpadded(Settings.Group);
    // A failure noted along the way is dropped if the run completed all the same; otherwise
    // collect would cut the list of sites off at it.
    RunResult result = collect(run, timings, started, *completed ? std::nullopt : failed);
    result.measured = *completed;
    if (*completed && !view.logError.isEmpty()) {
        result.error = view.logError;
    }
    const bool stopped = failed && failed->failure.message == QLatin1String(StoppedBySignal);
    RunJournal::Run entry =
        journalEntry(result, *completed, view.logError, QDateTime::currentDateTime(), options.scheduleName);
    if (stopped) {
        // Ended from outside, by systemd's stop or a Ctrl+C: no failure of the line.
        entry.outcome = RunJournal::Outcome::Cancelled;
    }
    // The journal as the alerts and metrics count it: its runs up to and with this one.
    QList<RunJournal::Run> journal;
    // The run is added before the journal is read, so the list ends up including it. If either
    // step fails, the list holds just this run: the alert can still judge it, though without the
    // earlier ones.
    try {
        RunJournal::append(entry);
        journal = RunJournal::readAll().runs;
    } catch (const std::exception& error) {
        warn(QString::fromUtf8(error.what()));
        journal = {entry};
    }
    // Later steps may raise the code but do not return early, so a failed write still leaves the
    // metrics and the desktop message to be done.
    int code = ExitOk;
    if (!writeOut(format(result, options.format, options.header))) {
        code = ExitRunFailed;
    }
    if (!result.error.isEmpty()) {
        warn(result.error);
        code = ExitRunFailed;
    }
    // A run that was measured but not logged also passes null here and counts as unsuccessful in
    // the metrics.
    if (!writeMetrics(options, success ? &result : nullptr, group)) {
        code = ExitRunFailed;
    }
    if (stopped && stopSignal != 0) {
        // The shell's convention for a process ended by a signal, put over any earlier code: 130
        // for SIGINT (2), 143 for SIGTERM (15).
        code = 128 + stopSignal;
    }

    if (options.notifyBelow) {
        // A run that could not be logged is announced at once with its percent, whatever the
        // threshold; otherwise alertAfter decides from the journal whether there is anything to
        // say.
        if (*completed && !view.logError.isEmpty()) {
            notify(QStringLiteral("%1: %2% (not logged)").arg(group).arg(result.performance), view.logError);
        } else if (const auto alert = alertAfter(journal, group, options.notifyBelow, options.notifyAfter)) {
            notify(alert->summary, alert->body);
        }
    }
    return code;
}

} // namespace Cli
