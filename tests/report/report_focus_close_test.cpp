// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportFixture.h"

#include <QMenuBar>
#include <QTest>
#include <QWindow>

#include <string>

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

// Every way the user closes the report window runs the same close steps: the placement is stored
// and a changed log is written back once, the records are released.
enum class CloseBy { Escape, FileClose, CloseBox, WindowSystem };

struct CloseCase {
    const char* name;
    CloseBy by;
};

class ReportClose : public ReportTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ReportClose, RunsTheCloseStepsOnce) {
    writeLog({record(3), record(1), record(2)});
    open();
    clickHeading(4); // Speed: the rows now read 1, 2, 3
    ASSERT_EQ(rowSpeeds(), QList<qint64>({1, 2, 3}));
    clickRow(1);
    const QString caption = window->windowTitle();

    switch (GetParam().by) {
    case CloseBy::Escape:
        ASSERT_EQ(QApplication::focusWidget(), list());
        QTest::keyClick(list(), Qt::Key_Escape);
        break;
    case CloseBy::FileClose:
        control<QAction>("itemClose")->trigger();
        break;
    case CloseBy::CloseBox:
        window->close();
        break;
    case CloseBy::WindowSystem:
        window->windowHandle()->close();
        break;
    }
    settle();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(logBytes(), lines({record(1), record(2), record(3)}));
    EXPECT_EQ(log.RecordCount(), 0);
    EXPECT_TRUE(readFileBytes(placementPath()).contains(caption.toLatin1() + ": L"));

    // Closed once: a later close writes nothing more.
    writeLog({record(7)});
    window->close();
    EXPECT_EQ(logBytes(), lines({record(7)}));
    window.reset();
}

INSTANTIATE_TEST_SUITE_P(Ways, ReportClose,
                         ::testing::Values(CloseCase{"escape", CloseBy::Escape},
                                           CloseCase{"file_close", CloseBy::FileClose},
                                           CloseCase{"close_box", CloseBy::CloseBox},
                                           CloseCase{"window_system", CloseBy::WindowSystem}),
                         [](const ::testing::TestParamInfo<CloseCase>& tested) {
                             return std::string(tested.param.name);
                         });

} // namespace
