// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A heading of fixed sections: each section has its own width limits, so that some can be dragged
// narrower or wider within them and the rest not at all.

#include <QHeaderView>
#include <QList>
#include <QStringList>

class QStandardItemModel;

class HeaderControl : public QHeaderView {
    Q_OBJECT
public:
    explicit HeaderControl(QWidget* parent = nullptr);

    // Replaces the sections by these texts, centred, each 70 wide and fixed at 70.
    void setSections(const QStringList& texts);
    // Gives the section its limits and width (kept within them); equal limits make it fixed.
    void setSectionLimits(int section, int minimum, int maximum, int width);

    QString sectionText(int section) const;
    int sectionMinimum(int section) const;
    int sectionMaximum(int section) const;

private:
    void keepWithinLimits(int section, int oldSize, int newSize);

    QStandardItemModel* m_sections;
    QList<int> m_minimum;
    QList<int> m_maximum;
};
