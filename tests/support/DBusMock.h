// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A private system bus with python3-dbusmock serving NetworkManager (and, on request, ModemManager),
// for tests of the dial-up components and of the windows that use them. Every instance has its own
// bus in its own temporary folder; the destructor ends every process it started. Failures to start
// throw std::runtime_error with what the process printed.
//
// While an instance lives, DBUS_SYSTEM_BUS_ADDRESS points at its bus, so code that first touches
// QDBusConnection::systemBus() afterwards (in this process) talks to the mock.

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class DBusMock {
public:
    // NetworkManager's numbers that tests use.
    enum DeviceType : quint32 { Ethernet = 1, Wifi = 2, Bluetooth = 5, Modem = 8, Adsl = 12, Ppp = 23 };
    enum ActiveState : quint32 { Activating = 1, Activated = 2, Deactivating = 3, Deactivated = 4 };

    struct Bearer {
        bool connected = true;
        std::optional<quint64> downlinkSpeed; // bit/s; none when the modem reports nothing
    };

    DBusMock();
    ~DBusMock();
    DBusMock(const DBusMock&) = delete;
    DBusMock& operator=(const DBusMock&) = delete;

    QString address() const { return m_address; }
    // A connection of the fixture's own to its bus, for the code under test and for the helpers.
    QDBusConnection bus() const;

    void startNetworkManager();
    void startModemManager();
    // SIGSTOP / SIGCONT: a service that holds its name but answers nothing.
    void suspendNetworkManager();
    void resumeNetworkManager();

    // NetworkManager's settings: a connection profile of the given type ("gsm", "pppoe", ...); more
    // settings groups (e.g. {"bluetooth", {{"type", "dun"}}}) may be given. Returns its path.
    QString addConnection(const QString& id, const QString& type,
                          const QMap<QString, QVariantMap>& moreSettings = {});
    // A device with its statistics; udi names its ModemManager modem, if any. Returns its path.
    QString addDevice(const QString& name, quint32 deviceType, const QString& ipInterface = {},
                      const QString& udi = {}, quint64 rxBytes = 0);
    void setRxBytes(const QString& device, quint64 rxBytes);
    // Activates a connection profile on the devices. Returns the active connection's path.
    QString addActiveConnection(const QStringList& devices, const QString& connection, const QString& name,
                                quint32 state = Activated);
    // Profile, modem device and active connection in one go. Returns the active connection's path.
    QString addDialUp(const QString& id, const QString& type = QStringLiteral("gsm"));
    void removeActiveConnection(const QString& device, const QString& active);
    void setActiveState(const QString& active, quint32 state);
    quint32 activeState(const QString& active) const;
    QStringList activeConnections() const;

    // ModemManager: a modem with its bearers. Returns the modem's path (a device's udi).
    QString addModem(const QList<Bearer>& bearers);

private:
    QProcess* startMock(const QStringList& arguments, const QString& name);
    QDBusMessage call(const QString& service, const QString& path, const QString& interface,
                      const QString& method, const QVariantList& arguments) const;
    void addObject(const QString& service, const QString& path, const QString& interface,
                   const QVariantMap& properties) const;

    QTemporaryDir m_dir;
    QString m_address;
    QString m_connectionName;
    std::optional<QByteArray> m_previousAddress;
    std::unique_ptr<QProcess> m_daemon;
    std::unique_ptr<QProcess> m_networkManager;
    std::unique_ptr<QProcess> m_modemManager;
    int m_actives = 0;
    int m_modems = 0;
    int m_bearers = 0;
};

// Runs the event loop until condition holds or timeoutMs has passed; returns the condition.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);
