// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/TrayIcon.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QCursor>
#include <QMenu>

namespace {

class TrayIconTest : public ::testing::Test {
protected:
    // The availability override is static and so shared by every TTrayIcon. Clearing it keeps one
    // test's setting from leaking into the next.
    void TearDown() override { TTrayIcon::SetAvailableForTesting(std::nullopt); }
    TTrayIcon tray;
};

struct TipCase {
    const char* name;
    QString given;
    QString kept;
};

// Names the case in test listings.
void PrintTo(const TipCase& c, std::ostream* os) {
    *os << c.name;
}

// Adds the parameter through WithParamInterface because TrayIconTest already derives from
// ::testing::Test; TestWithParam would bring in a second copy of that base.
class ToolTipTest : public TrayIconTest, public ::testing::WithParamInterface<TipCase> {};

TEST_P(ToolTipTest, KeepsAtMost62Characters) {
    tray.SetToolTip(GetParam().given);
    EXPECT_EQ(GetParam().kept, tray.ToolTip());
}

// Counts as two towards the limit of 62, since QString measures length in UTF-16 units.
const QString Smile = QString::fromUtf8("\xf0\x9f\x98\x80"); // two UTF-16 units

// CutLong keeps 40 + 22 = 62 units. In PairFitsWhole the pair ends exactly at 60 + 2 = 62 and only
// the "z" goes. In PairNotHalved it would end at 61 + 2 = 63, and a cut at 62 would leave half a
// character, so the text stops at 61.
INSTANTIATE_TEST_SUITE_P(
    TrayIcon, ToolTipTest,
    ::testing::Values(TipCase{"Empty", QString(), QString()},
                      TipCase{"Short", QStringLiteral("Quorizer"), QStringLiteral("Quorizer")},
                      TipCase{"Exactly62", QString(62, u'x'), QString(62, u'x')},
                      TipCase{"Cut63", QString(62, u'x') + u'y', QString(62, u'x')},
                      TipCase{"CutLong", QString(40, u'a') + QString(60, u'b'),
                              QString(40, u'a') + QString(22, u'b')},
                      TipCase{"PairFitsWhole", QString(60, u'x') + Smile + u'z', QString(60, u'x') + Smile},
                      TipCase{"PairNotHalved", QString(61, u'x') + Smile, QString(61, u'x')}),
    [](const auto& tested) { return std::string(tested.param.name); });

// No override is set here, so the answer comes from the platform. Active keeps what was asked for
// even though the icon cannot be shown.
TEST_F(TrayIconTest, TheOffscreenDesktopHasNoNotificationArea) {
    EXPECT_FALSE(tray.Available());
    tray.SetActive(true);
    EXPECT_TRUE(tray.Active());
    EXPECT_FALSE(tray.Shown());
}

TEST_F(TrayIconTest, ShownOnlyWhileActiveWhereANotificationAreaExists) {
    const struct {
        bool available;
        bool active;
        bool shown;
    } table[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    // One tray goes through the rows in turn, so they also cover changes of state. The override is
    // set before SetActive so that the request meets the row's availability.
    for (const auto& row : table) {
        TTrayIcon::SetAvailableForTesting(row.available);
        tray.SetActive(row.active);
        EXPECT_EQ(row.available, tray.Available());
        EXPECT_EQ(row.shown, tray.Shown()) << row.available << row.active;
    }
}

// An activation reason and how often each of the three signals must fire for it.
struct ActivationCase {
    const char* name;
    QSystemTrayIcon::ActivationReason reason;
    int clicks;
    int doubleClicks;
    int rightClicks;
};

void PrintTo(const ActivationCase& c, std::ostream* os) {
    *os << c.name;
}

class ActivationTest : public TrayIconTest, public ::testing::WithParamInterface<ActivationCase> {};

// Counts all three signals, not just the expected one, so an activation that also raised another
// event would fail.
TEST_P(ActivationTest, RaisesTheMatchingEvent) {
    int clicks = 0;
    int doubleClicks = 0;
    int rightClicks = 0;
    QObject::connect(&tray, &TTrayIcon::OnClick, &tray, [&] { ++clicks; });
    QObject::connect(&tray, &TTrayIcon::OnDblClick, &tray, [&] { ++doubleClicks; });
    QObject::connect(&tray, &TTrayIcon::OnRightClick, &tray, [&] { ++rightClicks; });
    tray.SimulateActivation(GetParam().reason);
    EXPECT_EQ(GetParam().clicks, clicks);
    EXPECT_EQ(GetParam().doubleClicks, doubleClicks);
    EXPECT_EQ(GetParam().rightClicks, rightClicks);
}

// A middle click raises none of the three. A DoubleClick reason gives no OnClick of its own.
INSTANTIATE_TEST_SUITE_P(
    TrayIcon, ActivationTest,
    ::testing::Values(ActivationCase{"Click", QSystemTrayIcon::Trigger, 1, 0, 0},
                      ActivationCase{"DoubleClick", QSystemTrayIcon::DoubleClick, 0, 1, 0},
                      ActivationCase{"RightClick", QSystemTrayIcon::Context, 0, 0, 1},
                      ActivationCase{"MiddleClick", QSystemTrayIcon::MiddleClick, 0, 0, 0}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(TrayIconTest, RightClickOpensThePopupMenuAtThePointerBeforeOnRightClick) {
    QMenu menu;
    menu.addAction(QStringLiteral("&Show Quorizer"));
    tray.SetPopupMenu(&menu);
    EXPECT_EQ(&menu, tray.PopupMenu());
    const QPoint pointer(120, 90);
    QCursor::setPos(pointer);
    bool openBeforeEvent = false;
    // Samples the menu while the signal is being delivered; checking after the call could not tell
    // which came first.
    QObject::connect(&tray, &TTrayIcon::OnRightClick, &menu, [&] { openBeforeEvent = menu.isVisible(); });

    // Has to return with the menu still open. A menu run in a blocking loop would hold the test
    // here with nobody to close it.
    tray.SimulateActivation(QSystemTrayIcon::Context);

    EXPECT_TRUE(openBeforeEvent);
    // Compared with the cursor's actual position, not with the point requested, so it holds even
    // where the platform does not move the pointer.
    EXPECT_EQ(QCursor::pos(), menu.pos());
    menu.hide();
}

TEST_F(TrayIconTest, AMenuDestroyedFirstIsForgotten) {
    int rightClicks = 0;
    QObject::connect(&tray, &TTrayIcon::OnRightClick, &tray, [&] { ++rightClicks; });
    {
        // The inner scope destroys the menu while the tray still refers to it.
        QMenu menu;
        tray.SetPopupMenu(&menu);
    }
    EXPECT_EQ(nullptr, tray.PopupMenu());
    // With the menu gone, a right click must skip the popup but still raise its event once.
    tray.SimulateActivation(QSystemTrayIcon::Context);
    EXPECT_EQ(1, rightClicks);
}

} // namespace
