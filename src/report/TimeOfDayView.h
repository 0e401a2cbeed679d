// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The chart page's "Time of day" view: a grid of weekdays by hours, each cell coloured by the median of
// the runs that started in it, with the colour scale's legend below; the evening dip at a glance. A cell
// without runs stays empty. The arrow keys move a cell cursor whose text is the view's accessible
// description, and a hovered cell tips its median and count.

#include "chart/ChartData.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

class TimeOfDayView : public QWidget {
    Q_OBJECT
public:
    explicit TimeOfDayView(QWidget* parent = nullptr);

    // `unit` is what a value reads in ("%", "Mbit/s", "kbit/s"), `scale` multiplies the values for it.
    void setGrid(const TimeOfDayGrid& grid, const QString& unit, double scale);
    const TimeOfDayGrid& grid() const { return m_grid; }

    // A cell's place and colour as drawn now; an empty cell has no colour (invalid).
    QRect cellRect(int day, int hour) const;
    QColor cellColour(int day, int hour) const;
    // The colour of a value between the lowest and the highest median.
    QColor colourOf(double median) const;
    // "Tuesday 19:00–20:00: median 62 % over 14 runs", or that there were none.
    QString cellText(int day, int hour) const;
    // The legend's rectangle (the colour bar) and its two end labels.
    QRect legendBar() const;
    QString lowestLabel() const;
    QString highestLabel() const;
    int currentDay() const { return m_day; }
    int currentHour() const { return m_hour; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    QSize sizeHint() const override;

private:
    QRect gridArea() const;
    void moveCursor(int day, int hour);
    QString valueText(double value) const;

    TimeOfDayGrid m_grid;
    QString m_unit;
    double m_scale = 1;
    int m_day = 0;
    int m_hour = 0;
};
