// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConfigFixture.h"

#include "config/TweakDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

namespace {

// The slider is moved with the arrow keys, one step a press; "T" presses "&Tweak".
struct TweakCase {
    const char* name;
    // May lie outside the slider's range of -5 to 5, as 9 and -7 do in the cases.
    qint32 stored;
    const char* keys; // '<' left, '>' right, 'T' the Tweak button
    // The stored level brought into the slider's range, so 9 opens at 5.
    int openingPosition;
    const char* openingLabel;
    const char* finalLabel;
    qint32 storedAfter;
    int rebootMessages;
};

void PrintTo(const TweakCase& c, std::ostream* os) {
    *os << c.name;
}

class TweakDialogTest : public ConfigTest, public ::testing::WithParamInterface<TweakCase> {};

// Opens the dialog on a stored level, plays the keys, and compares the label before closing and
// the stored level after it.
TEST_P(TweakDialogTest, SliderLabelAndStoredLevel) {
    const TweakCase& c = GetParam();
    Settings.Tweak = c.stored;
    TfmTweak dialog(nullptr);
    dialog.show();
    auto* bar = dialog.findChild<QSlider*>(QStringLiteral("barTweak"));
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("lblTweak"));
    auto* tweak = dialog.findChild<QPushButton*>(QStringLiteral("btnTweak"));
    ASSERT_TRUE(bar != nullptr && label != nullptr && tweak != nullptr);
    // Keeps the level as stored, not as the slider shows it: for 9 it is 9 while the slider stands
    // at 5.
    EXPECT_EQ(dialog.InitialTweak, c.stored);
    EXPECT_EQ(bar->value(), c.openingPosition);
    EXPECT_EQ(label->text(), QString::fromLatin1(c.openingLabel));

    for (const char* key = c.keys; *key != '\0'; ++key) {
        if (*key == 'T') {
            tweak->click();
        } else {
            QTest::keyClick(bar, *key == '<' ? Qt::Key_Left : Qt::Key_Right);
        }
    }
    EXPECT_EQ(label->text(), QString::fromLatin1(c.finalLabel));
    dialog.close();
    EXPECT_EQ(Settings.Tweak, c.storedAfter);
    // Storing a new level does not move the opening level, so every press of Tweak is compared
    // with the same value.
    EXPECT_EQ(dialog.InitialTweak, c.stored);

    ASSERT_EQ(dialogs.count(), c.rebootMessages);
    for (const ShownDialog& box : dialogs.shown()) {
        EXPECT_EQ(box.text, QStringLiteral("Your settings will be altered after rebooting your computer."));
        EXPECT_EQ(box.kind, Dialogs::MsgKind::Information);
        EXPECT_EQ(box.buttons, Dialogs::MsgButtons::OK);
    }
}

// A press of Tweak stores the slider's level and tells of the reboot only if that differs from the
// opening level. With 2 stored, ">T<T" stores 3 with a message, then 2 silently: one message.
// "<<TT" from 0 stores -2 twice and tells twice. Without a press nothing is stored, so -7 survives
// although the slider shows -5. Opening at 0 does not move the slider, so the label keeps its
// design text.
INSTANTIATE_TEST_SUITE_P(
    Cases, TweakDialogTest,
    ::testing::Values(
        TweakCase{"opening_at_zero_keeps_the_design_text", 0, "", 0, "Tweak", "Tweak", 0, 0},
        TweakCase{"opening_at_three", 3, "", 3, "Tweak Value: 3", "Tweak Value: 3", 3, 0},
        TweakCase{"moved_to_minus_two_and_tweaked", 0, "<<T", 0, "Tweak", "Tweak Value: -2", -2, 1},
        TweakCase{"tweaked_twice_tells_twice", 0, "<<TT", 0, "Tweak", "Tweak Value: -2", -2, 2},
        TweakCase{"away_and_back_stores_silently", 1, "><T", 1, "Tweak Value: 1", "Tweak Value: 1", 1, 0},
        TweakCase{"back_to_the_opening_level_after_tweaking", 2, ">T<T", 2, "Tweak Value: 2",
                  "Tweak Value: 2", 2, 1},
        TweakCase{"stored_nine_shows_five", 9, "T", 5, "Tweak Value: 5", "Tweak Value: 5", 5, 1},
        TweakCase{"stored_minus_seven_shows_minus_five", -7, "<", -5, "Tweak Value: -5", "Tweak Value: -5",
                  -7, 0},
        TweakCase{"slider_stops_at_five", 4, ">>>T", 4, "Tweak Value: 4", "Tweak Value: 5", 5, 1},
        TweakCase{"closing_without_tweak_keeps_the_level", -1, ">>>", -1, "Tweak Value: -1", "Tweak Value: 2",
                  -1, 0}),
    [](const ::testing::TestParamInfo<TweakCase>& tested) { return std::string(tested.param.name); });

} // namespace
