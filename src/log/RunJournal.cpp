// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/RunJournal.h"

#include "log/LogFile.h"
#include "platform/NativeFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

namespace RunJournal {

namespace {

// Handing out a reference lets setMaxBytesForTest change the limit that append reads.
qint64& maxBytes() {
    static qint64 bytes = MaxBytes;
    return bytes;
}

QString inFolder(const QString& folder, const char* name) {
    QString file = QString::fromLatin1(name);
    // Without a folder the bare name is used, which the system resolves against the current
    // directory.
    if (folder.isEmpty()) {
        return file;
    }
    return folder.endsWith(u'/') ? folder + file : folder + u'/' + file;
}

QJsonValue orNull(const std::optional<double>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// An empty text is written as null, and parse reads null back as an empty text.
QJsonValue orNull(const QString& text) {
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// A missing member, null or text gives nullopt, so callers can tell "no value" from 0.
std::optional<double> number(const QJsonValue& value) {
    if (!value.isDouble() || !std::isfinite(value.toDouble())) {
        return std::nullopt;
    }
    return value.toDouble();
}

// An instant of the years 1 to 9999 with its offset in whole minutes, as instantText writes them.
QDateTime instant(const QJsonValue& value) {
    QDateTime moment = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!moment.isValid() || moment.date().year() < 1 || moment.date().year() > 9999 ||
        moment.offsetFromUtc() % 60 != 0) {
        return {};
    }
    return moment;
}

// The whole file from its open descriptor; errno set when a read fails.
std::optional<QByteArray> readFd(int fd) {
    QByteArray bytes;
    char buffer[65536];
    // Reads from the descriptor's current position, so a caller that wants the whole file must
    // stand at its start; moveOlderHalf seeks there first.
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            return bytes;
        }
        bytes.append(buffer, got);
    }
}

// One write may take only part of the bytes, so the loop goes on from where the last one stopped.
void writeAll(int fd, const QByteArray& bytes, const QString& fileName) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes sets no errno, so EIO is reported in its place.
        if (wrote <= 0) {
            LogFile::raise(fileName, wrote < 0 ? errno : EIO);
        }
        done += wrote;
    }
}

// Owns one descriptor and closes it on every way out of a scope, exceptions included. Copying is
// deleted because two owners would close the same number twice. A negative value means that
// nothing is held.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd) {}
    ~Descriptor() { reset(-1); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    void reset(int fd) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = fd;
    }

private:
    int m_fd;
};

int openForAppend(const QString& name) {
    // O_APPEND puts each write at the current end of the file. Reading is needed as well, for
    // moveOlderHalf and for the look at the last byte in append.
    const int fd = LogFile::openLocked(name, O_RDWR | O_CREAT | O_APPEND, false, 0644);
    if (fd < 0) {
        LogFile::raise(name, errno);
    }
    return fd;
}

// Under the lock of the journal's descriptor: the older half of its lines to the older file, the newer
// half in a new file under the journal's name. Writers waiting for the old file's lock find it renamed
// over and open the new one.
void moveOlderHalf(int fd, const QString& name, const QString& olderName) {
    if (::lseek(fd, 0, SEEK_SET) < 0) {
        LogFile::raise(name, errno);
    }
    const std::optional<QByteArray> bytes = readFd(fd);
    if (!bytes) {
        LogFile::raise(name, errno);
    }
    // The cut falls after the first line break at or beyond the middle, so no line is split. In
    // "aaa\nbbb\ncc\n", 11 bytes long, the search starts at 5 and finds 7: eight bytes move and
    // "cc\n" stays. Without such a break everything moves and the new journal is empty.
    qsizetype cut = bytes->indexOf('\n', bytes->size() / 2);
    cut = cut < 0 ? bytes->size() : cut + 1;
    // The older file first: a crash in between leaves a line twice, never a line lost.
    if (!NativeFile::replace(olderName, bytes->left(cut))) {
        LogFile::raise(olderName, errno);
    }
    if (!NativeFile::replace(name, bytes->mid(cut))) {
        LogFile::raise(name, errno);
    }
}

} // namespace

// These words are stored in the journal. If one changes, outcomeFromName no longer knows it in
// older lines, and parse rejects runs that have it as their outcome.
QString outcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::Measured:
        return QStringLiteral("measured");
    case Outcome::Failed:
        return QStringLiteral("failed");
    case Outcome::Cancelled:
        return QStringLiteral("cancelled");
    }
    return {};
}

std::optional<Outcome> outcomeFromName(const QString& name) {
    // Compares with outcomeName, so each word is written in one place only. A new outcome must be
    // added to this list too, or its lines cannot be read back.
    for (const Outcome outcome : {Outcome::Measured, Outcome::Failed, Outcome::Cancelled}) {
        if (name == outcomeName(outcome)) {
            return outcome;
        }
    }
    return std::nullopt;
}

QString instantText(const QDateTime& moment) {
    const int offset = moment.offsetFromUtc();
    // The sign is written separately, so the split into hours and minutes works on the absolute
    // value: an offset of -12,600 seconds is 210 minutes and gives "-03:30".
    const int minutes = std::abs(offset) / 60;
    return moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QByteArray line(const Run& run) {
    QJsonArray sites;
    for (const Site& site : run.sites) {
        QJsonObject s;
        s[QStringLiteral("site")] = site.site;
        s[QStringLiteral("status")] = outcomeName(site.status);
        s[QStringLiteral("bytes")] = site.bytes;
        s[QStringLiteral("seconds")] = site.seconds;
        // An unknown rate or round trip is stored as null, which parse keeps apart from a measured
        // 0.
        s[QStringLiteral("rate_bps")] = orNull(site.rateBps);
        s[QStringLiteral("rtt_ms")] = orNull(site.rttMs);
        s[QStringLiteral("connections")] = site.connections;
        s[QStringLiteral("ranged")] = site.ranged;
        s[QStringLiteral("warnings")] = QJsonArray::fromStringList(site.warnings);
        s[QStringLiteral("error")] = orNull(site.error);
        sites.append(s);
    }
    QJsonObject o;
    o[QStringLiteral("started")] = instantText(run.started);
    o[QStringLiteral("ended")] = instantText(run.ended);
    o[QStringLiteral("source")] = run.source;
    o[QStringLiteral("group")] = run.group;
    o[QStringLiteral("outcome")] = outcomeName(run.outcome);
    o[QStringLiteral("error")] = orNull(run.error);
    o[QStringLiteral("connect_speed")] = run.connectSpeed;
    o[QStringLiteral("group_performance")] =
        run.groupPerformance ? QJsonValue(*run.groupPerformance) : QJsonValue(QJsonValue::Null);
    o[QStringLiteral("sites")] = sites;
    // Compact JSON escapes every control character, so the line holds no line break of its own.
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

// Only a valid start and a known outcome are required. Other members that are missing or of the
// wrong type fall back to defaults, so a line with fewer members still loads.
std::optional<Run> parse(const QByteArray& text) {
    QByteArray bytes = text;
    while (bytes.endsWith('\n') || bytes.endsWith('\r')) {
        bytes.chop(1);
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject o = document.object();
    Run run;
    run.started = instant(o.value(QStringLiteral("started")));
    const std::optional<Outcome> outcome = outcomeFromName(o.value(QStringLiteral("outcome")).toString());
    if (!run.started.isValid() || !outcome) {
        return std::nullopt;
    }
    run.outcome = *outcome;
    run.ended = instant(o.value(QStringLiteral("ended")));
    // A missing or unreadable end becomes the start, so that ended is valid in each run returned.
    if (!run.ended.isValid()) {
        run.ended = run.started;
    }
    run.source = o.value(QStringLiteral("source")).toString();
    run.group = o.value(QStringLiteral("group")).toString();
    run.error = o.value(QStringLiteral("error")).toString();
    run.connectSpeed = o.value(QStringLiteral("connect_speed")).toInteger();
    const QJsonValue performance = o.value(QStringLiteral("group_performance"));
    // The range is tested before the cast because converting a double outside the int range is
    // undefined. A value beyond it leaves groupPerformance empty; a fraction is cut off, so 12.7
    // becomes 12.
    if (const std::optional<double> value = number(performance);
        value && *value >= -2147483648.0 && *value <= 2147483647.0) {
        run.groupPerformance = static_cast<int>(*value);
    }
    const QJsonArray sites = o.value(QStringLiteral("sites")).toArray();
    for (const auto& value : sites) {
        const QJsonObject s = value.toObject();
        Site site;
        site.site = s.value(QStringLiteral("site")).toString();
        // Unlike the run's own outcome, an unknown site status does not reject the line but counts
        // as measured.
        site.status =
            outcomeFromName(s.value(QStringLiteral("status")).toString()).value_or(Outcome::Measured);
        site.bytes = s.value(QStringLiteral("bytes")).toInteger();
        site.seconds = number(s.value(QStringLiteral("seconds"))).value_or(0);
        site.rateBps = number(s.value(QStringLiteral("rate_bps")));
        site.rttMs = number(s.value(QStringLiteral("rtt_ms")));
        site.connections = s.value(QStringLiteral("connections")).toInt();
        site.ranged = s.value(QStringLiteral("ranged")).toBool();
        for (const auto& warning : s.value(QStringLiteral("warnings")).toArray()) {
            site.warnings << warning.toString();
        }
        site.error = s.value(QStringLiteral("error")).toString();
        run.sites << site;
    }
    return run;
}

Contents parseAll(const QByteArray& bytes) {
    Contents contents;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        // The last line may lack its line break; it then runs to the end of the bytes.
        if (end < 0) {
            end = bytes.size();
        }
        const QByteArray text = bytes.mid(start, end - start);
        // Moved on before the blank-line test, because its continue would otherwise meet the same
        // line for ever.
        start = end + 1;
        if (text.trimmed().isEmpty()) {
            continue;
        }
        if (std::optional<Run> run = parse(text)) {
            contents.runs << std::move(*run);
        } else {
            // A line that cannot be parsed is counted and passed over, so it does not hide the
            // runs after it. Blank lines are not counted.
            ++contents.damaged;
        }
    }
    return contents;
}

void append(const Run& run, const QString& folder) {
    const QString name = inFolder(folder, FileName);
    QByteArray bytes = line(run);
    Descriptor fd(openForAppend(name));
    struct stat info;
    if (::fstat(fd.get(), &info) != 0) {
        LogFile::raise(name, errno);
    }
    // An empty journal takes a run of any length, since there is nothing to move. With a limit of
    // 1000 and 900 bytes present, a line of 100 still fits, while one of 101 moves the older half
    // out first.
    if (info.st_size > 0 && info.st_size + bytes.size() > maxBytes()) {
        moveOlderHalf(fd.get(), name, inFolder(folder, OlderFileName));
        // The old descriptor still refers to the file that was renamed over, so a run written
        // there would not reach the journal. The argument is evaluated first, so the old
        // descriptor closes only once the new one is open.
        fd.reset(openForAppend(name));
        // The size from before the move no longer holds, and the check of the last byte below
        // needs that of the new file.
        if (::fstat(fd.get(), &info) != 0) {
            LogFile::raise(name, errno);
        }
    }
    if (info.st_size > 0) {
        char last = '\n';
        if (::pread(fd.get(), &last, 1, info.st_size - 1) == 1 && last != '\n') {
            // A torn line stays as it was; this run begins a line of its own.
            bytes.prepend('\n');
        }
    }
    writeAll(fd.get(), bytes, name);
}

Contents readAll(const QString& folder) {
    const QString name = inFolder(folder, FileName);
    const int opened = LogFile::openLocked(name, O_RDONLY, true);
    // A journal that does not exist is no error: the older file is still read, and with neither
    // file the contents are empty.
    if (opened < 0 && errno != ENOENT) {
        LogFile::raise(name, errno);
    }
    Descriptor fd(opened);
    // The older file is read under the journal's lock too, so that no move of lines comes between.
    QByteArray bytes;
    const QString olderName = inFolder(folder, OlderFileName);
    if (LogFile::exists(olderName)) {
        const std::optional<QByteArray> older = NativeFile::readAll(olderName);
        if (!older) {
            LogFile::raise(olderName, errno);
        }
        bytes = *older;
        // Without this break, a torn last line of the older file would join the first line of the
        // journal and spoil both.
        if (!bytes.isEmpty() && !bytes.endsWith('\n')) {
            bytes += '\n';
        }
    }
    if (fd.get() >= 0) {
        const std::optional<QByteArray> newer = readFd(fd.get());
        if (!newer) {
            LogFile::raise(name, errno);
        }
        // The older lines come first, so the runs are in the order they were appended. lastRuns
        // and lastFailure depend on that.
        bytes += *newer;
    }
    return parseAll(bytes);
}

QList<Run> runsBetween(const QDateTime& from, const QDateTime& to, const QString& folder) {
    QList<Run> runs;
    for (Run& run : readAll(folder).runs) {
        // The start is included and the end is not, so a run on the border of two adjoining ranges
        // falls into one of them only.
        if (run.started >= from && run.started < to) {
            runs << std::move(run);
        }
    }
    // Runs are appended in an order that need not be that of their starts. The stable sort keeps
    // journal order among runs with the same start.
    std::stable_sort(runs.begin(), runs.end(),
                     [](const Run& a, const Run& b) { return a.started < b.started; });
    return runs;
}

QList<Run> lastRuns(int count, const QString& folder) {
    QList<Run> runs = readAll(folder).runs;
    if (count < runs.size()) {
        // Drops runs from the front: with five runs and a count of 3, the first two go. A negative
        // count is taken as 0 and leaves an empty list.
        runs.remove(0, runs.size() - std::max(0, count));
    }
    return runs;
}

std::optional<Run> lastFailure(const QString& folder, const std::optional<QString>& source) {
    const QList<Run> runs = readAll(folder).runs;
    // Walks back from the last appended run, so the first match is the latest. Without a source
    // any failed run matches, while an empty source matches only runs whose source is empty.
    for (auto it = runs.crbegin(); it != runs.crend(); ++it) {
        if (it->outcome == Outcome::Failed && (!source || it->source == *source)) {
            return *it;
        }
    }
    return std::nullopt;
}

void setMaxBytesForTest(qint64 bytes) {
    // Zero or a negative number restores the default. The limit holds for the whole process until
    // the next call.
    maxBytes() = bytes > 0 ? bytes : MaxBytes;
}

} // namespace RunJournal
