// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/MeasurementPage.h"

#include "data/Settings.h"
#include "platform/widgets/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>

namespace {

// The entries and the settings' values they stand for.
constexpr struct {
    // Holds source text only; the constructor puts it through tr() when it fills the box. The
    // plain digits take the same route and come back unchanged unless a translation exists for
    // them.
    const char* text;
    // Travels as the entry's item data. ShowSettings finds the entry by this value and the change
    // handler stores it, so entries can be reordered freely, but a setting that matches no value
    // here leaves the box without a selection.
    int value;
} ConnectionEntries[] = {{QT_TRANSLATE_NOOP("MeasurementPage", "Automatic"), 0},
                         {"1", 1},
                         {"2", 2},
                         {"4", 4},
                         {"8", 8},
                         {"16", 16}};
constexpr struct {
    const char* text;
    // Seconds, with 0 for no limit. The result of EffectiveMaxSeconds is looked up among these
    // values.
    int value;
} MaxSecondsEntries[] = {{QT_TRANSLATE_NOOP("MeasurementPage", "Whole file"), 0},
                         {QT_TRANSLATE_NOOP("MeasurementPage", "10 s"), 10},
                         {QT_TRANSLATE_NOOP("MeasurementPage", "15 s"), 15},
                         {QT_TRANSLATE_NOOP("MeasurementPage", "20 s"), 20},
                         {QT_TRANSLATE_NOOP("MeasurementPage", "30 s"), 30}};

// The parent owns the box. The page uses no layout, so the fixed 150 by 21 pixels must fit the
// coordinates of its neighbours.
QComboBox* comboAt(QWidget* parent, const char* name, int x, int y) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(x, y, 150, 21);
    return box;
}

// Translates at run time in the "MeasurementPage" context, so callers pass the untranslated source
// text, marked with QT_TRANSLATE_NOOP to be picked up for translation.
QLabel* labelAt(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h) {
    auto* label = new QLabel(QCoreApplication::translate("MeasurementPage", text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(x, y, w, h);
    return label;
}

} // namespace

MeasurementPage::MeasurementPage(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("tabMeasurement"));
    QLabel* heading = labelAt(this, "lblMeasurement", Title, 16, 8, 80, 13);
    // Replaces the nominal width of 80 with that of the translated title, which the line beside it
    // is measured from.
    heading->adjustSize();
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("bvlMeasurement"));
    line->setFrameShape(QFrame::Panel);
    line->setFrameShadow(QFrame::Sunken);
    // Starts the line just after the heading and ends it at x = 388 in any language. A heading 70
    // pixels wide at x = 16 has its right edge at 85, so the line starts at 90 and is 298 long.
    const int left = heading->geometry().right() + 5;
    line->setGeometry(left, 14, 388 - left, 2);

    QLabel* info = labelAt(
        this, "lblMeasurementInfo",
        QT_TRANSLATE_NOOP("MeasurementPage",
                          "A far site or a fast line needs several connections at once to show what your "
                          "line carries, and a download long enough to time. Automatic is one download of "
                          "the whole file below 20 Mbit/s, and eight connections for 15 seconds from 20 "
                          "Mbit/s up."),
        60, 28, 325, 70);
    info->setWordWrap(true);
    info->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    QLabel* connectionsLabel =
        labelAt(this, "lblConnections", QT_TRANSLATE_NOOP("MeasurementPage", "Connections per site"), 60, 112,
                150, 13);
    cmbConnections = comboAt(this, "cmbConnections", 220, 108);
    for (const auto& entry : ConnectionEntries) {
        cmbConnections->addItem(tr(entry.text), entry.value);
    }
    connectionsLabel->setBuddy(cmbConnections);
    // The box has no text of its own to name it, so a screen reader gets the translated label.
    cmbConnections->setAccessibleName(connectionsLabel->text());

    QLabel* maxLabel =
        labelAt(this, "lblMaxSeconds", QT_TRANSLATE_NOOP("MeasurementPage", "Stop each download after"), 60,
                144, 150, 13);
    cmbMaxSeconds = comboAt(this, "cmbMaxSeconds", 220, 140);
    for (const auto& entry : MaxSecondsEntries) {
        cmbMaxSeconds->addItem(tr(entry.text), entry.value);
    }
    maxLabel->setBuddy(cmbMaxSeconds);
    cmbMaxSeconds->setAccessibleName(maxLabel->text());

    chkLatency = new QCheckBox(tr("Measure latency (idle and under load)"), this);
    chkLatency->setObjectName(QStringLiteral("chkLatency"));
    chkLatency->setGeometry(60, 176, 325, 17);

    // QComboBox::activated comes only from a user's choice, not from setCurrentIndex. ShowSettings
    // can therefore select entries without writing to the settings.
    connect(cmbConnections, &QComboBox::activated, this,
            Dialogs::GuardedSlot(this, &MeasurementPage::cmbConnectionsChange));
    // For the same reason this is clicked and not toggled: setChecked does not emit it.
    connect(chkLatency, &QCheckBox::clicked, this,
            Dialogs::GuardedSlot(this, &MeasurementPage::chkLatencyClick));
    connect(cmbMaxSeconds, &QComboBox::activated, this,
            Dialogs::GuardedSlot(this, &MeasurementPage::cmbMaxSecondsChange));
    // Needs the filled boxes, since findData searches their entries.
    ShowSettings();
}

void MeasurementPage::ShowSettings() {
    cmbConnections->setCurrentIndex(cmbConnections->findData(Settings.Connections));
    // Shows the effective limit, which may differ from the stored MaxSeconds. The stored value
    // stays as it is until the user picks an entry.
    cmbMaxSeconds->setCurrentIndex(cmbMaxSeconds->findData(EffectiveMaxSeconds(Settings)));
    // Any value but 0 counts as on, while chkLatencyClick writes only 0 or 1.
    chkLatency->setChecked(Settings.MeasureLatency != 0);
}

void MeasurementPage::chkLatencyClick() {
    Settings.MeasureLatency = chkLatency->isChecked() ? 1 : 0;
}

void MeasurementPage::cmbConnectionsChange(int index) {
    // Stores the entry's value, not its position: "8" is at index 4 and stores 8.
    Settings.Connections = cmbConnections->itemData(index).toInt();
}

void MeasurementPage::cmbMaxSecondsChange(int index) {
    Settings.MaxSeconds = cmbMaxSeconds->itemData(index).toInt();
}
