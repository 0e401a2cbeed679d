// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/TextInput.h"

#include "platform/AnsiCodec.h"
#include "platform/Errors.h"
#include "platform/widgets/Dialogs.h"

#include <QCoreApplication>

#include <limits>

namespace TextInput {

namespace {

// Leading blanks, an optional sign, then digits to the end of the text, within low..high (low < 0).
// Checked digit by digit against the range, so the sum never overflows.
bool readDecimal(const QByteArray& text, qint64 low, qint64 high, qint64& value) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // Refuses an empty text, blanks alone and a sign with no digit after it.
    if (i == text.size()) {
        return false;
    }
    // Accumulated toward the sign's end of the range, so that the lowest value fits too.
    qint64 number = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return false;
        }
        const int digit = c - '0';
        // Tests whether the next step would leave the range before taking it. For a high of
        // 2147483647 and number 214748364, digit 7 gives the limit 214748364 and passes, while
        // digit 8 gives 214748363 and is refused. On the negative side digit 8 still passes,
        // giving -2147483648.
        if (negative ? number < (low + digit) / 10 : number > (high - digit) / 10) {
            return false;
        }
        number = number * 10 + (negative ? -digit : digit);
    }
    // Written only after the last digit has passed, so a refused text leaves the caller's value
    // alone.
    value = number;
    return true;
}

[[noreturn]] void notAnInteger(const QByteArray& text) {
    throw EConvertError(
        QCoreApplication::translate("Errors", "'%1' is not a valid integer value").arg(Ansi::decode(text)));
}

} // namespace

bool TryStrToInt(const QByteArray& text, qint32& value) {
    qint64 number = 0;
    if (!readDecimal(text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), number)) {
        return false;
    }
    // The range given to readDecimal makes this cast exact.
    value = static_cast<qint32>(number);
    return true;
}

qint64 StrToSpeed(const QByteArray& text) {
    qint64 value = 0;
    // Only the upper end is widened: "3000000000" is read here but refused by StrToInt, and
    // negative numbers down to the 32-bit minimum still pass.
    if (!readDecimal(text, std::numeric_limits<qint32>::min(), MaxSpeedEntry, value)) {
        notAnInteger(text);
    }
    return value;
}

qint32 StrToInt(const QByteArray& text) {
    qint32 value = 0;
    if (!TryStrToInt(text, value)) {
        notAnInteger(text);
    }
    return value;
}

qint32 StrToIntDef(const QByteArray& text, qint32 fallback) {
    qint32 value = fallback;
    // The fallback covers malformed and out-of-range texts alike; nothing is raised.
    return TryStrToInt(text, value) ? value : fallback;
}

bool IsStorable(const QString& text) {
    return Ansi::canEncode(text) && !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'));
}

bool CheckStorable(QWidget* parent, const QString& text) {
    if (IsStorable(text)) {
        return true;
    }
    Dialogs::MessageDlg(
        parent,
        QCoreApplication::translate("TextInput",
                                    "\"%1\" cannot be stored: Quorizer's files hold only characters of the "
                                    "Western European (Windows-1252) character set, on one line.")
            .arg(text),
        Dialogs::MsgKind::Warning, Dialogs::MsgButtons::OK);
    return false;
}

} // namespace TextInput

QValidator::State AnsiValidator::validate(QString& input, int&) const {
    // Invalid, not Intermediate, makes the edit refuse the input at once. Only the characters are
    // judged here; IsStorable also looks for line breaks.
    return Ansi::canEncode(input) ? Acceptable : Invalid;
}
