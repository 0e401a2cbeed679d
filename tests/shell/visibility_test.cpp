// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/AnalysisRun.h"
#include "measure/ConnectionMonitor.h"
#include "measure/ResultDisplay.h"

#include "shell/WindowFixture.h"

#include <QAction>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <ostream>

namespace {

// The seven values and the two measurement settings, in the store's order.
const QStringList storedNames{"AutoDetect",     "ConnectSpeed", "Connections", "Group", "MaxSeconds",
                              "MeasureLatency", "ProxyAddress", "ProxyPort",   "Tweak", "UseProxy"};

class ExitTest : public WindowTest, public ::testing::WithParamInterface<const char*> {};

} // namespace

// Each exit command ends the loop with code 0; the settings reach the store only when the window goes.
TEST_P(ExitTest, EndsTheProgramAndTheSettingsAreWrittenAtDestruction) {
    open();
    ASSERT_EQ(storedValues().value(QStringLiteral("Tweak")), QStringLiteral("0")); // first start's defaults
    Settings.Tweak = 4;
    Settings.ConnectSpeed = 115200;
    Settings.ProxyAddress = "proxy.local";

    const QString command = QString::fromLatin1(GetParam());
    const int code = execWith([&] {
        if (command == QStringLiteral("Esc")) {
            pressKey(control("btnAnalyse"), Qt::Key_Escape);
        } else if (command == QStringLiteral("btnClose")) {
            control<QPushButton>("btnClose")->click();
        } else if (command == QStringLiteral("itemExit")) {
            control<QAction>("itemExit")->trigger();
        } else {
            window->itemTrayExit().trigger();
        }
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(storedValues().value(QStringLiteral("Tweak")), QStringLiteral("0"));

    window.reset();
    const QMap<QString, QString> stored = storedValues();
    EXPECT_EQ(stored.keys(), storedNames);
    EXPECT_EQ(stored.value(QStringLiteral("Tweak")), QStringLiteral("4"));
    EXPECT_EQ(stored.value(QStringLiteral("ConnectSpeed")), QStringLiteral("115200"));
    EXPECT_EQ(stored.value(QStringLiteral("ProxyAddress")), QStringLiteral("proxy.local"));
}

INSTANTIATE_TEST_SUITE_P(Commands, ExitTest,
                         ::testing::Values("Esc", "btnClose", "itemExit", "itemTrayExit"));

namespace {

struct HideCase {
    const char* label;
    bool trayAvailable;
    bool closeBox;             // else minimise
    bool restoreByDoubleClick; // else "&Show Quorizer"
};

void PrintTo(const HideCase& c, std::ostream* out) {
    *out << c.label;
}

class HideTest : public WindowTest, public ::testing::WithParamInterface<HideCase> {};

} // namespace

// The close box and minimise hide the window behind the tray icon and end nothing; without a
// notification area they minimise it instead, so that it can always be found again.
TEST_P(HideTest, CloseAndMinimiseHideOrMinimiseAndTheTrayBringsItBack) {
    const HideCase& c = GetParam();
    TTrayIcon::SetAvailableForTesting(c.trayAvailable);
    open();
    Settings.Tweak = 2;

    if (c.closeBox) {
        EXPECT_FALSE(window->close());
    } else {
        window->setWindowState(Qt::WindowMinimized);
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    if (c.trayAvailable) {
        EXPECT_TRUE(window->isHidden()) << c.label;
    } else {
        EXPECT_TRUE(window->isVisible()) << c.label;
        EXPECT_TRUE(window->isMinimized()) << c.label;
    }
    EXPECT_NE(storedValues().value(QStringLiteral("Tweak")), QStringLiteral("2"));

    if (c.restoreByDoubleClick) {
        window->trayicon().SimulateActivation(QSystemTrayIcon::DoubleClick);
    } else {
        window->itemShow().trigger();
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible()) << c.label;
    EXPECT_FALSE(window->isMinimized()) << c.label;
    EXPECT_TRUE(window->trayicon().Active());
}

INSTANTIATE_TEST_SUITE_P(Visibility, HideTest,
                         ::testing::Values(HideCase{"CloseBoxToTray", true, true, true},
                                           HideCase{"MinimiseToTray", true, false, false},
                                           HideCase{"CloseBoxWithoutTray", false, true, false},
                                           HideCase{"MinimiseWithoutTray", false, false, true}),
                         [](const auto& tested) { return std::string(tested.param.label); });

namespace {

struct StoreCase {
    const char* label;
    const char* connectSpeed; // null: missing
    const char* tweak;        // null: missing
    QString error;
    qint32 expectedSpeed;
    qint32 expectedAutoDetect;
};

void PrintTo(const StoreCase& c, std::ostream* out) {
    *out << c.label;
}

class StoreErrorTest : public WindowTest, public ::testing::WithParamInterface<StoreCase> {};

} // namespace

// A missing or mistyped integer stops the reading: the start shows the error once and goes on with
// what was read and the defaults for the rest; the exit writes all seven values back.
TEST_P(StoreErrorTest, TheStartShowsTheErrorOnceAndGoesOn) {
    const StoreCase& c = GetParam();
    QByteArray ini = "[General]\nUseProxy=1\nProxyAddress=proxy.local\nProxyPort=8080\n"
                     "Group=Other Group\nAutoDetect=0\n";
    if (c.connectSpeed) {
        ini += QByteArray("ConnectSpeed=") + c.connectSpeed + "\n";
    }
    if (c.tweak) {
        ini += QByteArray("Tweak=") + c.tweak + "\n";
    }
    writeFileBytes(storePath(), ini);
    open();

    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().kind, Dialogs::MsgKind::Error);
    EXPECT_EQ(dialogs.last().text, c.error);
    EXPECT_EQ(Settings.UseProxy, 1);
    EXPECT_EQ(Settings.ProxyPort, 8080);
    EXPECT_EQ(Settings.ConnectSpeed, c.expectedSpeed);
    EXPECT_EQ(Settings.AutoDetect, c.expectedAutoDetect);
    EXPECT_TRUE(control("pnlInstructions")->isVisible());
    EXPECT_EQ(window->trayicon().ToolTip(), QStringLiteral("Quorizer"));

    window.reset();
    EXPECT_EQ(storedValues().keys(), storedNames);
}

INSTANTIATE_TEST_SUITE_P(
    Start, StoreErrorTest,
    ::testing::Values(StoreCase{"MistypedSpeed", "fast", "1",
                                QStringLiteral("Invalid data type for 'ConnectSpeed'"), 56000, 1},
                      StoreCase{"MissingTweak", "28800", nullptr,
                                QStringLiteral("Failed to get data for 'Tweak'"), 28800, 0}),
    [](const auto& tested) { return std::string(tested.param.label); });

namespace {

struct ClickCase {
    const char* label;
    TTrayIcon::Protocol protocol;
    QSystemTrayIcon::ActivationReason reason;
    bool restored;
};

void PrintTo(const ClickCase& c, std::ostream* out) {
    *out << c.label;
}

class TrayClickTest : public WindowTest, public ::testing::WithParamInterface<ClickCase> {};

} // namespace

// A StatusNotifierItem desktop sends Activate for a click and never a double-click: there the click
// restores; an XEmbed tray keeps the double-click.
TEST_P(TrayClickTest, RestoresOnTheDesktopsOwnActivation) {
    const ClickCase& c = GetParam();
    TTrayIcon::SetProtocolForTesting(c.protocol);
    open();
    EXPECT_FALSE(window->close());
    ASSERT_TRUE(window->isHidden()) << c.label;
    window->trayicon().SimulateActivation(c.reason);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->isVisible(), c.restored) << c.label;
    TTrayIcon::SetProtocolForTesting(std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Visibility, TrayClickTest,
    ::testing::Values(ClickCase{"StatusNotifierClick", TTrayIcon::Protocol::StatusNotifierItem,
                                QSystemTrayIcon::Trigger, true},
                      ClickCase{"StatusNotifierDoubleClick", TTrayIcon::Protocol::StatusNotifierItem,
                                QSystemTrayIcon::DoubleClick, true},
                      ClickCase{"XEmbedClick", TTrayIcon::Protocol::XEmbed, QSystemTrayIcon::Trigger, false},
                      ClickCase{"XEmbedDoubleClick", TTrayIcon::Protocol::XEmbed,
                                QSystemTrayIcon::DoubleClick, true}),
    [](const auto& tested) { return std::string(tested.param.label); });

// With a modal window open (here the about box, minimised with the program), restoring from the tray
// brings back the main window and the modal window, which alone takes input.
TEST_F(WindowTest, RestoringBringsBackAnOpenModalWindow) {
    TTrayIcon::SetAvailableForTesting(true);
    open();
    bool checked = false;
    QTimer::singleShot(0, window.get(), [&] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        modal->showMinimized();
        window->HideMainWindow();
        QCoreApplication::processEvents();
        ASSERT_TRUE(window->isHidden());
        ASSERT_TRUE(modal->isMinimized());

        window->trayicon().SimulateActivation(QSystemTrayIcon::DoubleClick);
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(modal->isVisible());
        EXPECT_FALSE(modal->isMinimized());
        checked = true;
        modal->close();
    });
    window->btnAboutClick();
    EXPECT_TRUE(checked);
}
