// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/DBusMock.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Runs a private dbus-daemon with python-dbusmock processes on it and fills them with the network
// objects a test needs. The constructor starts the daemon, reads the address it prints, opens a
// named connection to it and then exports the address to the environment. startMock() launches a
// mock with the same address and returns once its bus name is owned, so a service must be started
// before objects are added to it. The methods that build, change or read mocked objects go through
// call(), which blocks and throws on failure, so a broken setup ends the test where it happens.
// Counters in the instance keep generated names and paths distinct.
const QString NmService = QStringLiteral("org.freedesktop.NetworkManager");
const QString MmService = QStringLiteral("org.freedesktop.ModemManager1");
const QString MmRoot = QStringLiteral("/org/freedesktop/ModemManager1");
const QString MockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
const QString DeviceInterface = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString ActiveInterface = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString StatisticsInterface = QStringLiteral("org.freedesktop.NetworkManager.Device.Statistics");
// Debian's own interpreter: another python3 earlier on PATH may not see the module.
const QString Python = QStringLiteral("/usr/bin/python3");
// Limits a blocking call, so that a helper used on a suspended service throws after five seconds
// instead of hanging the test.
constexpr int CallTimeoutMs = 5000;
// Each wait of the start-up has this limit to itself: the launch of a process, the daemon's
// address, and a mock's bus name.
constexpr int StartTimeoutMs = 10000;

// One entry of AddObject's method table, a(ssss).
struct MockMethod {
    QString name, inSignature, outSignature, code;
};

// The fields must be written in the order in which operator>> reads them; the enclosing structure
// is what turns four strings into one (ssss) entry.
QDBusArgument& operator<<(QDBusArgument& arg, const MockMethod& m) {
    arg.beginStructure();
    arg << m.name << m.inSignature << m.outSignature << m.code;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, MockMethod& m) {
    arg.beginStructure();
    arg >> m.name >> m.inSignature >> m.outSignature >> m.code;
    arg.endStructure();
    return arg;
}

using SettingsMap = QMap<QString, QVariantMap>;

// QtDBus can marshal a type of our own only once it is registered, so the constructor calls this
// before anything is sent. The static initialiser makes later instances skip the work.
void registerTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<MockMethod>();
        qDBusRegisterMetaType<QList<MockMethod>>();
        qDBusRegisterMetaType<SettingsMap>();
        return true;
    }();
    (void)registered;
}

QVariant objectPath(const QString& path) {
    return QVariant::fromValue(QDBusObjectPath(path));
}

// The typed list keeps the signature "ao" even when it is empty, as addDevice() needs for
// AvailableConnections; an empty QVariantList would go out as "av".
QVariant objectPaths(const QStringList& paths) {
    QList<QDBusObjectPath> list;
    for (const QString& p : paths) {
        list << QDBusObjectPath(p);
    }
    return QVariant::fromValue(list);
}

// A (uu) pair, as NetworkManager's StateReason.
QVariant uintPair(quint32 first, quint32 second) {
    // Streaming into a bare QDBusArgument gives the struct its signature from the two quint32
    // values, so no extra type has to be registered.
    QDBusArgument arg;
    arg.beginStructure();
    arg << first << second;
    arg.endStructure();
    return QVariant::fromValue(arg);
}

// Children die with the test process, even when it crashes.
void dieWithParent() {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

// Does nothing for a service that was never started. A process that is still running is first
// continued, in case suspendNetworkManager() left it stopped, then killed and waited for, so that
// the caller can go on to stop the daemon it was connected to.
void stopProcess(std::unique_ptr<QProcess>& process) {
    if (!process) {
        return;
    }
    if (process->state() != QProcess::NotRunning) {
        const qint64 pid = process->processId();
        ::kill(pid_t(pid), SIGCONT);
        process->kill();
        process->waitForFinished(5000);
    }
    process.reset();
}

// Together with the process id this makes connection names unique. Qt keeps connections in a table
// by name for the whole process, so two live mocks sharing a name would share one connection.
std::atomic<int> instances{0};

} // namespace

// The environment is changed as the very last step, so a constructor that throws leaves
// DBUS_SYSTEM_BUS_ADDRESS as it was.
DBusMock::DBusMock() {
    registerTypes();
    if (!m_dir.isValid()) {
        throw std::runtime_error("DBusMock: no temporary folder");
    }
    const QString config = m_dir.filePath(QStringLiteral("system.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        throw std::runtime_error("DBusMock: cannot write the bus configuration");
    }
    // The placeholder becomes the temporary folder, in which the daemon creates its socket. The
    // policy lets any user own any name and exchange any kind of message, so the mocks can take
    // the real service names without an installed policy file.
    file.write(
        QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
)")
            .arg(m_dir.path())
            .toUtf8());
    file.close();

    m_daemon = std::make_unique<QProcess>();
    // The modifier runs in the child between fork and exec, and the setting survives the exec. The
    // kernel ties it to the thread that forked, so the mock should be created on a thread that
    // lives as long as the mock does.
    m_daemon->setChildProcessModifier(dieWithParent);
    // Standard output must carry nothing but the address; standard error stays apart for the
    // exception text.
    m_daemon->setProcessChannelMode(QProcess::SeparateChannels);
    // With --nofork the daemon remains the very process that QProcess started, so its state and a
    // later kill apply to the right one.
    m_daemon->start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                     QStringLiteral("--config-file=") + config});
    if (!m_daemon->waitForStarted(StartTimeoutMs)) {
        throw std::runtime_error("DBusMock: dbus-daemon does not start");
    }
    QByteArray line;
    QElapsedTimer clock;
    clock.start();
    // The address may arrive in pieces, so output is gathered until the newline. The loop also
    // ends when the time is up or the daemon has exited; if nothing was printed by then, the check
    // below throws with the daemon's error output.
    while (!line.contains('\n') && clock.elapsed() < StartTimeoutMs &&
           m_daemon->state() == QProcess::Running) {
        m_daemon->waitForReadyRead(100);
        line += m_daemon->readAllStandardOutput();
    }
    m_address = QString::fromUtf8(line.trimmed());
    if (m_address.isEmpty()) {
        throw std::runtime_error("DBusMock: dbus-daemon gave no address: " +
                                 m_daemon->readAllStandardError().toStdString());
    }

    // The first instance in process 4711 gets "dbusmock-4711-0", the next one "dbusmock-4711-1".
    m_connectionName = QStringLiteral("dbusmock-%1-%2").arg(::getpid()).arg(instances.fetch_add(1));
    if (!QDBusConnection::connectToBus(m_address, m_connectionName).isConnected()) {
        throw std::runtime_error("DBusMock: cannot connect to the private bus");
    }

    // The value is copied because setenv() may invalidate the pointer from getenv(). An empty
    // optional records that the variable was not set, which the destructor must tell apart from a
    // variable set to an empty string.
    if (const char* previous = std::getenv("DBUS_SYSTEM_BUS_ADDRESS")) {
        m_previousAddress = QByteArray(previous);
    }
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.toUtf8().constData(), 1);
}

// The own connection goes first, then the services, and the daemon they use last; the temporary
// folder with the socket is a member and outlives this body. Nested instances must end in reverse
// order: each restores the address it found, so ending the outer one first would finally leave its
// dead address in the environment.
DBusMock::~DBusMock() {
    QDBusConnection::disconnectFromBus(m_connectionName);
    stopProcess(m_modemManager);
    stopProcess(m_networkManager);
    stopProcess(m_daemon);
    if (m_previousAddress) {
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", m_previousAddress->constData(), 1);
    } else {
        ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }
}

// Looks the connection up by name. The result is a light handle to the connection opened by the
// constructor, not a new one.
QDBusConnection DBusMock::bus() const {
    return QDBusConnection(m_connectionName);
}

// The caller owns the returned process. It is a plain pointer until then, so each path that throws
// has to delete it first.
QProcess* DBusMock::startMock(const QStringList& arguments, const QString& name) {
    auto* process = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set explicitly, since the variable of this process names the bus of the newest mock, which
    // need not be this one.
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
    process->setProcessEnvironment(env);
    process->setChildProcessModifier(dieWithParent);
    process->start(Python, QStringList{QStringLiteral("-m"), QStringLiteral("dbusmock")} + arguments);
    if (!process->waitForStarted(StartTimeoutMs)) {
        delete process;
        throw std::runtime_error("DBusMock: python3 does not start");
    }
    // The name is owned when the mock is ready to answer.
    QElapsedTimer clock;
    clock.start();
    QDBusConnectionInterface* daemon = bus().interface();
    while (!daemon->isServiceRegistered(name).value()) {
        if (process->state() != QProcess::Running || clock.elapsed() > StartTimeoutMs) {
            // Waiting for the end also collects what the process wrote to standard error, so it
            // has to come before the output is read for the message.
            process->kill();
            process->waitForFinished(5000);
            const std::string output = process->readAllStandardError().toStdString();
            delete process;
            throw std::runtime_error("DBusMock: " + name.toStdString() + " did not come up: " + output);
        }
        QThread::msleep(10);
    }
    return process;
}

// The template brings its own objects and methods; AddConnection and AddActiveConnection, used
// further down, are served by it.
void DBusMock::startNetworkManager() {
    m_networkManager.reset(
        startMock({QStringLiteral("--template"), QStringLiteral("networkmanager")}, NmService));
}

// No template here: the mock starts with just the root object, and addModem() adds the rest. The
// three values are bus name, object path and interface, the last being spelled like the name.
void DBusMock::startModemManager() {
    m_modemManager.reset(startMock({QStringLiteral("--system"), MmService, MmRoot, MmService}, MmService));
}

void DBusMock::suspendNetworkManager() {
    if (m_networkManager) {
        ::kill(pid_t(m_networkManager->processId()), SIGSTOP);
    }
}

void DBusMock::resumeNetworkManager() {
    if (m_networkManager) {
        ::kill(pid_t(m_networkManager->processId()), SIGCONT);
    }
}

// Blocks without running the event loop, so signals caused by the call reach their receivers only
// when the loop runs again, for example in waitUntil(). An error reply and a timeout both throw.
QDBusMessage DBusMock::call(const QString& service, const QString& path, const QString& interface,
                            const QString& method, const QVariantList& arguments) const {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    const QDBusMessage reply = bus().call(message, QDBus::Block, CallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        throw std::runtime_error("DBusMock: " + method.toStdString() + " on " + path.toStdString() +
                                 " failed: " + reply.errorName().toStdString() + ": " +
                                 reply.errorMessage().toStdString());
    }
    return reply;
}

void DBusMock::addObject(const QString& service, const QString& path, const QString& interface,
                         const QVariantMap& properties) const {
    // AddObject is called on an object that already exists in the service concerned, which is a
    // different path for each of the two.
    const QString root = service == NmService ? QStringLiteral("/org/freedesktop") : MmRoot;
    call(service, root, MockInterface, QStringLiteral("AddObject"),
         {path, interface, properties, QVariant::fromValue(QList<MockMethod>{})});
}

QString DBusMock::addConnection(const QString& id, const QString& type,
                                const QMap<QString, QVariantMap>& moreSettings) {
    SettingsMap settings = moreSettings;
    // The caller's other groups and other "connection" keys are kept, while id, type and uuid
    // given there are overwritten. A fresh uuid keeps two profiles with the same id apart.
    settings[QStringLiteral("connection")].insert(
        {{QStringLiteral("id"), id},
         {QStringLiteral("type"), type},
         {QStringLiteral("uuid"), QUuid::createUuid().toString(QUuid::WithoutBraces)}});
    const QDBusMessage reply = call(NmService, QStringLiteral("/org/freedesktop/NetworkManager/Settings"),
                                    QStringLiteral("org.freedesktop.NetworkManager.Settings"),
                                    QStringLiteral("AddConnection"), {QVariant::fromValue(settings)});
    return reply.arguments().value(0).value<QDBusObjectPath>().path();
}

// The name becomes the last element of an object path, so only letters, digits and underscores
// will do; D-Bus rejects "modem-0".
QString DBusMock::addDevice(const QString& name, quint32 deviceType, const QString& ipInterface,
                            const QString& udi, quint64 rxBytes) {
    const QString path = QStringLiteral("/org/freedesktop/NetworkManager/Devices/") + name;
    // The numbers are wrapped as quint32 because a plain int would travel as "i" instead of "u".
    // The first half of StateReason repeats State, and the path "/" stands for no active
    // connection.
    addObject(NmService, path, DeviceInterface,
              {{QStringLiteral("DeviceType"), QVariant::fromValue(deviceType)},
               {QStringLiteral("State"), QVariant::fromValue(quint32(30))},
               {QStringLiteral("StateReason"), uintPair(30, 0)},
               {QStringLiteral("ActiveConnection"), objectPath(QStringLiteral("/"))},
               {QStringLiteral("AvailableConnections"), objectPaths({})},
               {QStringLiteral("Interface"), name},
               {QStringLiteral("IpInterface"), ipInterface},
               {QStringLiteral("Udi"), udi.isEmpty() ? path : udi}});
    // AddObject gives an object one interface, so the statistics follow as a second one on the
    // same path.
    call(NmService, path, MockInterface, QStringLiteral("AddProperties"),
         {StatisticsInterface,
          QVariantMap{{QStringLiteral("RxBytes"), QVariant::fromValue(rxBytes)},
                      {QStringLiteral("TxBytes"), QVariant::fromValue(quint64(0))},
                      {QStringLiteral("RefreshRateMs"), QVariant::fromValue(quint32(0))}}});
    return path;
}

void DBusMock::setRxBytes(const QString& device, quint64 rxBytes) {
    call(NmService, device, MockInterface, QStringLiteral("UpdateProperties"),
         {StatisticsInterface, QVariantMap{{QStringLiteral("RxBytes"), QVariant::fromValue(rxBytes)}}});
}

QString DBusMock::addActiveConnection(const QStringList& devices, const QString& connection,
                                      const QString& name, quint32 state) {
    const QDBusMessage reply = call(
        NmService, QStringLiteral("/org/freedesktop"), MockInterface, QStringLiteral("AddActiveConnection"),
        {devices, connection, QStringLiteral("/"), name, QVariant::fromValue(state)});
    // Counted only after the call succeeded, and never lowered by removeActiveConnection(), so
    // addDialUp() does not reuse a number.
    ++m_actives;
    return reply.arguments().value(0).toString();
}

QString DBusMock::addDialUp(const QString& id, const QString& type) {
    // Read before addActiveConnection() raises the counter, so device and connection share it:
    // modem0 with dialup0, then modem1 with dialup1.
    const QString suffix = QString::number(m_actives);
    const QString device = addDevice(QStringLiteral("modem") + suffix, Modem);
    return addActiveConnection({device}, addConnection(id, type), QStringLiteral("dialup") + suffix);
}

void DBusMock::removeActiveConnection(const QString& device, const QString& active) {
    call(NmService, QStringLiteral("/org/freedesktop"), MockInterface,
         QStringLiteral("RemoveActiveConnection"), {device, active});
}

// The value is wrapped in QDBusVariant so that it is sent as a variant holding a "u", not as a
// bare number.
void DBusMock::setActiveState(const QString& active, quint32 state) {
    call(NmService, QStringLiteral("/org/freedesktop"), MockInterface, QStringLiteral("SetProperty"),
         {active, ActiveInterface, QStringLiteral("State"),
          QVariant::fromValue(QDBusVariant(QVariant::fromValue(state)))});
}

// The property arrives inside a variant, which has to be unwrapped before the conversion. A path
// that no longer exists throws in call() and does not read as state 0.
quint32 DBusMock::activeState(const QString& active) const {
    const QDBusMessage reply = call(NmService, active, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {ActiveInterface, QStringLiteral("State")});
    return reply.arguments().value(0).value<QDBusVariant>().variant().toUInt();
}

QStringList DBusMock::activeConnections() const {
    const QDBusMessage reply = call(NmService, QStringLiteral("/org/freedesktop/NetworkManager"),
                                    QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                    {NmService, QStringLiteral("ActiveConnections")});
    QStringList paths;
    const QVariant value = reply.arguments().value(0).value<QDBusVariant>().variant();
    // A list inside a variant can arrive still marshalled as a QDBusArgument; qdbus_cast decodes
    // it.
    for (const QDBusObjectPath& p : qdbus_cast<QList<QDBusObjectPath>>(value)) {
        paths << p.path();
    }
    return paths;
}

// Bearers are created first, since the modem's property lists their paths. Their numbers run on
// across modems: with two bearers on the first modem, the second modem's first bearer is Bearer/2.
QString DBusMock::addModem(const QList<Bearer>& bearers) {
    QStringList bearerPaths;
    for (const Bearer& bearer : bearers) {
        const QString path = MmRoot + QStringLiteral("/Bearer/") + QString::number(m_bearers++);
        QVariantMap stats;
        // Without a speed the key is left out altogether, so the reader meets a missing entry and
        // not a speed of 0.
        if (bearer.downlinkSpeed) {
            stats.insert(QStringLiteral("downlink-speed"), QVariant::fromValue(*bearer.downlinkSpeed));
        }
        addObject(MmService, path, QStringLiteral("org.freedesktop.ModemManager1.Bearer"),
                  {{QStringLiteral("Connected"), bearer.connected},
                   {QStringLiteral("Interface"), QStringLiteral("wwan0")},
                   {QStringLiteral("Stats"), stats}});
        bearerPaths << path;
    }
    const QString modem = MmRoot + QStringLiteral("/Modem/") + QString::number(m_modems++);
    addObject(MmService, modem, QStringLiteral("org.freedesktop.ModemManager1.Modem"),
              {{QStringLiteral("Bearers"), objectPaths(bearerPaths)}});
    return modem;
}

// The condition is evaluated repeatedly, every 5 ms, and so must bear being called often. It is
// asked once more at the end, and that answer is returned: one that came true at the last moment
// counts, one that has turned false again does not.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    if (condition()) {
        return true;
    }
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition()) {
            loop.quit();
        }
    });
    poll.start(5);
    // The loop is the timer's context object, so a pending shot is dropped when the function
    // returns early and the loop is destroyed.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return condition();
}
