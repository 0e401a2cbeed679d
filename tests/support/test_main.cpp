// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestEnvironment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// Plain tests get an event loop (timers, sockets, D-Bus) but no widgets.
int main(int argc, char** argv) {
    const UserFolders folders;
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
