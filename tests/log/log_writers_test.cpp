// SPDX-License-Identifier: GPL-3.0-or-later
// Many writers of one connection log at once: processes appending, the report writing the list back
// or clearing it. Every writer takes the log's lock, so no line is lost, doubled or broken.

#include "LogFixture.h"
#include "helpers/WriterRecord.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/FileLock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString LogName = QString::fromLatin1(QuorizerLogName);

QString writerProgram() {
    return QStringLiteral(QUORIZER_BINARY_DIR "/tests/quorizer-log-writer");
}

// quorizer-log-writer processes in the current folder, started at once.
class Writers {
public:
    void start(const QByteArray& tag, const QStringList& rest) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        process->setProcessEnvironment(env);
        process->start(writerProgram(), QStringList{QDir::currentPath(), QString::fromLatin1(tag)} + rest);
        m_processes.push_back(std::move(process));
    }
    void startCounted(int writers, int appends) {
        for (int w = 0; w < writers; ++w)
            start(tag(w), {QString::number(appends)});
    }
    static QByteArray tag(int writer) { return "w" + QByteArray::number(writer); }

    bool running() {
        for (auto& process : m_processes)
            if (process->state() != QProcess::NotRunning && !process->waitForFinished(0))
                return true;
        return false;
    }
    // Waits for all; true when each ended with 0.
    bool finish() {
        bool fine = true;
        for (auto& process : m_processes) {
            if (process->state() != QProcess::NotRunning && !process->waitForFinished(240000)) {
                process->kill();
                process->waitForFinished();
                ADD_FAILURE() << "a writer did not end";
                fine = false;
                continue;
            }
            if (process->error() == QProcess::FailedToStart ||
                process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
                ADD_FAILURE() << "writer exit " << process->exitCode() << ": "
                              << process->readAllStandardError().constData();
                fine = false;
            }
        }
        return fine;
    }
    QByteArray output(size_t i) { return m_processes[i]->readAllStandardOutput(); }
    qint64 pid(size_t i) {
        m_processes[i]->waitForStarted(10000);
        return m_processes[i]->processId();
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// How often each line occurs in the bytes; false (with a failure) when a line lacks its CR LF.
QHash<QByteArray, int> lineCounts(const QByteArray& bytes) {
    QHash<QByteArray, int> counts;
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', from);
        if (end < 0) {
            ADD_FAILURE() << "the log ends in half a line: " << bytes.mid(from).constData();
            break;
        }
        ++counts[bytes.mid(from, end + 1 - from)];
        from = end + 1;
    }
    return counts;
}

// Every line the writers appended is there exactly once, and `others` besides; nothing else.
void expectLines(const QByteArray& bytes, int writers, int appends,
                 const QHash<QByteArray, int>& others = {}) {
    QHash<QByteArray, int> expected = others;
    for (int w = 0; w < writers; ++w)
        for (int i = 0; i < appends; ++i)
            ++expected[writerRecord(Writers::tag(w), i).LogLine()];
    const QHash<QByteArray, int> found = lineCounts(bytes);
    int wrong = 0;
    for (auto it = found.begin(); it != found.end(); ++it) {
        if (expected.value(it.key()) != it.value() && ++wrong <= 5)
            ADD_FAILURE() << it.value() << " x " << it.key().toPercentEncoding(" \",").constData()
                          << " (expected " << expected.value(it.key()) << ")";
    }
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (!found.contains(it.key()) && ++wrong <= 10)
            ADD_FAILURE() << "missing: " << it.key().constData();
    }
    EXPECT_EQ(wrong, 0);
}

// How many descriptors of the process lead to the log in the current folder.
int logOpenings(qint64 pid) {
    const QString logTarget = QDir::current().absoluteFilePath(LogName);
    int count = 0;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        count += fd.symLinkTarget() == logTarget ? 1 : 0;
    return count;
}

// Waits (up to 20 s) until the process has `count` descriptors of the log open or `done` says it ended.
bool waitForOpenings(
    qint64 pid, int count, const std::function<bool()>& done = [] { return false; }) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
        if (logOpenings(pid) >= count || done())
            return true;
        QThread::msleep(2);
    }
    return false;
}

class LogWriters : public LogTest {
protected:
    void TearDown() override {
        FileLock::setWaitLimitForTest(-1);
        LogTest::TearDown();
    }
};

TEST_F(LogWriters, EightProcessesAppendEveryLineWholeAndOnce) {
    constexpr int Processes = 8, Appends = 1500;
    // A last line without its line end: exactly one writer ends it, and no empty line comes of it.
    const QByteArray unfinished = record(45000, 28800).LogLine().chopped(2);
    writeLog(unfinished);
    Writers writers;
    writers.startCounted(Processes, Appends);
    ASSERT_TRUE(writers.finish());
    const QByteArray bytes = logBytes();
    ASSERT_TRUE(bytes.startsWith(unfinished + "\r\n"));
    expectLines(bytes.mid(unfinished.size() + 2), Processes, Appends);
}

// The report's write-back (after deleting a line) and its Clear Log, again and again while processes
// append: every appended line survives a write-back exactly once.
TEST_F(LogWriters, RewritesRacingAppendersLoseNoLine) {
    constexpr int Processes = 4, Appends = 1500, Seeds = 400;
    QByteArray seeds;
    QHash<QByteArray, int> seedCounts;
    for (int i = 0; i < Seeds; ++i) {
        const QByteArray line = record(44000 + i, 33600, "Seed").LogLine();
        seeds += line;
        ++seedCounts[line];
    }
    writeLog(seeds);
    Writers writers;
    writers.startCounted(Processes, Appends);
    int rewrites = 0;
    do {
        log.LoadLog();
        if (log.RecordCount() > 0 && log.GetRecord(0)->Service == "Seed") {
            --seedCounts[log.GetRecord(0)->LogLine()];
            log.DeleteRecord(0);
        }
        log.SaveAndRelease(LogName);
        ++rewrites;
    } while (writers.running());
    ASSERT_TRUE(writers.finish());
    EXPECT_GT(rewrites, 0);
    for (auto it = seedCounts.begin(); it != seedCounts.end();)
        it = it.value() == 0 ? seedCounts.erase(it) : std::next(it);
    expectLines(logBytes(), Processes, Appends, seedCounts);
}

// A writer that waited on the log while it was replaced appends to the new file, not the old one.
TEST_F(LogWriters, AWriterThatWaitedOnAReplacedLogAppendsToTheNewOne) {
    const QByteArray oldLine = record(45000, 28800, "Old").LogLine();
    const QByteArray newLine = record(45001, 28800, "New").LogLine();
    writeLog(oldLine);
    ASSERT_EQ(::link(QuorizerLogName, "old.log"), 0);
    const int held = ::open(QuorizerLogName, O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    Writers writers;
    writers.start("w0", {QStringLiteral("1")});
    // Once the writer has the old file open, it can only be waiting for its lock.
    QElapsedTimer clock;
    clock.start();
    const QString logTarget = QDir::current().absoluteFilePath(LogName);
    bool opened = false;
    while (!opened && clock.elapsed() < 20000) {
        QThread::msleep(5);
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(writers.pid(0)));
        for (const QFileInfo& fd : fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            opened = opened || fd.symLinkTarget() == logTarget;
    }
    ASSERT_TRUE(opened);
    writeFileBytes(QStringLiteral("new.log"), newLine);
    ASSERT_EQ(::rename("new.log", QuorizerLogName), 0);
    ::close(held);
    ASSERT_TRUE(writers.finish());
    EXPECT_EQ(logBytes(), newLine + writerRecord("w0", 0).LogLine());
    EXPECT_EQ(readFileBytes(QStringLiteral("old.log")), oldLine);
}

// Outside tests a writer waits ten seconds for the log's lock, long enough for the report's rewrite of
// a large log: a writer process (which keeps that wait) outlasts a rewrite holding the lock for well
// over the tests' wait.
TEST_F(LogWriters, AWriterWaitsTenSecondsForARewriteToEnd) {
    FileLock::setWaitLimitForTest(-1);
    const qint64 before = Clock::monotonicMs();
    const qint64 deadline = FileLock::deadlineFromNow();
    const qint64 after = Clock::monotonicMs();
    EXPECT_GE(deadline - before, 10000);
    EXPECT_LE(deadline - after, 10000);

    const QByteArray kept = record(45000, 28800, "Kept").LogLine();
    writeLog(kept);
    const int rewrite = ::open(QuorizerLogName, O_WRONLY | O_CLOEXEC);
    ASSERT_GE(rewrite, 0);
    ASSERT_EQ(::flock(rewrite, LOCK_EX), 0);
    Writers writers;
    writers.start("w0", {QStringLiteral("1")});
    // With the log open the writer can only be waiting for the lock.
    ASSERT_TRUE(waitForOpenings(writers.pid(0), 1));
    QThread::msleep(1000);
    EXPECT_TRUE(writers.running()) << "the writer gave up within a second";
    ::close(rewrite);
    ASSERT_TRUE(writers.finish());
    EXPECT_EQ(logBytes(), kept + writerRecord("w0", 0).LogLine());
}

// The report's load shares the writers' lock: a line being appended is loaded whole once its writer is
// done, and one whose write failed and was cut back is not loaded at all; never half of it.
struct HalfLineCase {
    const char* name;
    bool completed; // false: the write failed and the writer cut the file back
};

void PrintTo(const HalfLineCase& c, std::ostream* os) {
    *os << c.name;
}

class LoadDuringAnAppend : public LogWriters, public ::testing::WithParamInterface<HalfLineCase> {};

TEST_P(LoadDuringAnAppend, SeesTheLineWholeOrNotAtAll) {
    const QByteArray before = record(45000, 28800, "Before").LogLine();
    const QByteArray line = record(45001, 28800, "Appended").LogLine();
    writeLog(before);
    const int writer = ::open(QuorizerLogName, O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    const qsizetype half = line.size() / 2;
    ASSERT_EQ(::write(writer, line.constData(), size_t(half)), half);

    std::atomic<bool> done{false};
    bool loaded = false;
    std::thread load([&] {
        loaded = log.LoadLog();
        done = true;
    });
    // The load has the log open (and waits for the lock) or, reading without the lock, has already ended.
    const bool seen = waitForOpenings(::getpid(), 2, [&] { return done.load(); });
    // Time for a load that took no lock to read the half line.
    QThread::msleep(100);
    if (GetParam().completed) {
        EXPECT_EQ(::write(writer, line.constData() + half, size_t(line.size() - half)), line.size() - half);
    } else {
        EXPECT_EQ(::ftruncate(writer, before.size()), 0);
    }
    ::close(writer);
    load.join();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(listedLines().toStdString(), (GetParam().completed ? before + line : before).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Writers, LoadDuringAnAppend,
                         ::testing::Values(HalfLineCase{"completed", true}, HalfLineCase{"cut_back", false}),
                         [](const ::testing::TestParamInfo<HalfLineCase>& tested) {
                             return std::string(tested.param.name);
                         });

// Another program holds the log's lock past the wait limit (shortened here): each writer, and the
// report's load, gives up with an error that says so, and the file is as it was.
struct HeldCase {
    const char* name;
    std::function<void(ConnectionLog&)> prepare;
    std::function<void(ConnectionLog&)> act;
};

class LogLockHeld : public LogWriters, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(LogLockHeld, GivesUpAfterTheWaitLimitAndLeavesTheLogAsItWas) {
    const HeldCase& c = GetParam();
    const QByteArray before = record(45000, 28800, "One").LogLine() + record(45001, 28800, "Two").LogLine();
    writeLog(before);
    FileLock::setWaitLimitForTest(300);
    c.prepare(log);
    const int held = ::open(QuorizerLogName, O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    QElapsedTimer clock;
    clock.start();
    try {
        c.act(log);
        ADD_FAILURE() << "no error while the log was locked";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("Quorizer.log: locked by another program for more than 0.3 seconds; the log "
                                 "was left as it was"));
        EXPECT_EQ(error.errorCode(), ETIMEDOUT);
    }
    EXPECT_GE(clock.elapsed(), 290); // the deadline is read to the millisecond
    EXPECT_EQ(logBytes(), before);
    ::close(held);
    // Once the lock is free, the same call goes through.
    log.ReleaseAll();
    c.prepare(log);
    EXPECT_NO_THROW(c.act(log));
    EXPECT_TRUE(!logExists() || logBytes() != before);
}

const auto nothing = [](ConnectionLog&) {
};
const auto loadAndDeleteFirst = [](ConnectionLog& log) {
    log.LoadLog();
    log.DeleteRecord(0);
};
const auto loadAndDeleteAll = [](ConnectionLog& log) {
    log.LoadLog();
    while (log.RecordCount() > 0)
        log.DeleteRecord(0);
};

INSTANTIATE_TEST_SUITE_P(Writers, LogLockHeld,
                         ::testing::Values(HeldCase{"append", nothing,
                                                    []([[maybe_unused]] ConnectionLog& log) {
                                                        writerRecord("w0", 0).AppendToLog();
                                                    }},
                                           HeldCase{"load", nothing,
                                                    []([[maybe_unused]] ConnectionLog& log) {
                                                        log.LoadLog();
                                                        // Seen through the list: the log itself is not
                                                        // changed by a load.
                                                        log.DeleteRecord(0);
                                                        log.SaveAndRelease(LogName);
                                                    }},
                                           HeldCase{"rewrite", loadAndDeleteFirst,
                                                    []([[maybe_unused]] ConnectionLog& log) {
                                                        log.SaveAndRelease(LogName);
                                                    }},
                                           HeldCase{"rewrite of an emptied list", loadAndDeleteAll,
                                                    []([[maybe_unused]] ConnectionLog& log) {
                                                        log.SaveAndRelease(LogName);
                                                    }},
                                           HeldCase{"clear", nothing,
                                                    []([[maybe_unused]] ConnectionLog& log) {
                                                        log.DeleteLogFile();
                                                    }},
                                           HeldCase{"empty", nothing,
                                                    []([[maybe_unused]] ConnectionLog& log) {
                                                        EmptyLogFile(LogName);
                                                    }}),
                         [](const ::testing::TestParamInfo<HeldCase>& tested) {
                             std::string name = tested.param.name;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

} // namespace
