// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Schedule.h"

#include "cli/Metrics.h"
#include "cli/SafeWrite.h"

#include "data/GroupList.h"
#include "data/SiteTable.h"
#include "log/RunJournal.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <numeric>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Cli {

namespace {

// A unit specifier (%) is doubled to stand for itself.
QByteArray escapeSpecifiers(const QByteArray& text) {
    QByteArray out;
    for (const char c : text) {
        if (c == '%') {
            out += "%%";
        } else {
            out += c;
        }
    }
    return out;
}

bool writeUnit(const QString& path, const QByteArray& text, QString& error) {
    // QSaveFile writes to a temporary file and commit() renames it into place, so a failed or
    // short write leaves the unit that was there untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QString findTool(const QString& name) {
    QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty()) {
        // sudo and cron may leave the sbin folders off PATH.
        program =
            QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    }
    return program;
}

// Runs a tool; false when it is missing, hangs or fails. Its output (both channels) goes to output.
bool runTool(const QString& name, const QStringList& arguments, QString& output) {
    const QString program = findTool(name);
    if (program.isEmpty()) {
        output = name + QStringLiteral(" not found");
        return false;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // The tool gets 60 seconds; then it is killed and waited for once more, so that the process
    // does not outlive its QProcess. A tool that was found but could not be started ends here too.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        output = name + QStringLiteral(" did not answer");
        return false;
    }
    output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool systemctl(const SchedulePlace& place, const QStringList& arguments, QString& output) {
    return runTool(QStringLiteral("systemctl"),
                   (place.system ? QStringList() : QStringList{QStringLiteral("--user")}) + arguments,
                   output);
}

QString systemctlCommand(const SchedulePlace& place) {
    return place.system ? QStringLiteral("systemctl") : QStringLiteral("systemctl --user");
}

QString managerName(const SchedulePlace& place) {
    return place.system ? QStringLiteral("systemd system manager") : QStringLiteral("systemd user manager");
}

QString timerPath(const SchedulePlace& place, const QString& name) {
    return place.units + u'/' + unitBaseName(name) + QStringLiteral(".timer");
}

QString servicePath(const SchedulePlace& place, const QString& name) {
    return place.units + u'/' + unitBaseName(name) + QStringLiteral(".service");
}

// The staged metrics of a system schedule, in the runs' own folder.
QString stagedMetrics(const SchedulePlace& place, const QString& name) {
    // The state folder /var/lib/quorizer and the name home give /var/lib/quorizer/home.prom.
    // publishMetrics takes the schedule's name back from this file name, so the two must change
    // together.
    return place.state + u'/' + name + QStringLiteral(".prom");
}

// Rounds a given timeout up, so 90.5 gives 91; without one the interval decides. serviceUnit adds
// 30 seconds to it for systemd's own limit, so 1800 becomes "30min 30s" there.
qint64 timeoutSeconds(const ScheduleRequest& request) {
    return request.timeoutSeconds ? static_cast<qint64>(std::ceil(*request.timeoutSeconds))
                                  : defaultTimeoutSeconds(request.interval.seconds);
}

// The schedules at a place by name, sorted; the unnamed one of earlier versions is "".
QStringList scheduleNames(const SchedulePlace& place) {
    // The glob below is wider than this pattern: quorizer-runner.timer passes the glob and is
    // turned away here. For quorizer-run.timer the inner group takes no part, which gives the
    // empty name.
    static const QRegularExpression unit(
        QStringLiteral("^quorizer-run(?:-([A-Za-z0-9][A-Za-z0-9_.-]{0,63}))?\\.timer$"));
    QStringList names;
    for (const QString& file :
         QDir(place.units).entryList({QStringLiteral("quorizer-run*.timer")}, QDir::Files, QDir::Name)) {
        const QRegularExpressionMatch match = unit.match(file);
        if (match.hasMatch()) {
            names.append(match.captured(1));
        }
    }
    return names;
}

// "hourly", or "every 30min".
QString intervalPhrase(const QString& text) {
    // The keywords hourly, daily and weekly end in "ly" and read well alone; a span such as 30min
    // gets "every " in front. timerUnit puts the phrase into the Description that listSchedules
    // reads back.
    return text.endsWith(QLatin1String("ly")) ? text : QStringLiteral("every ") + text;
}

QString shownName(const QString& name) {
    return name.isEmpty() ? QStringLiteral("(unnamed, from an earlier version)") : name;
}

// The shipped sites, groups and speeds files: installed under share/quorizer, beside the program in a
// build.
QString shippedFile(const QString& name) {
    const QString bin = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {bin + QStringLiteral("/../share/quorizer/") + name, bin + u'/' + name}) {
        if (QFileInfo(candidate).isFile()) {
            return candidate;
        }
    }
    return {};
}

// Copies a shipped file into the folder unless a file of that name is there: the copy is made beside it
// and linked into place, which never replaces anything, so a run never finds half a file. The copy is
// given to the owner before it has a name a run could know.
bool seed(const QString& folder, const QString& name, const passwd* owner, QString& error) {
    const QString target = folder + u'/' + name;
    const QString source = shippedFile(name);
    // exists() follows links, so a link whose target is missing needs isSymLink() as well. A
    // shipped file that is not found is no error: the folder then goes without a copy.
    if (source.isEmpty() || QFileInfo(target).exists() || QFileInfo(target).isSymLink()) {
        return true;
    }
    QFile in(source);
    // The partial file lies in the target folder because a hard link cannot cross file systems.
    // Its own name is removed when the object is destroyed, while the linked name keeps the file.
    QTemporaryFile partial(folder + QStringLiteral("/.") + name + QStringLiteral(".XXXXXX"));
    if (!in.open(QIODevice::ReadOnly) || !partial.open()) {
        error = QStringLiteral("cannot copy %1 to %2").arg(source, folder);
        return false;
    }
    const QByteArray bytes = in.readAll();
    // flush comes before fsync, which can sync only what has left Qt's own buffer.
    if (partial.write(bytes) != bytes.size() || !partial.flush() || ::fsync(partial.handle()) != 0 ||
        !partial.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                QFileDevice::ReadOther) ||
        (owner != nullptr && ::fchown(partial.handle(), owner->pw_uid, owner->pw_gid) != 0)) {
        error = QStringLiteral("cannot copy %1 to %2").arg(source, folder);
        return false;
    }
    // EEXIST means that something took the name since the check above; that file is kept, and this
    // counts as success.
    if (::link(QFile::encodeName(partial.fileName()).constData(), QFile::encodeName(target).constData()) !=
            0 &&
        errno != EEXIST) {
        error = QStringLiteral("cannot copy %1 to %2: %3")
                    .arg(source, folder, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

// The system user of the runs, made when it is missing, and its folder seeded as the launcher seeds a
// user's. The service's StateDirectory= gives the folder to the user at each start.
bool prepareSystem(const SchedulePlace& place, QString& out, QString& error) {
    // A user that exists is kept as it is, so a second system schedule skips this step. useradd is
    // told not to make the home folder; mkpath does that below.
    if (::getpwnam(SystemUser) == nullptr) {
        QString output;
        if (!runTool(QStringLiteral("useradd"),
                     {QStringLiteral("--system"), QStringLiteral("--user-group"),
                      QStringLiteral("--home-dir"), place.state, QStringLiteral("--no-create-home"),
                      QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"),
                      QStringLiteral("--comment"), QStringLiteral("Quorizer measurements"),
                      QLatin1String(SystemUser)},
                     output)) {
            error =
                QStringLiteral("cannot make the system user %1 (%2)").arg(QLatin1String(SystemUser), output);
            return false;
        }
        out += QStringLiteral("Made the system user %1.\n").arg(QLatin1String(SystemUser));
    }
    if (!QDir().mkpath(place.state)) {
        error = QStringLiteral("cannot create %1").arg(place.state);
        return false;
    }
    // Only the folder itself and the new copies change hands: whatever else is in a folder of the runs'
    // user stays as it is, so that a link placed there cannot have root give away another file.
    const passwd* user = ::getpwnam(SystemUser);
    // lchown changes a link itself and not what it points to. If the lookup found no user, the
    // folder and the new copies keep the owner they have.
    if (user != nullptr &&
        ::lchown(QFile::encodeName(place.state).constData(), user->pw_uid, user->pw_gid) != 0) {
        error = QStringLiteral("cannot give %1 to %2").arg(place.state, QLatin1String(SystemUser));
        return false;
    }
    for (const QString& name : {QString::fromLatin1(SitesFileName), QString::fromLatin1(GroupList::FileName),
                                QStringLiteral("Quorizer.ini")}) {
        if (!seed(place.state, name, user, error)) {
            return false;
        }
    }
    return true;
}

// Without lingering a user's manager, and the timers in it, run only while the user is logged in.
QString lingerNote() {
    const passwd* user = ::getpwuid(::getuid());
    if (user == nullptr) {
        return {};
    }
    const QString name = QString::fromLocal8Bit(user->pw_name);
    QString output;
    // The note needs a plain "no": when loginctl is missing, fails or answers something else,
    // nothing is said.
    if (!runTool(QStringLiteral("loginctl"),
                 {QStringLiteral("show-user"), name, QStringLiteral("--property=Linger"),
                  QStringLiteral("--value")},
                 output) ||
        output != QLatin1String("no")) {
        return {};
    }
    return QStringLiteral(
               "%1 does not linger, so the runs happen only while %1 is logged in. To run them also "
               "without a login: loginctl enable-linger %1\n")
        .arg(name);
}

// The earliest next elapse of the calendar expressions, as systemd-analyze tells it.
QString calendarNext(const QStringList& calendar) {
    QString output;
    if (calendar.isEmpty() || !runTool(QStringLiteral("systemd-analyze"),
                                       QStringList{QStringLiteral("calendar")} + calendar, output)) {
        return {};
    }
    // Group 1 is the whole time as it will be shown, group 2 the date and time of day without the
    // weekday before them. The date is written year first, so comparing group 2 as text finds the
    // earliest.
    static const QRegularExpression next(QStringLiteral("Next elapse: (\\S+ (\\S+ \\S+).*)$"),
                                         QRegularExpression::MultilineOption);
    QString best, bestKey;
    auto it = next.globalMatch(output);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (bestKey.isEmpty() || match.captured(2) < bestKey) {
            bestKey = match.captured(2);
            best = match.captured(1).trimmed();
        }
    }
    return best;
}

} // namespace

std::optional<double> spanSeconds(const QString& text) {
    // Longer unit names stand before their own beginnings, because the expression takes the first
    // alternative that fits: with m ahead of min, "5min" would match as 5m and the rest, "in",
    // would fail as the next token.
    static const QRegularExpression token(
        QStringLiteral("\\s*(\\d+(?:\\.\\d+)?)\\s*(usec|us|µs|msec|ms|seconds|second|sec|s|minutes|minute|"
                       "min|months|month|m|M|"
                       "hours|hour|hr|h|days|day|d|weeks|week|w|years|year|y)?\\s*"));
    // m is minutes and M is months. A month is 30.4375 days and a year 365.25, so twelve months
    // make one year. A number without a unit counts as seconds and does not need this table.
    static const QMap<QString, double> units{{QStringLiteral("usec"), 1e-6},
                                             {QStringLiteral("us"), 1e-6},
                                             {QStringLiteral("µs"), 1e-6},
                                             {QStringLiteral("msec"), 1e-3},
                                             {QStringLiteral("ms"), 1e-3},
                                             {QStringLiteral("seconds"), 1},
                                             {QStringLiteral("second"), 1},
                                             {QStringLiteral("sec"), 1},
                                             {QStringLiteral("s"), 1},
                                             {QStringLiteral("minutes"), 60},
                                             {QStringLiteral("minute"), 60},
                                             {QStringLiteral("min"), 60},
                                             {QStringLiteral("m"), 60},
                                             {QStringLiteral("months"), 2629800},
                                             {QStringLiteral("month"), 2629800},
                                             {QStringLiteral("M"), 2629800},
                                             {QStringLiteral("hours"), 3600},
                                             {QStringLiteral("hour"), 3600},
                                             {QStringLiteral("hr"), 3600},
                                             {QStringLiteral("h"), 3600},
                                             {QStringLiteral("days"), 86400},
                                             {QStringLiteral("day"), 86400},
                                             {QStringLiteral("d"), 86400},
                                             {QStringLiteral("weeks"), 604800},
                                             {QStringLiteral("week"), 604800},
                                             {QStringLiteral("w"), 604800},
                                             {QStringLiteral("years"), 31557600},
                                             {QStringLiteral("year"), 31557600},
                                             {QStringLiteral("y"), 31557600}};
    double total = 0;
    bool any = false;
    qsizetype position = 0;
    // Each round has to match right at position, so stray text ends the parse with nullopt. "1h
    // 30min" adds 3600 and 1800 to give 5400. Units may come in any order and repeat; empty text
    // skips the loop and is refused after it.
    while (position < text.size()) {
        const QRegularExpressionMatch match = token.match(text, position, QRegularExpression::NormalMatch,
                                                          QRegularExpression::AnchorAtOffsetMatchOption);
        if (!match.hasMatch() || match.capturedLength() == 0) {
            return std::nullopt;
        }
        if (!match.captured(1).isEmpty()) {
            any = true;
            total += match.captured(1).toDouble() *
                     (match.captured(2).isEmpty() ? 1 : units.value(match.captured(2)));
        }
        position = match.capturedEnd();
    }
    if (!any) {
        return std::nullopt;
    }
    return total;
}

// Puts the largest unit first and leaves out those that are zero: 5400 gives "1h 30min" and 3630
// gives "1h 30s". systemd adds such parts up when it reads a unit. Zero and negative values give
// "0".
QString spanText(qint64 seconds) {
    if (seconds <= 0) {
        return QStringLiteral("0");
    }
    QStringList parts;
    for (const auto& [size, unit] :
         {std::pair<qint64, const char*>{86400, "d"}, {3600, "h"}, {60, "min"}, {1, "s"}}) {
        if (seconds >= size) {
            parts << QString::number(seconds / size) + QLatin1String(unit);
            seconds %= size;
        }
    }
    return parts.join(u' ');
}

// An empty result means that the minutes do not divide a day: 1440 % 7 is 5, so runs 7 minutes
// apart could not fall on the same times each day. scheduleInterval turns that into its error.
QStringList calendarForMinutes(qint64 minutes) {
    if (minutes <= 0 || 1440 % minutes != 0) {
        return {};
    }
    if (minutes == 1440) {
        return {QStringLiteral("*-*-* 00:00:00")};
    }
    // The runs' times repeat every lcm(minutes, 60) minutes, a whole number of hours that divides a day;
    // each hour of that cycle gets one expression for its minutes.
    const qint64 cycleHours = std::lcm(minutes, qint64{60}) / 60;
    QStringList calendar;
    for (qint64 hour = 0; hour < cycleHours; ++hour) {
        QList<qint64> inHour;
        for (qint64 t = 0; t < cycleHours * 60; t += minutes) {
            if (t / 60 == hour) {
                inHour.append(t % 60);
            }
        }
        if (inHour.isEmpty()) {
            continue;
        }
        // A cycle of one hour fits each hour of the day. A cycle of 24 hours has nothing to
        // repeat, so the bare hour is written: 288 minutes gives 00:00, 04:48, 09:36, 14:24 and
        // 19:12. Otherwise hour/cycle repeats the hour through the day.
        const QString hours =
            cycleHours == 1    ? QStringLiteral("*")
            : cycleHours == 24 ? QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0'))
                               : QStringLiteral("%1/%2").arg(hour, 2, 10, QLatin1Char('0')).arg(cycleHours);
        QString mins;
        if (minutes == 1) {
            mins = QStringLiteral("*");
        } else if (inHour.size() == 1) {
            mins = QStringLiteral("%1").arg(inHour.first(), 2, 10, QLatin1Char('0'));
        } else {
            // Below an hour the minutes of an hour are first, first + minutes, ... up to 59.
            mins = QStringLiteral("%1/%2").arg(inHour.first(), 2, 10, QLatin1Char('0')).arg(minutes);
        }
        calendar << QStringLiteral("*-*-* %1:%2:00").arg(hours, mins);
    }
    return calendar;
}

// A result has seconds above zero and at least one calendar expression, which timerUnit relies on:
// a timer without OnCalendar= lines would have nothing to start it. Errors quote the text as
// given, before trimming.
std::optional<ScheduleInterval> scheduleInterval(const QString& text, QString& error) {
    ScheduleInterval interval;
    interval.text = text.trimmed();
    static const QMap<QString, qint64> keywords{{QStringLiteral("hourly"), 3600},
                                                {QStringLiteral("daily"), 86400},
                                                {QStringLiteral("weekly"), 604800}};
    // systemd knows these three words, so they go into OnCalendar= as they are. The comparison is
    // exact: "Daily" is no keyword and then fails as a time span.
    if (keywords.contains(interval.text)) {
        interval.seconds = keywords.value(interval.text);
        interval.calendar = {interval.text};
        return interval;
    }
    const std::optional<double> seconds = spanSeconds(interval.text);
    if (!seconds) {
        error = QStringLiteral("\"%1\" is no time span (for example 30min, 1h, 6h, 1d)").arg(text);
        return std::nullopt;
    }
    if (!(*seconds > 0)) {
        error = QStringLiteral("\"%1\" is no time span above zero").arg(text);
        return std::nullopt;
    }
    // Spans are summed as doubles, so a whole number of seconds is accepted within 1e-6. The limit
    // of 1e9 is tested before the cast to keep it in range. "90s" fails because 90 % 60 is 30.
    const double whole = std::round(*seconds);
    if (whole > 1e9 || std::fabs(*seconds - whole) > 1e-6 || static_cast<qint64>(whole) % 60 != 0) {
        error = QStringLiteral("\"%1\" is no whole number of minutes").arg(text);
        return std::nullopt;
    }
    interval.seconds = static_cast<qint64>(whole);
    // A week does not divide a day, so calendarForMinutes would refuse it; "7d" and "1w" are
    // written as weekly instead.
    if (interval.seconds == 604800) {
        interval.calendar = {QStringLiteral("weekly")};
    } else {
        interval.calendar = calendarForMinutes(interval.seconds / 60);
    }
    // Other spans beyond a day end here, such as 2d with its 2880 minutes, and so do spans so
    // small that they were rounded to 0.
    if (interval.calendar.isEmpty()) {
        error =
            QStringLiteral("\"%1\" does not divide a day into equal parts: take one that does (for example "
                           "15min, 30min, 1h, 6h or 1d), or weekly")
                .arg(text);
        return std::nullopt;
    }
    return interval;
}

// A tenth of the interval, up to 15 minutes: 3600 gives 360 seconds, and 86400 gives 900 rather
// than 8640.
qint64 defaultSpreadSeconds(qint64 intervalSeconds) {
    return std::min<qint64>(intervalSeconds / 10, 15 * 60);
}

// The interval itself, up to an hour, so that a run's time limit is no longer than the gap between
// two scheduled times: 1800 stays 1800, and a daily schedule gets 3600.
qint64 defaultTimeoutSeconds(qint64 intervalSeconds) {
    return std::min<qint64>(intervalSeconds, 3600);
}

// The name becomes part of the unit files' names and an argument of the run; starting with a
// letter or digit, it cannot look like an option. scheduleNames holds the same pattern: if the two
// differ, an installed schedule may not be found for listing or removal.
bool isScheduleName(const QString& name) {
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_.-]{0,63}$"));
    return valid.match(name).hasMatch();
}

// "My Home 2" gives my-home-2: other characters in a row become one dash, and none is put at the
// start. Different groups can meet in one name, as "A B" and "a-b" both give a-b; installSchedule
// looks for that before it writes.
QString defaultScheduleName(const std::optional<QString>& group) {
    if (!group) {
        return QStringLiteral("default");
    }
    QString name;
    for (const QChar c : *group) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            name += c;
        } else if (c >= u'A' && c <= u'Z') {
            name += c.toLower();
        } else if (!name.isEmpty() && !name.endsWith(u'-')) {
            name += u'-';
        }
    }
    // Cuts to the 64 characters a schedule name may have, and then takes off dashes that the loop
    // or the cut left at the end.
    name.truncate(64);
    while (name.endsWith(u'-')) {
        name.chop(1);
    }
    // A name without a letter of its own ("Ελλάδα", "2024") is told apart by the group's hash.
    if (!name.contains(QRegularExpression(QStringLiteral("[a-z]")))) {
        const QByteArray hash = QCryptographicHash::hash(group->toUtf8(), QCryptographicHash::Sha256).toHex();
        // 55 characters, a dash and 8 hex digits make 64 again. "2024" becomes 2024- with the
        // digits after it; a group of which nothing was kept becomes group- with its digits.
        name = (name.isEmpty() ? QStringLiteral("group") : name.left(55)) + u'-' +
               QString::fromLatin1(hash.left(8));
    }
    return name;
}

QString unitBaseName(const QString& name) {
    return name.isEmpty() ? QStringLiteral("quorizer-run") : QStringLiteral("quorizer-run-") + name;
}

// Quotes one word for an Exec line so that systemd reads the same bytes back; execLineWords undoes
// it and must change with it. The argument 50% becomes "50%%". A $ is doubled in arguments, where
// systemd would put in variables, but stays single in the program's own word.
QByteArray execWord(const QString& word, bool program) {
    QByteArray out = "\"";
    for (const char c : word.toUtf8()) {
        // char may be signed; the bytes of non-ASCII letters would then be negative and count as
        // below 0x20.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '%') {
            out += "%%";
        } else if (c == '$' && !program) {
            out += "$$";
        } else if (u < 0x20 || u == 0x7f) {
            // A raw newline would end the unit's line; as \x0a it stays inside the quotes. The
            // padding matters because execLineWords reads two digits.
            out += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0');
        } else {
            out += c;
        }
    }
    return out + '"';
}

// An empty result means that the folder cannot be written in this setting: serviceUnit then leaves
// WorkingDirectory= out, and the run still has the folder from --dir.
QByteArray workingDirectoryValue(const QString& folder) {
    const QByteArray bytes = folder.toUtf8();
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            return {};
        }
    }
    // In a unit file a backslash at the end joins the next line and blanks at the end are dropped,
    // so either would name a different folder.
    if (bytes.isEmpty() || bytes.endsWith(' ') || bytes.endsWith('\\')) {
        return {};
    }
    return escapeSpecifiers(bytes);
}

SchedulePlace schedulePlace(bool system) {
    SchedulePlace place;
    place.system = system;
    if (system) {
        QString root = qEnvironmentVariable("QUORIZER_SYSTEM_ROOT");
        // Slashes at the end are cut because the paths below bring their own: "/srv/test/" leads
        // to /srv/test/etc/systemd/system, and an unset variable to /etc/systemd/system.
        while (root.endsWith(u'/')) {
            root.chop(1);
        }
        place.units = root + QStringLiteral("/etc/systemd/system");
        place.state = root + QStringLiteral("/var/lib/quorizer");
        return place;
    }
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is passed over, as the XDG base directory specification asks.
    // state stays empty for a user's place, so code must look at system before it uses state.
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        base = QDir::homePath() + QStringLiteral("/.config");
    }
    place.units = base + QStringLiteral("/systemd/user");
    return place;
}

// Builds the text and writes nothing. Other methods read it back: scheduledGroup looks for
// --group, runFolder for WorkingDirectory=, and removeSchedule for the first --dir and the last
// --metrics. That is why --dir leads the arguments and --metrics follows those passed on.
QByteArray serviceUnit(const ScheduleRequest& request, const SchedulePlace& place) {
    const QString folder = place.system ? place.state : request.folder;
    QStringList arguments = QStringList{QStringLiteral("--dir"), folder} + request.arguments;
    // A schedule always has a deadline, so a trickling site cannot hold the runs up.
    arguments << QStringLiteral("--timeout")
              << (request.timeout.isEmpty() ? QString::number(timeoutSeconds(request)) : request.timeout);
    // A system run writes its metrics to the staged file in its own folder; the ExecStopPost= line
    // below carries the path that was asked for.
    if (!request.metrics.isEmpty()) {
        arguments << QStringLiteral("--metrics")
                  << (place.system ? stagedMetrics(place, request.name) : request.metrics);
    }
    // The schedule's name labels the run's metrics.
    arguments << QStringLiteral("--schedule-name") << request.name;
    QByteArray exec = execWord(request.program, true);
    for (const QString& argument : arguments) {
        exec += ' ' + execWord(argument);
    }
    QByteArray unit = "[Unit]\n"
                      "Description=Quorizer connection measurement (" +
                      request.name.toUtf8() + ")\n";
    // Wants= pulls the target in and After= makes the run wait for it; After= alone would only
    // order the two if something else started the target.
    if (place.system) {
        unit += "Wants=network-online.target\n"
                "After=network-online.target\n";
    }
    unit += "\n"
            "[Service]\n"
            "Type=oneshot\n";
    // What a run needs: its folder, the network (and netlink for the interfaces' names), the system
    // bus for NetworkManager; nothing of the kernel, the devices or other users. The metrics' mode is
    // set on the file itself, whatever the umask.
    unit += "NoNewPrivileges=yes\n"
            "RestrictAddressFamilies=AF_INET AF_INET6 AF_UNIX AF_NETLINK\n"
            "SystemCallFilter=@system-service\n"
            "SystemCallArchitectures=native\n"
            "RestrictNamespaces=yes\n"
            "RestrictRealtime=yes\n"
            "RestrictSUIDSGID=yes\n"
            "LockPersonality=yes\n"
            "UMask=0077\n";
    if (place.system) {
        // ProtectSystem=strict makes the file system read-only for the run, and StateDirectory=
        // keeps /var/lib/quorizer writable. Without that line the run could not write in its own
        // folder.
        unit += QByteArray("User=") + SystemUser + "\nGroup=" + SystemUser +
                "\nStateDirectory=quorizer\n"
                "ProtectSystem=strict\n"
                "ProtectHome=yes\n"
                "PrivateTmp=yes\n"
                "PrivateDevices=yes\n"
                "ProtectKernelTunables=yes\n"
                "ProtectKernelModules=yes\n"
                "ProtectKernelLogs=yes\n"
                "ProtectControlGroups=yes\n"
                "ProtectClock=yes\n"
                "ProtectHostname=yes\n"
                "ProtectProc=invisible\n"
                "CapabilityBoundingSet=\n"
                "AmbientCapabilities=\n"
                "RemoveIPC=yes\n"
                "KeyringMode=private\n";
        // The runs' settings stay in their folder, whatever home the user was given.
        QByteArray config;
        // Inside the quotes of Environment= a % starts a specifier, and a quote or backslash needs
        // a backslash. A $ has no special meaning there, so execWord, which may double it, does
        // not fit.
        for (const char c : (place.state + QStringLiteral("/.config")).toUtf8()) {
            config += c == '%'                ? QByteArray("%%")
                      : c == '"' || c == '\\' ? QByteArray("\\") + c
                                              : QByteArray(1, c);
        }
        unit += "Environment=\"XDG_CONFIG_HOME=" + config + "\"\n";
    }
    const QByteArray directory = workingDirectoryValue(folder);
    if (!directory.isEmpty()) {
        unit += "WorkingDirectory=" + directory + '\n';
    }
    // systemd's own limit comes after the run's, which then still reports and writes its metrics.
    unit += "TimeoutStartSec=" + spanText(timeoutSeconds(request) + 30).toUtf8() + '\n';
    unit += "ExecStart=" + exec + '\n';
    if (place.system && !request.metrics.isEmpty()) {
        // The run cannot write in root's folders: root moves its file into place afterwards, failed runs too.
        unit += "ExecStopPost=+" + execWord(request.program, true) + ' ' +
                execWord(QStringLiteral("--publish-metrics")) + ' ' +
                execWord(stagedMetrics(place, request.name)) + ' ' + execWord(QStringLiteral("--metrics")) +
                ' ' + execWord(request.metrics) + '\n';
    }
    return unit;
}

// listSchedules takes the interval back from the Description, so its wording and the name in
// parentheses at the end must stay in step with the pattern there. Persistent=true makes up for a
// run that fell due while the timer was inactive, for example with the machine off.
QByteArray timerUnit(const ScheduleRequest& request) {
    QByteArray unit = "[Unit]\n"
                      "Description=Quorizer connection measurement " +
                      escapeSpecifiers(intervalPhrase(request.interval.text).toUtf8()) + " (" +
                      request.name.toUtf8() +
                      ")\n"
                      "\n"
                      "[Timer]\n";
    for (const QString& calendar : request.interval.calendar) {
        unit += "OnCalendar=" + calendar.toUtf8() + '\n';
    }
    // value_or keeps a given spread of 0, which is written as "0" and adds no delay; without a
    // given spread an hourly schedule gets 6min.
    const qint64 spread = request.spreadSeconds.value_or(defaultSpreadSeconds(request.interval.seconds));
    unit += "Persistent=true\n"
            "RandomizedDelaySec=" +
            spanText(spread).toUtf8() +
            "\n"
            "\n"
            "[Install]\n"
            "WantedBy=timers.target\n";
    return unit;
}

// Collects quoted words, so "ExecStart=" and the + of "ExecStopPost=+" are skipped, and in the
// lines serviceUnit writes the program is word 0. Words without quotes are passed over as well.
QStringList execLineWords(const QByteArray& line) {
    QStringList words;
    qsizetype i = 0;
    while (i < line.size()) {
        if (line[i] != '"') {
            ++i;
            continue;
        }
        QByteArray word;
        for (++i; i < line.size() && line[i] != '"'; ++i) {
            const char next = i + 1 < line.size() ? line[i + 1] : '\0';
            if (line[i] == '\\' && next == 'x') {
                word += static_cast<char>(line.mid(i + 2, 2).toInt(nullptr, 16));
                // i stands on the backslash; adding 3 puts it on the second digit, and the loop's
                // ++i then moves past the escape.
                i += 3;
            } else if (line[i] == '\\') {
                word += line[++i];
            } else if ((line[i] == '$' || line[i] == '%') && next == line[i]) {
                word += line[++i];
            } else {
                word += line[i];
            }
        }
        ++i;
        words << QString::fromUtf8(word);
    }
    return words;
}

// nullopt lets the installation go on; a text is the reason to show. installSchedule asks this for
// a system schedule before it makes anything, because the program goes into a unit whose
// ExecStopPost= line runs it with root's rights.
std::optional<QString> unsafeProgram(const QString& program) {
    const QString hint = QStringLiteral(": root would run what another user can replace; schedule with the "
                                        "installed /usr/bin/quorizer-run");
    struct stat info {};
    const QByteArray path = QFile::encodeName(QDir::cleanPath(program));
    if (::stat(path.constData(), &info) != 0 || info.st_uid != 0 ||
        (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return QStringLiteral("%1 is not root's own%2").arg(program, hint);
    }
    // Each folder above it: root's and written by no one else, or sticky (as /tmp) above a folder of root's.
    QByteArray folder = path;
    bool belowIsRoots = true;
    // Goes up one folder a round: for /usr/bin/quorizer-run it looks at /usr/bin, /usr and /. At
    // "/" the size is 1, which ends the loop after that folder has been checked too.
    while (folder.size() > 1) {
        const qsizetype slash = folder.lastIndexOf('/');
        folder = slash <= 0 ? QByteArray("/") : folder.left(slash);
        if (::stat(folder.constData(), &info) != 0) {
            return QStringLiteral("%1 cannot be checked%2").arg(QFile::decodeName(folder), hint);
        }
        const bool othersWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        if (info.st_uid != 0 || (othersWrite && !((info.st_mode & S_ISVTX) != 0 && belowIsRoots))) {
            return QStringLiteral("%1 is in %2, which %3%4")
                .arg(program, QFile::decodeName(folder),
                     info.st_uid != 0 ? QStringLiteral("is not root's") : QStringLiteral("others can write"),
                     hint);
        }
        belowIsRoots = info.st_uid == 0;
    }
    return std::nullopt;
}

namespace {

// The group a schedule's unit runs ("" without --group); nullopt when there is no such unit.
std::optional<QString> scheduledGroup(const SchedulePlace& place, const QString& name) {
    QFile file(servicePath(place, name));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("ExecStart=")) {
            const QStringList words = execLineWords(line);
            const qsizetype at = words.indexOf(QStringLiteral("--group"));
            // Without --group indexOf gives -1, and the empty string stands for no group;
            // installSchedule compares it with its own empty default.
            return at > 0 ? words.value(at + 1) : QString();
        }
    }
    return QString();
}

} // namespace

// Checks that change nothing come first: root, the program, a clash of names. Then come the system
// user and folder, the check on the folder, the unit files and systemctl. Returns 2 when a step
// before systemctl stops it, 1 when the units are written but not enabled, and 0 when the timer is
// enabled.
int installSchedule(const ScheduleRequest& request, const SchedulePlace& place, QString& out, QString& err,
                    const std::function<std::optional<QString>(const QString& folder)>& check) {
    if (place.system && ::geteuid() != 0) {
        err = QStringLiteral("--system needs root (run it with sudo)\n");
        return 2;
    }
    if (place.system) {
        if (const std::optional<QString> unsafe = unsafeProgram(request.program)) {
            err = QStringLiteral("quorizer-run: ") + *unsafe + u'\n';
            return 2;
        }
    }
    // Two groups whose names make the same schedule name would replace each other's schedule.
    if (!request.nameGiven) {
        const std::optional<QString> other = scheduledGroup(place, request.name);
        // No unit of this name, or one for the same group, lets the installation go on, and the
        // latter is replaced. With a name given by the user this test is skipped, so that name
        // replaces whatever schedule has it.
        if (other && *other != request.group.value_or(QString())) {
            err = QStringLiteral(
                      "quorizer-run: the schedule name \"%1\" of group \"%2\" is the schedule of group "
                      "\"%3\" already: give this one a name of its own with --schedule-name NAME\n")
                      .arg(request.name, request.group.value_or(QString()), *other);
            return 2;
        }
    }
    QString error;
    if (place.system && !prepareSystem(place, out, error)) {
        err = error + u'\n';
        return 2;
    }
    if (check) {
        // Comes after prepareSystem, so that the system runs' folder is there and seeded when it
        // is looked at. A reason stops the installation before a unit is written, but a user and
        // folder made above stay.
        if (const std::optional<QString> reason = check(place.system ? place.state : request.folder)) {
            err = QStringLiteral("quorizer-run: ") + *reason + QStringLiteral("\nNothing is scheduled.\n");
            return 2;
        }
    }
    if (!QDir().mkpath(place.units)) {
        err = QStringLiteral("cannot create %1\n").arg(place.units);
        return 2;
    }
    if (!place.system && !request.metrics.isEmpty()) {
        // node_exporter's folder belongs to root: every run would fail to write there.
        const QString folder =
            QFileInfo(QDir(request.folder).absoluteFilePath(request.metrics)).absolutePath();
        // access tests the rights of the real user, whose manager will start the runs. The result
        // is a warning, and the schedule is still installed.
        if (::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
            err +=
                QStringLiteral("The runs cannot write %1: the folder %2 is not writable for them; a schedule "
                               "made by root with --system can write there.\n")
                    .arg(request.metrics, folder);
        }
    }
    // Has to be asked before the units are written; afterwards the timer's file is there in either
    // case.
    const bool replacing = QFile::exists(timerPath(place, request.name));
    // The service goes first: if it cannot be written, no timer is made that would start a missing
    // service.
    if (!writeUnit(servicePath(place, request.name), serviceUnit(request, place), error) ||
        !writeUnit(timerPath(place, request.name), timerUnit(request), error)) {
        err = error + u'\n';
        return 2;
    }
    const QString timer = unitBaseName(request.name) + QStringLiteral(".timer");
    QString output;
    // daemon-reload makes systemd read the new files before enable names the timer. If the reload
    // fails, enable is not tried, and output holds the text of the command that failed, which the
    // message below shows.
    if (systemctl(place, {QStringLiteral("daemon-reload")}, output) &&
        systemctl(place, {QStringLiteral("enable"), QStringLiteral("--now"), timer}, output)) {
        out += QStringLiteral("%1 %2 %3: %4 is enabled.\n")
                   .arg(replacing ? QStringLiteral("Replaced the schedule") : QStringLiteral("Scheduled"),
                        request.name, intervalPhrase(request.interval.text), timer);
        if (!place.system) {
            err += lingerNote();
        }
        return 0;
    }
    // The unit files stay in place, so the printed commands can enable the schedule later, once a
    // manager runs.
    err += QStringLiteral("No %1 answered (%2); nothing is enabled.\n"
                          "The units are in %3; to enable them, run:\n"
                          "  %4 daemon-reload\n"
                          "  %4 enable --now %5\n")
               .arg(managerName(place), output, place.units, systemctlCommand(place), timer);
    return 1;
}

// The folder a schedule's runs work in: the system runs' own, or the service's WorkingDirectory=.
QString runFolder(const SchedulePlace& place, const QString& name) {
    if (place.system) {
        return place.state;
    }
    QFile file(servicePath(place, name));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    static const QRegularExpression directory(QStringLiteral("^WorkingDirectory=(.*)$"),
                                              QRegularExpression::MultilineOption);
    // workingDirectoryValue doubled each %, so pairs are folded back here. A service without the
    // line gives an empty folder, and lastFailureText then adds nothing.
    const QRegularExpressionMatch match = directory.match(QString::fromUtf8(file.readAll()));
    return match.hasMatch() ? match.captured(1).replace(QStringLiteral("%%"), QStringLiteral("%"))
                            : QString();
}

// "; last failure 2027-01-01T10:04:12.000+01:00: a02 http://...: HTTP 404 Not Found", from the run
// journal of the schedule's folder; nothing when none of its runs failed or the journal cannot be read.
QString lastFailureText(const SchedulePlace& place, const QString& name) {
    const QString folder = runFolder(place, name);
    if (folder.isEmpty()) {
        return {};
    }
    try {
        if (const std::optional<RunJournal::Run> failure = RunJournal::lastFailure(folder, name)) {
            QString error = failure->error;
            error.replace(u'\n', u' ');
            error.replace(u'\r', u' ');
            return QStringLiteral("; last failure ") + RunJournal::instantText(failure->started) +
                   QStringLiteral(": ") + error;
        }
    } catch (const std::exception&) {
        // A journal that cannot be read leaves the line as it is.
    }
    return {};
}

int listSchedules(const SchedulePlace& place, QString& out, QString& /*err*/) {
    const QStringList names = scheduleNames(place);
    if (names.isEmpty()) {
        out = QStringLiteral("Nothing is scheduled.\n");
        return 0;
    }
    // The lazy group leaves a closing " (name)" to the optional part, so "every 30min (home)"
    // yields "every 30min". A description without a name matches too.
    static const QRegularExpression every(
        QStringLiteral("^Description=Quorizer connection measurement (.*?)(?: \\([^()]*\\))?$"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression calendarLine(QStringLiteral("^OnCalendar=(.*)$"),
                                                 QRegularExpression::MultilineOption);
    for (const QString& name : names) {
        QFile file(timerPath(place, name));
        // A timer that cannot be read gives empty text: the line then says "every ?" and has no
        // calendar, and the list goes on with the next schedule.
        const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        const QRegularExpressionMatch interval = every.match(text);
        QStringList calendar;
        for (auto it = calendarLine.globalMatch(text); it.hasNext();) {
            calendar << it.next().captured(1).trimmed();
        }
        QString line = shownName(name) + QStringLiteral(": ") +
                       (interval.hasMatch() ? interval.captured(1) : QStringLiteral("every ?"));
        QString next;
        // When systemctl fails, next holds its error text, so answered has to be tested before
        // next is taken for a time.
        const bool answered =
            systemctl(place,
                      {QStringLiteral("show"), QStringLiteral("--property=NextElapseUSecRealtime"),
                       QStringLiteral("--value"), unitBaseName(name) + QStringLiteral(".timer")},
                      next);
        if (answered && !next.isEmpty() && next != QLatin1String("n/a") && next != QLatin1String("0")) {
            line += QStringLiteral(", next run ") + next;
        } else {
            // systemd-analyze works the time out from the expressions alone, so a date can be
            // shown even when the timer is inactive or no manager answered.
            const QString byCalendar = calendarNext(calendar);
            line += answered ? QStringLiteral(", not active")
                             : QStringLiteral(", not running (no %1 answered)").arg(managerName(place));
            if (!byCalendar.isEmpty()) {
                line += QStringLiteral("; by its calendar the next run would be ") + byCalendar;
            }
        }
        out += line + lastFailureText(place, name) + u'\n';
    }
    return 0;
}

// The order matters: the timer is disabled while its unit still exists, the metrics' paths are
// read from the service, and the unit files go last. A metrics file that cannot be removed is
// reported but does not stop the removal or change the exit code.
int removeSchedule(const SchedulePlace& place, const QString& name, QString& out, QString& err) {
    const QStringList names = scheduleNames(place);
    QString chosen = name;
    if (name.isEmpty()) {
        if (names.isEmpty()) {
            out = QStringLiteral("Nothing is scheduled.\n");
            return 0;
        }
        if (names.size() > 1) {
            QStringList shown;
            for (const QString& n : names) {
                shown << shownName(n);
            }
            err = QStringLiteral(
                      "There are %1 schedules (%2): name the one to remove with --unschedule NAME.\n")
                      .arg(names.size())
                      .arg(shown.join(QStringLiteral(", ")));
            return 2;
        }
        chosen = names.first();
    } else if (!names.contains(name)) {
        err = QStringLiteral("There is no schedule \"%1\" in %2.\n").arg(name, place.units);
        return 2;
    }
    if (place.system && ::geteuid() != 0) {
        err = QStringLiteral("--system needs root (run it with sudo)\n");
        return 2;
    }
    const QString timer = unitBaseName(chosen) + QStringLiteral(".timer");
    QString output;
    // The result is kept for the closing message and stops nothing: without a manager the files
    // are removed all the same.
    const bool disabled =
        systemctl(place, {QStringLiteral("disable"), QStringLiteral("--now"), timer}, output);
    // A metrics file left behind would export its last success for ever.
    QStringList metrics;
    QFile service(servicePath(place, chosen));
    if (service.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : service.readAll().split('\n')) {
            const bool start = line.startsWith("ExecStart=");
            // For a system schedule with metrics, ExecStart= names the staged file and
            // ExecStopPost= the published one, so both lines are read and both files go.
            if (!start && !line.startsWith("ExecStopPost=")) {
                continue;
            }
            const QStringList words = execLineWords(line);
            const qsizetype at = words.lastIndexOf(QStringLiteral("--metrics"));
            const qsizetype dir = words.indexOf(QStringLiteral("--dir"));
            if (at > 0 && at + 1 < words.size()) {
                const QString folder = start && dir > 0 ? words.value(dir + 1) : QString();
                // A relative path belongs to the run's --dir, not to the folder this command was
                // started in: --dir /srv/q and m.prom give /srv/q/m.prom. absoluteFilePath leaves
                // an absolute path as it is.
                metrics << (folder.isEmpty() ? words[at + 1] : QDir(folder).absoluteFilePath(words[at + 1]));
            }
        }
    }
    metrics.removeDuplicates();
    for (const QString& file : std::as_const(metrics)) {
        QString error;
        // Either way a file that is not there counts as gone. For a system schedule the walk
        // without links is used, since root is removing files in folders that may belong to the
        // runs' user.
        const bool gone =
            place.system ? removeFileNoFollow(file, error) : (QFile::remove(file) || !QFile::exists(file));
        if (gone) {
            out += QStringLiteral("Removed %1.\n").arg(file);
        } else {
            err += QStringLiteral("quorizer-run: cannot remove %1: %2\n").arg(file, error);
        }
    }
    // The timer goes first, so that a failure in between leaves a service without a timer and not
    // a timer without its service.
    for (const QString& path : {timerPath(place, chosen), servicePath(place, chosen)}) {
        if (QFile::exists(path) && !QFile::remove(path)) {
            err = QStringLiteral("cannot remove %1\n").arg(path);
            return 2;
        }
    }
    if (disabled) {
        systemctl(place, {QStringLiteral("daemon-reload")}, output);
        out += QStringLiteral("%1 is disabled and removed.\n").arg(timer);
    } else {
        out += QStringLiteral("The units of %1 are removed; no %2 answered (%3).\n")
                   .arg(timer, managerName(place), output);
    }
    return 0;
}

namespace {

// The run wrote its file after the last publication: a file older than the published one was published
// before.
bool stagedIsFresh(const QString& from, const QString& to) {
    struct stat staged {};
    struct stat published {};
    if (::lstat(QFile::encodeName(from).constData(), &staged) != 0) {
        return false;
    }
    if (::lstat(QFile::encodeName(to).constData(), &published) != 0) {
        return true;
    }
    // Nanoseconds decide when the seconds are equal. Equal times count as not fresh: the staged
    // file has to be strictly newer.
    return staged.st_mtim.tv_sec > published.st_mtim.tv_sec ||
           (staged.st_mtim.tv_sec == published.st_mtim.tv_sec &&
            staged.st_mtim.tv_nsec > published.st_mtim.tv_nsec);
}

} // namespace

// Returns 0 when the series or the text of a failed run are in place, 1 when the write failed or
// lines were left out, and 2 when the staged file could not be used. serviceUnit has root run this
// in ExecStopPost=, while the staged file lies in the runs' user's folder.
int publishMetrics(const QString& from, const QString& to, QString& err) {
    QByteArray text;
    QString error;
    // walk() refuses a relative path and one with "..", so the target is made absolute and tidied
    // first.
    const QString target = QDir::cleanPath(QFileInfo(to).absoluteFilePath());
    // systemd tells the step after the run how the run ended; a run that was killed (or never started)
    // left no file of its own, and the previous one must not stand for it.
    const QString result = qEnvironmentVariable("SERVICE_RESULT");
    const QString status = qEnvironmentVariable("EXIT_STATUS");
    // Either variable is enough: a result of "timeout" or a status of "1" is a bad end. When both
    // are unset, as in a call by hand, the staged file is published the ordinary way.
    const bool endedBadly = (!result.isEmpty() && result != QLatin1String("success")) ||
                            (!status.isEmpty() && status != QLatin1String("0"));
    // A run that failed but still wrote its own metrics is newer than the published file and goes
    // the ordinary way below.
    if (endedBadly && !stagedIsFresh(from, target)) {
        QByteArray previous;
        QString ignored;
        // The result is ignored on purpose: without an earlier published file previous stays
        // empty, and the failed run's text is made from that.
        readPlainFileNoFollow(target, PublishedBytesLimit, previous, ignored);
        QStringList refused;
        // completeBaseName cuts the last suffix alone: home.prom gives home and a.b.prom gives
        // a.b, so a dot in a schedule's name survives. The time is passed in seconds.
        const QByteArray failed =
            failedRunText(quorizerSeries(previous, refused), QFileInfo(from).completeBaseName(),
                          static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
        QString note;
        if (!replaceFileNoFollow(target, failed, 0644, error, note)) {
            err = QStringLiteral("quorizer-run: cannot write %1: %2\n").arg(to, error);
            return 1;
        }
        err = QStringLiteral("quorizer-run: the run ended with %1 (exit status %2) and left no fresh %3: %4 "
                             "says success 0\n")
                  .arg(result.isEmpty() ? QStringLiteral("?") : result,
                       status.isEmpty() ? QStringLiteral("?") : status, from, to);
        return 0;
    }
    if (!readPlainFileNoFollow(from, PublishedBytesLimit, text, error)) {
        err = QStringLiteral("quorizer-run: cannot read %1: %2\n").arg(from, error);
        return 2;
    }
    // Counted before the lines are matched, which bounds the work on a file of many short lines. A
    // text with 20000 newlines still passes.
    if (text.count('\n') > PublishedLinesLimit) {
        err = QStringLiteral("quorizer-run: %1 holds more than %2 lines: nothing is published\n")
                  .arg(from)
                  .arg(PublishedLinesLimit);
        return 2;
    }
    QStringList refused;
    const QByteArray series = quorizerSeries(text, refused);
    QString note;
    if (!replaceFileNoFollow(target, series, 0644, error, note)) {
        err = QStringLiteral("quorizer-run: cannot write %1: %2\n").arg(to, error);
        return 1;
    }
    if (!note.isEmpty()) {
        err += QStringLiteral("quorizer-run: ") + note + u'\n';
    }
    // The good lines are in place by now; the 1 lets the caller see that some were left out. No
    // more than three of them are quoted, to keep the message short.
    if (!refused.isEmpty()) {
        err += QStringLiteral("quorizer-run: %1: %2 line(s) left out, no quorizer series of the text format "
                              "(%3)\n")
                   .arg(from)
                   .arg(refused.size())
                   .arg(refused.mid(0, 3).join(QStringLiteral("; ")));
        return 1;
    }
    return 0;
}

} // namespace Cli
