// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration and tweak dialogs as a screen reader names them: every field through its label,
// the group box by its group's name without the padding, each site by its place, size and host (never
// its ID), the pictures and the slider by what they show and do; and the proxy fields' fixed light
// backgrounds keep dark text under a dark theme.
#include "config/ConfigFixture.h"

#include "config/ConfigureDialog.h"
#include "config/TweakDialog.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSlider>

#include <memory>

using namespace ConfigFiles;

namespace {

QString nameOf(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// The label that names widget for a screen reader (Qt's "labelled by" relation).
QString labelOf(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (!iface) {
        return {};
    }
    for (const auto& [other, relation] : iface->relations(QAccessible::Label)) {
        return other->text(QAccessible::Name);
    }
    return {};
}

class AccessibleFields : public ConfigTest {};

} // namespace

TEST_F(AccessibleFields, TheConfigurationsFieldsSitesAndPicturesAreNamed) {
    writeSites(
        {{"a01", "speed.example", "Stockholm, Sweden"}, {"a02", "mirror.example", "Frankfurt, Germany"}});
    writeGroups({line("Default Group", "a01"), line("Europe", "a02")});
    Settings.Group = GroupList::PadGroupName("Europe");
    auto dialog = std::make_unique<TfmConfigure>(nullptr);

    struct Field {
        const char* control;
        const char* name;
        const char* label; // the label beside it, if it has one
    } const fields[] = {
        {"cmbGroup", "Group", "Group:"},
        {"cmbSpeeds", "Connect speed", "Connect speed:"},
        {"editProxyAddress", "Proxy address", "Address"},
        {"editProxyPort", "Proxy port", "Port"},
        {"chkSites", "Download sites", nullptr},
    };
    for (const Field& f : fields) {
        QWidget* widget = Controls::require<QWidget>(*dialog, f.control);
        EXPECT_EQ(widget->accessibleName(), QString::fromLatin1(f.name)) << f.control;
        if (f.label != nullptr) {
            EXPECT_EQ(labelOf(widget), QString::fromLatin1(f.label)) << f.control;
        }
    }
    // Qt names a box by its value: the group's name, not its 30 padded characters; the entry keeps them.
    auto* groups = Controls::require<QComboBox>(*dialog, "cmbGroup");
    EXPECT_EQ(groups->currentText(), QStringLiteral("Europe"));
    EXPECT_EQ(groups->currentData().toByteArray(), GroupList::PadGroupName("Europe"));

    auto* sites = Controls::require<QListView>(*dialog, "chkSites");
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(sites);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->childCount(), 2);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name),
              QStringLiteral("Stockholm, Sweden, %1, from speed.example")
                  .arg(QLocale::system().formattedDataSize(36864, 1, QLocale::DataSizeSIFormat)));
    EXPECT_TRUE(list->child(1)->text(QAccessible::Name).startsWith(QStringLiteral("Frankfurt, Germany, ")));
    // The ticks stay readable too.
    EXPECT_TRUE(list->child(1)->state().checked);
    EXPECT_FALSE(list->child(0)->state().checked);

    for (const char* picture : {"imgSites", "imgSpeed", "imgProxy"}) {
        EXPECT_FALSE(nameOf(Controls::require<QLabel>(*dialog, picture)).isEmpty()) << picture;
    }
    dialog->close();
}

TEST_F(AccessibleFields, TheTweakSliderAndPictureAreNamed) {
    TfmTweak tweak(nullptr);
    EXPECT_EQ(nameOf(Controls::require<QSlider>(tweak, "barTweak")), QStringLiteral("Tweak level"));
    EXPECT_FALSE(nameOf(Controls::require<QLabel>(tweak, "Image4")).isEmpty());
}

TEST_F(AccessibleFields, TheProxyFieldsKeepDarkTextOnTheirFixedBackgroundsUnderADarkTheme) {
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    dark.setColor(QPalette::Base, QColor(0x3d, 0x3d, 0x3d));
    dark.setColor(QPalette::Text, QColor(255, 255, 255));
    dark.setColor(QPalette::Window, QColor(0x22, 0x20, 0x20));
    QApplication::setPalette(dark);
    Settings.UseProxy = 1;
    Settings.ProxyAddress = "proxy.example";
    Settings.ProxyPort = 8080;
    {
        TfmConfigure dialog(nullptr);
        auto* address = Controls::require<QLineEdit>(dialog, "editProxyAddress");
        EXPECT_EQ(address->palette().color(QPalette::Base), QColor(255, 255, 255));
        EXPECT_EQ(address->palette().color(QPalette::Text), QColor(0, 0, 0));
        Controls::require<QCheckBox>(dialog, "chkProxy")->click();
        EXPECT_EQ(address->palette().color(QPalette::Base), QColor(192, 192, 192));
        EXPECT_EQ(address->palette().color(QPalette::Text), QColor(0, 0, 0));
        dialog.close();
    }
    QApplication::setPalette(light);
}
