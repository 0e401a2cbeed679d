// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The configuration dialog's third page, "Measurement": how many connections carry each site's file
// and after how long each download stops, and whether latency probes go beside each download. A choice takes
// effect in the settings at once, as the speed box's does.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;

class MeasurementPage : public QWidget {
    Q_OBJECT

public:
    static constexpr char Title[] = QT_TRANSLATE_NOOP("MeasurementPage", "Measurement");

    explicit MeasurementPage(QWidget* parent = nullptr);

    // Shows the settings; an automatic choice shows what it means at the connect speed of now.
    void ShowSettings();

    void cmbConnectionsChange(int index);
    void cmbMaxSecondsChange(int index);
    void chkLatencyClick();

private:
    QComboBox* cmbConnections;
    QComboBox* cmbMaxSeconds;
    QCheckBox* chkLatency;
};
