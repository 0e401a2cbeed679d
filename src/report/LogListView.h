// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The log list: uniform rows, one column, and a signal when a paint has ended, so that the window can
// tell which row it drew last.

#include <QListView>

class LogListView : public QListView {
    Q_OBJECT
public:
    explicit LogListView(QWidget* parent = nullptr);

signals:
    void painted();

protected:
    void paintEvent(QPaintEvent* event) override;
};
