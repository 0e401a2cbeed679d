// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <ostream>

#include <csignal>
#include <sys/types.h>

#include <QString>
#include <QStringList>

namespace {

struct ThrowCase {
    const char* where;
    const char* box; // the error box as the child prints it
};

// Names the case in test listings.
void PrintTo(const ThrowCase& c, std::ostream* os) {
    *os << c.where;
}

class UncaughtErrorTest : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(UncaughtErrorTest, ShowsTheErrorBoxOnceAndTheProgramGoesOn) {
    const ChildOutcome child = runChild(QStringLiteral("throw"), QString::fromUtf8(GetParam().where));
    ASSERT_TRUE(child.finished) << child.err.toStdString();
    const QStringList lines = QString::fromUtf8(child.out).split(u'\n', Qt::SkipEmptyParts);
    // The loop ran on to the end and ended with the code it was asked to.
    EXPECT_EQ(7, child.exitCode) << child.err.toStdString();
    EXPECT_EQ(QStringList({QString::fromUtf8(GetParam().box), QStringLiteral("ticks 3")}), lines);
}

INSTANTIATE_TEST_SUITE_P(
    Application, UncaughtErrorTest,
    ::testing::Values(ThrowCase{"timer", "box|Quorizer|error|Cannot open file Quorizer.gop"},
                      ThrowCase{"queued", "box|Quorizer|error|Gr\xc3\xbc\xc3\x9f"
                                          "e: not a number"},
                      ThrowCase{"event", "box|Quorizer|error|List index out of bounds (-1)"},
                      ThrowCase{"unknown", "box|Quorizer|error|Unknown error"}),
    [](const auto& tested) { return std::string(tested.param.where); });

TEST(ApplicationTest, ReportsEachMinimisingOfAWindowOnce) {
    const ChildOutcome child = runChild(QStringLiteral("minimize"));
    ASSERT_TRUE(child.finished) << child.err.toStdString();
    EXPECT_EQ(0, child.exitCode) << child.err.toStdString();
    EXPECT_EQ("minimized 2\n", child.out.toStdString());
}

} // namespace

namespace {

struct EndCase {
    const char* name;
    int signal; // 0: the session manager's quit, asked of the application
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class EndWithTheSessionTest : public ::testing::TestWithParam<EndCase> {};

// A logout, a hang-up, Ctrl+C and the session's quit end the loop with code 0, as the exit commands
// do, although the window refuses to close; the code after the loop (where the settings are written)
// runs.
TEST_P(EndWithTheSessionTest, EndsTheLoopWithCodeZero) {
    const EndCase& c = GetParam();
    auto child =
        startChild(QStringLiteral("end-with-session"), c.signal == 0 ? QStringLiteral("quit") : QString());
    ASSERT_TRUE(child->waitForReadyRead(60000)) << child->readAllStandardError().toStdString();
    ASSERT_EQ("ready\n", child->readLine().toStdString()) << child->readAllStandardError().toStdString();
    if (c.signal != 0) {
        ASSERT_EQ(0, ::kill(pid_t(child->processId()), c.signal));
    }
    ASSERT_TRUE(child->waitForFinished(60000));
    EXPECT_EQ(QProcess::NormalExit, child->exitStatus()) << "ended by the signal itself";
    EXPECT_EQ(0, child->exitCode()) << child->readAllStandardError().toStdString();
    EXPECT_EQ("ended 0\n", child->readAllStandardOutput().toStdString());
}

INSTANTIATE_TEST_SUITE_P(Application, EndWithTheSessionTest,
                         ::testing::Values(EndCase{"SIGTERM", SIGTERM}, EndCase{"SIGINT", SIGINT},
                                           EndCase{"SIGHUP", SIGHUP}, EndCase{"SessionQuit", 0}),
                         [](const auto& tested) { return std::string(tested.param.name); });

} // namespace
