// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window on real files in a temporary working directory, with the settings store in a file
// of the test's own, the dialog and shell recorders standing in for the user and the desktop, and a
// fixture HTTP server for the download sites.

#include "measure/AnalysisRun.h"
#include "measure/ConnectionMonitor.h"
#include "measure/ResultDisplay.h"

#include "data/GroupList.h"
#include "data/Settings.h"
#include "data/SiteTable.h"
#include "log/ConnLog.h"
#include "log/LogClass.h"
#include "look/Links.h"
#include "look/Resources.h"
#include "platform/SettingsStore.h"
#include "platform/widgets/DialogRecorder.h"
#include "platform/widgets/ShellRecorder.h"
#include "platform/widgets/TrayIcon.h"
#include "shell/MainWindow.h"
#include "support/Controls.h"
#include "support/DBusMock.h" // waitUntil
#include "support/FixtureHttpServer.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class WindowTest : public ::testing::Test {
protected:
    WindowTest()
        : dialogs([](const QString& fault) { ADD_FAILURE() << "dialog recorder: " << fault.toStdString(); }) {
        InitResources();
        Settings = TSettings{};
        resetConnectionState();
        ResetSiteTableForTest();
        SettingsStore::setFileForTest(storePath());
        TTrayIcon::SetAvailableForTesting(true);
    }
    ~WindowTest() override {
        window.reset();
        Links::SetProgramPointer(Links::ProgramPointer::Default);
        TTrayIcon::SetAvailableForTesting(std::nullopt);
        SettingsStore::setFileForTest(QString());
        ResetSiteTableForTest();
        resetConnectionState();
        Settings = TSettings{};
    }

    QString storePath() const { return cwd.filePath(QStringLiteral("store.conf")); }

    // A sites file of the given sites, each served by the fixture server at /<id>.bin.
    struct Site {
        const char* id;
        qint32 expectedSize;
        FixtureResponse response;
    };
    void writeSites(const QList<Site>& sites) {
        QByteArray bytes;
        for (const Site& site : sites) {
            SiteRecord r{};
            r.Ticked = 1;
            r.Host.setText(server.address().toLatin1());
            r.FileName.setText(QByteArray(site.id) + ".bin");
            r.Location.setText("Loopback");
            r.Id.setText(site.id);
            r.FileSize = site.expectedSize;
            bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
            server.route(QStringLiteral("/%1.bin").arg(QString::fromLatin1(site.id)), site.response);
        }
        writeFileBytes(QString::fromLatin1(SitesFileName), bytes);
    }

    // The groups file: the default group holding these site IDs.
    void writeGroup(const QByteArray& ids) {
        writeFileBytes(QString::fromLatin1(GroupList::FileName), DefaultGroupName() + ids + "\r\n");
    }

    // Creates and shows the window, with short animations so that a run settles quickly.
    void open() {
        window = std::make_unique<TfmMain>(log);
        window->display().setIntervals(5, 5);
        window->show();
    }

    template <class T = QWidget> T* control(const char* name) const {
        return Controls::find<T>(window.get(), name);
    }
    QString text(const char* name) const {
        QLabel* label = control<QLabel>(name);
        return label ? label->text() : QString();
    }

    // Presses Quorize and waits until the run has ended and its result has settled.
    bool runAndSettle() {
        bool ended = false, settled = false;
        auto endConnection = QObject::connect(&window->run(), &AnalysisRun::runEnded, [&] { ended = true; });
        auto settleConnection =
            QObject::connect(&window->display(), &ResultDisplay::finalResultShown, [&] { settled = true; });
        window->btnAnalyseClick();
        const bool done = waitUntil([&] { return ended && settled; }, 30000);
        QObject::disconnect(endConnection);
        QObject::disconnect(settleConnection);
        return done;
    }

    // The records of the connection log, in file order.
    QList<TLogClass> logRecords() const {
        QList<TLogClass> records;
        if (!QFile::exists(QString::fromLatin1(QuorizerLogName))) {
            return records;
        }
        for (const QByteArray& line : readFileBytes(QString::fromLatin1(QuorizerLogName)).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (!trimmed.isEmpty()) {
                TLogClass record;
                if (TLogClass::ReadFields(record, trimmed))
                    records << record;
            }
        }
        return records;
    }

    // The values as the store's file holds them on disk ("Name=value" lines), read raw so that nothing
    // cached in this process stands in for the file.
    QMap<QString, QString> storedValues() const {
        QMap<QString, QString> values;
        if (!QFile::exists(storePath())) {
            return values;
        }
        for (const QByteArray& line : readFileBytes(storePath()).split('\n')) {
            const qsizetype equals = line.indexOf('=');
            if (equals > 0) {
                values.insert(QString::fromLatin1(line.left(equals).trimmed()),
                              QString::fromLatin1(line.mid(equals + 1).trimmed()));
            }
        }
        return values;
    }

    TempCwd cwd;
    FixtureHttpServer server;
    DialogRecorder dialogs;
    ShellRecorder shell;
    // The program's log: it outlives the window.
    ConnectionLog log;
    std::unique_ptr<TfmMain> window;
};

// Runs fn from the event loop and then runs the application's loop until something ends it; gives the
// loop's exit code, or -1 when nothing ended it within the time.
inline int execWith(const std::function<void()>& fn, int timeoutMs = 20000) {
    bool timedOut = false;
    QTimer::singleShot(0, qApp, fn);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [&] {
        timedOut = true;
        QCoreApplication::exit(-1);
    });
    guard.start(timeoutMs);
    const int code = QApplication::exec();
    return timedOut ? -1 : code;
}

// Input as the user gives it, delivered through the application as the window system would.
inline void pressKey(QWidget* widget, Qt::Key key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

inline void typeText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        pressKey(widget, Qt::Key(c.toUpper().unicode()), QString(c));
    }
}

inline void moveMouse(QWidget* widget, QPoint pos) {
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// Shows the window and waits until it is the active one (keyboard focus goes to active windows only).
inline bool showActive(QWidget* window) {
    window->show();
    window->activateWindow();
    return waitUntil([window] { return window->isActiveWindow(); }, 5000);
}
