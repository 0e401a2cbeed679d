// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MagRas.h"

#include "support/DBusMock.h"

#include <QDBusConnection>
#include <QFile>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

using ::testing::ElementsAreArray;

namespace {

// Takes the names through the same index that HangUp uses, so a position in this list is also the
// entry to hang up.
QList<QByteArray> entryNames(const TMagRasCon& con) {
    QList<QByteArray> names;
    for (int i = 0; i < con.ConnectionCount(); ++i) {
        names << con.EntryName(i);
    }
    return names;
}

// Refreshes the list and waits for it; the callback must not run before the call has returned.
void refresh(TMagRasCon& con) {
    bool done = false;
    // The callback comes from the event loop, which runs inside waitUntil. Callers can therefore
    // finish their own work after the call before the result arrives.
    con.GetConnections([&] { done = true; });
    EXPECT_FALSE(done) << "the refresh reported back before returning";
    EXPECT_TRUE(waitUntil([&] { return done; })) << "the refresh never ended";
}

// Returns the total as it stands after a completed read. StartStatistics(true, true) has to come
// first, or the result is 0.
qint32 readSpeed(TMagRasPer& per) {
    bool done = false;
    per.ReadStatistics([&] { done = true; });
    EXPECT_FALSE(done) << "the read reported back before returning";
    EXPECT_TRUE(waitUntil([&] { return done; })) << "the read never ended";
    return per.TotalConnectSpeed();
}

void hangUp(TMagRasCon& con, int i) {
    bool done = false;
    con.HangUp(i, [&] { done = true; });
    EXPECT_FALSE(done) << "the hang-up reported back before returning";
    // The flag is up as soon as the call returns and down again once the callback has run, also
    // when the entry does not exist or the connection stays.
    EXPECT_TRUE(con.HangingUp());
    EXPECT_TRUE(waitUntil([&] { return done; })) << "the hang-up never ended";
    EXPECT_FALSE(con.HangingUp());
}

// --- which connections are listed, in which order, under which names -------------------------------

struct Link {
    QString id;
    QString type;
    quint32 deviceType = 0; // 0: no device attached
    quint32 state = DBusMock::Activated;
    // Tells a dial-up phone link ("dun") from a network one ("panu"); when empty, the connection
    // gets no bluetooth settings.
    QString bluetoothType = {};
};

// The links are added to the mock in this order, and expected holds the names in the order they
// must be listed, as single-byte text rather than UTF-8.
struct ListCase {
    const char* label;
    std::vector<Link> links;
    std::vector<QByteArray> expected;
};

// Two more than the list takes, so that Link 8 and Link 9 have to be left out.
std::vector<Link> tenMobiles() {
    std::vector<Link> links;
    for (int i = 0; i < 10; ++i) {
        links.push_back({QStringLiteral("Link %1").arg(i), QStringLiteral("gsm"), DBusMock::Modem});
    }
    return links;
}

// Either the type or the device can qualify a link: "PPPoE alone" is listed without a device and
// "Modem as wired" despite its wired type, while "Generic alone" has neither in its favour. Links
// that are coming up or going down still count; deactivated ones do not. Names become one byte per
// character, ü as FC and € as 80, with ? for Ω, which has no byte there. A name of 300 characters
// is cut to 256, and an empty name keeps its place.
const ListCase listCases[] = {
    {"PointToPointKindsInNetworkManagerOrder",
     {{"My Mobile", "gsm", DBusMock::Modem},
      {"Wired connection 1", "802-3-ethernet", DBusMock::Ethernet},
      {"DSL", "pppoe", DBusMock::Ppp},
      {"Home", "802-11-wireless", DBusMock::Wifi},
      {"CDMA", "cdma", DBusMock::Modem},
      {"ADSL", "adsl", DBusMock::Adsl},
      {"Phone DUN", "bluetooth", DBusMock::Bluetooth, DBusMock::Activated, "dun"},
      {"Phone PAN", "bluetooth", DBusMock::Bluetooth, DBusMock::Activated, "panu"}},
     {"My Mobile", "DSL", "CDMA", "ADSL", "Phone DUN"}},
    {"OtherKindsByTheirDevice",
     {{"Generic PPP", "generic", DBusMock::Ppp},
      {"Generic wired", "generic", DBusMock::Ethernet},
      {"Generic alone", "generic"},
      {"PPPoE alone", "pppoe"},
      {"Modem as wired", "802-3-ethernet", DBusMock::Modem}},
     {"Generic PPP", "PPPoE alone", "Modem as wired"}},
    {"AtMostEight",
     tenMobiles(),
     {"Link 0", "Link 1", "Link 2", "Link 3", "Link 4", "Link 5", "Link 6", "Link 7"}},
    {"DeactivatedLeftOut",
     {{"Gone", "gsm", DBusMock::Modem, DBusMock::Deactivated},
      {"Coming", "gsm", DBusMock::Modem, DBusMock::Activating},
      {"Going", "gsm", DBusMock::Modem, DBusMock::Deactivating}},
     {"Coming", "Going"}},
    {"NamesAsWindowsText",
     {{QString::fromUtf8("Mobil D\u00fcsseldorf \u20ac"), "gsm", DBusMock::Modem},
      {"", "gsm", DBusMock::Modem},
      {QString(300, u'x'), "gsm", DBusMock::Modem},
      {QString::fromUtf8("\u03a9 net"), "gsm", DBusMock::Modem}},
     {QByteArray("Mobil D\xfc"
                 "sseldorf \x80"),
      "", QByteArray(256, 'x'), "? net"}},
};

class ConnectionList : public ::testing::TestWithParam<ListCase> {};

TEST_P(ConnectionList, ListsThePointToPointConnections) {
    DBusMock mock;
    mock.startNetworkManager();
    // Numbers the devices and active connections so that no two share a name in the mock.
    int n = 0;
    for (const Link& link : GetParam().links) {
        QMap<QString, QVariantMap> more;
        if (!link.bluetoothType.isEmpty()) {
            more[QStringLiteral("bluetooth")] = {{QStringLiteral("type"), link.bluetoothType}};
        }
        QStringList devices;
        // Without a device the connection gets an empty device list, which leaves its type as the
        // sole thing to judge it by.
        if (link.deviceType != 0) {
            devices << mock.addDevice(QStringLiteral("dev%1").arg(n), link.deviceType);
        }
        mock.addActiveConnection(devices, mock.addConnection(link.id, link.type, more),
                                 QStringLiteral("ac%1").arg(n), link.state);
        ++n;
    }

    TMagRasCon con(mock.bus(), nullptr);
    // Construction alone lists nothing, even with the service already running; the list is filled
    // by a refresh.
    EXPECT_EQ(con.ConnectionCount(), 0);
    refresh(con);
    EXPECT_THAT(entryNames(con), ElementsAreArray(GetParam().expected));
    // An index just past the end or below zero yields an empty name instead of failing. A
    // connection without an id also has an empty name, so the count, not the name, tells where the
    // list ends.
    EXPECT_EQ(con.EntryName(con.ConnectionCount()), QByteArray());
    EXPECT_EQ(con.EntryName(-1), QByteArray());
}

INSTANTIATE_TEST_SUITE_P(DialUp, ConnectionList, ::testing::ValuesIn(listCases),
                         [](const auto& tested) { return std::string(tested.param.label); });

// --- nothing to ask: every call still ends, with an empty list and no speed ---------------------------

enum class Outage { NoBus, NoService, HungService };

class Unreachable : public ::testing::TestWithParam<Outage> {};

TEST_P(Unreachable, GivesAnEmptyListAndNoSpeed) {
    // Stays empty for NoBus, so that no mock runs at all. NoService has the mock's bus but no
    // network service on it.
    std::optional<DBusMock> mock;
    // A connection needs a name to be constructed; this unconnected one is replaced in both
    // branches below.
    QDBusConnection bus(QStringLiteral("none"));
    QTemporaryDir dir;
    if (GetParam() == Outage::NoBus) {
        // The directory is new and empty, so no socket exists at this path and connecting fails at
        // once.
        bus = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("none")), QStringLiteral("nobus"));
        ASSERT_FALSE(bus.isConnected());
    } else {
        mock.emplace();
        bus = mock->bus();
    }
    TMagRasCon con(bus, nullptr);
    TMagRasPer per(bus, nullptr);
    // With statistics switched off the speed would be 0 anyway; switching them on makes the 0 at
    // the end a result of the outage.
    per.StartStatistics(true, true);

    // The service answers first and hangs afterwards, so there is a listed connection and a speed
    // of 7200000 to lose. The checks at the end then prove that failed calls clear old results
    // rather than keep them.
    if (GetParam() == Outage::HungService) {
        mock->startNetworkManager();
        mock->startModemManager();
        const QString modem = mock->addModem({{true, 7200000}});
        const QString device = mock->addDevice(QStringLiteral("wwan0"), DBusMock::Modem, {}, modem, 4096);
        mock->addActiveConnection({device},
                                  mock->addConnection(QStringLiteral("My Mobile"), QStringLiteral("gsm")),
                                  QStringLiteral("0"));
        refresh(con);
        ASSERT_EQ(con.ConnectionCount(), 1);
        ASSERT_EQ(readSpeed(per), 7200000);
        mock->suspendNetworkManager();
    }

    // All at once, as a tick and a click might.
    bool listed = false, read = false, hungUp = false;
    con.GetConnections([&] { listed = true; });
    per.ReadStatistics([&] { read = true; });
    // In the hung case entry 0 is a listed connection when this is called; in the other two there
    // is none. The callback has to come either way.
    con.HangUp(0, [&] { hungUp = true; });
    EXPECT_TRUE(waitUntil([&] { return listed && read && hungUp; }));
    EXPECT_EQ(con.ConnectionCount(), 0);
    EXPECT_EQ(con.EntryName(0), QByteArray());
    EXPECT_EQ(per.TotalConnectSpeed(), 0);
}

INSTANTIATE_TEST_SUITE_P(DialUp, Unreachable,
                         ::testing::Values(Outage::NoBus, Outage::NoService, Outage::HungService),
                         [](const auto& tested) {
                             switch (tested.param) {
                             case Outage::NoBus:
                                 return std::string("NoBus");
                             case Outage::NoService:
                                 return std::string("NoService");
                             case Outage::HungService:
                                 return std::string("HungService");
                             }
                             // None of the three outages gets here; it gives the function a result
                             // on the path after the switch.
                             return std::string();
                         });

// --- refreshes do not overlap ---------------------------------------------------------------------

TEST(DialUp, RefreshesRequestedWhilePendingShareOne) {
    DBusMock mock;
    mock.startNetworkManager();
    mock.addDialUp(QStringLiteral("My Mobile"));
    TMagRasCon con(mock.bus(), nullptr);
    TMagRasPer per(mock.bus(), nullptr);
    per.StartStatistics(true, true);
    int refreshed = 0, read = 0;
    // The signals count finished refreshes, while done below counts callbacks. Comparing the two
    // shows whether requests were merged.
    QObject::connect(&con, &TMagRasCon::ConnectionsRefreshed, &con, [&] { ++refreshed; });
    QObject::connect(&per, &TMagRasPer::StatisticsRefreshed, &per, [&] { ++read; });

    int done = 0;
    // Four requests, two to each component, the second while the first is pending. The four
    // callbacks must run, yet each component may report just one refresh: a caller that joins late
    // is served by the one under way.
    con.GetConnections([&] { ++done; });
    EXPECT_TRUE(con.Refreshing());
    con.GetConnections([&] { ++done; });
    per.ReadStatistics([&] { ++done; });
    per.ReadStatistics([&] { ++done; });
    EXPECT_TRUE(per.Refreshing());
    ASSERT_TRUE(waitUntil([&] { return done == 4; }));
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(read, 1);
    EXPECT_FALSE(con.Refreshing());
    EXPECT_FALSE(per.Refreshing());
    EXPECT_THAT(entryNames(con), ElementsAreArray({QByteArray("My Mobile")}));
}

// --- hang-up --------------------------------------------------------------------------------------

struct HangUpCase {
    const char* label;
    // Without devices the mock keeps the connection active whatever it is asked, which is how the
    // case that runs into the deadline is made.
    bool devices; // the mock only acts on connections through devices
    int entry;
    std::vector<QByteArray> remaining;
};

// Entries count from 0, so 1 closes "Second" and 3 is one past the end. Giving up and having no
// such entry look alike to the caller: the callback comes and the list is unchanged.
const HangUpCase hangUpCases[] = {
    {"ClosesTheChosenConnection", true, 1, {"First", "Third"}},
    {"FirstOfSeveral", true, 0, {"Second", "Third"}},
    // Nothing goes: the wait ends at its deadline.
    {"GivesUpOnAConnectionThatStays", false, 0, {"First", "Second", "Third"}},
    {"NoSuchEntry", true, 3, {"First", "Second", "Third"}},
};

class HangUp : public ::testing::TestWithParam<HangUpCase> {};

TEST_P(HangUp, EndsOnceTheConnectionHasGone) {
    DBusMock mock;
    mock.startNetworkManager();
    QStringList paths;
    int n = 0;
    for (const char* id : {"First", "Second", "Third"}) {
        QStringList devices;
        if (GetParam().devices) {
            devices << mock.addDevice(QStringLiteral("modem%1").arg(n), DBusMock::Modem);
        }
        // The paths are kept in the order of the list, so the same index names the entry and its
        // path.
        paths << mock.addActiveConnection(
            devices, mock.addConnection(QString::fromLatin1(id), QStringLiteral("gsm")), QString::number(n));
        ++n;
    }
    TMagRasCon con(mock.bus(), nullptr);
    refresh(con);
    ASSERT_EQ(con.ConnectionCount(), 3);

    hangUp(con, GetParam().entry);
    QStringList expectedPaths = paths;
    // A path is removed only if the case expects a connection to go; for NoSuchEntry, index 3
    // would be out of range here.
    if (GetParam().remaining.size() < 3) {
        expectedPaths.removeAt(GetParam().entry);
    }
    // The mock's own list is checked before the component's, so a connection closed by mistake
    // shows up even if the component were to list the right names.
    EXPECT_EQ(mock.activeConnections(), expectedPaths);
    refresh(con);
    EXPECT_THAT(entryNames(con), ElementsAreArray(GetParam().remaining));
}

TEST(DialUp, HangUpWaitsForTheConnectionToGo) {
    DBusMock mock;
    mock.startNetworkManager();
    // Without a device the mock leaves the connection alone; it goes a little later, as a real one does.
    const QString active = mock.addActiveConnection(
        {}, mock.addConnection(QStringLiteral("Slow"), QStringLiteral("pppoe")), QStringLiteral("0"));
    TMagRasCon con(mock.bus(), nullptr);
    refresh(con);
    ASSERT_EQ(con.ConnectionCount(), 1);

    // Records the state at the moment of the callback. Reading it after the wait could hide a
    // hang-up that reported too early.
    std::optional<quint32> stateWhenDone;
    con.HangUp(0, [&] { stateWhenDone = mock.activeState(active); });
    // The connection is active for 200 ms, deactivating for another 100 ms and gone after about
    // 300 ms. A hang-up that took the request or the first change of state for the end would
    // record one of the earlier states. The timers belong to con and do not fire once it is
    // destroyed.
    QTimer::singleShot(200, &con, [&] {
        mock.setActiveState(active, DBusMock::Deactivating);
        QTimer::singleShot(100, &con, [&] { mock.setActiveState(active, DBusMock::Deactivated); });
    });
    ASSERT_TRUE(waitUntil([&] { return stateWhenDone.has_value(); }));
    EXPECT_EQ(*stateWhenDone, quint32(DBusMock::Deactivated));
    refresh(con);
    EXPECT_EQ(con.ConnectionCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(DialUp, HangUp, ::testing::ValuesIn(hangUpCases),
                         [](const auto& tested) { return std::string(tested.param.label); });

// --- total connect speed --------------------------------------------------------------------------

struct Adapter {
    // The count that the device reports over the bus; the kernel's count for ipInterface is
    // separate and can make an adapter count when this is 0.
    quint64 rxBytes;
    std::vector<DBusMock::Bearer> bearers; // empty: no modem behind the device
    QString type = QStringLiteral("gsm");
    quint32 deviceType = DBusMock::Modem;
    QString ipInterface = {};
};

// One adapter becomes one device with one active connection; expected is the total in bit/s after
// a single read.
struct SpeedCase {
    const char* label;
    std::vector<Adapter> adapters;
    qint32 expected;
    bool modemManager = true;
};

// SumOverAdaptersThatReceived adds 7200000 and 21600000 and leaves out the modem with 0 bytes.
// Within one modem the fastest connected bearer counts, so 1000000 and 2000000 give 2000000, not
// 3000000. Three times 1500000000 is 4500000000, beyond even an unsigned 32-bit number, where it
// would wrap to 205032704; the total stops at 2147483647 instead. "../net/lo" would lead to the
// loopback counter if it were pasted into a path, and so has to count as nothing received.
const SpeedCase speedCases[] = {
    {"NothingReceivedYet", {{0, {{true, 7200000}}}}, 0},
    {"OneModem", {{1000, {{true, 7200000}}}}, 7200000},
    {"SumOverAdaptersThatReceived",
     {{1, {{true, 7200000}}}, {5, {{true, 21600000}}}, {0, {{true, 100000000}}}},
     28800000},
    {"ModemReportsNoSpeed", {{10, {{true, std::nullopt}}}}, 0},
    {"NoModemBehindTheDevice", {{10, {}, "pppoe", DBusMock::Ppp}}, 0},
    {"OnlyConnectedBearers", {{10, {{false, 50000000}, {true, 3600000}}}}, 3600000},
    {"FastestBearerStandsForTheModem", {{10, {{true, 1000000}, {true, 2000000}}}}, 2000000},
    {"WiredLinksDoNotCount", {{10, {{true, 100000000}}, "802-3-ethernet", DBusMock::Ethernet}}, 0},
    {"KernelCounterCounts", {{0, {{true, 1000000}}, "gsm", DBusMock::Modem, "lo"}}, 1000000},
    {"InterfaceNameIsNoPath", {{0, {{true, 1000000}}, "gsm", DBusMock::Modem, "../net/lo"}}, 0},
    {"BeyondTheSigned32BitRange",
     {{1, {{true, 1500000000}}}, {1, {{true, 1500000000}}}, {1, {{true, 1500000000}}}},
     std::numeric_limits<qint32>::max()},
    {"NoModemManager", {{10, {{true, 7200000}}}}, 0, false},
};

// The loopback device has received something: one datagram to ourselves.
bool loopbackHasReceived() {
    QUdpSocket receiver, sender;
    // Port 0 lets the system choose a free port. If binding fails, the counter is still read,
    // since earlier traffic may have raised it.
    if (receiver.bind(QHostAddress::LocalHost, 0)) {
        sender.writeDatagram(QByteArray("x"), QHostAddress::LocalHost, receiver.localPort());
        receiver.waitForReadyRead(1000);
    }
    QFile counter(QStringLiteral("/sys/class/net/lo/statistics/rx_bytes"));
    // A counter file that cannot be opened gives false, just like a count of 0, and the case that
    // depends on it is skipped.
    return counter.open(QIODevice::ReadOnly) && counter.readAll().trimmed().toULongLong() > 0;
}

class TotalConnectSpeed : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(TotalConnectSpeed, SumsTheAdaptersThatReceivedData) {
    const SpeedCase& c = GetParam();
    for (const Adapter& a : c.adapters) {
        // Just the case that expects loopback traffic to count needs the counter. The one with
        // "../net/lo" expects 0 and runs on any machine.
        if (a.ipInterface == QLatin1String("lo") && !loopbackHasReceived()) {
            GTEST_SKIP() << "this machine has no loopback counter to read";
        }
    }
    DBusMock mock;
    mock.startNetworkManager();
    if (c.modemManager) {
        mock.startModemManager();
    }
    int n = 0;
    for (const Adapter& a : c.adapters) {
        QString udi;
        if (!a.bearers.empty()) {
            // Without ModemManager the device still names a modem, but no service answers for it.
            // This differs from an empty udi, where the device has no modem to ask about.
            udi = c.modemManager ? mock.addModem(QList<DBusMock::Bearer>(a.bearers.begin(), a.bearers.end()))
                                 : QStringLiteral("/org/freedesktop/ModemManager1/Modem/%1").arg(n);
        }
        const QString device =
            mock.addDevice(QStringLiteral("dev%1").arg(n), a.deviceType, a.ipInterface, udi, a.rxBytes);
        mock.addActiveConnection({device}, mock.addConnection(QStringLiteral("Link %1").arg(n), a.type),
                                 QString::number(n));
        ++n;
    }

    TMagRasPer per(mock.bus(), nullptr);
    EXPECT_TRUE(per.StartStatistics(true, true));
    // Starting the statistics measures nothing yet: the total stays 0 until a read has finished.
    EXPECT_EQ(per.TotalConnectSpeed(), 0);
    EXPECT_EQ(readSpeed(per), c.expected);
}

INSTANTIATE_TEST_SUITE_P(DialUp, TotalConnectSpeed, ::testing::ValuesIn(speedCases),
                         [](const auto& tested) { return std::string(tested.param.label); });

TEST(DialUp, SpeedFollowsTheStatisticsAndStopsWithThem) {
    DBusMock mock;
    mock.startNetworkManager();
    mock.startModemManager();
    const QString device =
        mock.addDevice(QStringLiteral("wwan0"), DBusMock::Modem, {}, mock.addModem({{true, 7200000}}), 0);
    mock.addActiveConnection({device}, mock.addConnection(QStringLiteral("My Mobile"), QStringLiteral("gsm")),
                             QStringLiteral("0"));
    TMagRasPer per(mock.bus(), nullptr);
    per.StartStatistics(true, true);

    EXPECT_EQ(readSpeed(per), 0);
    // The modem's speed was known during the first read as well; what makes it count now is that
    // the device has received something.
    mock.setRxBytes(device, 512);
    EXPECT_EQ(readSpeed(per), 7200000);
    // Stopping returns false and clears the total at once, without a read. A read while stopped
    // still ends with its callback and leaves 0.
    EXPECT_FALSE(per.StartStatistics(false, false));
    EXPECT_EQ(per.TotalConnectSpeed(), 0);
    EXPECT_EQ(readSpeed(per), 0);
    per.StartStatistics(true, true);
    // The counter has stood at 512 since before the stop, so it is the total received that counts,
    // not growth since the statistics were started again.
    EXPECT_EQ(readSpeed(per), 7200000);
}

// --- lifetime -------------------------------------------------------------------------------------

TEST(DialUp, NoCallbackAfterDestruction) {
    DBusMock mock;
    mock.startNetworkManager();
    mock.addDialUp(QStringLiteral("My Mobile"));
    // Both are on the heap because the test destroys them at chosen moments, one of them from
    // inside its own callback.
    auto* con = new TMagRasCon(mock.bus(), nullptr);
    auto* per = new TMagRasPer(mock.bus(), nullptr);
    per->StartStatistics(true, true);
    refresh(*con);
    ASSERT_EQ(con->ConnectionCount(), 1);

    // A callback that destroys its component stops the others of that refresh.
    bool secondRan = false;
    // Setting con to null after the delete is what the wait below looks for. The callback goes on
    // running after its component is gone, so the running function must not be destroyed along
    // with it.
    con->GetConnections([&] {
        delete con;
        con = nullptr;
    });
    // Joins the refresh already pending, so its callback is next in line when the first one
    // destroys the component.
    con->GetConnections([&] { secondRan = true; });
    ASSERT_TRUE(waitUntil([&] { return con == nullptr; }));
    EXPECT_FALSE(secondRan);

    // Components destroyed while their calls hang.
    con = new TMagRasCon(mock.bus(), nullptr);
    // Serves as a timer: it stays alive while the other two are destroyed. Both lists are
    // refreshed before the service hangs, because a hang-up needs a listed entry to wait for.
    TMagRasCon clock(mock.bus(), nullptr);
    refresh(*con);
    refresh(clock);
    mock.suspendNetworkManager();
    bool called = false;
    // Leaves a refresh, a hang-up and a read waiting for a service that no longer answers.
    // Deleting the components must drop these callbacks, which refer to local variables of this
    // test.
    con->GetConnections([&] { called = true; });
    con->HangUp(0, [&] { called = true; });
    per->ReadStatistics([&] { called = true; });
    delete con;
    delete per;

    // Started later with the same timeouts, this hang-up ends after the others would have.
    bool clockDone = false;
    clock.HangUp(0, [&] { clockDone = true; });
    ASSERT_TRUE(waitUntil([&] { return clockDone; }));
    // Checked only after the clock has run out; right after the deletes it would hold even if a
    // late timeout still ran a callback.
    EXPECT_FALSE(called);
}

// --- the system bus -------------------------------------------------------------------------------

TEST(DialUp, DefaultComponentsUseTheSystemBus) {
    DBusMock mock;
    mock.startNetworkManager();
    mock.startModemManager();
    const QString device =
        mock.addDevice(QStringLiteral("wwan0"), DBusMock::Modem, {}, mock.addModem({{true, 14400000}}), 1);
    mock.addActiveConnection({device}, mock.addConnection(QStringLiteral("Provider"), QStringLiteral("cdma")),
                             QStringLiteral("0"));

    // No bus is passed here, unlike in the other tests. The mock is created first, so that its
    // services are there when the components look for them on the system bus.
    TMagRasCon con;
    TMagRasPer per;
    per.StartStatistics(true, true);
    refresh(con);
    EXPECT_THAT(entryNames(con), ElementsAreArray({QByteArray("Provider")}));
    // A single received byte is enough for the modem's full speed to count.
    EXPECT_EQ(readSpeed(per), 14400000);
}

} // namespace
