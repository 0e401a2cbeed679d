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
#include "platform/RangedDownload.h"
#include "platform/SettingsStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include <unistd.h>

namespace Cli {

namespace {

// Turns command-line arguments into one measuring run of a site group, or into a listing, schedule
// or metrics-copy command that measures nothing. runCommand() parses into Options, enters the
// folder, loads the settings, lays the overrides over them and then loads groups and sites; this
// order matters because the group check reads the overridden Settings. AnalysisRun works inside an
// event loop, and its signals fill the timings, failure and completion state that collect() turns
// into a RunResult. Output, exit code, metrics file and notification all follow from that state.
void write(FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

void warn(const QString& text) {
    write(stderr, (QStringLiteral("quorizer-run: ") + text + u'\n').toUtf8());
}

// The parsed command line. An empty optional means that the option was not given, so the stored
// setting or the default stands. After a usage error the fields behind the failing check keep
// their defaults, yet configurationError() still reads group, metrics and notifyBelow from such a
// half-filled record.
struct Options {
    // Used for messages and for the schedule's folder; entering the folder goes by dirBytes.
    QString dir;
    // The folder as the bytes it was given in, so that a name that is no UTF-8 still works.
    QByteArray dirBytes;
    // As typed, neither padded nor cut to the length of a group name; applyOverrides() makes the
    // padded form.
    std::optional<QString> group;
    Format format = Format::Text;
    QString formatName;
    bool header = true;
    bool listGroups = false;
    std::optional<double> maxSeconds;
    std::optional<double> timeout;
    // The number as the user wrote it, for the timeout message and the schedule; 1e2 stays 1e2
    // there.
    QString timeoutText;
    // This run's connect speed and proxy; nothing is stored.
    std::optional<qint64> speed;
    // The host is already in the ANSI encoding that Settings holds, and the port is within 1 to
    // 65535.
    std::optional<std::pair<QByteArray, int>> proxy;
    bool direct = false;
    std::optional<int> connections;
    std::optional<int> notifyBelow;
    QString metrics;
    QString schedule;
    ScheduleInterval interval;
    QString scheduleName;
    // Unset is handed to the schedule as unset, which differs from an explicit 0.
    std::optional<qint64> spreadSeconds;
    bool unschedule = false;
    bool listSchedules = false;
    bool system = false;
    // A system schedule's metrics that root moves into place.
    QString publishFrom;
    // Why the options make no run (a usage error).
    QString failure;
    // The options a schedule passes on, as given.
    QStringList passOn;
};

// The message boxes' texts end their lines with "\n\r"; a console wants plain line feeds.
QString consoleText(QString text) {
    // The pair goes first: replacing single carriage returns before it would turn each "\n\r" into
    // two line breaks.
    text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// Group names are stored filled up with spaces to a fixed length. The spaces are taken off the
// bytes before decoding, and a name of nothing but spaces comes out empty.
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
    // Events handled here can include the deadline and the run's own signals, so the handlers in
    // runCommand() may already run while btnAnalyseClick() is still on the stack.
    void ProcessPendingMessages() override { QCoreApplication::processEvents(); }
    // Nobody is there to answer a question, so this one and ConfirmDisconnect() get a no.
    bool AskForSites(const QString&, const QString&) override { return false; }
    void OpenConfiguration() override {}
    // Kept for a failure that comes without a site; runCommand() then makes it the run's error
    // text.
    void ShowRunFailure(const QString& text, const QString&) override { failure = consoleText(text); }
    // Stored rather than printed, so that runCommand() can put out the result first and then
    // choose the exit code and the notification from it.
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
    // m_timer is the context object of both connections, so they end with this object although the
    // http client lives on. The clock starts when a document begins, which keeps name lookup and
    // connecting out of the shown rate.
    Progress(const AnalysisRun& run, RangedDownload& http)
        : m_run(run) {
        QObject::connect(&http, &RangedDownload::OnDocBegin, &m_timer, [this] { m_clock.start(); });
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { show(); });
        m_timer.start(200);
    }
    // Returns to the first column and erases the line, so that the next message does not start
    // behind leftover progress text.
    ~Progress() { write(stderr, "\r\033[K"); }

private:
    void show() {
        const int site = m_run.currentSite();
        const TPerformance* s = m_run.sample(site);
        // currentSite() lies outside 1 to runSiteCount() when no site is being downloaded, for
        // example once the last one is in; the line then stays as it was.
        if (site < 1 || site > m_run.runSiteCount()) {
            return;
        }
        const qint64 bytes = s ? s->BytesRead : 0;
        // An unknown size falls back to the default, which also keeps the division below away from
        // zero.
        const qint64 expected = s && s->ExpectedSize > 0 ? s->ExpectedSize : DefaultExpectedSize;
        // Capped because a file can be larger than expected: 3,000,000 bytes of an expected
        // 2,000,000 would be 150 and show as 100.
        const qint64 percent = std::min<qint64>(100, bytes * 100 / expected);
        // With no sample or before the first document the time is 0, and the rate is then shown as
        // 0 instead of being divided by it. As a worked case, 2,500,000 bytes in 2 s are
        // 10,000,000 bit/s, shown as 10.00 Mbit/s.
        const double seconds = s && m_clock.isValid() ? static_cast<double>(m_clock.nsecsElapsed()) / 1e9 : 0;
        const double bps = seconds > 0 ? static_cast<double>(bytes) * 8 / seconds : 0;
        write(stderr, QStringLiteral("\r\033[Ksite %1 of %2: %3% of the file, %4 Mbit/s")
                          .arg(site)
                          .arg(m_run.runSiteCount())
                          .arg(percent)
                          .arg(QString::number(bps / 1e6, 'f', 2))
                          .toUtf8());
    }

    // Held by reference, so the run must outlive this object; runCommand() declares the run first
    // and resets the progress before it reads the result.
    const AnalysisRun& m_run;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

// Shared by the usage errors and --help. It has no final line feed; both callers add their own.
constexpr char Usage[] =
    "quorizer-run [--dir DIR] [--group NAME] [--format text|json|jsonl|csv] [--no-header]\n"
    "             [--speed BPS] [--proxy HOST:PORT | --direct] [--max-seconds N] [--connections N]\n"
    "             [--timeout S] [--notify-below PERCENT] [--metrics FILE] [--list-groups]\n"
    "             [--schedule INTERVAL [--spread S] [--schedule-name NAME] | --unschedule [NAME] |\n"
    "              --list-schedules] [--system]\n"
    "       quorizer-run --publish-metrics FILE --metrics FILE";

// The options that make, show or remove schedules; an exit code on a usage error.
template <typename UsageError>
std::optional<int> parseScheduleOptions(const QCommandLineParser& parser, Options& options,
                                        const UsageError& usageError) {
    // Relies on parseOptions() having filled group, dir and metrics, since the checks below read
    // them from options and not from the parser.
    const bool scheduling = parser.isSet(QStringLiteral("schedule"));
    options.unschedule = parser.isSet(QStringLiteral("unschedule"));
    options.listSchedules = parser.isSet(QStringLiteral("list-schedules"));
    options.system = parser.isSet(QStringLiteral("system"));
    // Each flag counts as 0 or 1, so --schedule with --list-schedules makes 2 and is refused,
    // while one or none passes.
    if (int(scheduling) + int(options.unschedule) + int(options.listSchedules) > 1) {
        return usageError(QStringLiteral("--schedule, --unschedule and --list-schedules exclude each other"));
    }
    if (parser.isSet(QStringLiteral("publish-metrics"))) {
        options.publishFrom = parser.value(QStringLiteral("publish-metrics"));
        // options.metrics is empty here both when --metrics is absent and when its value is empty,
        // so one test covers both.
        if (options.publishFrom.isEmpty() || options.metrics.isEmpty() || scheduling || options.unschedule ||
            options.listSchedules) {
            return usageError(QStringLiteral("--publish-metrics FILE goes with --metrics FILE alone"));
        }
    }
    // This refuses --system for a plain run and also beside --publish-metrics, since neither sets
    // one of the three schedule flags.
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
    // Checks a name from either source, --schedule-name or the argument of --unschedule. An empty
    // name passes on purpose: it means the default name when scheduling and the only schedule when
    // removing.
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
    // Parsed before --spread, because the spread is measured against the interval.
    const std::optional<ScheduleInterval> interval = scheduleInterval(options.schedule, error);
    if (!interval) {
        return usageError(error);
    }
    options.interval = *interval;
    // Made after the name check above, so a default name does not go through isScheduleName()
    // here.
    if (options.scheduleName.isEmpty()) {
        options.scheduleName = defaultScheduleName(options.group);
    }
    if (parser.isSet(QStringLiteral("spread"))) {
        const std::optional<double> seconds = spanSeconds(parser.value(QStringLiteral("spread")));
        // Both ends are allowed. With an interval of 3600 seconds a spread of 3600 passes and 5400
        // is refused, so a delay cannot reach past the following run.
        if (!seconds || *seconds < 0 || *seconds > static_cast<double>(interval->seconds)) {
            return usageError(QStringLiteral("--spread needs a time span from 0 to the interval"));
        }
        options.spreadSeconds = static_cast<qint64>(std::llround(*seconds));
    }
    return std::nullopt;
}

// "100M": a whole number of bits per second, with an optional k, M or G (powers of 1,000).
std::optional<qint64> parseSpeed(const QString& text) {
    // The whole text must match, and letter case counts: "100M" gives 100 * 1,000,000 =
    // 100,000,000, while "100m", "1.5M" and "-5" are refused. The pattern is static so that it is
    // compiled once.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,12})([kMG]?)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const qint64 factor = match.captured(2) == QLatin1String("k")   ? 1000
                          : match.captured(2) == QLatin1String("M") ? 1000000
                          : match.captured(2) == QLatin1String("G") ? 1000000000
                                                                    : 1;
    const qint64 value = match.captured(1).toLongLong() * factor;
    // Above a terabit per second no line exists; the log's speed field has twelve digits.
    if (value <= 0 || value > 999999999999LL) {
        return std::nullopt;
    }
    return value;
}

// "host:port" or "[v6 address]:port".
std::optional<std::pair<QByteArray, int>> parseProxy(const QString& text) {
    // The last colon separates the port, which leaves the colons inside a bracketed address in the
    // host. A result of -1 (no colon) or 0 (no host) is refused.
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0) {
        return std::nullopt;
    }
    const QString host = text.left(colon);
    bool ok = false;
    // An empty or non-numeric port leaves ok false. A host that contains colons must begin with a
    // bracket, as it would otherwise be unclear where the address ends; the brackets stay part of
    // the returned host.
    const int port = text.mid(colon + 1).toInt(&ok);
    if (!ok || port < 1 || port > 65535 || host.contains(u' ') ||
        (host.contains(u':') && !host.startsWith(u'['))) {
        return std::nullopt;
    }
    return std::pair{Ansi::encode(host), port};
}

// The value of --dir as the bytes of its argument: the decoded text has lost what was no UTF-8.
QByteArray dirArgumentBytes(const QStringList& arguments, const QList<QByteArray>& raw) {
    QByteArray bytes;
    // The two lists are matched by index, so with different lengths no position can be trusted.
    // The empty result makes parseOptions() encode the decoded text instead.
    if (raw.size() != arguments.size()) {
        return bytes;
    }
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // What follows a bare "--" is positional, even when it looks like an option.
        if (arguments[i] == QLatin1String("--")) {
            break;
        }
        if (arguments[i] == QLatin1String("--dir") && i + 1 < raw.size()) {
            // Steps over the value as well, so that a folder whose name starts with "--dir=" is
            // not taken for another option.
            bytes = raw[++i];
        } else if (raw[i].startsWith("--dir=")) {
            // Six is the length of "--dir="; the rest is the folder, untouched.
            bytes = raw[i].mid(6);
        }
    }
    return bytes;
}

// Fills options; returns an exit code when the command ends here (help, version, usage error).
std::optional<int> parseOptions(const QStringList& arguments, const QList<QByteArray>& raw,
                                Options& options) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Measures the connection with one run of a group."));
    const QCommandLineOption dir(QStringLiteral("dir"),
                                 QStringLiteral("Work in DIR (the sites, groups and log files) instead of "
                                                "the current folder."),
                                 QStringLiteral("DIR"));
    const QCommandLineOption group(QStringLiteral("group"),
                                   QStringLiteral("Run the group NAME (at most 30 characters, letter case "
                                                  "matters) instead of the one last chosen in the window."),
                                   QStringLiteral("NAME"));
    const QCommandLineOption format(
        QStringLiteral("format"),
        QStringLiteral("text (the default), json (one document), jsonl (one run on "
                       "one line) or csv (a header and one row per site)."),
        QStringLiteral("FORMAT"));
    const QCommandLineOption noHeader(QStringLiteral("no-header"),
                                      QStringLiteral("With csv, leave out the header row (for appending to a "
                                                     "file)."));
    const QCommandLineOption speed(QStringLiteral("speed"),
                                   QStringLiteral("Rate against a connect speed of BPS bit/s for this run "
                                                  "(a whole number, or with k, M or G: 100M)."),
                                   QStringLiteral("BPS"));
    const QCommandLineOption proxy(QStringLiteral("proxy"),
                                   QStringLiteral("Go through the proxy HOST:PORT for this run."),
                                   QStringLiteral("HOST:PORT"));
    const QCommandLineOption direct(QStringLiteral("direct"),
                                    QStringLiteral("Use no proxy for this run, whatever the settings say."));
    const QCommandLineOption maxSeconds(QStringLiteral("max-seconds"),
                                        QStringLiteral("End each download after N seconds and rate what has "
                                                       "arrived."),
                                        QStringLiteral("N"));
    const QCommandLineOption timeout(QStringLiteral("timeout"),
                                     QStringLiteral("End the whole run as failed when it takes longer than S "
                                                    "seconds."),
                                     QStringLiteral("S"));
    const QCommandLineOption connections(QStringLiteral("connections"),
                                         QStringLiteral("Download each site over N connections (1 to 16)."),
                                         QStringLiteral("N"));
    const QCommandLineOption notifyBelow(QStringLiteral("notify-below"),
                                         QStringLiteral("Send a desktop notification when the group's "
                                                        "performance is below PERCENT, or the run fails."),
                                         QStringLiteral("PERCENT"));
    const QCommandLineOption metrics(QStringLiteral("metrics"),
                                     QStringLiteral("Write the run's figures to FILE in the Prometheus text "
                                                    "format (replaced whole)."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption listGroups(
        QStringLiteral("list-groups"), QStringLiteral("Print each group with its sites, their file sizes and "
                                                      "the top speed they rate reliably, and end."));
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
    const QCommandLineOption publishMetrics(
        QStringLiteral("publish-metrics"),
        QStringLiteral("Copy a system run's metrics to --metrics (as root)."), QStringLiteral("FILE"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the version."));
    parser.addOptions({dir,        group,          format,      noHeader,     speed,       proxy,
                       direct,     maxSeconds,     connections, timeout,      notifyBelow, metrics,
                       listGroups, schedule,       unschedule,  scheduleName, spread,      listSchedules,
                       system,     publishMetrics, help,        version});

    // Prints the error with the usage and also stores it, because runCommand() passes it on to
    // configurationError() for the notification without printing it a second time.
    const auto usageError = [&options](const QString& text) {
        options.failure = text;
        warn(text);
        write(stderr, QByteArray("usage: ") + Usage + '\n');
        return std::optional<int>(ExitUsage);
    };
    // parse() reports an error by its return value, whereas process() would end the program at
    // once and leave no chance to write the metrics file.
    const bool parsed = parser.parse(arguments);
    // Known first, so that a usage error still reaches the metrics file and the desktop.
    if (parser.values(metrics).size() == 1 && !parser.value(metrics).isEmpty()) {
        options.metrics = parser.value(metrics);
    }
    if (parser.values(notifyBelow).size() == 1) {
        bool ok = false;
        const int value = parser.value(notifyBelow).toInt(&ok);
        // A bad number just leaves the field empty at this point; the check further down then
        // finds the option set without a value and reports it.
        if (ok && value >= 0) {
            options.notifyBelow = value;
        }
    }
    // Taken this early so that the metrics and the notification of a usage error carry the right
    // group name.
    if (parser.values(group).size() == 1) {
        options.group = parser.value(group);
    }
    if (!parsed) {
        return usageError(parser.errorText());
    }
    // Help and version come before the checks of single values, so --help still answers beside a
    // bad --format.
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        // Drops the parser's own usage line and description, since the text printed here brings
        // its own.
        text = text.mid(text.indexOf(QStringLiteral("Options:")));
        write(stdout,
              QByteArray("usage: ") + Usage + "\n\n" +
                  "Measures the connection with one run of a group, as the window's Quorize does.\n\n" +
                  text.toUtf8() + "\nSee quorizer-run(1).\n");
        return ExitOk;
    }
    if (parser.isSet(version)) {
        write(stdout, QByteArray("quorizer-run ") + QUORIZER_VERSION + '\n');
        return ExitOk;
    }
    // --unschedule takes the schedule's name as its argument.
    QStringList positional = parser.positionalArguments();
    // The name is optional, which an option with a value cannot express, so --unschedule is a flag
    // and the name arrives as a positional argument. When --schedule-name is given as well, the
    // argument stays in the list and is refused below as unexpected.
    if (parser.isSet(unschedule) && positional.size() == 1 && !parser.isSet(scheduleName)) {
        options.scheduleName = positional.takeFirst();
    }
    if (!positional.isEmpty()) {
        return usageError(QStringLiteral("unexpected argument: ") + positional.first());
    }
    // value() would silently take the last of several values. Flags are left out, as repeating one
    // changes nothing.
    for (const QCommandLineOption* single :
         {&dir, &group, &format, &speed, &proxy, &maxSeconds, &connections, &timeout, &notifyBelow, &metrics,
          &schedule, &scheduleName, &spread, &publishMetrics}) {
        if (parser.values(*single).size() > 1) {
            return usageError(QStringLiteral("--%1 given more than once").arg(single->names().first()));
        }
    }
    options.dir = parser.value(dir);
    if (parser.isSet(dir)) {
        if (options.dir.isEmpty()) {
            return usageError(QStringLiteral("--dir needs a folder"));
        }
        options.dirBytes = dirArgumentBytes(arguments, raw);
        // Happens when the raw and decoded lists do not match in length, or when the option was
        // written in a form dirArgumentBytes() does not look for, such as with a single dash.
        if (options.dirBytes.isEmpty()) {
            options.dirBytes = QFile::encodeName(options.dir);
        }
    }
    // passOn collects what a scheduled run has to repeat. The folder, the timeout and the metrics
    // file are missing from it because scheduleCommand() hands them over in fields of their own.
    if (options.group) {
        options.passOn << QStringLiteral("--group") << *options.group;
    }
    if (parser.isSet(format)) {
        options.formatName = parser.value(format);
        if (!parseFormat(options.formatName, options.format)) {
            return usageError(
                QStringLiteral("unknown format \"%1\" (text, json, jsonl or csv)").arg(options.formatName));
        }
        options.passOn << QStringLiteral("--format") << options.formatName;
    }
    if (parser.isSet(noHeader)) {
        options.header = false;
        options.passOn << QStringLiteral("--no-header");
    }
    if (parser.isSet(speed)) {
        options.speed = parseSpeed(parser.value(speed));
        if (!options.speed) {
            return usageError(QStringLiteral("--speed needs a whole number of bits per second, for example "
                                             "8000000 or 100M"));
        }
        // The text is passed on, not the number, so the schedule shows 100M as it was typed.
        options.passOn << QStringLiteral("--speed") << parser.value(speed);
    }
    if (parser.isSet(proxy) && parser.isSet(direct)) {
        return usageError(QStringLiteral("--proxy and --direct exclude each other"));
    }
    if (parser.isSet(proxy)) {
        options.proxy = parseProxy(parser.value(proxy));
        if (!options.proxy) {
            return usageError(QStringLiteral("--proxy needs HOST:PORT with a port from 1 to 65535"));
        }
        options.passOn << QStringLiteral("--proxy") << parser.value(proxy);
    }
    if (parser.isSet(direct)) {
        options.direct = true;
        options.passOn << QStringLiteral("--direct");
    }
    // Shared by --max-seconds and --timeout.
    const auto seconds = [&](const QCommandLineOption& option) -> std::optional<double> {
        bool ok = false;
        const double value = parser.value(option).toDouble(&ok);
        // Written as !(value > 0) so that NaN is refused too. The upper limit of one year,
        // 31,536,000 seconds, rejects infinity and keeps the later conversion to milliseconds
        // within qint64.
        if (!ok || !(value > 0) || value > 86400.0 * 365) {
            return std::nullopt;
        }
        return value;
    };
    if (parser.isSet(maxSeconds)) {
        options.maxSeconds = seconds(maxSeconds);
        if (!options.maxSeconds) {
            return usageError(QStringLiteral("--max-seconds needs a number of seconds above 0"));
        }
        options.passOn << QStringLiteral("--max-seconds") << parser.value(maxSeconds);
    }
    if (parser.isSet(timeout)) {
        options.timeout = seconds(timeout);
        if (!options.timeout) {
            return usageError(QStringLiteral("--timeout needs a number of seconds above 0"));
        }
        // A schedule sets its own deadline from it.
        options.timeoutText = parser.value(timeout);
    }
    if (parser.isSet(connections)) {
        bool ok = false;
        const int value = parser.value(connections).toInt(&ok);
        if (!ok || value < 1 || value > RangedDownload::MaxConnections) {
            return usageError(QStringLiteral("--connections needs a number from 1 to %1")
                                  .arg(RangedDownload::MaxConnections));
        }
        options.connections = value;
        // Passed on as the parsed number, so "04" becomes "4".
        options.passOn << QStringLiteral("--connections") << QString::number(value);
    }
    if (parser.isSet(notifyBelow)) {
        // The value was parsed near the top; an empty field beside a set option means it was
        // negative or no whole number.
        if (!options.notifyBelow) {
            return usageError(QStringLiteral("--notify-below needs a whole percentage"));
        }
        options.passOn << QStringLiteral("--notify-below") << QString::number(*options.notifyBelow);
    }
    if (parser.isSet(metrics)) {
        if (options.metrics.isEmpty()) {
            return usageError(QStringLiteral("--metrics needs a file"));
        }
    }
    options.listGroups = parser.isSet(listGroups);
    // Comes last because it checks the schedule options against the group, folder and metrics set
    // above.
    if (const std::optional<int> code = parseScheduleOptions(parser, options, usageError)) {
        return code;
    }
    return std::nullopt;
}

// Does one of four jobs. Each fills out and err and gives an exit code, and both texts are printed
// at the end whatever the code is. The order of the branches decides nothing, since
// parseScheduleOptions() has let at most one of them through.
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
        // Made absolute because a timer does not start in the caller's folder; cleanPath() also
        // removes detours, so "/a/../b" becomes "/b".
        const QString folder =
            QDir::cleanPath(QDir(options.dir.isEmpty() ? QDir::currentPath() : options.dir).absolutePath());
        // A system schedule works in a folder of its own, so the caller's folder is not checked
        // for it.
        if (!options.system && !QFileInfo(folder).isDir()) {
            warn(QStringLiteral("no folder %1").arg(folder));
            return ExitUsage;
        }
        ScheduleRequest request;
        // The full path of the running program, so the schedule does not depend on a search path.
        request.program = QCoreApplication::applicationFilePath();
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
        code = installSchedule(request, place, out, err);
    }
    write(stdout, out.toUtf8());
    write(stderr, err.toUtf8());
    return code;
}

// The settings store as the window reads it; a store that exists but cannot be read, or holds a bad
// value, is a configuration error that names its file.
std::optional<QString> loadSettings() {
    // A store that does not exist skips the probe and is no error by itself. The file is opened
    // here just to learn whether it can be read; LoadSettings() does its own reading afterwards.
    const QString location = SettingsStore::location();
    const QFileInfo info(location);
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
    // Must run after loadSettings(), which would overwrite these values, and before
    // loadGroupsAndSites(), which looks up Settings.Group.
    if (options.speed) {
        Settings.ConnectSpeed = *options.speed;
        // The connection monitor would put the dial-up speed back.
        Settings.AutoDetect = 0;
    }
    if (options.proxy) {
        // The switch, address and port are set together, so no stored part mixes with the given
        // proxy.
        Settings.UseProxy = 1;
        Settings.ProxyAddress = options.proxy->first;
        Settings.ProxyPort = options.proxy->second;
    } else if (options.direct) {
        Settings.UseProxy = 0;
        Settings.ProxyAddress.clear();
    }
    if (options.group) {
        // FindGroup() is called with this padded form, so the typed name has to be encoded and
        // padded first.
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
    // The length is tested on the typed name because padding also cuts: a name of 35 characters
    // whose first 30 match an existing group would otherwise run that group.
    if ((options.group && Ansi::encode(*options.group).size() > GroupList::NameLength) ||
        groups.FindGroup(Settings.Group) < 0) {
        return QStringLiteral("no group \"%1\" in %2").arg(name, QLatin1String(GroupList::FileName));
    }
    const QList<QByteArray> ids = groups.CurrentGroupSites();
    if (ids.isEmpty()) {
        return QStringLiteral("the group \"%1\" has no sites").arg(name);
    }
    // Every site is looked up before anything is downloaded, so a missing one stops the run at the
    // start and not halfway through.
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
    // Bits over the shortest reliable time give the highest rate. The unit follows from the
    // unrounded value: 2,500,000 shows as 2.50 Mbit/s, 64,000 as 64.0 kbit/s and 999,999,999 still
    // as 1000.00 Mbit/s.
    const double bps = static_cast<double>(bytes) * 8.0 / MinReliableSeconds;
    if (bps >= 1e9) {
        return QString::number(bps / 1e9, 'f', 2) + QStringLiteral(" Gbit/s");
    }
    if (bps >= 1e6) {
        return QString::number(bps / 1e6, 'f', 2) + QStringLiteral(" Mbit/s");
    }
    return QString::number(bps / 1e3, 'f', 1) + QStringLiteral(" kbit/s");
}

// Runs before the settings are loaded and uses a group list of its own, so the result depends on
// the files in the working folder and not on the stored group. Its errors go to stderr and the
// exit code alone, without metrics or a notification.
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
        // The smallest file arrives soonest and so limits the group: sizes of 1,000,000 and
        // 4,000,000 bytes rate the group by 1,000,000. It stays empty when no site is found, and
        // the heading then leaves the speed out.
        std::optional<qint64> smallest;
        QString lines;
        for (const QByteArray& id : ids) {
            const int site = FindSite(id);
            if (site < 0) {
                // A listing shows a missing site and goes on, where a run would be refused. The
                // site still counts in the number on the group's line.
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
        // The heading is built after the loop because it needs the smallest size; the site lines
        // wait in their own string until then. The group's name is the fixed-length start of its
        // line.
        out += QStringLiteral("%1: %2 site(s)")
                   .arg(unpadded(groups.line(position).left(GroupList::NameLength)))
                   .arg(ids.size());
        if (smallest) {
            out += QStringLiteral(", reliable up to ") + reliableUpTo(*smallest);
        }
        out += u'\n' + lines;
    }
    write(stdout, out.toUtf8());
    return ExitOk;
}

// The connection in use, learnt once before the run as the window's monitor learns it every second.
void firstMonitorTick(ConnectionMonitor& monitor) {
    monitor.CreateComponents();
    QEventLoop loop;
    // Connected before the tick starts, so that its end cannot be missed.
    QObject::connect(&monitor, &ConnectionMonitor::tickFinished, &loop, &QEventLoop::quit);
    monitor.MonitorTick();
    // A tick that has already finished sends no further signal, and its quit() had no effect on a
    // loop not yet running, so entering the loop then would wait without end.
    if (monitor.tickInProgress()) {
        loop.exec();
    }
    monitor.Start();
}

// The site a run stopped at, with the reason. The slot counts from 1, as currentSite() does.
struct Failed {
    int slot = 0;
    SiteFailure failure;
};

// Builds the result from the run's samples after it has ended. With a failure at slot 2 of 3 it
// holds site 1 with all its figures and site 2 with the bytes received and the failure; site 3 is
// left out.
RunResult collect(const AnalysisRun& run, const QMap<int, SiteTiming>& timings, const QDateTime& started,
                  const std::optional<Failed>& failed) {
    RunResult result;
    result.group = unpadded(Settings.Group);
    result.service = Ansi::decode(ServiceName);
    result.connectSpeed = Settings.ConnectSpeed;
    result.tweak = Settings.Tweak;
    result.started = started;
    // A starting value; each finished site below replaces it with its GroupPercent, so the last
    // finished site's figure stands.
    result.performance = run.averagePercent();
    const int last = failed ? failed->slot : run.runSiteCount();
    // The second bound guards the access to sites() in case the failed slot lies past the last
    // site.
    for (int slot = 1; slot <= last && slot <= run.runSiteCount(); ++slot) {
        const TPerformance* s = run.sample(slot);
        const bool failedHere = failed && slot == failed->slot;
        // A site that failed before it had a sample still gets its entry, since the error text is
        // made there.
        if (!s && !failedHere) {
            continue;
        }
        // Slots count from 1, the list of sites from 0.
        const QByteArray& id = run.sites().at(slot - 1);
        SiteResult site;
        site.id = Ansi::decode(id);
        site.url = Ansi::decode(SiteUrl(id));
        const int position = FindSite(id);
        if (position >= 0) {
            site.location = Ansi::decode(SiteTable.Records[position].Location.text());
        }
        site.bytes = s ? s->BytesRead : 0;
        // A failed site keeps its byte count but gets no time, rate or rating, as a partial
        // download has none to compare. Leaving here also keeps its sample out of the group's
        // performance.
        if (failedHere) {
            site.failure = failed->failure;
            result.error = QStringLiteral("%1 %2: %3").arg(site.id, site.url, failed->failure.message);
            result.sites.append(site);
            break;
        }
        // s cannot be null from here on: a slot without a sample was either skipped or handled as
        // the failed one.
        site.seconds = roundedTo(s->ElapsedSeconds(), 3);
        site.performance = s->SitePercent;
        site.tooShort = s->TooShortForRating();
        // A slot for which no timing was recorded gets a default SiteTiming.
        site.timing = timings.value(slot);
        const AnalysisRun::SiteDetail detail = run.siteDetail(slot);
        site.connections = detail.connections;
        site.ranged = detail.ranged;
        result.performance = s->GroupPercent;
        result.sites.append(site);
    }
    result.warnings = run.resultHints();
    result.warnings.removeAll(QString::fromLatin1(Run::TooShortHint)); // each site's own warning says it
    for (const SiteResult& site : result.sites) {
        // The warning concerns the connect speed and not a single site, so the first site that is
        // too fast adds it and ends the search. A site without a rate is passed over.
        const std::optional<double> rate = site.rateBps();
        if (!site.failure && rate &&
            *rate > static_cast<double>(result.connectSpeed) * FasterThanSpeedFactor) {
            result.warnings << QString::fromLatin1(FasterThanSpeedWarning).arg(result.connectSpeed);
            break;
        }
    }
    return result;
}

// A notification that cannot be sent is said on stderr and leaves the exit code alone.
void notify(const QString& summary, const QString& body) {
    QString error;
    if (!sendNotification(summary, body, error)) {
        warn(QStringLiteral("no desktop notification: ") + error);
    }
}

// Writes the metrics file; false (after saying why) when it cannot be written. A null result is a run
// that failed or never started: the group's last figures stay, success is 0.
bool writeMetrics(const Options& options, const RunResult* result, const QString& group) {
    // No file asked for counts as success, so the caller sees no error to report.
    if (options.metrics.isEmpty()) {
        return true;
    }
    QFile previous(options.metrics);
    MetricsInput input;
    input.result = result;
    input.group = group;
    input.connectSpeed = Settings.ConnectSpeed;
    input.timestamp = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    // The old text is needed just for a run without a result, and it has to be read before the
    // file is replaced. If it cannot be opened, previous stays empty.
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
    if (!alreadySaid) {
        warn(reason);
    }
    // The typed name comes first because this may be called before applyOverrides() has put it
    // into Settings.
    const QString group = options.group ? *options.group : unpadded(Settings.Group);
    // The return value can be ignored here: the exit code is ExitUsage in either case, and
    // writeMetrics() has already said what went wrong.
    writeMetrics(options, nullptr, group);
    if (options.notifyBelow) {
        notify(QStringLiteral("%1: the run could not start").arg(group), reason);
    }
    return ExitUsage;
}

} // namespace

// Carries out the whole command and gives the exit code. The steps that can refuse a run come
// before the first download, and each refusal goes through configurationError(), so a timer with a
// bad setup shows in its metrics.
int runCommand(const QStringList& arguments, const QList<QByteArray>& rawArguments) {
    Options options;
    if (const auto code = parseOptions(arguments, rawArguments, options)) {
        if (*code == ExitUsage) {
            return configurationError(options, options.failure, true);
        }
        return *code;
    }
    // Handled before the folder is entered, so that relative paths in a schedule command still
    // refer to the caller's folder.
    if (options.unschedule || options.listSchedules || !options.schedule.isEmpty() ||
        !options.publishFrom.isEmpty()) {
        return scheduleCommand(options);
    }
    // The sites, groups and log are opened by plain name, so the working folder has to change
    // before they are loaded. A relative --metrics path is then also taken from DIR.
    if (!options.dirBytes.isEmpty() && ::chdir(options.dirBytes.constData()) != 0) {
        return configurationError(options, QStringLiteral("cannot work in %1").arg(options.dir));
    }
    if (options.listGroups) {
        return listGroupsCommand();
    }

    // The display refers to the view and the run to both, so they are declared in this order and
    // destroyed in the reverse one.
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
    // Comes after the overrides: with --speed, AutoDetect must already be 0 at the first tick, or
    // the monitor could replace the given speed.
    ConnectionMonitor monitor(view);
    firstMonitorTick(monitor);

    RangedDownload& http = run.httpClient();
    // Fractions of a second are kept down to the millisecond: 2.5 becomes 2500.
    if (options.maxSeconds) {
        run.setMaxDurationOverride(
            std::chrono::milliseconds(static_cast<qint64>(*options.maxSeconds * 1000)));
    }
    run.setConnectionsOverride(options.connections);
    QMap<int, SiteTiming> timings;
    QObject::connect(&run, &AnalysisRun::siteFinished, &run, [&](int slot) {
        // Read at the moment the site finishes, because the same client goes on to the next site.
        const THttpCli::TransferTiming t = http.Timing();
        timings[slot] = {t.dns, t.connect, t.firstByte, t.total};
    });
    std::optional<Failed> failed;
    // The last failure reported is the one kept. From status 400 up the message names the status,
    // and trimmed() removes the blank left by an empty reason, giving "HTTP 404"; below that the
    // reason stands alone.
    QObject::connect(&run, &AnalysisRun::siteFailed, &run, [&](int slot, int status, const QString& reason) {
        const QString message =
            status >= 400 ? QStringLiteral("HTTP %1 %2").arg(status).arg(reason).trimmed() : reason;
        failed = Failed{slot, {message, status}};
    });
    // Empty while the run goes on, then true or false; the code after the loop may read it because
    // both ways out of the loop set it.
    std::optional<bool> completed;
    QEventLoop loop;
    QObject::connect(&run, &AnalysisRun::runEnded, &loop, [&](bool done) {
        completed = done;
        loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    // A coarse timer may be off by 5 percent, which would be 30 seconds on a timeout of 600.
    deadline.setTimerType(Qt::PreciseTimer);
    if (options.timeout) {
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
            // Once the last site is in, the lines are being logged: the run ends as it would anyway.
            if (completed || run.currentSite() > run.runSiteCount()) {
                return;
            }
            // Leaves the same state as a failed run. The current site becomes the failed slot, so
            // that collect() puts the message on the site being downloaded; status 0 stands for no
            // HTTP status.
            failed =
                Failed{run.currentSite(),
                       {QStringLiteral("the run took longer than %1 seconds").arg(options.timeoutText), 0}};
            completed = false;
            loop.quit();
        });
    }
    std::optional<Progress> progress;
    // Escape sequences and a line rewritten five times a second belong on a terminal and would
    // fill a log file or pipe.
    if (::isatty(STDERR_FILENO)) {
        progress.emplace(run, http);
    }

    const QDateTime started = QDateTime::currentDateTime();
    // Started just before the run, so the time spent on loading files and on the monitor's first
    // tick does not count.
    if (options.timeout) {
        deadline.start(std::chrono::milliseconds(static_cast<qint64>(*options.timeout * 1000)));
    }
    run.btnAnalyseClick();
    // The run may have ended inside btnAnalyseClick(). The quit() of that moment is lost on a loop
    // that is not running, so waiting now would not end.
    if (!completed) {
        loop.exec();
    }
    deadline.stop();
    // Erases the progress line before the result and the warnings are printed.
    progress.reset();

    if (!*completed && !failed) {
        // A failure the run did not name a site for.
        failed = Failed{std::max(1, run.currentSite()), {view.failure, 0}};
    }
    // A run that was measured but could not be logged does not count as a success, and its metrics
    // are written as those of a failed run.
    const bool success = *completed && view.logError.isEmpty();
    const QString group = unpadded(Settings.Group);
    // A recorded failure is passed on just when the run did not complete; otherwise it would cut
    // the list of sites short.
    const RunResult result = collect(run, timings, started, *completed ? std::nullopt : failed);
    int code = ExitOk;
    // Printed for a failed run too, so that a program reading the output finds the error and the
    // sites that did finish.
    write(stdout, format(result, options.format, options.header));
    if (!view.logError.isEmpty()) {
        warn(view.logError);
        code = ExitRunFailed;
    } else if (!*completed) {
        warn(result.error);
        code = ExitRunFailed;
    }

    // The run's own failure is the exit code; a metrics file that cannot be written is said on stderr.
    if (!writeMetrics(options, success ? &result : nullptr, group) && code == ExitOk) {
        // The write is the first operand of the condition above, so it takes place even when code
        // already holds a failure; with the operands swapped, a failed run would leave the metrics
        // file stale.
        code = ExitUsage;
    }

    // At most one notification is sent, the gravest reason first.
    if (options.notifyBelow) {
        if (!*completed) {
            notify(QStringLiteral("%1: the run failed").arg(group), result.error);
        } else if (!view.logError.isEmpty()) {
            // Compared strictly below: with a limit of 80 a result of 80 stays silent and 79 is
            // announced, together with the advice for that percentage.
            notify(QStringLiteral("%1: %2% (not logged)").arg(group).arg(result.performance), view.logError);
        } else if (result.performance < *options.notifyBelow) {
            notify(QStringLiteral("%1: %2%").arg(group).arg(result.performance),
                   ResultText::AdviceText(result.performance).trimmed());
        }
    }
    return code;
}

} // namespace Cli
