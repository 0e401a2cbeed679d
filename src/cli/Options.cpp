// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Options.h"

#include "cli/Command.h"
#include "platform/AnsiCodec.h"
#include "platform/RangedDownload.h"

#include <QCommandLineParser>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Cli {

namespace {

// Help and version on standard output: 1, with the reason, when they did not get there.
int writeOut(const QByteArray& bytes) {
    if (writeAll(stdout, bytes)) {
        return ExitOk;
    }
    // writeAll leaves a nonzero errno on failure, and the message is built from it before the
    // second writeAll resets it.
    writeAll(stderr, QStringLiteral("quorizer-run: cannot write standard output: %1\n")
                         .arg(QString::fromLocal8Bit(std::strerror(errno)))
                         .toUtf8());
    return ExitRunFailed;
}

// What a schedule does with an option its command line holds.
enum class PassOn { No, Yes };

// One option of the program. A row with a read function is a run option read on its own; the others
// (help, version, the schedule's options) are read by the steps of parseOptions that need them together.
struct OptionRow {
    // The long name without its dashes, used both to register the option and to look it up in the
    // parser.
    const char* name;
    // The argument's name in --help; nullptr for a switch.
    const char* valueName = nullptr;
    const char* description = "";
    // The option in the usage line: nullptr for "[--name VALUE]", "" where another row's text shows it.
    const char* usage = nullptr;
    // With Yes, readRunOptions adds the option, and its value if it takes one, to Options::passOn.
    PassOn passOn = PassOn::No;
    // Reads the given value (empty for a switch) into options; returns the usage error, or nothing.
    QString (*read)(const QString& value, Options& options) = nullptr;
    // The value passed on where it is not the text given (a number as it was read).
    QString (*passedValue)(const Options& options) = nullptr;
    // A second, one-letter name.
    const char* shortName = nullptr;
};

// "100M": a whole number of bits per second, with an optional k, M or G (powers of 1,000).
std::optional<qint64> parseSpeed(const QString& text) {
    // Letter case matters and nothing else may surround the number: "100K", "1.5M" and "-5" do not
    // match.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,12})([kMG]?)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const qint64 factor = match.captured(2) == QLatin1String("k")   ? 1000
                          : match.captured(2) == QLatin1String("M") ? 1000000
                          : match.captured(2) == QLatin1String("G") ? 1000000000
                                                                    : 1;
    // "100M" is captured as 100 and M and gives 100 * 1000000 = 100000000. A plain "0" matches the
    // pattern but fails the check below.
    const qint64 value = match.captured(1).toLongLong() * factor;
    // Above a terabit per second no line exists; the log's speed field has twelve digits.
    if (value <= 0 || value > 999999999999LL) {
        return std::nullopt;
    }
    return value;
}

// "host:port" or "[v6 address]:port".
std::optional<std::pair<QByteArray, int>> parseProxy(const QString& text) {
    // The last colon is the one before the port, so "[::1]:8080" splits into "[::1]" and 8080. The
    // test below covers both a missing colon (-1) and an empty host (0).
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0) {
        return std::nullopt;
    }
    const QString host = text.left(colon);
    bool ok = false;
    const int port = text.mid(colon + 1).toInt(&ok);
    // A host that still holds a colon must start with a bracket: "::1:8080" would split into "::1"
    // and 8080, but could as well be an address without a port, so it is refused.
    if (!ok || port < 1 || port > 65535 || host.contains(u' ') ||
        (host.contains(u':') && !host.startsWith(u'['))) {
        return std::nullopt;
    }
    // The brackets of a v6 address stay part of the host.
    return std::pair{Ansi::encode(host), port};
}

// A number of seconds above 0 and within a year.
std::optional<double> parseSeconds(const QString& text) {
    // Written as !(value > 0) rather than value <= 0 so that NaN, which compares false with
    // everything, is refused too. The upper limit of 31536000 seconds also stops infinity.
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !(value > 0) || value > 86400.0 * 365) {
        return std::nullopt;
    }
    return value;
}

// There is no upper limit: 150 is accepted, while -1, "80%" and "79.5" give nothing.
std::optional<int> parsePercent(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= 0 ? std::optional<int>(value) : std::nullopt;
}

// The table, in the order of --help. Adding a run option: one row, its man page entry, its tests.
const OptionRow Rows[] = {
    {.name = "dir",
     .valueName = "DIR",
     .description = "Work in DIR (the sites, groups and log files) instead of the current folder.",
     .read =
         [](const QString& value, Options& options) {
             // An empty value, as in --dir=, is an error here, because an empty dir elsewhere
             // stands for the option not being given.
             options.dir = value;
             return value.isEmpty() ? QStringLiteral("--dir needs a folder") : QString();
         }},
    {.name = "group",
     .valueName = "NAME",
     .description = "Run the group NAME (at most 30 characters, letter case matters) instead of the one "
                    "last chosen in the window.",
     .passOn = PassOn::Yes,
     .read =
         [](const QString& value, Options& options) {
             options.group = value;
             return QString();
         }},
    {.name = "format",
     .valueName = "FORMAT",
     .description = "text (the default), json (one document), jsonl (one run on one line) or csv (a header "
                    "and one row per site).",
     .usage = "[--format text|json|jsonl|csv]",
     .passOn = PassOn::Yes,
     .read =
         [](const QString& value, Options& options) {
             // The text is kept beside the parsed format, and is stored even when parseFormat
             // refuses it.
             options.formatName = value;
             return parseFormat(value, options.format)
                        ? QString()
                        : QStringLiteral("unknown format \"%1\" (text, json, jsonl or csv)").arg(value);
         }},
    {.name = "no-header",
     .description = "With csv, leave out the header row (for appending to a file).",
     .passOn = PassOn::Yes,
     .read =
         [](const QString&, Options& options) {
             options.header = false;
             return QString();
         }},
    {.name = "speed",
     .valueName = "BPS",
     .description = "Rate against a connect speed of BPS bit/s for this run (a whole number, or with k, M or "
                    "G: 100M).",
     .passOn = PassOn::Yes,
     .read =
         [](const QString& value, Options& options) {
             // The parsed optional doubles as the check: it is empty exactly when the text was
             // refused, and then the error is returned.
             options.speed = parseSpeed(value);
             return options.speed
                        ? QString()
                        : QStringLiteral("--speed needs a whole number of bits per second, for example "
                                         "8000000 or 100M");
         }},
    {.name = "proxy",
     .valueName = "HOST:PORT",
     .description = "Go through the proxy HOST:PORT for this run.",
     .usage = "[--proxy HOST:PORT | --direct]",
     .passOn = PassOn::Yes,
     .read =
         [](const QString& value, Options& options) {
             options.proxy = parseProxy(value);
             return options.proxy ? QString()
                                  : QStringLiteral("--proxy needs HOST:PORT with a port from 1 to 65535");
         }},
    {.name = "direct",
     .description = "Use no proxy for this run, whatever the settings say.",
     .usage = "",
     .passOn = PassOn::Yes,
     .read =
         [](const QString&, Options& options) {
             options.direct = true;
             return QString();
         }},
    {.name = "max-seconds",
     .valueName = "N",
     .description = "End each download N seconds after its first byte and rate what has arrived "
                    "(0: the whole file).",
     .passOn = PassOn::Yes,
     .read =
         [](const QString& value, Options& options) {
             // 0 is the window's "Whole file".
             bool zero = false;
             options.maxSeconds =
                 value.toDouble(&zero) == 0 && zero ? std::optional<double>(0) : parseSeconds(value);
             return options.maxSeconds
                        ? QString()
                        : QStringLiteral("--max-seconds needs a number of seconds, 0 for the whole file");
         }},
    {.name = "connections",
     .valueName = "N",
     .description = "Download each site over N connections (1 to 16).",
     .passOn = PassOn::Yes,
     .read =
         [](const QString& value, Options& options) {
             bool ok = false;
             // toInt gives 0 and sets ok to false for text that is no whole number, such as "4.5"
             // or "four".
             const int count = value.toInt(&ok);
             if (!ok || count < 1 || count > RangedDownload::MaxConnections) {
                 return QStringLiteral("--connections needs a number from 1 to %1")
                     .arg(RangedDownload::MaxConnections);
             }
             options.connections = count;
             return QString();
         },
     .passedValue =
         [](const Options& options) {
             // Passes on the number as read, so "04" goes on as "4". The optional can be
             // dereferenced because readRunOptions calls this only after read has succeeded and
             // set it.
             return QString::number(*options.connections);
         }},
    {.name = "no-latency",
     .description = "Measure no latency: no probes before and during each download.",
     .passOn = PassOn::Yes,
     .read =
         [](const QString&, Options& options) {
             options.noLatency = true;
             return QString();
         }},
    // A schedule sets its own deadline from it (and passes that on).
    {.name = "timeout",
     .valueName = "S",
     .description = "End the whole run as failed when it takes longer than S seconds.",
     .read =
         [](const QString& value, Options& options) {
             options.timeout = parseSeconds(value);
             // Keeps the timeout as typed beside the parsed seconds.
             options.timeoutText = value;
             return options.timeout ? QString()
                                    : QStringLiteral("--timeout needs a number of seconds above 0");
         }},
    {.name = "notify-below",
     .valueName = "PERCENT",
     .description = "Send a desktop notification when the group's performance is below PERCENT, or the run "
                    "fails.",
     .passOn = PassOn::Yes,
     .read =
         [](const QString& value, Options& options) {
             // Reads the same text that readForFailures has read before, but here a bad value ends
             // in a usage error instead of being left empty.
             options.notifyBelow = parsePercent(value);
             return options.notifyBelow ? QString()
                                        : QStringLiteral("--notify-below needs a whole percentage");
         },
     .passedValue =
         [](const Options& options) {
             // Called only after a successful read, so the optional holds a value.
             return QString::number(*options.notifyBelow);
         }},
    {.name = "notify-after",
     .valueName = "N",
     .description = "With --notify-below, notify once N runs of the group in a row have failed or rated "
                    "below it (default 1), once for each such episode, and again when a run is good.",
     .passOn = PassOn::Yes,
     .read =
         [](const QString& value, Options& options) {
             bool ok = false;
             const int count = value.toInt(&ok);
             // The count is stored before it is checked. A refused one stays in options, but
             // parseOptions then returns a usage exit code.
             options.notifyAfter = count;
             return ok && count >= 1 && count <= 100000
                        ? QString()
                        : QStringLiteral("--notify-after needs a number of runs from 1 to 100000");
         },
     .passedValue =
         [](const Options& options) {
             return QString::number(options.notifyAfter);
         }},
    // A schedule passes the metrics file on as a path of its own (absolute for a system schedule).
    {.name = "metrics",
     .valueName = "FILE",
     .description = "Write the run's figures to FILE in the Prometheus text format (replaced whole).",
     .read =
         [](const QString& value, Options& options) {
             options.metrics = value;
             return value.isEmpty() ? QStringLiteral("--metrics needs a file") : QString();
         }},
    {.name = "list-groups",
     .description = "Print each group with its sites, their file sizes and the top speed they rate reliably, "
                    "and end.",
     .read =
         [](const QString&, Options& options) {
             options.listGroups = true;
             return QString();
         }},
    {.name = "history",
     .valueName = "N",
     .description = "Print the last N runs of the run journal (Quorizer.runs), failed ones too, in the "
                    "chosen format, and end.",
     .read =
         [](const QString& value, Options& options) {
             bool ok = false;
             const int count = value.toInt(&ok);
             // Stored before the check, like the count of --notify-after; a range error still ends
             // the parse.
             options.history = count;
             return ok && count >= 1 && count <= 10000000
                        ? QString()
                        : QStringLiteral("--history needs a number of runs from 1 to 10000000");
         }},
    {.name = "schedule",
     .valueName = "INTERVAL",
     .description = "Run every INTERVAL on a systemd timer.",
     .usage = "[--schedule INTERVAL [--spread S] [--schedule-name NAME] | --unschedule [NAME] |\n"
              " --list-schedules] [--system]"},
    {.name = "unschedule", .description = "Remove the schedule NAME (or the only one).", .usage = ""},
    {.name = "schedule-name",
     .valueName = "NAME",
     .description = "The schedule's name (default: from the group).",
     .usage = ""},
    {.name = "spread",
     .valueName = "S",
     .description = "Delay each scheduled run by up to S, at random.",
     .usage = ""},
    {.name = "list-schedules", .description = "Show the schedules and their next runs.", .usage = ""},
    {.name = "system", .description = "Schedule as root, run as the system user quorizer.", .usage = ""},
    {.name = "publish-metrics",
     .valueName = "FILE",
     .description = "Copy a system run's metrics to --metrics (as root).",
     .usage = ""},
    {.name = "help", .description = "Show this help.", .usage = "", .shortName = "h"},
    {.name = "version", .description = "Show the version.", .usage = ""},
};

// Gives "--group" for the row "group", the form in which options are passed on.
QString longName(const OptionRow& row) {
    return QStringLiteral("--") + QLatin1String(row.name);
}

// "quorizer-run [--dir DIR] ...": the rows' usage texts, wrapped as a terminal shows them; a usage text
// with a line break keeps its own.
QByteArray usageText() {
    constexpr qsizetype width = 96;
    const QByteArray indent(13, ' ');
    QByteArray text = "quorizer-run";
    qsizetype lineStart = 0;
    for (const OptionRow& row : Rows) {
        // A row without a usage text gets one from its name: "[--dir DIR]" with a value,
        // "[--no-latency]" for a switch. An empty usage text is skipped below, since another row
        // already shows that option.
        QByteArray usage = row.usage
                               ? QByteArray(row.usage)
                               : "[--" + QByteArray(row.name) +
                                     (row.valueName ? ' ' + QByteArray(row.valueName) : QByteArray()) + ']';
        if (usage.isEmpty()) {
            continue;
        }
        const QList<QByteArray> lines = usage.split('\n');
        // Length of the current line, plus one for the joining space, plus the first piece of the
        // new text. With 80 characters on the line, a piece of 16 gives 97, over 96, and moves to
        // a new line.
        if (text.size() - lineStart + 1 + lines.first().size() > width) {
            text += '\n' + indent;
            // Points at the first byte of the indent, so that the indent counts towards the width
            // of the new line.
            lineStart = text.size() - indent.size();
        } else {
            text += ' ';
        }
        text += lines.first();
        // The further lines of a usage text are placed as they are, without a width check.
        // lineStart follows each of them, so the next row is measured against the last one.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            text += '\n' + indent + lines[i];
            lineStart = text.size() - indent.size() - lines[i].size();
        }
    }
    return text + "\n       quorizer-run --publish-metrics FILE --metrics FILE";
}

// The short name goes in first, so the help shows it ahead of the long one. Passing a value name
// is what makes the parser expect a value; without it the option is a switch.
QCommandLineOption commandLineOption(const OptionRow& row) {
    QStringList names;
    if (row.shortName) {
        names << QLatin1String(row.shortName);
    }
    names << QLatin1String(row.name);
    return row.valueName
               ? QCommandLineOption(names, QLatin1String(row.description), QLatin1String(row.valueName))
               : QCommandLineOption(names, QLatin1String(row.description));
}

// The steps of parseOptions share the parser and what a usage error does.
class OptionReader {
public:
    // Registers every row of the table, including those without a read function, because the
    // parser reports an option it does not know as an error.
    OptionReader(const QStringList& arguments, const QList<QByteArray>& raw, Options& options)
        : m_arguments(arguments)
        , m_raw(raw)
        , m_options(options) {
        m_parser.setApplicationDescription(
            QStringLiteral("Measures the connection with one run of a group."));
        for (const OptionRow& row : Rows) {
            m_parser.addOption(commandLineOption(row));
        }
    }

    // Each step returns nothing to go on or an exit code to stop with, and read() hands on the
    // first code it gets. The order matters: the run options fill in the dir, group and metrics
    // that the later steps look at.
    std::optional<int> read() {
        // parse() reports a failure by its return value, where process() would end the program.
        // That leaves room to save what failure reporting needs before the error is returned.
        const bool parsed = m_parser.parse(m_arguments);
        readForFailures();
        if (!parsed) {
            return usageError(m_parser.errorText());
        }
        // Help and version come ahead of the checks below, so --help together with both --proxy
        // and --direct still shows the help. Only an error of the parser itself comes first.
        if (m_parser.isSet(QStringLiteral("help"))) {
            return showHelp();
        }
        if (m_parser.isSet(QStringLiteral("version"))) {
            return writeOut(QByteArray("quorizer-run ") + QUORIZER_VERSION + '\n');
        }
        if (auto code = readPositional()) {
            return code;
        }
        // Has to run before the values are read, as value() returns the last one given and would
        // hide a repeated option.
        if (auto code = checkGivenOnce()) {
            return code;
        }
        if (m_parser.isSet(QStringLiteral("proxy")) && m_parser.isSet(QStringLiteral("direct"))) {
            return usageError(QStringLiteral("--proxy and --direct exclude each other"));
        }
        if (auto code = readRunOptions()) {
            return code;
        }
        // Comes after readRunOptions, because it falls back to the dir that was read there.
        readDirBytes();
        return readScheduleOptions();
    }

private:
    bool isSet(const char* name) const { return m_parser.isSet(QLatin1String(name)); }
    QString value(const char* name) const { return m_parser.value(QLatin1String(name)); }

    // Keeps the reason in Options::failure for the caller, prints it with the usage text, and
    // returns a code that is never empty, so that a step can return it directly to stop the parse.
    std::optional<int> usageError(const QString& text) {
        m_options.failure = text;
        writeAll(stderr, (QStringLiteral("quorizer-run: ") + text + u'\n').toUtf8());
        writeAll(stderr, "usage: " + usageText() + '\n');
        return ExitUsage;
    }

    // Known first, so that a usage error still reaches the metrics file and the desktop.
    void readForFailures() {
        // Only an option given exactly once is taken. With two values it is open which one is
        // meant, and checkGivenOnce refuses them later.
        if (m_parser.values(QStringLiteral("metrics")).size() == 1 && !value("metrics").isEmpty()) {
            m_options.metrics = value("metrics");
        }
        if (m_parser.values(QStringLiteral("notify-below")).size() == 1) {
            // A bad percentage leaves this empty without an error; the option's own read function
            // reports it later.
            m_options.notifyBelow = parsePercent(value("notify-below"));
        }
        if (m_parser.values(QStringLiteral("group")).size() == 1) {
            m_options.group = value("group");
        }
    }

    int showHelp() const {
        QString text = m_parser.helpText();
        // The parser's help begins with its own usage line and description. These are cut off up
        // to the list of options, as the text from usageText takes their place.
        text = text.mid(text.indexOf(QStringLiteral("Options:")));
        return writeOut("usage: " + usageText() + "\n\n" +
                        "Measures the connection with one run of a group, as the window's Quorize does.\n\n" +
                        text.toUtf8() + "\nSee quorizer-run(1).\n");
    }

    // --unschedule takes the schedule's name as its argument; nothing else takes one.
    std::optional<int> readPositional() {
        QStringList positional = m_parser.positionalArguments();
        // The argument is taken only when it is the single one and --schedule-name is absent.
        // "--unschedule a b" therefore fails with "unexpected argument: a", and so does
        // "--unschedule a --schedule-name b".
        if (isSet("unschedule") && positional.size() == 1 && !isSet("schedule-name")) {
            m_options.scheduleName = positional.takeFirst();
        }
        if (!positional.isEmpty()) {
            return usageError(QStringLiteral("unexpected argument: ") + positional.first());
        }
        return std::nullopt;
    }

    std::optional<int> checkGivenOnce() {
        for (const OptionRow& row : Rows) {
            // Switches may be repeated, since giving one twice changes nothing. Options with a
            // value may not, as one value would be silently lost.
            if (row.valueName && m_parser.values(QLatin1String(row.name)).size() > 1) {
                return usageError(QStringLiteral("--%1 given more than once").arg(QLatin1String(row.name)));
            }
        }
        return std::nullopt;
    }

    // Each run option on its own, in the table's order, and what a schedule passes on of them.
    std::optional<int> readRunOptions() {
        for (const OptionRow& row : Rows) {
            // Rows without a read function are left to the other steps.
            if (!row.read || !isSet(row.name)) {
                continue;
            }
            const QString given = row.valueName ? value(row.name) : QString();
            // An empty string means success, so a read function must return some text for every
            // value it refuses.
            if (const QString error = row.read(given, m_options); !error.isEmpty()) {
                return usageError(error);
            }
            // Runs after the read, as passedValue takes its number from the options just filled
            // in. "--connections 04" adds "--connections" and "4", while "--speed 100M" goes on as
            // typed. The list follows the table's order, not the command line's.
            if (row.passOn == PassOn::Yes) {
                m_options.passOn << longName(row);
                if (row.valueName) {
                    m_options.passOn << (row.passedValue ? row.passedValue(m_options) : given);
                }
            }
        }
        return std::nullopt;
    }

    // The value of --dir as the bytes of its argument: the decoded text has lost what was no UTF-8.
    void readDirBytes() {
        if (!isSet("dir")) {
            return;
        }
        // raw is matched to the arguments by position, which holds only when both lists have the
        // same length. Otherwise the fallback below applies.
        if (m_raw.size() == m_arguments.size()) {
            // Starts at 1 to pass over the program's name.
            for (qsizetype i = 1; i < m_arguments.size(); ++i) {
                // After a bare "--" the parser treats everything as positional, so a later "--dir"
                // is no option.
                if (m_arguments[i] == QLatin1String("--")) {
                    break;
                }
                // Handles the two spellings, "--dir X" and "--dir=X". In the first, ++i also steps
                // over the value, so that it is not examined as an option itself; in the second, 6
                // is the length of "--dir=".
                if (m_arguments[i] == QLatin1String("--dir") && i + 1 < m_raw.size()) {
                    m_options.dirBytes = m_raw[++i];
                } else if (m_raw[i].startsWith("--dir=")) {
                    m_options.dirBytes = m_raw[i].mid(6);
                }
            }
        }
        // Without usable raw bytes, the decoded text is encoded the way Qt encodes file names.
        if (m_options.dirBytes.isEmpty()) {
            m_options.dirBytes = QFile::encodeName(m_options.dir);
        }
    }

    // The options that make, show or remove schedules, which depend on each other.
    std::optional<int> readScheduleOptions() {
        const bool scheduling = isSet("schedule");
        m_options.unschedule = isSet("unschedule");
        m_options.listSchedules = isSet("list-schedules");
        m_options.system = isSet("system");
        // Adds the three flags as 0 or 1, so a sum above 1 means that at least two were given.
        if (int(scheduling) + int(m_options.unschedule) + int(m_options.listSchedules) > 1) {
            return usageError(
                QStringLiteral("--schedule, --unschedule and --list-schedules exclude each other"));
        }
        if (isSet("publish-metrics")) {
            m_options.publishFrom = value("publish-metrics");
            // metrics was filled in by readRunOptions, which is why this check cannot come
            // earlier.
            if (m_options.publishFrom.isEmpty() || m_options.metrics.isEmpty() || scheduling ||
                m_options.unschedule || m_options.listSchedules) {
                return usageError(QStringLiteral("--publish-metrics FILE goes with --metrics FILE alone"));
            }
        }
        // --publish-metrics is not among the accepted partners, so --system together with it is
        // refused here as well.
        if (m_options.system && !scheduling && !m_options.unschedule && !m_options.listSchedules) {
            return usageError(
                QStringLiteral("--system goes with --schedule, --unschedule or --list-schedules"));
        }
        if (m_options.system && !m_options.dir.isEmpty()) {
            return usageError(QStringLiteral("--system works in its own folder: leave out --dir"));
        }
        if (isSet("schedule-name")) {
            m_options.scheduleName = value("schedule-name");
            // A run names its schedule in the labels of its metrics.
            if (m_options.listSchedules || !m_options.publishFrom.isEmpty()) {
                return usageError(
                    QStringLiteral("--schedule-name goes with --schedule, --unschedule or a run"));
            }
            // Needs a check of its own, because the name check below lets an empty name through as
            // "none given".
            if (m_options.scheduleName.isEmpty()) {
                return usageError(QStringLiteral("--schedule-name needs a name"));
            }
        }
        // Covers both sources of a name: --schedule-name and the argument of --unschedule, which
        // readPositional has stored.
        if (!m_options.scheduleName.isEmpty() && !isScheduleName(m_options.scheduleName)) {
            return usageError(
                QStringLiteral("\"%1\" is no schedule name (letters, digits, '_', '.' and '-', at "
                               "most 64)")
                    .arg(m_options.scheduleName));
        }
        if (isSet("spread") && !scheduling) {
            return usageError(QStringLiteral("--spread goes with --schedule"));
        }
        // Without --schedule nothing is left to read, and the empty result lets the program go on.
        return scheduling ? readSchedule() : std::nullopt;
    }

    // Reads the interval first, as the limit for --spread depends on it. A name from the command
    // line has been checked by the caller; only when there is none is one derived from the group.
    std::optional<int> readSchedule() {
        m_options.schedule = value("schedule");
        QString error;
        // scheduleInterval supplies the error text that is shown when it returns nothing.
        const std::optional<ScheduleInterval> interval = scheduleInterval(m_options.schedule, error);
        if (!interval) {
            return usageError(error);
        }
        m_options.interval = *interval;
        if (m_options.scheduleName.isEmpty()) {
            m_options.scheduleName = defaultScheduleName(m_options.group);
        }
        if (isSet("spread")) {
            const std::optional<double> seconds = spanSeconds(value("spread"));
            // The spread may equal the interval but not exceed it: with an interval of 3600
            // seconds, 3600 is accepted and 3601 is refused.
            if (!seconds || *seconds < 0 || *seconds > static_cast<double>(interval->seconds)) {
                return usageError(QStringLiteral("--spread needs a time span from 0 to the interval"));
            }
            // Rounds to whole seconds, halves away from zero: 1.5 becomes 2 and 90.4 becomes 90.
            m_options.spreadSeconds = static_cast<qint64>(std::llround(*seconds));
        }
        return std::nullopt;
    }

    QCommandLineParser m_parser;
    // This and the next two members refer to the caller's objects, which must outlive the reader.
    const QStringList& m_arguments;
    const QList<QByteArray>& m_raw;
    Options& m_options;
};

} // namespace

// An empty result means go on with options; otherwise it is the exit code to end with. Options may
// be partly filled in that case. The reader lives only for this one statement, so its references
// stay valid.
std::optional<int> parseOptions(const QStringList& arguments, const QList<QByteArray>& raw,
                                Options& options) {
    return OptionReader(arguments, raw, options).read();
}

// Writes and flushes in one step. fwrite may only fill the stream's buffer, so an error such as a
// full disk can first show in fflush; success therefore needs the full count, a good flush and no
// error flag.
bool writeAll(FILE* stream, const QByteArray& bytes) {
    // Cleared first, so that a value left by some earlier call is not reported as the reason.
    errno = 0;
    const size_t written = std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    const bool flushed = std::fflush(stream) == 0;
    if (written != static_cast<size_t>(bytes.size()) || !flushed || std::ferror(stream)) {
        // Gives callers a nonzero errno to describe even where the library set none.
        if (errno == 0) {
            errno = EIO;
        }
        // Clears the error flag, which would otherwise make the next call on this stream fail even
        // when its own write succeeds.
        std::clearerr(stream);
        return false;
    }
    return true;
}

} // namespace Cli
