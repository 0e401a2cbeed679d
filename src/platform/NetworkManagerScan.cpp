// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/NetworkManagerScan.h"

#include "platform/MagRas.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QMetaObject>

#include <memory>
#include <optional>
#include <vector>

namespace NetworkManager {

namespace {

// Finds NetworkManager's active point-to-point connections through asynchronous D-Bus calls.
// start() asks for the list of active connections, gives each path a slot in a shared Pass and
// requests its properties; the connection type then settles the slot at once or sends it through
// checkBluetooth() or checkDevices() for one more round of calls. Every path through the handlers
// must settle its slot exactly once, failures included, because the last settle() is what delivers
// the result. The free functions build the calls, send them and turn replies of unexpected shape
// into empty values, so the handlers can treat those as a connection to drop.
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Connection types that are point-to-point links by nature.
bool isPointToPointType(const QString& type) {
    // Bluetooth is absent because its type alone does not decide the matter: start() sends it to
    // checkBluetooth().
    return type == QLatin1String("gsm") || type == QLatin1String("cdma") || type == QLatin1String("pppoe") ||
           type == QLatin1String("adsl");
}

// Device types of modems, ADSL and PPP links.
bool isPointToPointDevice(quint32 type) {
    return type == 8 || type == 12 || type == 23;
}

// The settings of a connection, a{sa{sv}}.
QMap<QString, QVariantMap> toSettings(const QVariant& value) {
    QMap<QString, QVariantMap> settings;
    // A map nested in a map reaches us still marshalled. Anything else, such as the invalid value
    // of a failed call, gives empty settings.
    if (value.metaType() != QMetaType::fromType<QDBusArgument>()) {
        return settings;
    }
    const QDBusArgument arg = value.value<QDBusArgument>();
    if (arg.currentType() != QDBusArgument::MapType) {
        return settings;
    }
    arg.beginMap();
    while (!arg.atEnd()) {
        QString group;
        QVariantMap entries;
        // Key and value must be read in this order and the entry closed before atEnd() can tell
        // whether another one follows.
        arg.beginMapEntry();
        arg >> group >> entries;
        arg.endMapEntry();
        settings.insert(group, entries);
    }
    arg.endMap();
    return settings;
}

} // namespace

void callAsync(const QDBusConnection& bus, QDBusMessage call, QObject* context,
               std::function<void(const QDBusMessage&)> handler) {
    // Without this the bus could launch the service just to answer a query; now a service that is
    // not running gives an error reply.
    call.setAutoStartService(false);
    if (!bus.isConnected()) {
        const QDBusMessage error =
            call.createErrorReply(QDBusError::Disconnected, QStringLiteral("Not connected to the bus"));
        // Queued, so that the handler never runs inside callAsync(), just as with a real reply.
        // Callers rely on this when they send several calls in a loop over shared state.
        QMetaObject::invokeMethod(
            context, [handler = std::move(handler), error] { handler(error); }, Qt::QueuedConnection);
        return;
    }
    // The context owns the watcher, so destroying the context also drops the pending handler. A
    // call that exceeds the timeout still finishes, with an error message as its reply.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, MagRas::CallTimeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [handler = std::move(handler)](QDBusPendingCallWatcher* finished) {
                         // The watcher is still emitting its signal and its reply is read next, so
                         // it cannot be deleted on the spot.
                         finished->deleteLater();
                         handler(finished->reply());
                     });
}

QDBusMessage getProperty(const QString& service, const QString& path, const QString& interface,
                         const QString& name) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, PropertiesInterface, QStringLiteral("Get"));
    call << interface << name;
    return call;
}

QDBusMessage getAllProperties(const QString& service, const QString& path, const QString& interface) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, PropertiesInterface, QStringLiteral("GetAll"));
    call << interface;
    return call;
}

QVariant firstArgument(const QDBusMessage& reply) {
    // Errors and empty replies become an invalid QVariant, which toMap() and toPaths() turn into
    // empty results.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    QVariant first = reply.arguments().constFirst();
    // Get wraps its value in a variant: a device type 8 arrives as a QDBusVariant holding 8 and
    // leaves as plain 8. The map from GetAll has no such wrapper and passes through unchanged.
    if (first.metaType() == QMetaType::fromType<QDBusVariant>()) {
        return first.value<QDBusVariant>().variant();
    }
    return first;
}

QVariantMap toMap(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const QDBusArgument arg = value.value<QDBusArgument>();
        // The signature is checked first because the cast itself does not report a mismatch to the
        // caller.
        if (arg.currentSignature() != QLatin1String("a{sv}")) {
            return {};
        }
        return qdbus_cast<QVariantMap>(arg);
    }
    return value.toMap();
}

QStringList toPaths(const QVariant& value) {
    QStringList paths;
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const QDBusArgument arg = value.value<QDBusArgument>();
        if (arg.currentSignature() != QLatin1String("ao")) {
            return paths;
        }
        for (const QDBusObjectPath& path : qdbus_cast<QList<QDBusObjectPath>>(arg)) {
            paths << path.path();
        }
    } else if (value.metaType() == QMetaType::fromType<QList<QDBusObjectPath>>()) {
        for (const QDBusObjectPath& path : value.value<QList<QDBusObjectPath>>()) {
            paths << path.path();
        }
    }
    return paths;
}

bool isTimeout(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ErrorMessage) {
        return false;
    }
    const QDBusError::ErrorType type = QDBusError(reply).type();
    // A lapse can be reported under any of these names. Other errors, such as an unknown service,
    // are definite answers and give false.
    return type == QDBusError::NoReply || type == QDBusError::Timeout || type == QDBusError::TimedOut;
}

// The state of one pass: a slot per active connection, filled in as their answers come.
struct NetworkManagerScan::Pass {
    Done done;
    // An empty slot means either not answered yet or dropped; only pending tells the two apart.
    std::vector<std::optional<DialUpConnection>> results;
    int pending = 0;

    // Call once per slot: a second call would bring pending to zero too early, a missing one would
    // keep done from ever running. With three slots answered in the order 2, 0, 1 and slot 1
    // dropped, pending goes 3, 2, 1, 0 and found holds slot 0, then slot 2.
    void settle(std::size_t slot, std::optional<DialUpConnection> connection) {
        results[slot] = std::move(connection);
        if (--pending == 0) {
            QList<DialUpConnection> found;
            for (auto& entry : results) {
                if (entry) {
                    found << std::move(*entry);
                }
            }
            done(found);
        }
    }
};

NetworkManagerScan::NetworkManagerScan(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , m_bus(bus) {}

void NetworkManagerScan::start(Done done) {
    // Each start() has its own Pass, so overlapping passes do not mix. The handlers' captures keep
    // it alive until the last of them is gone.
    auto pass = std::make_shared<Pass>();
    pass->done = std::move(done);

    const QDBusMessage listCall =
        getProperty(Service, ManagerPath, ManagerInterface, QStringLiteral("ActiveConnections"));
    callAsync(m_bus, listCall, this, [this, pass](const QDBusMessage& reply) {
        // A path may be listed only once; a repeat would count one link twice.
        QStringList paths = toPaths(firstArgument(reply));
        paths.removeDuplicates();
        // With no slots settle() would never run, so done is called here. A failed list call also
        // ends up here.
        if (paths.isEmpty()) {
            pass->done({});
            return;
        }
        pass->results.resize(static_cast<size_t>(paths.size()));
        pass->pending = int(paths.size());
        for (qsizetype i = 0; i < paths.size(); ++i) {
            const auto slot = std::size_t(i);
            const QString& path = paths.at(i);
            callAsync(m_bus, getAllProperties(Service, path, ActiveInterface), this,
                      [this, pass, slot, path](const QDBusMessage& activeReply) {
                          // A connection can vanish between the listing and this query; its slot
                          // must still be settled.
                          if (activeReply.type() != QDBusMessage::ReplyMessage) {
                              pass->settle(slot, std::nullopt);
                              return;
                          }
                          const QVariantMap props = toMap(firstArgument(activeReply));
                          // A missing State reads as 0, which differs from ActiveStateDeactivated
                          // (4), so such a connection is kept.
                          if (props.isEmpty() ||
                              props.value(QStringLiteral("State")).toUInt() == ActiveStateDeactivated) {
                              pass->settle(slot, std::nullopt);
                              return;
                          }
                          DialUpConnection connection{path, props.value(QStringLiteral("Id")).toString(),
                                                      toPaths(props.value(QStringLiteral("Devices")))};
                          const QString type = props.value(QStringLiteral("Type")).toString();
                          if (isPointToPointType(type)) {
                              pass->settle(slot, std::move(connection));
                          } else if (type == QLatin1String("bluetooth")) {
                              // A missing property gives an empty path here, which
                              // checkBluetooth() rejects.
                              const QString settingsPath =
                                  props.value(QStringLiteral("Connection")).value<QDBusObjectPath>().path();
                              checkBluetooth(pass, slot, std::move(connection), settingsPath);
                          } else {
                              checkDevices(pass, slot, std::move(connection));
                          }
                      });
        }
    });
}

void NetworkManagerScan::checkBluetooth(const std::shared_ptr<Pass>& pass, std::size_t slot,
                                        DialUpConnection connection, const QString& settingsPath) {
    // D-Bus uses "/" as the customary path for no object, so there are no settings to ask for.
    if (settingsPath.isEmpty() || settingsPath == QLatin1String("/")) {
        pass->settle(slot, std::nullopt);
        return;
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(
        Service, settingsPath, SettingsConnectionInterface, QStringLiteral("GetSettings"));
    callAsync(m_bus, call, this, [pass, slot, connection](const QDBusMessage& reply) mutable {
        // A failed call leaves this invalid; toSettings() then gives an empty map, the lookup
        // finds no "dun" and the connection is dropped.
        const QVariant first = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                                   ? reply.arguments().constFirst()
                                   : QVariant();
        // Only dial-up networking over Bluetooth is a point-to-point link; a personal area network is not.
        const bool dialUp =
            toSettings(first).value(QStringLiteral("bluetooth")).value(QStringLiteral("type")) ==
            QStringLiteral("dun");
        pass->settle(slot, dialUp ? std::optional(std::move(connection)) : std::nullopt);
    });
}

void NetworkManagerScan::checkDevices(const std::shared_ptr<Pass>& pass, std::size_t slot,
                                      DialUpConnection connection) {
    // Without devices no reply would ever settle the slot, and the whole pass would hang.
    if (connection.devices.isEmpty()) {
        pass->settle(slot, std::nullopt);
        return;
    }
    struct Check {
        DialUpConnection connection;
        int pending = 0;
        bool pointToPoint = false;
    };
    auto check = std::make_shared<Check>();
    // The count is taken before the next line moves the connection, and its device list, away.
    check->pending = int(connection.devices.size());
    check->connection = std::move(connection);
    // The loop walks a list that the last reply moves out of check. That is sound only because
    // callAsync() runs no handler before the loop has ended.
    for (const QString& device : check->connection.devices) {
        callAsync(m_bus, getProperty(Service, device, DeviceInterface, QStringLiteral("DeviceType")), this,
                  [pass, slot, check](const QDBusMessage& reply) {
                      const QVariant type = firstArgument(reply);
                      // A device that cannot be read counts as not point-to-point but is still
                      // counted down below.
                      if (type.isValid() && isPointToPointDevice(type.toUInt())) {
                          check->pointToPoint = true;
                      }
                      // One match is enough, yet the slot waits for every device so that it is
                      // settled once. For two devices of types 1 and 8, pending goes 2, 1, 0 and
                      // the connection is kept, whichever reply comes first.
                      if (--check->pending == 0) {
                          pass->settle(slot, check->pointToPoint ? std::optional(std::move(check->connection))
                                                                 : std::nullopt);
                      }
                  });
    }
}

} // namespace NetworkManager
