// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Notifier.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace Cli {

// Asks the desktop's notification service over the session bus to show one message and waits for
// its answer, so a true result means that the service accepted the call.
bool sendNotification(const QString& summary, const QString& body, QString& error) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        const QString reason = bus.lastError().message();
        error =
            QStringLiteral("no session bus") + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The argument types form the call's D-Bus signature, so the zero has to stay unsigned. As an
    // id it replaces no earlier notification, and -1 leaves the display time to the service.
    call << QString::fromLatin1(NotifyAppName) << 0u << QString() << summary << body << QStringList()
         << QVariantMap() << -1;
    const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        error = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
        return false;
    }
    return true;
}

} // namespace Cli
