// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/HeaderControl.h"

#include <QStandardItemModel>

#include <algorithm>

namespace {
constexpr int DefaultWidth = 70;
}

HeaderControl::HeaderControl(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
    , m_sections(new QStandardItemModel(this)) {
    setModel(m_sections);
    setSectionsClickable(true);
    setSectionsMovable(false);
    setHighlightSections(false);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QHeaderView::sectionResized, this, &HeaderControl::keepWithinLimits);
}

void HeaderControl::setSections(const QStringList& texts) {
    m_sections->clear();
    m_sections->setColumnCount(int(texts.size()));
    m_sections->setHorizontalHeaderLabels(texts);
    m_minimum = QList<int>(texts.size(), DefaultWidth);
    m_maximum = QList<int>(texts.size(), DefaultWidth);
    // The view's own limits bound every section; ours narrow them per section.
    setMinimumSectionSize(1);
    setMaximumSectionSize(1 << 20);
    for (int i = 0; i < int(texts.size()); ++i) {
        setSectionResizeMode(i, QHeaderView::Fixed);
        resizeSection(i, DefaultWidth);
    }
}

void HeaderControl::setSectionLimits(int section, int minimum, int maximum, int width) {
    if (section < 0 || section >= m_minimum.size())
        return;
    m_minimum[section] = minimum;
    m_maximum[section] = std::max(minimum, maximum);
    setSectionResizeMode(section, minimum == maximum ? QHeaderView::Fixed : QHeaderView::Interactive);
    resizeSection(section, std::clamp(width, m_minimum[section], m_maximum[section]));
}

QString HeaderControl::sectionText(int section) const {
    return m_sections->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
}

int HeaderControl::sectionMinimum(int section) const {
    return section >= 0 && section < m_minimum.size() ? m_minimum[section] : 0;
}

int HeaderControl::sectionMaximum(int section) const {
    return section >= 0 && section < m_maximum.size() ? m_maximum[section] : 0;
}

void HeaderControl::keepWithinLimits(int section, int, int newSize) {
    if (section < 0 || section >= m_minimum.size())
        return;
    const int kept = std::clamp(newSize, m_minimum[section], m_maximum[section]);
    // The resize this causes comes back here within the limits and stops.
    if (kept != newSize)
        resizeSection(section, kept);
}
