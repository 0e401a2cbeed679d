// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Windows fonts the windows are drawn in: Tahoma, MS Sans Serif and Small Fonts. Where Debian's
// fonts-wine is installed its files are registered with the application so that the named fonts are
// the real ones; elsewhere the font system's substitutes stand in.

#include <QFont>

class QWidget;

namespace Fonts {

inline constexpr char Tahoma[] = "Tahoma";
inline constexpr char MsSansSerif[] = "MS Sans Serif";
inline constexpr char SmallFonts[] = "Small Fonts";

// Registers the fonts-wine files found on this machine, once per process, and has bold text in the
// bitmap fonts drawn as Windows draws it; returns how many font families became available. Quiet when
// none is found. Every window calls it before it builds its controls.
int RegisterFonts();

// A font of the given family and character height in pixels (a Windows font height of -pixels). On a
// scaled screen an outline face of the same widths stands in for a bitmap family, which cannot scale.
QFont Make(const char* family, int pixels, bool bold = false);

// Gives widget that font; its children that name no font of their own inherit it.
void Apply(QWidget* widget, const char* family, int pixels, bool bold = false);

} // namespace Fonts
