// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading numbers from typed or stored texts, and keeping typed texts within what the program's 8-bit
// files can hold.

#include <QByteArray>
#include <QString>
#include <QValidator>
#include <QtGlobal>

class QWidget;

namespace TextInput {

// A 32-bit decimal integer: leading blanks, an optional sign, then digits to the end of the text.
// False, leaving value alone, for anything else or a number out of range.
bool TryStrToInt(const QByteArray& text, qint32& value);

// Raises EConvertError "'%s' is not a valid integer value" (the text in place of %s).
qint32 StrToInt(const QByteArray& text);

// The largest connect speed the speed box takes, in bits per second: far above any plan of today, and
// low enough that every product of the rating stays exact.
inline constexpr qint64 MaxSpeedEntry = 1'000'000'000'000;

// A connect speed entry: a decimal integer as StrToInt reads it, or a larger one up to MaxSpeedEntry.
// Anything else raises the error of StrToInt.
qint64 StrToSpeed(const QByteArray& text);

qint32 StrToIntDef(const QByteArray& text, qint32 fallback);

// True when every character has a byte in the Windows-1252 code page and the text holds no line break,
// so that it reaches a file and comes back unchanged.
bool IsStorable(const QString& text);

// Shows the warning that the text cannot be stored and gives false, or gives true when it can.
bool CheckStorable(QWidget* parent, const QString& text);

} // namespace TextInput

// Keeps an edit from taking characters that have no byte in the Windows-1252 code page.
class AnsiValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};
