#include "ConfigFixture.h"

#include "config/ConfigureDialog.h"
#include "config/GroupsDialog.h"
#include "config/TweakDialog.h"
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
    ConfigScreenshot() {
        writeSites({{"a01", "speedtest.tele2.net", "Amsterdam, Netherlands"},
                    {"a02", "ftp.uni-erlangen.de", "Erlangen, Germany"},
                    {"a03", "mirror.aarnet.edu.au", "Sydney, Australia"},
                    {"a04", "ftp.funet.fi", "Espoo, Finland"},
                    {"a05", "mirrors.kernel.org", "San Jose, USA"},
                    {"a06", "ftp.jaist.ac.jp", "Nomi, Japan"},
                    {"a07", "mirror.switch.ch", "Zurich, Switzerland"},
                    {"a08", "ftp.heanet.ie", "Dublin, Ireland"},
                    {"a09", "mirror.csclub.uwaterloo.ca", "Waterloo, Canada"},
                    {"a10", "ftp.acc.umu.se", "Umea, Sweden"},
                    {"a11", "mirror.bytemark.co.uk", "Manchester, UK"},
                    {"a12", "ftp.belnet.be", "Brussels, Belgium"}});
        writeGroups({line("Default Group", "a01a02a05"), line("Europe", "a01a02a04a07a08a10"),
                     line("ADSL", "a03a06")});
    }

    template <class T = QWidget> static T* child(QWidget* parent, const char* name) {
        T* found = parent->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static void expectPicture(const QImage& image, QWidget* window, const char* name) {
        EXPECT_GT(Screenshot::colourCount(Screenshot::partOf(image, window, child(window, name))), 8) << name;
    }
};

TEST_F(ConfigScreenshot, ConfigurationDialogOnBothPages) {
    Settings.Group = GroupList::PadGroupName("Europe");
    TfmConfigure dialog(nullptr);
    dialog.show();
    auto* sites = child<QListView>(&dialog, "chkSites");
    sites->setCurrentIndex(sites->model()->index(3, 0));
    const QImage sitesPage = Screenshot::take(&dialog, "configure-sites.png");

    expectPicture(sitesPage, &dialog, "imgSites");
    EXPECT_GT(Screenshot::countColour(Screenshot::partOf(sitesPage, &dialog, sites->viewport()),
                                      QColor(170, 192, 234)),
              100);
    // The rows fit the list's width: a horizontal bar would hide the last visible row.
    EXPECT_TRUE(sites->verticalScrollBar()->isVisible());
    EXPECT_FALSE(sites->horizontalScrollBar()->isVisible());
    Screenshot::expectTextsFit(&dialog);

    child<QTabWidget>(&dialog, "pageConfig")->setCurrentIndex(1);
    const QImage connectionPage = Screenshot::take(&dialog, "configure-connection.png");
    expectPicture(connectionPage, &dialog, "imgSpeed");
    expectPicture(connectionPage, &dialog, "imgProxy");
    for (const char* name : {"editProxyAddress", "editProxyPort"}) {
        QWidget* edit = child(&dialog, name);
        EXPECT_EQ(QColor(Screenshot::pixelOf(connectionPage, &dialog, edit, edit->rect().center())),
                  QColor(192, 192, 192))
            << name;
    }
}

TEST_F(ConfigScreenshot, GroupsDialog) {
    TfmGroups dialog(nullptr);
    dialog.show();
    child<QListWidget>(&dialog, "lstGroups")->setCurrentRow(1);
    const QImage image = Screenshot::take(&dialog, "groups.png");
    expectPicture(image, &dialog, "Image2");
    Screenshot::expectTextsFit(&dialog);
}

TEST_F(ConfigScreenshot, TweakDialog) {
    Settings.Tweak = 3;
    TfmTweak dialog(nullptr);
    dialog.show();
    const QImage image = Screenshot::take(&dialog, "tweak.png");
    expectPicture(image, &dialog, "Image4");
    auto* level = child<QLabel>(&dialog, "lblTweak");
    EXPECT_EQ(level->text(), QStringLiteral("Tweak Value: 3"));
    EXPECT_GT(Screenshot::countColour(Screenshot::partOf(image, &dialog, level), QColor(0, 0, 255)), 0);
    Screenshot::expectTextsFit(&dialog);
}

} // namespace
