// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A paint box: a plain surface whose owner paints it in OnPaint. Counts its paints so that a caller can
// see how often it was repainted.

#include <QWidget>

#include <functional>

class QPainter;

class PaintBox : public QWidget {
    Q_OBJECT
public:
    explicit PaintBox(QWidget* parent = nullptr);

    std::function<void(QPainter&)> OnPaint;

    qint64 paintCount() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 m_paints = 0;
};
