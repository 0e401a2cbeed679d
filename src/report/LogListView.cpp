// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/LogListView.h"

// Sets up a one-selection, read-only list that scrolls by whole rows, and reports the end of each
// paint.
LogListView::LogListView(QWidget* parent)
    : QListView(parent) {
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
}

void LogListView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    // Comes after the base call, which has drawn the rows by then.
    emit painted();
}
