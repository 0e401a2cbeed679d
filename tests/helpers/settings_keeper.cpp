// SPDX-License-Identifier: GPL-3.0-or-later
// A process that changes settings as the window does and then waits to be killed:
//   quorizer-settings-keeper GROUP SPEED
// loads the user's settings, sets the group and the connect speed, keeps them (KeepSettings), prints
// "kept" and sleeps until a signal ends it. Exit 3 with the error on stderr when keeping fails.

#include "data/GroupList.h"
#include "data/Settings.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: quorizer-settings-keeper GROUP SPEED\n");
        return 2;
    }
    try {
        LoadSettings();
        Settings.Group = GroupList::PadGroupName(QByteArray(argv[1]));
        Settings.ConnectSpeed = std::strtoll(argv[2], nullptr, 10);
        Settings.AutoDetect = 0;
        if (!KeepSettings()) {
            std::fprintf(stderr, "the settings store cannot be opened\n");
            return 3;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 3;
    }
    std::printf("kept\n");
    std::fflush(stdout);
    for (;;) {
        ::pause();
    }
}
