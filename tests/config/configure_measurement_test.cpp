// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration dialog's "Measurement" page: connections per site and the time bound.

#include "ConfigFixture.h"

#include "config/ConfigureDialog.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

#include <string>

namespace {

class ConfigureMeasurement : public ConfigTest {
protected:
    TfmConfigure& open() {
        dialog = std::make_unique<TfmConfigure>(nullptr);
        dialog->show();
        return *dialog;
    }
    QComboBox* connections() { return Controls::require<QComboBox>(*dialog, "cmbConnections"); }
    QComboBox* maxSeconds() { return Controls::require<QComboBox>(*dialog, "cmbMaxSeconds"); }

    std::unique_ptr<TfmConfigure> dialog;
};

TEST_F(ConfigureMeasurement, IsTheThirdPageWithNamedControls) {
    open();
    auto* pages = Controls::require<QTabWidget>(*dialog, "pageConfig");
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->tabText(2), QStringLiteral("Measurement"));
    EXPECT_EQ(pages->widget(2)->objectName(), QStringLiteral("tabMeasurement"));
    QStringList entries;
    for (int i = 0; i < connections()->count(); ++i) {
        entries << connections()->itemText(i);
    }
    EXPECT_EQ(entries, QStringList({"Automatic", "1", "2", "4", "8", "16"}));
    entries.clear();
    for (int i = 0; i < maxSeconds()->count(); ++i) {
        entries << maxSeconds()->itemText(i);
    }
    EXPECT_EQ(entries, QStringList({"Whole file", "10 s", "15 s", "20 s", "30 s"}));
    // A screen reader reads each box by its label.
    const struct {
        const char* label;
        QComboBox* box;
        const char* name;
    } named[] = {{"lblConnections", connections(), "Connections per site"},
                 {"lblMaxSeconds", maxSeconds(), "Stop each download after"}};
    for (const auto& n : named) {
        auto* label = Controls::require<QLabel>(*dialog, n.label);
        EXPECT_EQ(label->text(), QString::fromLatin1(n.name));
        EXPECT_EQ(label->buddy(), n.box);
        EXPECT_EQ(n.box->accessibleName(), QString::fromLatin1(n.name));
    }
}

// What the boxes show for the stored settings: Automatic's time bound follows the connect speed.
TEST_F(ConfigureMeasurement, ShowsTheSettings) {
    const struct {
        qint64 speed;
        qint32 connections, maxSeconds;
        const char* shownConnections;
        const char* shownSeconds; // empty: no entry selected
    } cases[] = {
        {56000, 0, -1, "Automatic", "Whole file"},
        {100'000'000, 0, -1, "Automatic", "15 s"},
        {100'000'000, 16, 0, "16", "Whole file"},
        {56000, 2, 30, "2", "30 s"},
        {56000, 3, 25, "", ""}, // values from elsewhere that the boxes do not hold
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.connections << " " << c.maxSeconds);
        Settings.ConnectSpeed = c.speed;
        Settings.AutoDetect = 0;
        Settings.Connections = c.connections;
        Settings.MaxSeconds = c.maxSeconds;
        open();
        EXPECT_EQ(connections()->currentText().toStdString(), c.shownConnections);
        EXPECT_EQ(maxSeconds()->currentText().toStdString(), c.shownSeconds);
        dialog.reset();
    }
}

// A pick takes effect in the settings at once, as the speed box's does; the dialog saves nothing else
// for it.
TEST_F(ConfigureMeasurement, APickSetsTheSettingAtOnce) {
    open();
    const struct {
        QComboBox* box;
        int index;
        qint32 connections, maxSeconds;
    } picks[] = {{connections(), 4, 8, -1},
                 {maxSeconds(), 0, 8, 0},
                 {maxSeconds(), 4, 8, 30},
                 {connections(), 0, 0, 30},
                 {connections(), 1, 1, 30}};
    for (const auto& p : picks) {
        SCOPED_TRACE(p.index);
        p.box->setCurrentIndex(p.index);
        emit p.box->activated(p.index);
        EXPECT_EQ(Settings.Connections, p.connections);
        EXPECT_EQ(Settings.MaxSeconds, p.maxSeconds);
    }
    dialog->close();
    EXPECT_EQ(Settings.Connections, 1);
    EXPECT_EQ(Settings.MaxSeconds, 30);
}

// "Measure latency": on by default, shown as stored, a click sets the setting at once.
TEST_F(ConfigureMeasurement, MeasureLatencyShowsAndSetsTheSetting) {
    for (const qint32 stored : {1, 0}) {
        SCOPED_TRACE(stored);
        Settings.MeasureLatency = stored;
        open();
        auto* box = Controls::require<QCheckBox>(*dialog, "chkLatency");
        EXPECT_EQ(box->text(), QStringLiteral("Measure latency (idle and under load)"));
        EXPECT_EQ(box->isChecked(), stored == 1);
        box->click();
        EXPECT_EQ(Settings.MeasureLatency, stored == 1 ? 0 : 1);
        box->click();
        EXPECT_EQ(Settings.MeasureLatency, stored);
        box->click();
        dialog->close();
        EXPECT_EQ(Settings.MeasureLatency, stored == 1 ? 0 : 1);
        dialog.reset();
    }
    EXPECT_EQ(TSettings{}.MeasureLatency, 1);
}

// Automatic's time bound shown again after a speed was picked on the connection page.
TEST_F(ConfigureMeasurement, AutomaticFollowsASpeedPickedMeanwhile) {
    open();
    EXPECT_EQ(maxSeconds()->currentText(), QStringLiteral("Whole file"));
    Settings.AutoDetect = 0;
    Settings.ConnectSpeed = 50'000'000;
    auto* pages = Controls::require<QTabWidget>(*dialog, "pageConfig");
    pages->setCurrentIndex(2);
    EXPECT_EQ(maxSeconds()->currentText(), QStringLiteral("15 s"));
    EXPECT_EQ(Settings.MaxSeconds, -1);
}

// The page's texts fit their labels, and its boxes show whole entries.
TEST_F(ConfigureMeasurement, TextsFitThePage) {
    open();
    Controls::require<QTabWidget>(*dialog, "pageConfig")->setCurrentIndex(2);
    Screenshot::take(dialog.get(), "configure-measurement.png");
    Screenshot::expectTextsFit(dialog.get());
    for (QComboBox* box : {connections(), maxSeconds()}) {
        for (int i = 0; i < box->count(); ++i) {
            EXPECT_LE(box->fontMetrics().horizontalAdvance(box->itemText(i)) + 30, box->width())
                << box->itemText(i).toStdString();
        }
    }
}

} // namespace
