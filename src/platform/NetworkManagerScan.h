// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Private helpers of the dial-up components: asynchronous bus calls with a short timeout, and one
// pass over NetworkManager's active connections that keeps the point-to-point ones.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <cstddef>
#include <functional>
#include <memory>

namespace NetworkManager {

inline const QString Service = QStringLiteral("org.freedesktop.NetworkManager");
inline const QString ManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
inline const QString ManagerInterface = QStringLiteral("org.freedesktop.NetworkManager");
inline const QString ActiveInterface = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
inline const QString DeviceInterface = QStringLiteral("org.freedesktop.NetworkManager.Device");
inline const QString StatisticsInterface = QStringLiteral("org.freedesktop.NetworkManager.Device.Statistics");
inline const QString SettingsConnectionInterface =
    QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection");

inline constexpr quint32 ActiveStateDeactivated = 4;

// Sends a call without starting its service on demand; handler gets the reply or the error message
// (also when there is no bus) from the event loop, unless context has been destroyed by then.
void callAsync(const QDBusConnection& bus, QDBusMessage call, QObject* context,
               std::function<void(const QDBusMessage&)> handler);

QDBusMessage getProperty(const QString& service, const QString& path, const QString& interface,
                         const QString& name);
QDBusMessage getAllProperties(const QString& service, const QString& path, const QString& interface);

// The first argument of a reply, with a property's variant unwrapped.
QVariant firstArgument(const QDBusMessage& reply);
// a{sv} and ao as they arrive, demarshalled or not.
QVariantMap toMap(const QVariant& value);
QStringList toPaths(const QVariant& value);

// The call went unanswered in time (the service may still act on it).
bool isTimeout(const QDBusMessage& reply);

// One active point-to-point connection.
struct DialUpConnection {
    QString path;
    QString id;
    QStringList devices;
};

// Lists the active point-to-point connections in NetworkManager's order. A connection that cannot be
// read is left out; no service, no bus or a hung service give an empty list.
class NetworkManagerScan : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const QList<DialUpConnection>&)>;

    NetworkManagerScan(const QDBusConnection& bus, QObject* parent);

    // Calls done once, from the event loop, unless this object is destroyed first.
    void start(Done done);

private:
    struct Pass;

    void checkBluetooth(const std::shared_ptr<Pass>& pass, std::size_t slot, DialUpConnection connection,
                        const QString& settingsPath);
    void checkDevices(const std::shared_ptr<Pass>& pass, std::size_t slot, DialUpConnection connection);

    QDBusConnection m_bus;
};

} // namespace NetworkManager
