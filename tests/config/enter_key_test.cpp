// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConfigFixture.h"

#include "config/ConfigureDialog.h"
#include "config/GroupsDialog.h"
#include "config/TweakDialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <memory>

namespace {

using namespace ConfigFiles;

// Enter where no button has the focus presses none: none of these dialogs has a default button, and a
// stray one would store a tweak level, open the groups dialog or ask for a new group.
struct EnterCase {
    const char* name;
    std::function<QDialog*()> create;
    const char* focus; // the control the user presses Enter in
};

void PrintTo(const EnterCase& c, std::ostream* os) {
    *os << c.name;
}

class EnterKey : public ConfigTest, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(EnterKey, PressesNoButton) {
    writeGroups({line("Default Group", "a01")});
    Settings.Tweak = 0;
    Settings.UseProxy = 1;
    std::unique_ptr<QDialog> dialog(GetParam().create());
    dialog->show();
    dialog->activateWindow();
    auto* slider = dialog->findChild<QSlider*>(QStringLiteral("barTweak"));
    if (slider != nullptr) {
        slider->setValue(-2);
    }
    auto* target = dialog->findChild<QWidget*>(QString::fromLatin1(GetParam().focus));
    ASSERT_NE(target, nullptr);
    target->setFocus();

    // Any window that opens anyway is counted and closed, so that the keys after it still arrive.
    int opened = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++opened;
            modal->close();
        }
    });
    closer.start(5);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(target, key);
    }
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }

    EXPECT_EQ(opened, 0);
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_EQ(Settings.Tweak, 0);
    for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
        EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, EnterKey,
    ::testing::Values(EnterCase{"tweak_slider", [] { return new TfmTweak(nullptr); }, "barTweak"},
                      EnterCase{"configure_group_box", [] { return new TfmConfigure(nullptr); }, "cmbGroup"},
                      EnterCase{"configure_proxy_address", [] { return new TfmConfigure(nullptr); },
                                "editProxyAddress"},
                      EnterCase{"groups_list", [] { return new TfmGroups(nullptr); }, "lstGroups"}),
    [](const auto& tested) { return std::string(tested.param.name); });

} // namespace
