// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Text colours that stay readable on a dark background too: a fixed colour is kept where it stands out
// enough, otherwise a lighter shade of the same hue is taken.

#include <QColor>

class QWidget;

namespace Contrast {

// The contrast that body text needs: 4.5 : 1.
inline constexpr double Readable = 4.5;

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
double Luminance(const QColor& colour);
// (L1 + 0.05) / (L2 + 0.05), the lighter over the darker: 1 to 21.
double Ratio(const QColor& a, const QColor& b);
// wanted itself when it reaches Readable against background or the background is light (mid grey or
// lighter), else the nearest lighter shade of its hue that reaches it.
QColor ReadableOn(const QColor& wanted, const QColor& background);

// Gives widget the text colour wanted, made readable on the background it shows (its palette's
// Window colour).
void SetTextColor(QWidget* widget, const QColor& wanted);
// The same on a background told (a parent's, whose palette may be newer than the widget's).
void SetTextColor(QWidget* widget, const QColor& wanted, const QColor& background);

} // namespace Contrast
