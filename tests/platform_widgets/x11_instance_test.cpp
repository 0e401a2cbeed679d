// SPDX-License-Identifier: GPL-3.0-or-later
// The program entry's test on X11 with a real Qt main window of another process, hidden as in the tray.

#include "ChildProcess.h"
#include "XServer.h"

#include "platform/WindowLookup.h"

#include <gtest/gtest.h>

namespace {

// Starts an X server, has one child process hold an unmapped top-level window, then looks for that
// window directly through WindowLookup and again through further child processes. The first child
// owns the window, so it has to stay alive until the last row of the table has been asked.
TEST(SingleInstanceOnX11Test, AHiddenMainWindowStillMeansAnotherInstanceRuns) {
    XServer server;
    QString why;
    ASSERT_TRUE(server.start(&why)) << why.toStdString();
    QProcessEnvironment x11;
    x11.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    x11.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.display()));

    auto first = startChild(QStringLiteral("hidden-window"), QStringLiteral("Quorizer "), x11);
    ASSERT_TRUE(first->waitForReadyRead(60000)) << first->readAllStandardError().toStdString();
    ASSERT_EQ("hidden 0\n", first->readLine().toStdString()) // XCB_MAP_STATE_UNMAPPED
        << first->readAllStandardError().toStdString();

    EXPECT_EQ(WindowLookup::Result::Found,
              WindowLookup::FindTopLevelWindow(QStringLiteral("Quorizer "), server.display()));
    // The caption has to match to the last space. The window is titled with one trailing space, so
    // the same name with none or with two finds nothing, and those children answer "first".
    const struct {
        const char* caption;
        const char* answer;
    } table[] = {{"Quorizer ", "another\n"}, {"Quorizer", "first\n"}, {"Quorizer  ", "first\n"}};
    for (const auto& row : table) {
        const ChildOutcome second =
            runChild(QStringLiteral("another-instance"), QString::fromUtf8(row.caption), x11);
        EXPECT_EQ(row.answer, second.out.toStdString())
            << '"' << row.caption << "\" " << second.err.toStdString();
    }

    first->closeWriteChannel();
    EXPECT_TRUE(first->waitForFinished(60000));
}

} // namespace
