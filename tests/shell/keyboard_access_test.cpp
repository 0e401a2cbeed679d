// SPDX-License-Identifier: GPL-3.0-or-later
// The main window from the keyboard and for screen readers: the File menu reaches the configuration
// and the hang-up, Tab walks the buttons as they stand, and a run's end is announced with the focus on
// Quorize, where it shows.
#include "shell/WindowFixture.h"

#include "platform/Clock.h"
#include "platform/MagRas.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>

namespace {

class KeyboardTest : public WindowTest {
protected:
    QString focusName() const {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QString();
    }
};

const QByteArray body4k = FixtureResponse::patternBytes(0, 4096);

} // namespace

TEST_F(KeyboardTest, ConfigureHasItsShortcut) {
    open();
    auto* configure = window->findChild<QAction*>(QStringLiteral("itemConfigure"));
    ASSERT_NE(configure, nullptr);
    EXPECT_EQ(configure->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
}

TEST_F(KeyboardTest, CtrlCommaOpensTheConfigurationFromAnywhereInTheWindow) {
    open();
    ASSERT_TRUE(showActive(window.get()));
    control<QPushButton>("btnClose")->setFocus();
    QString opened;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    poll.start(10);
    QTest::keyClick(window.get(), Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(opened, QStringLiteral("TfmConfigure"));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(KeyboardTest, TheDisconnectItemFollowsTheToolButtonAndHangsUpAsItDoes) {
    DBusMock mock;
    mock.startNetworkManager();
    mock.addDialUp(QStringLiteral("My Mobile"));
    open();
    auto* item = window->findChild<QAction*>(QStringLiteral("itemDisconnect"));
    auto* button = control<QToolButton>("btnDisconnect");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    button->setEnabled(false);
    EXPECT_FALSE(item->isEnabled());
    button->setEnabled(true);
    EXPECT_TRUE(item->isEnabled());

    window->monitor().CreateComponents(mock.bus());
    window->monitor().setInterval(20);
    window->monitor().Start();
    ASSERT_TRUE(waitUntil([] { return DialUpActive; }));
    bool hungUp = false;
    QObject::connect(&window->monitor(), &ConnectionMonitor::hangUpFinished, window.get(),
                     [&] { hungUp = true; });
    dialogs.answerMessage(Dialogs::MsgResult::OK);
    item->trigger();
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Close the active dial-up connection?"));
    ASSERT_TRUE(waitUntil([&] { return hungUp; }));
    EXPECT_TRUE(mock.activeConnections().isEmpty());
}

// Forward the main window's test walks; backward here.
TEST_F(KeyboardTest, ShiftTabWalksTheButtonsBackInTheOrderTheyStand) {
    open();
    ASSERT_TRUE(showActive(window.get()));
    ASSERT_EQ(focusName(), QStringLiteral("btnAnalyse"));
    QStringList back;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        back << focusName();
    }
    EXPECT_EQ(back, (QStringList{"btnClose", "btnTweak", "btnReport", "btnAnalyse"}));
}

// At the end of a run the focus moves, visibly, onto Quorize, which carries the result for a screen reader
// to say as it takes the focus; the result text and the "too short" hint are readable text, not only a
// tooltip. (Offscreen there is no accessibility bridge to see the events themselves.)
TEST_F(KeyboardTest, ARunEndsWithTheResultAnnouncedAndTheFocusShownOnQuorize) {
    writeSites({{"a01", 4096, FixtureResponse::body(body4k)}, {"a02", 4096, FixtureResponse::body(body4k)}});
    writeGroup("a01a02");
    open();
    ASSERT_TRUE(showActive(window.get()));
    auto* quorize = control<QPushButton>("btnAnalyse");
    // The mouse leaves no focus frame: whatever shows after the run, the run made it.
    window->setAttribute(Qt::WA_KeyboardFocusChange, false);
    const QImage unfocused = quorize->grab().toImage();

    ASSERT_TRUE(runAndSettle());
    EXPECT_EQ(focusName(), QStringLiteral("btnAnalyse"));
    QStyleOptionButton option;
    option.initFrom(quorize);
    EXPECT_TRUE(option.state & QStyle::State_HasFocus);
    EXPECT_TRUE(option.state & QStyle::State_KeyboardFocusChange) << "the focus frame is drawn";
    EXPECT_NE(quorize->grab().toImage(), unfocused);

    const int percent = window->run().averagePercent();
    const QString hint = QString::fromLatin1(Run::TooShortHint);
    ASSERT_TRUE(window->run().tooShortForRating()); // 4 KiB over loopback
    // The rate beside its plan, when the clock saw the downloads take any time at all.
    const QString rate = window->RateText().isEmpty() ? QString() : window->RateText() + QStringLiteral(". ");
    const QString said = ResultText::PerformanceCaption(percent) + QStringLiteral(". ") + rate +
                         ResultText::AdviceText(percent).trimmed();
    for (const char* name : {"btnAnalyse", "lblPerPc"}) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control(name));
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Description), said + u' ' + hint) << name;
    }
    QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(control("pnlPerformance"));
    EXPECT_EQ(panel->text(QAccessible::Description), hint);
}

TEST_F(KeyboardTest, ToolButtonsAndPicturesAreNamedForScreenReaders) {
    open();
    for (const char* name :
         {"btnWeb", "btnHome", "btnDisconnect", "btnConfigure", "btnReport1", "btnAbout", "btnHelp"}) {
        QWidget* button = control(name);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Name), button->toolTip()) << name;
        EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty()) << name;
    }
    for (const char* name : {"imgRAS", "Image1", "imgSmileDownload", "imgPerf"}) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control(name));
        EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty()) << name;
    }
}
