#include "config/TextInput.h"

#include "platform/AnsiCodec.h"
#include "platform/Errors.h"
#include "platform/widgets/Dialogs.h"

#include <limits>

namespace TextInput {

bool TryStrToInt(const QByteArray& text, qint32& value) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) {
        return false;
    }
    // Checked digit by digit against the 32-bit range, so the 64-bit sum never overflows.
    const qint64 limit =
        negative ? -qint64(std::numeric_limits<qint32>::min()) : qint64(std::numeric_limits<qint32>::max());
    qint64 number = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return false;
        }
        number = number * 10 + (c - '0');
        if (number > limit) {
            return false;
        }
    }
    value = static_cast<qint32>(negative ? -number : number);
    return true;
}

qint32 StrToInt(const QByteArray& text) {
    qint32 value = 0;
    if (!TryStrToInt(text, value)) {
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Ansi::decode(text)));
    }
    return value;
}

qint32 StrToIntDef(const QByteArray& text, qint32 fallback) {
    qint32 value = fallback;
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
        QStringLiteral("\"%1\" cannot be stored: Quorizer's files hold only characters of the "
                       "Western European (Windows-1252) character set, on one line.")
            .arg(text),
        Dialogs::MsgKind::Warning, Dialogs::MsgButtons::OK);
    return false;
}

} // namespace TextInput

QValidator::State AnsiValidator::validate(QString& input, int&) const {
    return Ansi::canEncode(input) ? Acceptable : Invalid;
}
