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
#include "platform/HttpCli.h"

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
#include <cmath>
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
    std::optional<int> notifyBelow;
    QString metrics;
    // The whole run's deadline, as given and in seconds.
    QString timeout;
    std::optional<double> timeoutSeconds;
    QString schedule;
    ScheduleInterval interval;
    QString scheduleName;
    std::optional<qint64> spreadSeconds;
    bool unschedule = false;
    bool listSchedules = false;
    bool system = false;
    // A system schedule's metrics that root moves into place.
    QString publishFrom;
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
    Progress(const AnalysisRun& run, THttpCli& http)
        : m_run(run) {
        QObject::connect(&http, &THttpCli::OnDocBegin, &m_timer, [this] { m_clock.start(); });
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
    "             [--notify-below PERCENT] [--metrics FILE] [--timeout S]\n"
    "             [--schedule INTERVAL [--spread S] [--schedule-name NAME] | --unschedule [NAME] |\n"
    "              --list-schedules] [--system]";

// The options that make, show or remove schedules; an exit code on a usage error.
template <typename UsageError>
std::optional<int> parseScheduleOptions(const QCommandLineParser& parser, Options& options,
                                        const UsageError& usageError) {
    const bool scheduling = parser.isSet(QStringLiteral("schedule"));
    options.unschedule = parser.isSet(QStringLiteral("unschedule"));
    options.listSchedules = parser.isSet(QStringLiteral("list-schedules"));
    options.system = parser.isSet(QStringLiteral("system"));
    if (int(scheduling) + int(options.unschedule) + int(options.listSchedules) > 1) {
        return usageError(QStringLiteral("--schedule, --unschedule and --list-schedules exclude each other"));
    }
    if (parser.isSet(QStringLiteral("publish-metrics"))) {
        options.publishFrom = parser.value(QStringLiteral("publish-metrics"));
        if (options.publishFrom.isEmpty() || options.metrics.isEmpty() || scheduling || options.unschedule ||
            options.listSchedules) {
            return usageError(QStringLiteral("--publish-metrics FILE goes with --metrics FILE alone"));
        }
    }
    if (options.system && !scheduling && !options.unschedule && !options.listSchedules) {
        return usageError(QStringLiteral("--system goes with --schedule, --unschedule or --list-schedules"));
    }
    if (options.system && !options.dir.isEmpty()) {
        return usageError(QStringLiteral("--system works in its own folder: leave out --dir"));
    }
    if (parser.isSet(QStringLiteral("schedule-name"))) {
        options.scheduleName = parser.value(QStringLiteral("schedule-name"));
        if (!scheduling && !options.unschedule) {
            return usageError(QStringLiteral("--schedule-name goes with --schedule or --unschedule"));
        }
    }
    if (!options.scheduleName.isEmpty() && !isScheduleName(options.scheduleName)) {
        return usageError(QStringLiteral("\"%1\" is no schedule name (letters, digits, '_', '.' and '-', at "
                                         "most 64)")
                              .arg(options.scheduleName));
    }
    if (parser.isSet(QStringLiteral("spread")) && !scheduling) {
        return usageError(QStringLiteral("--spread goes with --schedule"));
    }
    if (!scheduling) {
        return std::nullopt;
    }
    options.schedule = parser.value(QStringLiteral("schedule"));
    QString error;
    const std::optional<ScheduleInterval> interval = scheduleInterval(options.schedule, error);
    if (!interval) {
        return usageError(error);
    }
    options.interval = *interval;
    if (options.scheduleName.isEmpty()) {
        options.scheduleName = defaultScheduleName(options.group);
    }
    if (parser.isSet(QStringLiteral("spread"))) {
        const std::optional<double> seconds = spanSeconds(parser.value(QStringLiteral("spread")));
        if (!seconds || *seconds < 0 || *seconds > static_cast<double>(interval->seconds)) {
            return usageError(QStringLiteral("--spread needs a time span from 0 to the interval"));
        }
        options.spreadSeconds = static_cast<qint64>(std::llround(*seconds));
    }
    return std::nullopt;
}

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
    const QCommandLineOption notifyBelow(QStringLiteral("notify-below"),
                                         QStringLiteral("Notify when the performance is below PERCENT."),
                                         QStringLiteral("PERCENT"));
    const QCommandLineOption metrics(QStringLiteral("metrics"), QStringLiteral("Write Prometheus metrics."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption schedule(QStringLiteral("schedule"),
                                      QStringLiteral("Run every INTERVAL on a systemd timer."),
                                      QStringLiteral("INTERVAL"));
    const QCommandLineOption unschedule(QStringLiteral("unschedule"),
                                        QStringLiteral("Remove the schedule NAME (or the only one)."));
    const QCommandLineOption scheduleName(QStringLiteral("schedule-name"),
                                          QStringLiteral("The schedule's name (default: from the group)."),
                                          QStringLiteral("NAME"));
    const QCommandLineOption spread(QStringLiteral("spread"),
                                    QStringLiteral("Delay each scheduled run by up to S, at random."),
                                    QStringLiteral("S"));
    const QCommandLineOption listSchedules(QStringLiteral("list-schedules"),
                                           QStringLiteral("Show the schedules and their next runs."));
    const QCommandLineOption system(QStringLiteral("system"),
                                    QStringLiteral("Schedule as root, run as the system user quorizer."));
    const QCommandLineOption timeout(QStringLiteral("timeout"),
                                     QStringLiteral("End the run as failed after S seconds."),
                                     QStringLiteral("S"));
    const QCommandLineOption publishMetrics(
        QStringLiteral("publish-metrics"),
        QStringLiteral("Copy a system run's metrics to --metrics (as root)."), QStringLiteral("FILE"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show help."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the version."));
    parser.addOptions({dir, group, format, maxSeconds, notifyBelow, metrics, schedule, unschedule,
                       scheduleName, spread, listSchedules, system, timeout, publishMetrics, help, version});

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
    // --unschedule takes the schedule's name as its argument.
    QStringList positional = parser.positionalArguments();
    if (parser.isSet(unschedule) && positional.size() == 1 && !parser.isSet(scheduleName)) {
        options.scheduleName = positional.takeFirst();
    }
    if (!positional.isEmpty()) {
        return usageError(QStringLiteral("unexpected argument: ") + positional.first());
    }
    for (const QCommandLineOption* single : {&dir, &group, &format, &maxSeconds, &notifyBelow, &metrics,
                                             &schedule, &scheduleName, &spread, &timeout, &publishMetrics}) {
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
    }
    if (parser.isSet(timeout)) {
        bool ok = false;
        const double value = parser.value(timeout).toDouble(&ok);
        if (!ok || !(value > 0) || value > 86400.0 * 365) {
            return usageError(QStringLiteral("--timeout needs a number of seconds above 0"));
        }
        options.timeout = parser.value(timeout);
        options.timeoutSeconds = value;
    }
    if (const std::optional<int> code = parseScheduleOptions(parser, options, usageError)) {
        return code;
    }
    return std::nullopt;
}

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
        const QString folder =
            QDir::cleanPath(QDir(options.dir.isEmpty() ? QDir::currentPath() : options.dir).absolutePath());
        if (!options.system && !QFileInfo(folder).isDir()) {
            warn(QStringLiteral("no folder %1").arg(folder));
            return ExitUsage;
        }
        ScheduleRequest request;
        request.program = QCoreApplication::applicationFilePath();
        request.folder = folder;
        request.arguments = options.passOn;
        request.interval = options.interval;
        request.name = options.scheduleName;
        request.spreadSeconds = options.spreadSeconds;
        request.timeout = options.timeout;
        request.timeoutSeconds = options.timeoutSeconds;
        // Root moves a system run's metrics into place, from any folder: the path must not depend on it.
        request.metrics = options.system && !options.metrics.isEmpty()
                              ? QFileInfo(options.metrics).absoluteFilePath()
                              : options.metrics;
        code = installSchedule(request, place, out, err);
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
        result.performance = s->GroupPercent;
        result.sites.append(site);
    }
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
    if (options.unschedule || options.listSchedules || !options.schedule.isEmpty() ||
        !options.publishFrom.isEmpty()) {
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

    THttpCli& http = run.httpClient();
    if (options.maxSeconds) {
        http.MaxDuration = std::chrono::milliseconds(static_cast<qint64>(*options.maxSeconds * 1000));
    }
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
