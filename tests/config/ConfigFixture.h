// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The configuration dialogs on real files in a temporary working directory, with the dialog and shell
// recorders standing in for the user and the desktop.

#include "data/GroupList.h"
#include "data/Settings.h"
#include "data/SiteTable.h"
#include "look/Resources.h"
#include "platform/widgets/DialogRecorder.h"
#include "platform/widgets/ShellRecorder.h"
#include "support/Controls.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace ConfigFiles {

struct Site {
    const char* id;
    const char* host = "host.example";
    const char* location = "Somewhere";
    int removed = 0;
};

// Writes the sites file and loads the table from it.
inline void writeSites(const QList<Site>& sites) {
    QByteArray bytes;
    for (const Site& site : sites) {
        SiteRecord r{};
        r.Removed = quint8(site.removed);
        r.Host.setText(site.host);
        r.FileName.setText("test.zip");
        r.Location.setText(site.location);
        r.Id.setText(site.id);
        r.FileSize = 36864;
        bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    writeFileBytes(QString::fromLatin1(SitesFileName), bytes);
    LoadSites();
}

// A group's line: the name padded to 30 characters, then its IDs.
inline QByteArray line(const QByteArray& name, const QByteArray& ids = {}) {
    return GroupList::PadGroupName(name) + ids;
}

inline QByteArray fileOf(const QList<QByteArray>& lines) {
    QByteArray bytes;
    for (const QByteArray& l : lines) {
        bytes += l + "\r\n";
    }
    return bytes;
}

inline void writeGroups(const QList<QByteArray>& lines) {
    writeFileBytes(QString::fromLatin1(GroupList::FileName), fileOf(lines));
}

inline QByteArray groupsFile() {
    return readFileBytes(QString::fromLatin1(GroupList::FileName));
}

// Puts a folder where a file is expected, so that replacing the file fails even for root.
inline bool blockFile(const char* name) {
    QFile::remove(QString::fromLatin1(name));
    return QDir().mkdir(QString::fromLatin1(name));
}

} // namespace ConfigFiles

class ConfigTest : public ::testing::Test {
protected:
    ConfigTest()
        : dialogs([](const QString& fault) { ADD_FAILURE() << "dialog recorder: " << fault.toStdString(); }) {
        InitResources();
        Settings = TSettings{};
        ResetSiteTableForTest();
    }
    ~ConfigTest() override {
        ResetSiteTableForTest();
        Settings = TSettings{};
    }

    // Runs body on the next modal window once it shows (from inside its exec()), then closes it.
    void onNextModal(std::function<void(QWidget*)> body) {
        modalPoll.disconnect();
        QObject::connect(&modalPoll, &QTimer::timeout, qApp, [this, body] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) {
                return;
            }
            modalPoll.stop();
            ++modalsSeen;
            body(modal);
            if (modal->isVisible()) {
                modal->close();
            }
        });
        modalPoll.start(5);
    }

    TempCwd cwd;
    DialogRecorder dialogs;
    ShellRecorder shell;
    QTimer modalPoll;
    int modalsSeen = 0;
};
