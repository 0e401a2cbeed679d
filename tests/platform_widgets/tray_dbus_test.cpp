// SPDX-License-Identifier: GPL-3.0-or-later
// The tray icon of a program on a StatusNotifierItem desktop whose watcher (python3-dbusmock on a
// private bus) starts after the program, with the desktop's Activate sent over D-Bus as a panel does.

#include "ChildProcess.h"
#include "XServer.h"

#include "support/DBusMock.h"

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// A watcher with a panel (a host) registered, as KDE Plasma or GNOME's AppIndicator extension has it.
const char WatcherTemplate[] = R"(import dbus
BUS_NAME = 'org.kde.StatusNotifierWatcher'
MAIN_OBJ = '/StatusNotifierWatcher'
MAIN_IFACE = 'org.kde.StatusNotifierWatcher'
SYSTEM_BUS = False

def load(mock, parameters):
    mock.AddProperties(MAIN_IFACE, dbus.Dictionary({
        'IsStatusNotifierHostRegistered': True,
        'ProtocolVersion': dbus.Int32(0),
        'RegisteredStatusNotifierItems': dbus.Array([], signature='s'),
    }, signature='sv'))
    mock.AddMethod(MAIN_IFACE, 'RegisterStatusNotifierItem', 's', '', '')
    mock.AddMethod(MAIN_IFACE, 'RegisterStatusNotifierHost', 's', '', '')
)";

class TrayOnStatusNotifierTest : public ::testing::Test {
protected:
    QString lineStarting(const QString& prefix) { return ::lineStarting(*child, prefix, seen); }

    void TearDown() override {
        if (child) {
            child->closeWriteChannel();
            if (!child->waitForFinished(60000)) {
                child->kill();
                child->waitForFinished();
            }
        }
        watcher.terminate();
        watcher.waitForFinished(10000);
    }

    XServer server;
    DBusMock bus;
    QTemporaryDir dir;
    QProcess watcher;
    std::unique_ptr<QProcess> child;
    QStringList seen;
};

TEST_F(TrayOnStatusNotifierTest, AWatcherThatStartsLaterGetsTheIconAndItsActivateRestores) {
    QString why;
    ASSERT_TRUE(server.start(&why)) << why.toStdString();
    QProcessEnvironment env;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.display()));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    child = startChild(QStringLiteral("tray"), {}, env);
    ASSERT_EQ(QStringLiteral("shown 0"), lineStarting(QStringLiteral("shown")))
        << child->readAllStandardError().toStdString();

    // The desktop's watcher starts after the program.
    const QString templatePath = dir.filePath(QStringLiteral("watcher.py"));
    const QString log = dir.filePath(QStringLiteral("watcher.log"));
    QFile file(templatePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(WatcherTemplate);
    file.close();
    QProcessEnvironment watcherEnv = QProcessEnvironment::systemEnvironment();
    watcherEnv.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    watcher.setProcessEnvironment(watcherEnv);
    watcher.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("-t"), templatePath,
                   QStringLiteral("-l"), log});
    ASSERT_TRUE(watcher.waitForStarted(60000));

    ASSERT_EQ(QStringLiteral("shown 1"), lineStarting(QStringLiteral("shown")))
        << "the icon never reached the watcher: " << seen.join(u'|').toStdString()
        << child->readAllStandardError().toStdString();
    // The icon registered itself with the watcher, under its own name on the bus.
    const QRegularExpression registered(QStringLiteral("RegisterStatusNotifierItem \"([^\"]+)\""));
    QString item;
    for (QDeadlineTimer deadline(60000); item.isEmpty() && !deadline.hasExpired();) {
        child->waitForReadyRead(100);
        QFile written(log);
        if (written.open(QIODevice::ReadOnly)) {
            item = registered.match(QString::fromUtf8(written.readAll())).captured(1);
        }
    }
    ASSERT_FALSE(item.isEmpty()) << "the icon never registered with the watcher";

    // The panel's click: Activate, never a double-click. The click stands for the double-click here.
    QDBusMessage activate = QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                                           QStringLiteral("org.kde.StatusNotifierItem"),
                                                           QStringLiteral("Activate"));
    activate << 10 << 10;
    const QDBusMessage reply = bus.bus().call(activate, QDBus::Block, 60000);
    EXPECT_NE(QDBusMessage::ErrorMessage, reply.type()) << reply.errorMessage().toStdString();
    seen.clear();
    EXPECT_EQ(QStringLiteral("dblclick"), lineStarting(QStringLiteral("dblclick")))
        << seen.join(u'|').toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("click"))) << seen.join(u'|').toStdString();

    // The watcher goes: the icon is no longer shown.
    watcher.terminate();
    ASSERT_TRUE(watcher.waitForFinished(60000));
    EXPECT_EQ(QStringLiteral("shown 0"), lineStarting(QStringLiteral("shown")));
}

} // namespace
