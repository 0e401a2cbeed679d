// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Texts on disk and in the program's records are 8-bit characters of the Western ANSI code page
// (Windows-1252). The core keeps them as bytes; windows decode them for display and encode what the
// user types.

#include <QByteArray>
#include <QString>

namespace Ansi {

// Every byte maps to one character; the five bytes that Windows-1252 leaves undefined map to the
// C1 control characters of the same code, so decoding and encoding round-trip every byte.
QString decode(const QByteArray& bytes);

// Characters outside the code page become '?'.
QByteArray encode(const QString& text);

// True when every character of the text has a byte in the code page.
bool canEncode(const QString& text);

} // namespace Ansi
