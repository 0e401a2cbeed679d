// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MagRas.h"

#include "platform/AnsiCodec.h"
#include "platform/NetworkManagerScan.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <vector>

using namespace NetworkManager;

namespace {

// Lists the active dial-up connections, hangs them up and sums the link speeds of their modems,
// asking NetworkManager and ModemManager over D-Bus. Both components find the connections with a
// NetworkManagerScan, send further asynchronous calls from the replies and post the end of the
// work to the event loop. Callers that come while a refresh is pending join its callback list.
// Each hang-up and each statistics read has a context object, a child of the component, that its
// calls and timers hang on, so they end with it.
const QString ModemManagerService = QStringLiteral("org.freedesktop.ModemManager1");
const QString ModemManagerRoot = QStringLiteral("/org/freedesktop/ModemManager1/");
const QString ModemInterface = QStringLiteral("org.freedesktop.ModemManager1.Modem");
const QString BearerInterface = QStringLiteral("org.freedesktop.ModemManager1.Bearer");

// Runs the callbacks one by one and stops as soon as one of them has destroyed the component. The list
// is the caller's own, taken from the component before, so that it outlives the component.
template <typename Component>
void runCallbacks(Component* component, const std::vector<std::function<void()>>& callbacks) {
    const QPointer<Component> alive(component);
    for (auto& callback : callbacks) {
        if (!alive) {
            return;
        }
        callback();
    }
}

// Names that come from the bus become file and object paths: only a plain interface name may become
// a folder name, and only a well-formed object path may be asked about.
bool isInterfaceName(const QString& name) {
    // Linux interface names have at most 15 characters; "." and ".." would lead to another folder
    // than an interface's.
    if (name.isEmpty() || name.size() > 15 || name == QLatin1String(".") || name == QLatin1String("..")) {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c == u'/' || c.isSpace() || c.unicode() < 0x21 || c.unicode() > 0x7e;
    });
}

bool isObjectPath(const QString& path) {
    // "/" alone passes, while an empty text, "/a/" and "/a//b" fail.
    if (!path.startsWith(u'/') || (path.size() > 1 && path.endsWith(u'/')) ||
        path.contains(QLatin1String("//"))) {
        return false;
    }
    return std::all_of(path.begin(), path.end(), [](QChar c) {
        return c == u'/' || c == u'_' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
               (c >= u'0' && c <= u'9');
    });
}

// The kernel's live counter; NetworkManager's own may stand still when its refresh is off.
quint64 kernelRxBytes(const QString& interfaceName) {
    if (!isInterfaceName(interfaceName)) {
        return 0;
    }
    QFile file(QStringLiteral("/sys/class/net/") + interfaceName + QStringLiteral("/statistics/rx_bytes"));
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    bool ok = false;
    // 32 bytes are enough for the largest 64-bit count, 20 digits, and its line end. Text that is
    // no number counts as 0, like a file that cannot be opened.
    const quint64 bytes = file.read(32).trimmed().toULongLong(&ok);
    return ok ? bytes : 0;
}

quint64 unsignedValue(const QVariant& value) {
    bool ok = false;
    // Looked at as signed first, so that -1 gives 0 and does not wrap round to
    // 18446744073709551615.
    const qlonglong asSigned = value.toLongLong(&ok);
    if (ok && asSigned < 0) {
        return 0;
    }
    const quint64 asUnsigned = value.toULongLong(&ok);
    return ok ? asUnsigned : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------

struct TMagRasCon::Private {
    struct Entry {
        QString path;
        QByteArray name;
    };
    // The state of one hang-up, shared by its deadline, its polls and the final callback. The
    // context owns the deadline timer and receives the replies, so deleting it ends both, while
    // the shared pointer keeps done alive for the callback.
    struct HangUp {
        QObject* context = nullptr;
        QString path;
        std::function<void()> done;
        bool finished = false;
    };

    explicit Private(const QDBusConnection& connection)
        : bus(connection) {}

    // Gone once its object has gone or reads deactivated; a service that stops answering leaves the
    // wait to its deadline.
    static void pollHangUp(TMagRasCon* q, const std::shared_ptr<HangUp>& wait) {
        callAsync(q->d->bus, getAllProperties(Service, wait->path, ActiveInterface), wait->context,
                  [q, wait](const QDBusMessage& reply) {
                      const bool gone =
                          reply.type() == QDBusMessage::ReplyMessage
                              ? toMap(firstArgument(reply)).value(QStringLiteral("State")).toUInt() ==
                                    ActiveStateDeactivated
                              : !isTimeout(reply);
                      if (gone) {
                          finishHangUp(q, wait);
                      } else {
                          // The next look is planned only after this reply, so the looks of one
                          // hang-up never overlap. With pauses of 50 ms, about 60 of them at most
                          // fit into the 3000 ms deadline.
                          QTimer::singleShot(MagRas::HangUpPollMs, wait->context,
                                             [q, wait] { pollHangUp(q, wait); });
                      }
                  });
    }

    // Ends the wait once; the callback runs from a fresh turn of the event loop, so that it may
    // destroy the component.
    static void finishHangUp(TMagRasCon* q, const std::shared_ptr<HangUp>& wait) {
        // The deadline and a poll may both get here before the context is deleted. A second pass
        // would lower hangUps twice and run done twice.
        if (wait->finished) {
            return;
        }
        wait->finished = true;
        // Deleted later, because this runs inside a timer or reply handler that belongs to the
        // context.
        wait->context->deleteLater();
        // Queued on the component and not on the context: calls queued for an object are dropped
        // when it is deleted, and done would never run.
        QMetaObject::invokeMethod(
            q,
            [q, wait] {
                // Lowered before the signal, so that a slot asking HangingUp() no longer counts
                // this one.
                --q->d->hangUps;
                const QPointer<TMagRasCon> alive(q);
                emit q->HangUpFinished();
                if (alive && wait->done) {
                    wait->done();
                }
            },
            Qt::QueuedConnection);
    }

    QDBusConnection bus;
    QList<Entry> entries;
    // Not null exactly while a refresh is pending; Refreshing() and GetConnections go by it.
    NetworkManagerScan* scan = nullptr;
    std::vector<std::function<void()>> refreshDone;
    // A count and not a flag, since several hang-ups may wait at the same time.
    int hangUps = 0;
};

TMagRasCon::TMagRasCon(QObject* owner)
    : TMagRasCon(QDBusConnection::systemBus(), owner) {}

TMagRasCon::TMagRasCon(const QDBusConnection& bus, QObject* owner)
    : QObject(owner)
    , d(std::make_unique<Private>(bus)) {}

// Defaulted here, where Private is complete; the unique_ptr in the header could not delete it
// there.
TMagRasCon::~TMagRasCon() = default;

void TMagRasCon::GetConnections(std::function<void()> done) {
    if (done) {
        // Stored before the test for a pending refresh, so that a late caller's done runs when
        // that refresh ends.
        d->refreshDone.push_back(std::move(done));
    }
    if (d->scan != nullptr) {
        return;
    }
    d->scan = new NetworkManagerScan(d->bus, this);
    d->scan->start([this](const QList<DialUpConnection>& found) {
        // Finish from a fresh turn of the event loop, so that a callback may destroy this component.
        QMetaObject::invokeMethod(
            this,
            [this, found] {
                // The scan is deleted here and not in its own callback, which would still be
                // running. Until this turn the refresh counts as pending and the old entries stay
                // readable.
                delete d->scan;
                d->scan = nullptr;
                d->entries.clear();
                for (const DialUpConnection& connection : found) {
                    if (d->entries.size() == MagRas::MaxConnections) {
                        break;
                    }
                    // Cut after the encoding, so the limit of 256 counts bytes of the encoded
                    // name.
                    d->entries.append(
                        {connection.path, Ansi::encode(connection.id).left(MagRas::MaxEntryName)});
                }
                // Taken out before anything runs: with scan already null, a callback may call
                // GetConnections again, which starts a new refresh and adds to the emptied list,
                // not to the one being walked.
                auto callbacks = std::move(d->refreshDone);
                d->refreshDone.clear();
                const QPointer<TMagRasCon> alive(this);
                emit ConnectionsRefreshed();
                if (alive) {
                    runCallbacks(this, callbacks);
                }
            },
            Qt::QueuedConnection);
    });
}

bool TMagRasCon::Refreshing() const {
    return d->scan != nullptr;
}

int TMagRasCon::ConnectionCount() const {
    return int(d->entries.size());
}

QByteArray TMagRasCon::EntryName(int i) const {
    if (i < 0 || i >= d->entries.size()) {
        return {};
    }
    return d->entries.at(i).name;
}

// Sends the request to deactivate, then polls the connection until it has gone or the deadline
// passes; finishHangUp ends the wait on every path. The wait is counted at once, so HangingUp() is
// true as soon as this returns.
void TMagRasCon::HangUp(int i, std::function<void()> done) {
    auto wait = std::make_shared<Private::HangUp>();
    wait->context = new QObject(this);
    wait->done = std::move(done);
    ++d->hangUps;

    // A number outside the list still goes through finishHangUp, which takes the count back and
    // runs done.
    if (i < 0 || i >= d->entries.size()) {
        QMetaObject::invokeMethod(
            wait->context, [this, wait] { Private::finishHangUp(this, wait); }, Qt::QueuedConnection);
        return;
    }
    // Copied, because a refresh during the wait replaces the entries and i could then mean another
    // connection.
    wait->path = d->entries.at(i).path;

    // Started before the call goes out, so the time spent waiting for its answer counts towards
    // the 3000 ms too.
    auto* deadline = new QTimer(wait->context);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, wait->context, [this, wait] { Private::finishHangUp(this, wait); });
    deadline->start(MagRas::HangUpTimeoutMs);

    QDBusMessage call = QDBusMessage::createMethodCall(Service, ManagerPath, ManagerInterface,
                                                       QStringLiteral("DeactivateConnection"));
    call << QVariant::fromValue(QDBusObjectPath(wait->path));
    // Whatever the answer, the connection's own state tells when it has gone.
    callAsync(d->bus, call, wait->context,
              [this, wait](const QDBusMessage&) { Private::pollHangUp(this, wait); });
}

bool TMagRasCon::HangingUp() const {
    return d->hangUps > 0;
}

// ---------------------------------------------------------------------------------------------------

struct TMagRasPer::Private {
    explicit Private(const QDBusConnection& connection)
        : bus(connection) {}

    QDBusConnection bus;
    bool started = false;
    // The last finished result, already limited to the signed 32-bit range; it stays readable
    // while a new read is pending.
    qint32 total = 0;
    QObject* read = nullptr; // the pending refresh; its calls die with it
    std::vector<std::function<void()>> readDone;
};

namespace {

// What one adapter contributes: its connect speed when it has received data.
struct AdapterRead {
    QString ipInterface;
    QString udi;
    quint64 rxBytes = 0;
    // Two replies are awaited, the device's properties and its byte counter, and they may come in
    // either order.
    int pending = 2;
};

// Sums the adapters' speeds; calls finished(total) once every adapter has been read.
struct SpeedSum {
    quint64 total = 0;
    // Has to hold the number of adapters before the first add. Each adapter must then add exactly
    // once, with 0 if it has nothing to give, or finished would come too early or not at all.
    int pending = 0;
    std::function<void(quint64)> finished;

    void add(quint64 speed) {
        // Compares with the room that is left, as the sum itself could wrap: with a total 10 below
        // the maximum, a speed of 20 gives the maximum.
        total = speed > std::numeric_limits<quint64>::max() - total ? std::numeric_limits<quint64>::max()
                                                                    : total + speed;
        if (--pending == 0) {
            finished(total);
        }
    }
};

// The fastest connected bearer of a modem stands for the modem's link.
void readModemSpeed(const QDBusConnection& bus, QObject* context, const QString& modem,
                    const std::shared_ptr<SpeedSum>& sum) {
    callAsync(bus, getProperty(ModemManagerService, modem, ModemInterface, QStringLiteral("Bearers")),
              context, [bus, context, sum](const QDBusMessage& reply) {
                  QStringList bearers = toPaths(firstArgument(reply));
                  bearers.erase(std::remove_if(bearers.begin(), bearers.end(),
                                               [](const QString& path) { return !isObjectPath(path); }),
                                bearers.end());
                  if (bearers.isEmpty()) {
                      sum->add(0);
                      return;
                  }
                  struct Fastest {
                      quint64 speed = 0;
                      int pending = 0;
                  };
                  auto fastest = std::make_shared<Fastest>();
                  // Set to the full number before the first call goes out; the reply that brings
                  // it to 0 reports the modem.
                  fastest->pending = int(bearers.size());
                  for (const QString& bearer : bearers) {
                      callAsync(bus, getAllProperties(ModemManagerService, bearer, BearerInterface), context,
                                [sum, fastest](const QDBusMessage& bearerReply) {
                                    const QVariantMap props = toMap(firstArgument(bearerReply));
                                    const QVariant connected = props.value(QStringLiteral("Connected"));
                                    // A bearer that does not say whether it is connected is
                                    // counted; only a clear false leaves it out.
                                    if (!connected.isValid() || connected.toBool()) {
                                        const QVariantMap stats = toMap(props.value(QStringLiteral("Stats")));
                                        // The maximum and not the sum: bearers at 5000000 and
                                        // 20000000 give 20000000 for the modem.
                                        fastest->speed = std::max(
                                            fastest->speed,
                                            unsignedValue(stats.value(QStringLiteral("downlink-speed"))));
                                    }
                                    // Outside the test above, so that an unconnected bearer is
                                    // counted off too and the sum still completes.
                                    if (--fastest->pending == 0) {
                                        sum->add(fastest->speed);
                                    }
                                });
                  }
              });
}

void readAdapter(const QDBusConnection& bus, QObject* context, const QString& device,
                 const std::shared_ptr<SpeedSum>& sum) {
    auto adapter = std::make_shared<AdapterRead>();
    // Runs after each of the two replies and acts on the second, when both the name and the
    // counter are known.
    auto settle = [bus, context, sum, adapter] {
        if (--adapter->pending != 0) {
            return;
        }
        // The larger counter wins, so one that stands still at 0 does not hide data that the other
        // has seen.
        const quint64 received = std::max(adapter->rxBytes, kernelRxBytes(adapter->ipInterface));
        // Only a device whose Udi is a ModemManager object has bearers to ask about. An adapter of
        // another kind, or one that has received nothing, adds 0 so that the sum can finish.
        if (received == 0 || !adapter->udi.startsWith(ModemManagerRoot) || !isObjectPath(adapter->udi)) {
            sum->add(0);
            return;
        }
        readModemSpeed(bus, context, adapter->udi, sum);
    };
    callAsync(bus, getAllProperties(Service, device, DeviceInterface), context,
              [adapter, settle](const QDBusMessage& reply) {
                  const QVariantMap props = toMap(firstArgument(reply));
                  adapter->ipInterface = props.value(QStringLiteral("IpInterface")).toString();
                  adapter->udi = props.value(QStringLiteral("Udi")).toString();
                  settle();
              });
    callAsync(bus, getProperty(Service, device, StatisticsInterface, QStringLiteral("RxBytes")), context,
              [adapter, settle](const QDBusMessage& reply) {
                  adapter->rxBytes = unsignedValue(firstArgument(reply));
                  settle();
              });
}

} // namespace

TMagRasPer::TMagRasPer(QObject* owner)
    : TMagRasPer(QDBusConnection::systemBus(), owner) {}

TMagRasPer::TMagRasPer(const QDBusConnection& bus, QObject* owner)
    : QObject(owner)
    , d(std::make_unique<Private>(bus)) {}

TMagRasPer::~TMagRasPer() = default;

bool TMagRasPer::StartStatistics(bool start, bool /*searchAdapters*/) {
    // Kept even when the bus is not connected: the result is then false, but later reads still
    // try.
    d->started = start;
    if (!start) {
        // Stopping clears the figure at once, without waiting for a read.
        d->total = 0;
    }
    return start && d->bus.isConnected();
}

// Finds the dial-up connections, gathers their devices and sums the speeds of the modems among
// them. Every path ends in finish, which stores the total, emits the signal and runs the waiting
// callbacks.
void TMagRasPer::ReadStatistics(std::function<void()> done) {
    if (done) {
        d->readDone.push_back(std::move(done));
    }
    if (d->read != nullptr) {
        return;
    }
    QObject* read = new QObject(this);
    d->read = read;

    // Finishes from a fresh turn of the event loop, so that a callback may destroy this component.
    auto finish = [this, read](quint64 total) {
        QMetaObject::invokeMethod(
            read,
            [this, read, total] {
                // Cleared before the callbacks, so that one of them may start the next read. The
                // old read object is deleted later, as this very call is running on it, and takes
                // its scan along.
                d->read = nullptr;
                read->deleteLater();
                // Looks at started again, since the statistics may have been stopped during the
                // read; the total is then 0. A sum of 3000000000 is stored as 2147483647.
                d->total =
                    d->started ? qint32(std::min<quint64>(total, std::numeric_limits<qint32>::max())) : 0;
                auto callbacks = std::move(d->readDone);
                d->readDone.clear();
                const QPointer<TMagRasPer> alive(this);
                emit StatisticsRefreshed();
                if (alive) {
                    runCallbacks(this, callbacks);
                }
            },
            Qt::QueuedConnection);
    };

    // When stopped, nothing is asked on the bus, but the signal and the callbacks still come.
    if (!d->started) {
        finish(0);
        return;
    }
    auto* scan = new NetworkManagerScan(d->bus, read);
    scan->start([this, read, finish](const QList<DialUpConnection>& found) {
        QStringList devices;
        for (const DialUpConnection& connection : found) {
            devices << connection.devices;
        }
        // A device that serves two connections would otherwise have its speed added twice.
        devices.removeDuplicates();
        if (devices.isEmpty()) {
            finish(0);
            return;
        }
        auto sum = std::make_shared<SpeedSum>();
        // Set before any adapter is read; the empty list was dealt with above, because without a
        // single add finished would never be called.
        sum->pending = int(devices.size());
        sum->finished = finish;
        for (const QString& device : devices) {
            readAdapter(d->bus, read, device, sum);
        }
    });
}

bool TMagRasPer::Refreshing() const {
    return d->read != nullptr;
}

qint32 TMagRasPer::TotalConnectSpeed() const {
    return d->total;
}
