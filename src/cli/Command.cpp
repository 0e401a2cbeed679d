// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Command.h"

#include "cli/Formats.h"
#include "cli/Metrics.h"
#include "cli/Notifier.h"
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
#include "platform/RangedDownload.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

#include <unistd.h>

namespace Cli {

namespace {

void write(FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

void warn(const QString& text) {
    write(stderr, (QStringLiteral("quorizer-run: ") + text + u'\n').toUtf8());
}

struct Options {
    QString dir;
    std::optional<QString> group;
    Format format = Format::Text;
    QString formatName;
    std::optional<double> maxSeconds;
    std::optional<int> connections;
    std::optional<int> notifyBelow;
    QString metrics;
    QString schedule;
    bool unschedule = false;
    // The options a schedule passes on, as given.
    QStringList passOn;
};

// The message boxes' texts end their lines with "\n\r"; a console wants plain line feeds.
QString consoleText(QString text) {
    text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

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

    QString failure;
    QString logError;
};

// "site 2 of 3: 41% of the file, 12.5 Mbit/s" on the terminal's last line, rewritten in place.
class Progress {
public:
    Progress(const AnalysisRun& run, RangedDownload& http)
        : m_run(run) {
        QObject::connect(&http, &RangedDownload::OnDocBegin, &m_timer, [this] { m_clock.start(); });
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { show(); });
        m_timer.start(200);
    }
    ~Progress() { write(stderr, "\r\033[K"); }

private:
    void show() {
        const int site = m_run.currentSite();
        const TPerformance* s = m_run.sample(site);
        if (site < 1 || site > m_run.runSiteCount()) {
            return;
        }
        const qint64 bytes = s ? s->BytesRead : 0;
        const qint64 expected = s && s->ExpectedSize > 0 ? s->ExpectedSize : DefaultExpectedSize;
        const qint64 percent = std::min<qint64>(100, bytes * 100 / expected);
        const double seconds = s && m_clock.isValid() ? static_cast<double>(m_clock.nsecsElapsed()) / 1e9 : 0;
        const double bps = seconds > 0 ? static_cast<double>(bytes) * 8 / seconds : 0;
        write(stderr, QStringLiteral("\r\033[Ksite %1 of %2: %3% of the file, %4 Mbit/s")
                          .arg(site)
                          .arg(m_run.runSiteCount())
                          .arg(percent)
                          .arg(QString::number(bps / 1e6, 'f', 2))
                          .toUtf8());
    }

    const AnalysisRun& m_run;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

constexpr char Usage[] =
    "quorizer-run [--dir DIR] [--group NAME] [--format text|json|csv] [--max-seconds N]\n"
    "             [--connections N] [--notify-below PERCENT] [--metrics FILE]\n"
    "             [--schedule INTERVAL | --unschedule]";

// Fills options; returns an exit code when the command ends here (help, version, usage error).
std::optional<int> parseOptions(const QStringList& arguments, Options& options) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Measures the connection with one run of a group."));
    const QCommandLineOption dir(QStringLiteral("dir"), QStringLiteral("Work in DIR."),
                                 QStringLiteral("DIR"));
    const QCommandLineOption group(QStringLiteral("group"), QStringLiteral("The group to run."),
                                   QStringLiteral("NAME"));
    const QCommandLineOption format(QStringLiteral("format"), QStringLiteral("text, json or csv."),
                                    QStringLiteral("FORMAT"));
    const QCommandLineOption maxSeconds(QStringLiteral("max-seconds"),
                                        QStringLiteral("End each download after N seconds."),
                                        QStringLiteral("N"));
    const QCommandLineOption connections(QStringLiteral("connections"),
                                         QStringLiteral("Download each site over N connections (1 to 16)."),
                                         QStringLiteral("N"));
    const QCommandLineOption notifyBelow(QStringLiteral("notify-below"),
                                         QStringLiteral("Notify when the performance is below PERCENT."),
                                         QStringLiteral("PERCENT"));
    const QCommandLineOption metrics(QStringLiteral("metrics"), QStringLiteral("Write Prometheus metrics."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption schedule(QStringLiteral("schedule"),
                                      QStringLiteral("Run every INTERVAL as a systemd user timer."),
                                      QStringLiteral("INTERVAL"));
    const QCommandLineOption unschedule(QStringLiteral("unschedule"), QStringLiteral("Remove the timer."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show help."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the version."));
    parser.addOptions({dir, group, format, maxSeconds, connections, notifyBelow, metrics, schedule,
                       unschedule, help, version});

    const auto usageError = [](const QString& text) {
        warn(text);
        write(stderr, QByteArray("usage: ") + Usage + '\n');
        return std::optional<int>(ExitUsage);
    };
    if (!parser.parse(arguments)) {
        return usageError(parser.errorText());
    }
    if (parser.isSet(help)) {
        write(stdout, QByteArray("usage: ") + Usage + "\n\nSee quorizer-run(1).\n");
        return ExitOk;
    }
    if (parser.isSet(version)) {
        write(stdout, QByteArray("quorizer-run ") + QUORIZER_VERSION + '\n');
        return ExitOk;
    }
    if (!parser.positionalArguments().isEmpty()) {
        return usageError(QStringLiteral("unexpected argument: ") + parser.positionalArguments().first());
    }
    for (const QCommandLineOption* single :
         {&dir, &group, &format, &maxSeconds, &connections, &notifyBelow, &metrics, &schedule}) {
        if (parser.values(*single).size() > 1) {
            return usageError(QStringLiteral("--%1 given more than once").arg(single->names().first()));
        }
    }
    options.dir = parser.value(dir);
    if (parser.isSet(dir) && options.dir.isEmpty()) {
        return usageError(QStringLiteral("--dir needs a folder"));
    }
    if (parser.isSet(group)) {
        options.group = parser.value(group);
        options.passOn << QStringLiteral("--group") << *options.group;
    }
    if (parser.isSet(format)) {
        options.formatName = parser.value(format);
        if (!parseFormat(options.formatName, options.format)) {
            return usageError(
                QStringLiteral("unknown format \"%1\" (text, json or csv)").arg(options.formatName));
        }
        options.passOn << QStringLiteral("--format") << options.formatName;
    }
    if (parser.isSet(maxSeconds)) {
        bool ok = false;
        const double value = parser.value(maxSeconds).toDouble(&ok);
        if (!ok || !(value > 0) || value > 86400.0 * 365) {
            return usageError(QStringLiteral("--max-seconds needs a number of seconds above 0"));
        }
        options.maxSeconds = value;
        options.passOn << QStringLiteral("--max-seconds") << parser.value(maxSeconds);
    }
    if (parser.isSet(connections)) {
        bool ok = false;
        const int value = parser.value(connections).toInt(&ok);
        if (!ok || value < 1 || value > RangedDownload::MaxConnections) {
            return usageError(QStringLiteral("--connections needs a number from 1 to %1")
                                  .arg(RangedDownload::MaxConnections));
        }
        options.connections = value;
        options.passOn << QStringLiteral("--connections") << QString::number(value);
    }
    if (parser.isSet(notifyBelow)) {
        bool ok = false;
        const int value = parser.value(notifyBelow).toInt(&ok);
        if (!ok || value < 0) {
            return usageError(QStringLiteral("--notify-below needs a whole percentage"));
        }
        options.notifyBelow = value;
        options.passOn << QStringLiteral("--notify-below") << QString::number(value);
    }
    if (parser.isSet(metrics)) {
        options.metrics = parser.value(metrics);
        if (options.metrics.isEmpty()) {
            return usageError(QStringLiteral("--metrics needs a file"));
        }
        options.passOn << QStringLiteral("--metrics") << options.metrics;
    }
    options.unschedule = parser.isSet(unschedule);
    if (parser.isSet(schedule)) {
        options.schedule = parser.value(schedule);
        if (!isTimeSpan(options.schedule)) {
            return usageError(QStringLiteral("\"%1\" is no time span (for example 30min, 1h, 6h, 1d)")
                                  .arg(options.schedule));
        }
        if (options.unschedule) {
            return usageError(QStringLiteral("--schedule and --unschedule exclude each other"));
        }
    }
    return std::nullopt;
}

int scheduleCommand(const Options& options) {
    QString out, err;
    int code = ExitOk;
    if (options.unschedule) {
        code = removeSchedule(out, err);
    } else {
        const QString folder =
            QDir::cleanPath(QDir(options.dir.isEmpty() ? QDir::currentPath() : options.dir).absolutePath());
        if (!QFileInfo(folder).isDir()) {
            warn(QStringLiteral("no folder %1").arg(folder));
            return ExitUsage;
        }
        code = installSchedule(QCoreApplication::applicationFilePath(), folder, options.passOn,
                               options.schedule, out, err);
    }
    write(stdout, out.toUtf8());
    write(stderr, err.toUtf8());
    return code;
}

// Settings, groups and sites as the window reads them. An exit code when they cannot be read.
std::optional<int> loadState(const Options& options, GroupList& groups) {
    try {
        LoadSettings();
    } catch (const std::exception& error) {
        warn(QString::fromUtf8(error.what()));
        return ExitUsage;
    }
    if (options.group) {
        Settings.Group = GroupList::PadGroupName(Ansi::encode(*options.group));
    }
    try {
        groups.LoadGroups(GroupDefault::None);
        LoadSites();
    } catch (const std::exception& error) {
        warn(QString::fromUtf8(error.what()));
        return ExitUsage;
    }
    const QString name = unpadded(Settings.Group);
    if ((options.group && Ansi::encode(*options.group).size() > GroupList::NameLength) ||
        groups.FindGroup(Settings.Group) < 0) {
        warn(QStringLiteral("no group \"%1\" in %2").arg(name, QLatin1String(GroupList::FileName)));
        return ExitUsage;
    }
    if (groups.CurrentGroupSites().isEmpty()) {
        warn(QStringLiteral("the group \"%1\" has no sites").arg(name));
        return ExitUsage;
    }
    return std::nullopt;
}

// The connection in use, learnt once before the run as the window's monitor learns it every second.
void firstMonitorTick(ConnectionMonitor& monitor) {
    monitor.CreateComponents();
    QEventLoop loop;
    QObject::connect(&monitor, &ConnectionMonitor::tickFinished, &loop, &QEventLoop::quit);
    monitor.MonitorTick();
    if (monitor.tickInProgress()) {
        loop.exec();
    }
    monitor.Start();
}

RunResult collect(const AnalysisRun& run, const QMap<int, SiteTiming>& timings, const QDateTime& started) {
    RunResult result;
    result.group = unpadded(Settings.Group);
    result.service = Ansi::decode(ServiceName);
    result.connectSpeed = Settings.ConnectSpeed;
    result.tweak = Settings.Tweak;
    result.started = started;
    result.performance = run.averagePercent();
    for (int slot = 1; slot <= run.runSiteCount(); ++slot) {
        const TPerformance* s = run.sample(slot);
        if (!s) {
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
        site.bytes = s->BytesRead;
        site.seconds = s->ElapsedSeconds();
        site.performance = s->SitePercent;
        site.tooShort = s->TooShortForRating();
        site.timing = timings.value(slot);
        const AnalysisRun::SiteDetail detail = run.siteDetail(slot);
        site.connections = detail.connections;
        site.ranged = detail.ranged;
        result.performance = s->GroupPercent;
        result.sites.append(site);
    }
    result.warnings = run.resultHints();
    result.warnings.removeAll(QString::fromLatin1(Run::TooShortHint)); // each site's own warning says it
    return result;
}

void notify(const QString& summary, const QString& body) {
    QString error;
    if (!sendNotification(summary, body, error)) {
        warn(QStringLiteral("no desktop notification: ") + error);
    }
}

} // namespace

int runCommand(const QStringList& arguments) {
    Options options;
    if (const auto code = parseOptions(arguments, options)) {
        return *code;
    }
    if (options.unschedule || !options.schedule.isEmpty()) {
        return scheduleCommand(options);
    }
    if (!options.dir.isEmpty() && !QDir::setCurrent(options.dir)) {
        warn(QStringLiteral("cannot work in %1").arg(options.dir));
        return ExitUsage;
    }

    ConsoleView view;
    ResultDisplay display(view);
    AnalysisRun run(view, display);
    if (const auto code = loadState(options, run.groups())) {
        return *code;
    }
    ConnectionMonitor monitor(view);
    firstMonitorTick(monitor);

    RangedDownload& http = run.httpClient();
    if (options.maxSeconds) {
        run.setMaxDurationOverride(
            std::chrono::milliseconds(static_cast<qint64>(*options.maxSeconds * 1000)));
    }
    run.setConnectionsOverride(options.connections);
    QMap<int, SiteTiming> timings;
    QObject::connect(&run, &AnalysisRun::siteFinished, &run, [&](int slot) {
        const THttpCli::TransferTiming t = http.Timing();
        timings[slot] = {t.dns, t.connect, t.firstByte, t.total};
    });
    std::optional<bool> completed;
    QEventLoop loop;
    QObject::connect(&run, &AnalysisRun::runEnded, &loop, [&](bool done) {
        completed = done;
        loop.quit();
    });
    std::optional<Progress> progress;
    if (::isatty(STDERR_FILENO)) {
        progress.emplace(run, http);
    }

    const QDateTime started = QDateTime::currentDateTime();
    run.btnAnalyseClick();
    if (!completed) {
        loop.exec();
    }
    progress.reset();

    const bool success = *completed && view.logError.isEmpty();
    const QString group = unpadded(Settings.Group);
    RunResult result;
    int code = ExitOk;
    if (*completed) {
        result = collect(run, timings, started);
        write(stdout, format(result, options.format));
    }
    if (!view.logError.isEmpty()) {
        warn(view.logError);
        code = ExitRunFailed;
    } else if (!*completed) {
        write(stderr, (view.failure + u'\n').toUtf8());
        code = ExitRunFailed;
    }

    if (!options.metrics.isEmpty()) {
        QFile previous(options.metrics);
        MetricsInput input;
        input.result = success ? &result : nullptr;
        input.group = group;
        input.connectSpeed = Settings.ConnectSpeed;
        input.timestamp = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
        if (!success && previous.open(QIODevice::ReadOnly)) {
            input.previous = previous.readAll();
        }
        QString error;
        if (!writeMetricsFile(options.metrics, metricsText(input), error)) {
            warn(QStringLiteral("cannot write %1: %2").arg(options.metrics, error));
            if (code == ExitOk) {
                code = ExitUsage;
            }
        }
    }

    if (options.notifyBelow) {
        if (!*completed) {
            notify(QStringLiteral("%1: the run failed").arg(group), view.failure);
        } else if (!view.logError.isEmpty()) {
            notify(QStringLiteral("%1: %2% (not logged)").arg(group).arg(result.performance), view.logError);
        } else if (result.performance < *options.notifyBelow) {
            notify(QStringLiteral("%1: %2%").arg(group).arg(result.performance),
                   ResultText::AdviceText(result.performance).trimmed());
        }
    }
    return code;
}

} // namespace Cli
