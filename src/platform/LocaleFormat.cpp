// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LocaleFormat.h"

#include "platform/AnsiCodec.h"

#include <vector>

namespace LocaleFormat {

QLocale locale() {
    return QLocale();
}

QString decimalSeparator() {
    return locale().decimalPoint();
}

char decimalSeparatorByte() {
    const QString separator = decimalSeparator();
    if (separator.size() != 1 || !Ansi::canEncode(separator))
        return '.';
    const QByteArray byte = Ansi::encode(separator);
    // A digit, sign or blank would make the written number unreadable.
    const char c = byte.at(0);
    if ((c >= '0' && c <= '9') || c == '-' || c == '+' || static_cast<unsigned char>(c) <= ' ')
        return '.';
    return c;
}

QString shortDateFormat() {
    return locale().dateFormat(QLocale::ShortFormat);
}

QString longTimeFormat() {
    return stripTimeZone(locale().timeFormat(QLocale::LongFormat));
}

QString formatDate(const QDate& date) {
    return locale().toString(date, shortDateFormat());
}

QString formatTime(const QTime& time) {
    return locale().toString(time, longTimeFormat());
}

QString stripTimeZone(const QString& format) {
    const qsizetype n = format.size();
    // Texts between single quotes are literal; '' is a quote inside or outside them.
    std::vector<bool> quoted(size_t(n), false);
    bool inQuote = false;
    for (qsizetype i = 0; i < n; ++i) {
        if (format[i] == u'\'') {
            quoted[size_t(i)] = true;
            inQuote = !inQuote;
        } else {
            quoted[size_t(i)] = inQuote;
        }
    }
    auto plain = [&](qsizetype i, char16_t c) {
        return i >= 0 && i < n && !quoted[size_t(i)] && format[i] == c;
    };
    auto blank = [&](qsizetype i) {
        return i >= 0 && i < n && !quoted[size_t(i)] && format[i].isSpace();
    };

    QString result = format;
    // Right to left, so that the positions still to visit stay valid.
    qsizetype limit = n; // where the previous removal began
    for (qsizetype end = n; end > 0;) {
        qsizetype b = end - 1;
        if (!plain(b, u't')) {
            --end;
            continue;
        }
        qsizetype a = b;
        while (plain(a - 1, u't'))
            --a;
        qsizetype from = a, to = b + 1;
        // Positions from `limit` on may have been removed already.
        if (to < limit &&
            ((plain(from - 1, u'(') && plain(to, u')')) || (plain(from - 1, u'[') && plain(to, u']')))) {
            --from;
            ++to;
        }
        while (blank(from - 1))
            --from;
        if (plain(from - 1, u',')) {
            --from;
            while (blank(from - 1))
                --from;
        }
        if (from == 0) {
            while (to < limit && blank(to))
                ++to;
        }
        result.remove(from, to - from);
        end = limit = from;
    }
    return result.trimmed();
}

void setLocaleForTest(const QLocale& chosen) {
    QLocale::setDefault(chosen);
}

void resetForTest() {
    QLocale::setDefault(QLocale::system());
}

} // namespace LocaleFormat
