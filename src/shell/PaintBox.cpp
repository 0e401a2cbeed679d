// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/PaintBox.h"

#include <QPainter>

PaintBox::PaintBox(QWidget* parent)
    : QWidget(parent) {
    // The owner paints every pixel, so the parent's background need not be drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PaintBox::paintEvent(QPaintEvent*) {
    ++m_paints;
    QPainter painter(this);
    if (OnPaint) {
        OnPaint(painter);
    }
}
