// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the log back must never leave half a file: a rewrite of a million-line log killed at any
// moment (kill -9, no chance to clean up) leaves either the old file or the new one, whole.

#include "LogFixture.h"

#include <QDir>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Lines = 1'000'000;
const QString LogName = QString::fromLatin1(QuorizerLogName);

// A thousand different lines, repeated: cheap to make even under the sanitizers.
QByteArray millionLines() {
    QByteArray block;
    TLogClass r;
    r.Service = "Direct Connection";
    r.GroupName = "Default Group                 ";
    for (int i = 0; i < 1000; ++i) {
        r.DateTime = 45000 + i / 1440.0;
        r.Seconds = i % 97;
        r.Speed = 28800 + i * 7919 % 100000;
        r.SitePercent = i % 120;
        r.SiteId = "a" + QByteArray::number(10 + i % 90);
        r.GroupPercent = i % 101;
        r.TweakLevel = i % 11 - 5;
        r.AppendLogLine(block, '.');
    }
    return block.repeated(Lines / 1000);
}

// The report window's write-back after a deletion, in a child process. One byte on `ready`
// says that the loading is done and the writing begins.
[[noreturn]] void rewriteInChild(int ready) {
    try {
        ConnectionLog log;
        log.LoadLog();
        log.DeleteRecord(0);
        const char go = 'w';
        if (::write(ready, &go, 1) != 1)
            ::_exit(4);
        log.SaveAndRelease(LogName);
    } catch (...) {
        ::_exit(3);
    }
    ::_exit(0);
}

struct Child {
    pid_t pid = -1;
    int ready = -1;
};

Child startRewrite() {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeEnds[0]);
        rewriteInChild(pipeEnds[1]);
    }
    ::close(pipeEnds[1]);
    return {pid, pipeEnds[0]};
}

// Blocks until the child begins to write; false when it ended before.
bool awaitWriting(const Child& child) {
    char go = 0;
    const bool writing = ::read(child.ready, &go, 1) == 1 && go == 'w';
    ::close(child.ready);
    return writing;
}

int waitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// A killed write leaves its temporary file behind; it is the next rewrite's business, not this test's.
void removeAllBut(const QString& keep) {
    QDir here = QDir::current();
    for (const QString& name : here.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name != keep)
            here.remove(name);
    }
}

class LogCrashSafetyTest : public LogTest {};

TEST_F(LogCrashSafetyTest, RewriteKilledAtAnyMomentLeavesTheOldOrTheNewFileWhole) {
    const QByteArray old = millionLines();
    writeLog(old);

    // One rewrite to its end gives the new file and how long the writing takes.
    Child child = startRewrite();
    ASSERT_GT(child.pid, 0);
    ASSERT_TRUE(awaitWriting(child));
    const auto began = std::chrono::steady_clock::now();
    const int status = waitFor(child.pid);
    const auto writing = std::chrono::steady_clock::now() - began;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    const QByteArray rewritten = logBytes();
    ASSERT_EQ(rewritten.count('\n'), Lines - 1);
    ASSERT_NE(rewritten, old);

    // Then kills spread over the writing and a little beyond it, each at a random moment of its slice.
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    constexpr int Kills = 6;
    int keptOld = 0;
    int keptNew = 0;
    for (int k = 0; k < Kills; ++k) {
        removeAllBut(LogName);
        writeLog(old);
        const double slice = 1.2 / Kills;
        const double at = (k + std::uniform_real_distribution<double>(0, 1)(random)) * slice;
        child = startRewrite();
        ASSERT_GT(child.pid, 0);
        ASSERT_TRUE(awaitWriting(child));
        std::this_thread::sleep_for(std::chrono::duration_cast<std::chrono::nanoseconds>(writing * at));
        ::kill(child.pid, SIGKILL);
        waitFor(child.pid);

        const QByteArray left = logBytes();
        if (left == old) {
            ++keptOld;
        } else if (left == rewritten) {
            ++keptNew;
        } else {
            FAIL() << "kill " << k << " at " << at << " of the writing (seed " << seed << ") left "
                   << left.size() << " bytes: neither the old file (" << old.size() << ") nor the new one ("
                   << rewritten.size() << ")";
        }
    }
    std::printf(
        "kill -9 during a rewrite of %d lines: %d times the old file, %d times the new one (seed %u)\n",
        Lines, keptOld, keptNew, seed);
    removeAllBut(LogName);
}

} // namespace
