// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConfigFixture.h"

#include "config/ConfigureDialog.h"
#include "config/GroupsDialog.h"
#include "config/TweakDialog.h"
#include "look/Pictures.h"
#include "support/Screenshot.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QScrollBar>
#include <QTabWidget>

namespace {

using namespace ConfigFiles;

// The dialogs over a sites file of twelve sites, more than the site list shows at once.
class ConfigScreenshot : public ConfigTest {
protected:
    // Runs before each test body, so both files are in place when a test constructs its dialog.
    // The ids skip from a11 to a13: they are names, not positions.
    ConfigScreenshot() {
        // The first sites of the shipped sites file.
        writeSites({{"a01", "speedtest.tele2.net", "Stockholm, Sweden"},
                    {"a02", "proof.ovh.net", "Roubaix, France"},
                    {"a03", "ipv4.download.thinkbroadband.com", "London, United Kingdom"},
                    {"a04", "speedtest.ams1.nl.leaseweb.net", "Amsterdam, Netherlands"},
                    {"a05", "speedtest.fra1.de.leaseweb.net", "Frankfurt, Germany"},
                    {"a06", "speedtest.nyc1.us.leaseweb.net", "New York, USA"},
                    {"a07", "speedtest.sin1.sg.leaseweb.net", "Singapore"},
                    {"a08", "speedtest.tyo11.jp.leaseweb.net", "Tokyo, Japan"},
                    {"a09", "speedtest.syd12.au.leaseweb.net", "Sydney, Australia"},
                    {"a10", "nj-us-ping.vultr.com", "New Jersey, USA"},
                    {"a11", "mex-mx-ping.vultr.com", "Mexico City, Mexico"},
                    {"a13", "scl-cl-ping.vultr.com", "Santiago, Chile"}});
        // The ids follow each name without separators, so "a01a02a03a04a05" puts five sites in
        // Europe. Site a01 is also in the default group.
        writeGroups({line("Default Group", "a01"), line("Europe", "a01a02a03a04a05"),
                     line("Americas", "a06a10a11a13")});
    }

    // Finds the label by name and compares its part of the screenshot with the picture produced at
    // the given size, so the size must be the one the dialog uses.
    static void expectPicture(const QImage& image, QWidget* window, const char* name, const char* path,
                              QSize size) {
        Screenshot::expectShowsPicture(image, window, Controls::find<QLabel>(window, name),
                                       Pictures::Picture(path, size));
    }
};

TEST_F(ConfigScreenshot, ConfigurationDialogOnBothPages) {
    // Set before the dialog is constructed, and padded, since groups are stored under their padded
    // names.
    Settings.Group = GroupList::PadGroupName("Europe");
    TfmConfigure dialog(nullptr);
    dialog.show();
    auto* sites = Controls::find<QListView>(&dialog, "chkSites");
    sites->setCurrentIndex(sites->model()->index(3, 0));
    // Taken while the first page is in front; a screenshot shows only the page that is visible at
    // that moment.
    const QImage sitesPage = Screenshot::take(&dialog, "configure-sites.png");

    expectPicture(sitesPage, &dialog, "imgSites", ":/pictures/config-sites.svg", QSize(38, 38));
    // Counts one exact colour inside the list's viewport alone, so the rest of the dialog cannot
    // supply it. The floor of 100 keeps a few stray pixels from passing.
    EXPECT_GT(Screenshot::countColour(Screenshot::partOf(sitesPage, &dialog, sites->viewport()),
                                      QColor(170, 192, 234)),
              100);
    // The rows fit the list's width: a horizontal bar would hide the last visible row.
    EXPECT_TRUE(sites->verticalScrollBar()->isVisible());
    EXPECT_FALSE(sites->horizontalScrollBar()->isVisible());
    Screenshot::expectTextsFit(&dialog);

    // Comes after the scroll bar checks, because isVisible() turns false for everything on a page
    // that is hidden. The second page then needs a screenshot of its own.
    Controls::find<QTabWidget>(&dialog, "pageConfig")->setCurrentIndex(1);
    const QImage connectionPage = Screenshot::take(&dialog, "configure-connection.png");
    expectPicture(connectionPage, &dialog, "imgSpeed", ":/pictures/config-speed.svg", QSize(32, 32));
    expectPicture(connectionPage, &dialog, "imgProxy", ":/pictures/config-proxy.svg", QSize(33, 33));
    // One pixel at the centre of each field stands for its background. The test leaves
    // Settings.UseProxy untouched.
    for (const char* name : {"editProxyAddress", "editProxyPort"}) {
        QWidget* edit = Controls::find(&dialog, name);
        EXPECT_EQ(QColor(Screenshot::pixelOf(connectionPage, &dialog, edit, edit->rect().center())),
                  QColor(192, 192, 192))
            << name;
    }
}

TEST_F(ConfigScreenshot, GroupsDialog) {
    TfmGroups dialog(nullptr);
    dialog.show();
    // Row 1 is the second entry in sorted order: Americas, Default Group, Europe.
    Controls::find<QListWidget>(&dialog, "lstGroups")->setCurrentRow(1);
    const QImage image = Screenshot::take(&dialog, "groups.png");
    expectPicture(image, &dialog, "Image2", ":/pictures/groups.svg", QSize(38, 38));
    Screenshot::expectTextsFit(&dialog);
}

TEST_F(ConfigScreenshot, TweakDialog) {
    // Set before the dialog is constructed, so that the label checked below shows it without the
    // slider being moved.
    Settings.Tweak = 3;
    TfmTweak dialog(nullptr);
    dialog.show();
    const QImage image = Screenshot::take(&dialog, "tweak.png");
    expectPicture(image, &dialog, "Image4", ":/pictures/tweak.svg", QSize(32, 32));
    auto* level = Controls::find<QLabel>(&dialog, "lblTweak");
    EXPECT_EQ(level->text(), QStringLiteral("Tweak Value: 3"));
    // A single pixel of pure blue is enough, because smoothed letter edges blend into other
    // shades.
    EXPECT_GT(Screenshot::countColour(Screenshot::partOf(image, &dialog, level), QColor(0, 0, 255)), 0);
    Screenshot::expectTextsFit(&dialog);
}

} // namespace
