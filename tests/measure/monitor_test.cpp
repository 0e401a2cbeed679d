// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/Settings.h"
#include "measure/ConnectionMonitor.h"
#include "platform/MagRas.h"
#include "support/DBusMock.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace {

class RecordingMonitorView : public ConnectionMonitorView {
public:
    bool ConfirmDisconnect(const QString& text) override {
        questions << text;
        return answer;
    }
    void ShowMonitorError(const std::exception& error) override { errors << QString::fromUtf8(error.what()); }

    bool answer = true;
    QStringList questions;
    QStringList errors;
};

// A private bus with NetworkManager (and ModemManager for the speeds), and a monitor on it.
class MonitorFixture {
public:
    MonitorFixture() {
        Settings = TSettings{};
        resetConnectionState();
        mock.startNetworkManager();
        mock.startModemManager();
        monitor.CreateComponents(mock.bus());
        QObject::connect(&monitor, &ConnectionMonitor::tickFinished, &monitor, [this] { ++ticks; });
        QObject::connect(&monitor, &ConnectionMonitor::hangUpFinished, &monitor, [this] { ++hangUps; });
    }
    ~MonitorFixture() { resetConnectionState(); }

    // One tick of tmrMain, to its last answer.
    void tick() {
        const int before = ticks;
        monitor.MonitorTick();
        // The answers come from the event loop: the timer stays off until they are in.
        if (ticks == before) {
            EXPECT_TRUE(monitor.tickInProgress());
            EXPECT_FALSE(monitor.timerActive());
        }
        ASSERT_TRUE(waitUntil([&] { return ticks > before; }));
        EXPECT_FALSE(monitor.tickInProgress());
        EXPECT_TRUE(monitor.timerActive());
    }

    // A dial-up connection on a modem device that has received data, at the given downlink speed.
    struct DialUp {
        QString device;
        QString active;
    };
    DialUp addDialUp(const QString& name, std::optional<quint64> speed) {
        const int n = m_count++;
        const QString modem = mock.addModem({DBusMock::Bearer{true, speed}});
        const QString device = mock.addDevice(QStringLiteral("ttyUSB%1").arg(n), DBusMock::Modem,
                                              QStringLiteral("ppp%1").arg(n), modem, 4096);
        const QString profile = mock.addConnection(name, QStringLiteral("gsm"));
        return {device, mock.addActiveConnection({device}, profile, QStringLiteral("dialup%1").arg(n))};
    }

    DBusMock mock;
    RecordingMonitorView view;
    ConnectionMonitor monitor{view};
    int ticks = 0;
    int hangUps = 0;

private:
    int m_count = 0;
};

struct TickCase {
    const char* label;
    qint32 autoDetect;
    const char* name;             // of the connection that comes up
    std::optional<quint64> speed; // what the modem reports
    qint32 speedWhileUp;          // ConnectSpeed while it is up, and after it has dropped
};
void PrintTo(const TickCase& c, std::ostream* os) {
    *os << c.label;
}

class MonitorTick : public ::testing::TestWithParam<TickCase> {};

TEST_P(MonitorTick, FollowsConnectionsComingAndGoing) {
    const TickCase& c = GetParam();
    MonitorFixture f;
    Settings.AutoDetect = c.autoDetect;
    EXPECT_EQ(ServiceName, QByteArray());
    EXPECT_FALSE(DialUpActive);

    f.tick();
    EXPECT_EQ(ServiceName, QByteArray("Direct Connection"));
    EXPECT_FALSE(DialUpActive);
    EXPECT_EQ(Settings.ConnectSpeed, 56000);

    const auto first = f.addDialUp(QString::fromLatin1(c.name), c.speed);
    f.tick();
    EXPECT_TRUE(DialUpActive);
    EXPECT_EQ(ServiceName, QByteArray(c.name));
    EXPECT_EQ(Settings.ConnectSpeed, c.speedWhileUp);

    // Replaced by another between two ticks: the name taken when it came up stays.
    const auto second = f.addDialUp(QStringLiteral("Other Line"), c.speed);
    f.mock.removeActiveConnection(first.device, first.active);
    f.tick();
    EXPECT_TRUE(DialUpActive);
    EXPECT_EQ(ServiceName, QByteArray(c.name));

    // Dropped: the speed detected last is kept.
    f.mock.removeActiveConnection(second.device, second.active);
    f.tick();
    EXPECT_FALSE(DialUpActive);
    EXPECT_EQ(ServiceName, QByteArray("Direct Connection"));
    EXPECT_EQ(Settings.ConnectSpeed, c.speedWhileUp);
    EXPECT_TRUE(f.view.errors.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, MonitorTick,
                         ::testing::Values(TickCase{"Detecting", 1, "My Mobile", 115200, 115200},
                                           TickCase{"DetectingNoSpeedKnown", 1, "My Mobile", std::nullopt, 0},
                                           TickCase{"NotDetecting", 0, "My Mobile", 115200, 56000},
                                           TickCase{"AutoDetectTwo", 2, "My Mobile", 115200, 56000},
                                           TickCase{"UnnamedEntry", 1, "", 64000, 64000}),
                         [](const ::testing::TestParamInfo<TickCase>& tested) {
                             return std::string(tested.param.label);
                         });

// tmrMain drives the ticks by itself and each tick re-enables it.
TEST(MonitorTimer, TicksOnItsOwn) {
    MonitorFixture f;
    f.monitor.setInterval(20);
    f.monitor.Start();
    ASSERT_TRUE(waitUntil([&] { return f.ticks >= 3; }));
    EXPECT_EQ(ServiceName, QByteArray("Direct Connection"));
    EXPECT_TRUE(f.monitor.timerActive() || f.monitor.tickInProgress());
}

struct DisconnectCase {
    const char* label;
    bool connected;
    bool answer;
    bool asked;
    bool hungUp;
};
void PrintTo(const DisconnectCase& c, std::ostream* os) {
    *os << c.label;
}

class Disconnect : public ::testing::TestWithParam<DisconnectCase> {};

TEST_P(Disconnect, AsksThenHangsUpTheFirstConnection) {
    const DisconnectCase& c = GetParam();
    MonitorFixture f;
    if (c.connected) {
        f.addDialUp(QStringLiteral("My Mobile"), 115200);
    }
    f.tick();
    f.view.answer = c.answer;

    f.monitor.btnDisconnectClick();
    // The hang-up waits for the connection to go without holding up the event loop.
    EXPECT_EQ(f.hangUps, 0);
    EXPECT_EQ(f.view.questions,
              c.asked ? QStringList{QStringLiteral("Close the active dial-up connection?")} : QStringList{});
    if (c.hungUp) {
        ASSERT_TRUE(waitUntil([&] { return f.hangUps == 1; }));
    }
    // Only the next tick learns that the connection has gone.
    EXPECT_EQ(DialUpActive, c.connected);
    EXPECT_EQ(f.mock.activeConnections().isEmpty(), !c.connected || c.hungUp);

    f.tick();
    EXPECT_EQ(ServiceName, QByteArray(c.connected && !c.hungUp ? "My Mobile" : "Direct Connection"));
}

INSTANTIATE_TEST_SUITE_P(Cases, Disconnect,
                         ::testing::Values(DisconnectCase{"Confirmed", true, true, true, true},
                                           DisconnectCase{"Cancelled", true, false, true, false},
                                           DisconnectCase{"NoDialUp", false, true, false, false}),
                         [](const ::testing::TestParamInfo<DisconnectCase>& tested) {
                             return std::string(tested.param.label);
                         });

} // namespace
