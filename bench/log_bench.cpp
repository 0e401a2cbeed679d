// SPDX-License-Identifier: GPL-3.0-or-later
// Connection log at scale: a million lines loaded, sorted by each column, written back and cleared,
// and load + sort set against GNU sort of the same file; then eight processes appending at once.

#include "log/ConnLog.h"
#include "platform/LocaleFormat.h"
#include "support/TempDir.h"

#include "PairedRatio.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int Lines = 1'000'000;

double seconds(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e9;
}

// Flushed at once, so figures already measured are not lost in the buffer if a later step ends the
// program.
void report(const char* name, double value, const char* unit) {
    std::printf("%s: %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

qint64 residentBytes() {
    FILE* statm = std::fopen("/proc/self/statm", "r");
    long size = 0, resident = 0;
    if (statm) {
        // Unless both numbers are read, the resident size is reset, so the function returns 0 and
        // not a half-read value.
        if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return qint64(resident) * sysconf(_SC_PAGESIZE);
}

// Lines as runs write them: a handful of services, sites and groups, speeds from the speed list.
void writeLog(const QString& path) {
    const char* const services[] = {"Direct Connection", "My ISP", "Office Dial-Up", "dial", "DIAL"};
    const char* const groups[] = {"Default Group                 ", "Europe                        ",
                                  "Fast Sites                    ", "alpha                         "};
    const qint32 speeds[] = {28800, 33600, 56000, 64000, 128000, 0};
    // A fixed seed gives the same log on each run, which keeps figures from different builds
    // comparable.
    quint32 seed = 2024;
    auto next = [&](quint32 range) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of this kind of generator repeat after short periods, so the lowest eight
        // are dropped before the remainder is taken.
        return (seed >> 8) % range;
    };
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::exit(1);
    QByteArray text;
    TLogClass record;
    char site[4] = "a00";
    for (int i = 0; i < Lines; ++i) {
        record.DateTime = 36500 + next(3650) + next(86400000) / 86400000.0;
        record.Seconds = qint32(next(30));
        record.Service = services[next(5)];
        record.Speed = speeds[next(6)];
        record.SitePercent = qint32(next(140));
        // Overwrites the two digits in place: the first is 0 or 1, the second 0 to 9, which gives
        // twenty site ids from a00 to a19.
        site[1] = char('0' + next(2));
        site[2] = char('0' + next(10));
        record.SiteId = site;
        record.GroupName = groups[next(4)];
        record.GroupPercent = qint32(next(120));
        // Gives -5 to 5. The cast comes before the subtraction because next() returns an unsigned
        // number, and 2 - 5 would wrap to a huge value.
        record.TweakLevel = qint32(next(11)) - 5;
        record.AppendLogLine(text, '.');
        // Written out in blocks of about 1 MiB, so the whole log is not held in memory; the write
        // after the loop takes what is left.
        if (text.size() > (1 << 20)) {
            file.write(text);
            text.resize(0);
        }
    }
    file.write(text);
}

constexpr int ContendedWriters = 8;
constexpr int ContendedAppends = 10'000;

// One of the contending writers (this program started again): appends in the folder given.
int appendWriter(const char* folder) {
    // AppendToLog() is given no path, so the current folder decides which log is written; it must
    // be the one shared by the writers. The codes 2 and 3 tell a missing folder from a failed
    // append, and the parent takes either as a failure.
    if (::chdir(folder) != 0)
        return 2;
    TLogClass record;
    record.DateTime = 45000.25;
    record.Service = "Direct Connection";
    record.Speed = 56000;
    record.SiteId = "a01";
    record.GroupName = "Default Group                 ";
    try {
        for (int i = 0; i < ContendedAppends; ++i) {
            record.Seconds = i;
            record.AppendToLog();
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "log_bench: %s\n", error.what());
        return 3;
    }
    return 0;
}

// Appends per second of eight writer processes on one log, each taking the log's lock per line.
void appendContended() {
    TempCwd folder;
    std::vector<std::unique_ptr<QProcess>> writers;
    QElapsedTimer timer;
    timer.start();
    // The writers are all started before the first is waited for, otherwise they would run one
    // after another and not contend. Their start-up time is part of the figure.
    for (int w = 0; w < ContendedWriters; ++w) {
        writers.push_back(std::make_unique<QProcess>());
        writers.back()->start(QCoreApplication::applicationFilePath(),
                              {QStringLiteral("--append-writer"), folder.path()});
    }
    bool fine = true;
    // The wait stands before "&& fine", so after one failure the remaining writers are still
    // waited for and are not cut off while appending.
    for (auto& writer : writers)
        fine = writer->waitForFinished(-1) && writer->exitCode() == 0 && fine;
    const double elapsed = seconds(timer);
    const QString log = folder.filePath(QString::fromLatin1(QuorizerLogName));
    const QByteArray bytes = QFile::exists(log) ? readFileBytes(log) : QByteArray();
    // Eight times 10,000 appends must leave exactly 80,000 line ends; fewer would mean lines lost
    // to another writer.
    if (!fine || bytes.count('\n') != ContendedWriters * ContendedAppends) {
        std::fprintf(stderr, "log_bench: contended appends failed\n");
        return;
    }
    report("log.append_contended", ContendedWriters * ContendedAppends / elapsed, "appends/s");
}

} // namespace

int main(int argc, char** argv) {
    // Handled before anything else, so a writer process neither builds the application object nor
    // generates a log of its own.
    if (argc == 3 && std::strcmp(argv[1], "--append-writer") == 0)
        return appendWriter(argv[2]);
    QCoreApplication app(argc, argv);
    LocaleFormat::setLocaleForTest(QLocale(QStringLiteral("en_US"))); // "h:mm:ss AP" for the Time key
    TempCwd cwd;
    const QString logFile = cwd.filePath(QString::fromLatin1(QuorizerLogName));
    writeLog(logFile);
    ConnectionLog log;

    QElapsedTimer timer;
    // Taken after the file is written and before it is loaded, so the growth is that of the loaded
    // records; it is divided by the number of records below.
    const qint64 before = residentBytes();
    timer.start();
    log.LoadLog();
    report("log.load_1m", seconds(timer), "s");
    report("log.bytes_per_record", double(residentBytes() - before) / log.RecordCount(), "B");

    const char* const keys[] = {"date",        "day",   "time",      "service", "speed",
                                "performance", "group", "group_pct", "tweak"};
    // The entries of keys stand in column order and name the metrics, so a new log column needs
    // one here too. Each sort starts from the order the previous one left.
    for (int column = 0; column < LogColumnCount; ++column) {
        timer.start();
        log.SortByColumn(ConnectionLog::ColumnName(column));
        const std::string name = std::string("log.sort_") + keys[column] + "_1m";
        report(name.c_str(), seconds(timer), "s");
    }

    // Must come before the clearing, which leaves no records to write. The file keeps the order of
    // the last sort, and the comparison further down loads it again.
    timer.start();
    log.RewriteLog(QString::fromLatin1(QuorizerLogName));
    report("log.rewrite_1m", seconds(timer), "s");

    timer.start();
    // Deletes the first record each time, so the figure includes whatever it costs to remove from
    // the front of a long list.
    while (log.RecordCount() > 0)
        log.DeleteRecord(0);
    report("log.clear_1m", seconds(timer), "s");
    log.ReleaseAll();

    // Load and sort by "Speed" against GNU sort's numeric sort on the fourth field of the same file.
    QStringList environment = QProcess::systemEnvironment();
    environment << QStringLiteral("LC_ALL=C");
    Bench::PairedRatio vsSort;
    for (int pair = 0; pair < Bench::MinPairs; ++pair) {
        timer.start();
        log.LoadLog();
        log.SortByColumn(QStringLiteral("Speed"));
        const double ours = seconds(timer);
        log.ReleaseAll();

        QProcess sort;
        sort.setEnvironment(environment);
        // The sorted text is thrown away, so GNU sort is not charged for writing a result file
        // that our side does not write either.
        sort.setStandardOutputFile(QProcess::nullDevice());
        timer.start();
        sort.start(QStringLiteral("sort"), {QStringLiteral("-t,"), QStringLiteral("-k4,4n"), logFile});
        // A failed sort drops the pair, including our time from it, since a ratio needs both.
        if (!sort.waitForFinished(-1) || sort.exitCode() != 0) {
            std::fprintf(stderr, "log_bench: sort failed\n");
            continue;
        }
        // Ours over theirs, so below 1 means we are faster: 0.4 s against 0.8 s gives 0.5.
        vsSort.add(ours / seconds(timer));
    }
    vsSort.print("log.vs_gnu_sort");

    appendContended();
    return 0;
}
