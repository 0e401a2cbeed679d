// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTemporaryDir>

#include <sys/types.h>

// Points the user's configuration, data, cache and runtime folders of the test process at a private
// temporary folder of its own, so that no test reads or changes the real user's settings or another
// test's. The folder goes when the object does (at the end of main), so test runs leave nothing in /tmp;
// a test program started by another one keeps its folder inside its parent's.
class UserFolders {
public:
    UserFolders();
    ~UserFolders();
    UserFolders(const UserFolders&) = delete;
    UserFolders& operator=(const UserFolders&) = delete;

    QString path() const { return m_base.path(); }

private:
    QTemporaryDir m_base;
    // A forked child that ends through main must not take its parent's folders with it.
    pid_t m_owner;
};
