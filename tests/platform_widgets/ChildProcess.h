// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Some checks need a process of their own: an application object of another class than the test
// program's, or a second holder of a lock. The test program runs itself again with a scenario named in
// the environment; child_scenarios.cpp performs it before main() and exits.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

inline constexpr char ChildScenarioVariable[] = "QUORIZER_CHILD_SCENARIO";
inline constexpr char ChildArgumentVariable[] = "QUORIZER_CHILD_ARGUMENT";

struct ChildOutcome {
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the child; the caller waits for it.
// extra: variables set in the child's environment on top of the test program's (which runs offscreen).
std::unique_ptr<QProcess> startChild(const QString& scenario, const QString& argument = {},
                                     const QProcessEnvironment& extra = {});

// Runs the child to its end (a hung child is killed after a minute and reported unfinished).
ChildOutcome runChild(const QString& scenario, const QString& argument = {},
                      const QProcessEnvironment& extra = {});

// The running child's next output line that starts with prefix (the lines before it are added to seen),
// or an empty text when none comes within a minute.
inline QString lineStarting(QProcess& child, const QString& prefix, QStringList& seen) {
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        while (child.canReadLine()) {
            const QString line = QString::fromUtf8(child.readLine()).trimmed();
            if (line.startsWith(prefix)) {
                return line;
            }
            seen << line;
        }
        child.waitForReadyRead(100);
    }
    return {};
}
