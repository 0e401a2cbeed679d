// SPDX-License-Identifier: GPL-3.0-or-later
#include "look/Contrast.h"

#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace Contrast {

namespace {

constexpr double LightBackground = 0.18;

double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

double Luminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double Ratio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& wanted, const QColor& background) {
    // The fixed colours were chosen for light backgrounds (black reads on anything from mid grey up):
    // there they stand as they are.
    if (Ratio(wanted, background) >= Readable || Luminance(background) >= LightBackground) {
        return wanted;
    }
    // Mixing towards white keeps the hue and raises the luminance step by step; the first mix that
    // reads is the shade nearest to the wanted colour.
    const QColor target(255, 255, 255);
    const QColor from = wanted.toRgb();
    const auto mix = [](int a, int b, double t) {
        return int(std::lround(a + (b - a) * t));
    };
    for (int step = 1; step <= 100; ++step) {
        const double t = step / 100.0;
        // In whole 8-bit steps, as the screen shows it.
        const QColor mixed(mix(from.red(), target.red(), t), mix(from.green(), target.green(), t),
                           mix(from.blue(), target.blue(), t));
        if (Ratio(mixed, background) >= Readable) {
            return mixed;
        }
    }
    return target;
}

void SetTextColor(QWidget* widget, const QColor& wanted) {
    SetTextColor(widget, wanted, widget->palette().color(QPalette::Window));
}

void SetTextColor(QWidget* widget, const QColor& wanted, const QColor& background) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, ReadableOn(wanted, background));
    widget->setPalette(palette);
}

} // namespace Contrast
