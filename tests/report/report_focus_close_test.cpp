// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportFixture.h"

#include <QMenuBar>
#include <QTest>

namespace {

const QString NoRecords = QStringLiteral("????? No records to view ?????");

// Opening a menu from the keyboard and leaving it with Esc gives the focus back to the list it came
// from; that is no entering of the list, so the empty list says nothing more.
TEST_F(ReportTest, LeavingAMenuWithTheKeyboardIsNoEnteringOfTheList) {
    open();
    clickInto(list(), QPoint(20, 20));
    ASSERT_EQ(dialogs.count(), 1);
    ASSERT_EQ(QApplication::focusWidget(), list());

    QTest::keyClick(list(), Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    // The test platform leaves the closed menu as the active window, as no desktop would.
    window->activateWindow();
    ASSERT_TRUE(waitFor([this] { return window->isActiveWindow(); }));
    // The menu bar still holds the keyboard; the second Esc leaves it.
    ASSERT_EQ(QApplication::focusWidget(), control<QMenuBar>("MainMenu1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();

    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), list());
    EXPECT_EQ(dialogs.count(), 1);

    // Coming back from elsewhere in the window is entering it again.
    control<QWidget>("btnNext")->setFocus(Qt::TabFocusReason);
    list()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(dialogs.count(), 2);
    EXPECT_EQ(dialogs.last().text, NoRecords);
}

} // namespace
