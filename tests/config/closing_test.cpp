// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConfigFixture.h"

#include "config/GroupsDialog.h"
#include "config/TweakDialog.h"

#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QWindow>

#include <string>

namespace {

using namespace ConfigFiles;

// Every way the user closes the groups and tweak dialogs.
enum class CloseBy { Escape, CloseButton, CloseBox, WindowSystem };

struct CloseCase {
    const char* name;
    CloseBy by;
};

// Returns once the close has been handled, so callers can check visibility and files straight
// after. The four ways enter at different points: a key press, a button click, QWidget::close()
// and the close of the underlying QWindow.
void closeDialog(QDialog& dialog, CloseBy by) {
    switch (by) {
    case CloseBy::Escape:
        // The key goes to the focused widget, as a real press would, so a control that swallowed
        // Escape would be caught; the dialog gets it when nothing has focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, Qt::Key_Escape);
        break;
    case CloseBy::CloseButton:
        Controls::require<QPushButton>(dialog, "btnClose")->click();
        break;
    case CloseBy::CloseBox:
        dialog.close();
        break;
    case CloseBy::WindowSystem:
        // The window manager's close request reaches the window, not the widget.
        dialog.windowHandle()->close();
        break;
    }
    QCoreApplication::processEvents();
}

class Closing : public ConfigTest, public ::testing::WithParamInterface<CloseCase> {
protected:
    // Shows the dialog, active and with its first control focused, as exec() does.
    void show(QDialog& dialog) {
        dialog.show();
        dialog.activateWindow();
        // ASSERT leaves this helper alone; the calling test goes on, with the failure recorded.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
};

TEST_P(Closing, TheGroupsDialogSavesItsListWhicheverWayItCloses) {
    writeGroups({line("Default Group", "a01")});
    TfmGroups dialog(nullptr);
    show(dialog);
    // Queued before the click, because the name is asked for while click() is still running.
    dialogs.answerInput(QStringLiteral("Europe"));
    Controls::require<QPushButton>(dialog, "btnAdd")->click();
    // With the focus on the list, the Escape case sends its key there and not to the button.
    Controls::require<QListWidget>(dialog, "lstGroups")->setFocus(Qt::TabFocusReason);

    closeDialog(dialog, GetParam().by);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(groupsFile(), fileOf({line("Default Group", "a01"), line("Europe")}));
    // Closed once: a second close saves nothing more.
    writeGroups({line("Other")});
    // The file now differs from the dialog's list, so a second save would bring back the two
    // earlier lines.
    dialog.close();
    EXPECT_EQ(groupsFile(), fileOf({line("Other")}));
}

TEST_P(Closing, TheTweakDialogClosesAndKeepsTheStoredLevel) {
    Settings.Tweak = 1;
    TfmTweak dialog(nullptr);
    show(dialog);
    auto* bar = Controls::require<QSlider>(dialog, "barTweak");
    bar->setFocus(Qt::TabFocusReason);
    // One step right takes the slider from the stored 1 to 2, so the final check can tell a
    // discarded move from none.
    QTest::keyClick(bar, Qt::Key_Right);
    ASSERT_EQ(bar->value(), 2);

    closeDialog(dialog, GetParam().by);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Settings.Tweak, 1);
    EXPECT_EQ(dialogs.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, Closing,
                         ::testing::Values(CloseCase{"escape", CloseBy::Escape},
                                           CloseCase{"close_button", CloseBy::CloseButton},
                                           CloseCase{"close_box", CloseBy::CloseBox},
                                           CloseCase{"window_system", CloseBy::WindowSystem}),
                         [](const ::testing::TestParamInfo<CloseCase>& tested) {
                             return std::string(tested.param.name);
                         });

// The groups list opens with nothing selected and shows no frame that would look like a selection,
// focused or not; an entry the user picks is marked.
TEST_F(ConfigTest, TheGroupsListShowsNoCueBeforeAnEntryIsPicked) {
    writeGroups({line("Default Group"), line("Europe"), line("Asia")});
    TfmGroups dialog(nullptr);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* list = Controls::require<QListWidget>(dialog, "lstGroups");
    // Handles pending events first, so the grab shows the latest focus and selection.
    const auto picture = [&] {
        QCoreApplication::processEvents();
        return list->viewport()->grab().toImage();
    };

    // The baseline needs the focus elsewhere; the same pixels after focusing the list mean that
    // focus alone draws nothing in it.
    Controls::require<QPushButton>(dialog, "btnAdd")->setFocus(Qt::TabFocusReason);
    const QImage unfocused = picture();
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_EQ(picture(), unfocused);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    ASSERT_EQ(list->selectedItems().size(), 1);
    // The picked entry must change the picture, which also shows that the comparison can see a
    // cue.
    EXPECT_NE(picture(), unfocused);
}

} // namespace
