// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorizer-sites/SitesCommand.h"

#include "quorizer-sites/SiteCheck.h"
#include "quorizer-sites/SitesTool.h"

#include <QCommandLineParser>
#include <QFile>
#include <QSaveFile>

#include <optional>

#include <sys/stat.h>

namespace SitesTool {

namespace {

// Carries out the list, build and check commands on sites files and turns each outcome into an
// exit code. RunSitesCommand picks the command from the first argument and passes on the rest,
// which each command parses with a CommandLine, answering --help before it looks at any file.
// Wrong usage is thrown as UsageError and reported in one place, while trouble with files or sites
// is written to the error stream where it is found and ends in ExitProblems. Between reading and
// writing, the commands work on lists of SiteRecord and leave the formats and the HTTP request to
// other SitesTool functions.
const char ToolName[] = "quorizer-sites";

// Printed on the output for a help request, but on the error stream when no command is given.
const char ToolHelp[] = R"(Usage: quorizer-sites COMMAND [OPTIONS] ARGUMENTS
Lists, builds and checks Quorizer's sites file "Quorizer.ste".

Commands:
  list [--csv] FILE        print the sites of FILE as a table, or as CSV
  build SOURCE.csv FILE    write FILE from a CSV of id,host,file,location,size,removed
  check [OPTIONS] FILE     ask every site for its test file's headers and compare the sizes

"quorizer-sites COMMAND --help" tells more about a command.
Exit codes: 0 all is well, 1 problems found, 2 bad usage.
)";

const char ListHelp[] = R"(Usage: quorizer-sites list [--csv] FILE
Prints the sites of the sites file FILE, one row per record: its position (from 0), ID, host, file,
location, expected size in bytes and whether it is removed.

  --csv     print CSV instead, as "build" reads it (id,host,file,location,size,removed); sites
            that "build" would refuse are named on the error output instead, and no CSV is printed
  --help    print this help
)";

const char BuildHelp[] = R"(Usage: quorizer-sites build SOURCE.csv FILE
Writes the sites file FILE from SOURCE.csv, a UTF-8 CSV whose first line is the header
"id,host,file,location,size,removed" and whose other lines are one site each. Fields may be quoted;
a quoted field may hold commas and doubled quotes.

Each line must have an ID of "a" and two digits used once, a host (at most 150 characters, without
"http://" and without a trailing "/"), a file (at most 50), a location (at most 100), a size in
bytes from 1 to 2147483647 and removed 0 or 1; texts must be in the Windows-1252 code page. At most
101 sites. A bad line is reported with its line number and nothing is written. FILE may not be
SOURCE.csv itself, under any name.

  --help    print this help
)";

// The defaults of 10 and 30 seconds and the limit of 10 redirects repeat CheckOptions and
// MaxRedirects by hand, so they have to change together.
const char CheckHelp[] = R"(Usage: quorizer-sites check [OPTIONS] FILE
Asks every site of the sites file FILE for its test file's headers (an HTTP HEAD request, following
at most 10 redirects) and tells whether the site is reachable and whether the announced
Content-Length equals the size in the record. Removed sites are skipped.

  --connect-timeout SECONDS   give up connecting after SECONDS (default 10)
  --max-time SECONDS          give up a site's request after SECONDS in all (default 30)
  --proxy HOST:PORT           ask through this HTTP proxy (default: straight to the sites)
  --help                      print this help

Exit code 1 when any site is unreachable, answers with an error or announces another length.
)";

// Ends a command from any depth; RunSitesCommand catches it. The text carries neither the tool's
// name nor a line end, as both are added there. It does not derive from std::exception, so a
// handler for that type would miss it.
class UsageError {
public:
    explicit UsageError(QString message)
        : text(std::move(message)) {}
    QString text;
};

// One command's options and positional arguments, read by QCommandLineParser: "--name=value" and
// "--name value" both work, "--" ends the options, -h or --help anywhere asks for the help.
class CommandLine {
public:
    // Option names come with their dashes, as the user types them; mid(2) strips these for Qt, so
    // "--csv" is registered as "csv". Throws UsageError when the arguments do not parse.
    CommandLine(const QStringList& arguments, const QStringList& flagNames, const QStringList& valueNames) {
        // Parsing only records this option; printing the matching help text is left to each
        // command.
        const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
        m_parser.addOption(help);
        for (const QString& name : flagNames) {
            m_parser.addOption(QCommandLineOption(name.mid(2), QString()));
        }
        for (const QString& name : valueNames) {
            // The value name is what makes Qt expect a value after the option; the flags above
            // have none.
            m_parser.addOption(QCommandLineOption(name.mid(2), QString(), QStringLiteral("value")));
        }
        // The parser takes the first argument for the program's name.
        if (!m_parser.parse(QStringList{QString::fromLatin1(ToolName)} + arguments)) {
            const QStringList unknown = m_parser.unknownOptionNames();
            if (!unknown.isEmpty()) {
                const QString& name = unknown.first();
                // Qt reports names without dashes, so they are put back by length: "x" is shown as
                // "-x" and "foo" as "--foo".
                throw UsageError(
                    QStringLiteral("unknown option \"%1%2\"")
                        .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name));
            }
            // A value option with nothing after it is the only other way to fail.
            if (!arguments.isEmpty() && valueNames.contains(arguments.last())) {
                throw UsageError(QStringLiteral("%1 needs a value").arg(arguments.last()));
            }
            // Other failures keep the parser's own wording, for instance when a flag is given a
            // value, as in "--csv=1".
            throw UsageError(m_parser.errorText());
        }
        // Reached only after a successful parse, so an unknown option is an error even next to
        // --help.
        m_help = m_parser.isSet(help);
        positional = m_parser.positionalArguments();
    }

    bool help() const { return m_help; }
    bool isSet(const QString& name) const { return m_parser.isSet(name.mid(2)); }
    // An empty optional means the option was not given, which differs from an empty value as in
    // "--proxy=". If the option is repeated, the last value counts.
    std::optional<QString> value(const QString& name) const {
        return isSet(name) ? std::optional<QString>(m_parser.value(name.mid(2))) : std::nullopt;
    }

    // Commands keep references into this list, so the CommandLine has to outlive their use of the
    // paths.
    QStringList positional;

private:
    QCommandLineParser m_parser;
    bool m_help = false;
};

// Call this after the help check, or "list --help" would fail for want of a file. With a count of
// 1 and the arguments "a b c", the error names "b", the first one too many.
void expectPositional(const CommandLine& parsed, qsizetype count) {
    if (parsed.positional.size() < count) {
        throw UsageError(QStringLiteral("too few arguments"));
    }
    if (parsed.positional.size() > count) {
        throw UsageError(QStringLiteral("unexpected argument \"%1\"").arg(parsed.positional[count]));
    }
}

// Returns the fallback unchecked when the option is absent. Text that is no whole number, such as
// "1.5", fails in toLong; 0 and 3601 fail the range test.
long secondsOption(const CommandLine& parsed, const QString& name, long fallback) {
    const std::optional<QString> text = parsed.value(name);
    if (!text) {
        return fallback;
    }
    bool ok = false;
    const long seconds = text->toLong(&ok);
    if (!ok || seconds < 1 || seconds > 3600) {
        throw UsageError(
            QStringLiteral("%1 takes whole seconds from 1 to 3600, not \"%2\"").arg(name, *text));
    }
    return seconds;
}

// A file's whole content, or an error message on `err` and nothing.
std::optional<QByteArray> readWhole(const QString& path, QTextStream& err) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err << ToolName << ": cannot open " << path << ": " << file.errorString() << '\n';
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // readAll returns whatever it got before a failure, so only this test keeps a partly read file
    // from being taken for a whole one.
    if (file.error() != QFileDevice::NoError) {
        err << ToolName << ": cannot read " << path << ": " << file.errorString() << '\n';
        return std::nullopt;
    }
    return bytes;
}

// True when both names lead to one file: the same path, another spelling of it, or a link.
bool sameFile(const QString& a, const QString& b) {
    struct stat first;
    struct stat second;
    // Inode numbers are unique only within one device, so both must agree. If either name cannot
    // be looked up the answer is false, which is the usual case for a target that does not exist
    // yet.
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// When this returns nothing the reason is already on `err`, so callers only have to return
// ExitProblems.
std::optional<QList<SiteRecord>> readSites(const QString& path, QTextStream& err) {
    const std::optional<QByteArray> bytes = readWhole(path, err);
    if (!bytes) {
        return std::nullopt;
    }
    try {
        return DecodeSites(*bytes);
    } catch (const EReadError& e) {
        err << ToolName << ": " << path << ": " << e.message() << '\n';
        return std::nullopt;
    }
}

// The program reads no more than MaxSites records; a longer file is a problem worth a word.
bool warnAboutExcess(const QString& path, qsizetype count, QTextStream& err) {
    // Exactly MaxSites records are still fine. The result tells the caller to exit with
    // ExitProblems, even though its output is complete.
    if (count <= MaxSites) {
        return false;
    }
    err << ToolName << ": " << path << " holds " << count << " sites; the program reads only the first "
        << MaxSites << '\n';
    return true;
}

int listCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const CommandLine parsed(arguments, {QStringLiteral("--csv")}, {});
    if (parsed.help()) {
        out << ListHelp;
        return ExitOk;
    }
    expectPositional(parsed, 1);
    const QString& path = parsed.positional[0];
    const std::optional<QList<SiteRecord>> sites = readSites(path, err);
    if (!sites) {
        return ExitProblems;
    }
    if (parsed.isSet(QStringLiteral("--csv"))) {
        // CSV that build would refuse or read back otherwise is not printed at all.
        const QList<UnbuildableSite> refused = UnbuildableSites(*sites);
        if (!refused.isEmpty()) {
            // Names every refused site, not just the first, so that all can be mended in one go.
            for (const UnbuildableSite& site : refused) {
                err << ToolName << ": " << path << ": the site at position " << site.position
                    << " cannot be built again: " << site.reason << '\n';
            }
            return ExitProblems;
        }
        out << QString::fromUtf8(WriteSitesCsv(*sites));
    } else {
        out << FormatSitesTable(*sites);
        out << sites->size() << (sites->size() == 1 ? " site\n" : " sites\n");
    }
    // Sites past the limit are still printed; the excess only adds a warning on the error stream
    // and changes the exit code.
    return warnAboutExcess(path, sites->size(), err) ? ExitProblems : ExitOk;
}

int buildCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const CommandLine parsed(arguments, {}, {});
    if (parsed.help()) {
        out << BuildHelp;
        return ExitOk;
    }
    expectPositional(parsed, 2);
    const QString& source = parsed.positional[0];
    const QString& target = parsed.positional[1];
    // Built over its own source, the CSV would be gone: the same file under any name is refused.
    if (sameFile(source, target)) {
        // Thrown before anything is opened for writing, and as wrong usage, so the exit code
        // differs from that of a bad CSV.
        throw UsageError(
            QStringLiteral("%1 is the same file as %2; nothing was written").arg(target, source));
    }
    const std::optional<QByteArray> csv = readWhole(source, err);
    if (!csv) {
        return ExitProblems;
    }
    QList<SiteRecord> sites;
    try {
        sites = ParseSitesCsv(*csv);
    } catch (const ESitesCsvError& e) {
        // Source and line are joined as "sites.csv:2: ...". The target has not been touched at
        // this point.
        err << ToolName << ": " << source << ':' << e.line() << ": " << e.message() << '\n';
        return ExitProblems;
    }
    // Every line is valid by now; the old file stays whole until the new one is complete.
    QSaveFile file(target);
    const QByteArray bytes = EncodeSites(sites);
    // The order matters: commit, which puts the new file in the target's place, runs only once all
    // bytes are written. If opening or writing fails, QSaveFile drops its temporary file and an
    // existing target stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        err << ToolName << ": cannot write " << target << ": " << file.errorString() << '\n';
        return ExitProblems;
    }
    out << target << ": " << sites.size() << (sites.size() == 1 ? " site\n" : " sites\n");
    return ExitOk;
}

int checkCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const CommandLine parsed(
        arguments, {},
        {QStringLiteral("--connect-timeout"), QStringLiteral("--max-time"), QStringLiteral("--proxy")});
    if (parsed.help()) {
        out << CheckHelp;
        return ExitOk;
    }
    CheckOptions options;
    // The default already in the struct serves as the fallback, so it is not repeated here. Bad
    // option values are thus refused before the sites file is read or any site is asked.
    options.connectTimeoutSeconds =
        secondsOption(parsed, QStringLiteral("--connect-timeout"), options.connectTimeoutSeconds);
    options.maxTimeSeconds = secondsOption(parsed, QStringLiteral("--max-time"), options.maxTimeSeconds);
    // Without the option this is empty, which CheckOptions takes as going straight to the site.
    options.proxy = parsed.value(QStringLiteral("--proxy")).value_or(QString()).toUtf8();
    expectPositional(parsed, 1);
    const QString& path = parsed.positional[0];
    const std::optional<QList<SiteRecord>> sites = readSites(path, err);
    if (!sites) {
        return ExitProblems;
    }

    const qsizetype total = sites->size();
    // Pads the counter to the digits of the total, so that of 12 sites the first shows as "[
    // 1/12]". The count starts at 1, unlike the positions in list, which start at 0.
    const int width = static_cast<int>(QString::number(total).size());
    int matching = 0;
    int skipped = 0;
    int problems = 0;
    for (qsizetype i = 0; i < total; ++i) {
        const SiteRecord& site = (*sites)[i];
        out << '[' << QString::number(i + 1).rightJustified(width) << '/' << total << "] "
            << QString::fromLatin1(site.Id.text()) << ' ' << QString::fromLatin1(SiteAddress(site))
            << " ... ";
        // The request may take up to the --max-time limit, so the line is shown first to tell
        // which site is being waited for.
        out.flush();
        // Any value other than 0 counts as removed here, not just 1.
        if (site.Removed) {
            out << "skipped (removed)\n";
            ++skipped;
            continue;
        }
        const CheckResult result = CheckSite(site, options);
        out << DescribeCheck(result, site.FileSize) << '\n';
        out.flush();
        // Everything but an equal length is a problem, including a 2xx answer that announces no
        // length.
        if (result.outcome == CheckOutcome::Matches) {
            ++matching;
        } else {
            ++problems;
        }
    }
    // Each site was counted exactly once, so the three numbers add up to the total.
    out << total << (total == 1 ? " site: " : " sites: ") << matching << " as recorded, " << problems
        << (problems == 1 ? " problem, " : " problems, ") << skipped << " skipped\n";
    // Called before the return expression, where the || would skip the warning as soon as a
    // problem was found.
    const bool excess = warnAboutExcess(path, total, err);
    return problems > 0 || excess ? ExitProblems : ExitOk;
}

} // namespace

int RunSitesCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    // value(0) yields an empty string for an empty list, so a missing command and an empty one
    // take the same branch below.
    const QString command = arguments.value(0);
    const QStringList rest = arguments.mid(1);
    // Stays in force for a missing or unknown command, whose branches set no code of their own.
    int code = ExitUsage;
    try {
        if (command == u"--help" || command == u"-h" || command == u"help") {
            out << ToolHelp;
            code = ExitOk;
        } else if (command == u"list") {
            code = listCommand(rest, out, err);
        } else if (command == u"build") {
            code = buildCommand(rest, out, err);
        } else if (command == u"check") {
            code = checkCommand(rest, out, err);
        } else if (command.isEmpty()) {
            err << ToolName << ": no command given\n" << ToolHelp;
        } else {
            err << ToolName << ": unknown command \"" << command << "\"\n"
                << "Try \"" << ToolName << " --help\".\n";
        }
    } catch (const UsageError& e) {
        err << ToolName << ' ' << command << ": " << e.text << '\n'
            << "Try \"" << ToolName << ' ' << command << " --help\".\n";
        code = ExitUsage;
    }
    // QTextStream buffers its text, so both streams are emptied before the caller sees the code.
    // An exception other than UsageError leaves the function without passing here.
    out.flush();
    err.flush();
    return code;
}

} // namespace SitesTool
