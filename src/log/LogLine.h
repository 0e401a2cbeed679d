// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The reading rules of a log line, shared by TLogClass::SplitLine and the bulk loader.

#include <QByteArray>
#include <QByteArrayView>

#include <cstring>

namespace LogLine {

// One field text as it lies in the line; `doubled` when "" inside a quoted text stands for one quote.
struct Field {
    const char* begin;
    const char* end;
    bool doubled;
};

inline bool isBlank(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code >= 1 && code <= 32;
}

// Calls onField(const Field&) for each field text from the start of the line; it returns false to stop.
template <class Emit> void split(const char* p, const char* end, Emit&& onField) {
    while (p < end && isBlank(*p))
        ++p;
    while (p < end) {
        Field field{p, p, false};
        if (*p == '"') {
            const char* q = p + 1;
            field.begin = q;
            for (;;) {
                const auto* quote = static_cast<const char*>(std::memchr(q, '"', size_t(end - q)));
                if (!quote) {
                    // No closing quote: the text runs to the end of the line.
                    field.end = end;
                    p = end;
                    break;
                }
                if (quote + 1 < end && quote[1] == '"') {
                    field.doubled = true;
                    q = quote + 2;
                    continue;
                }
                field.end = quote;
                p = quote + 1;
                break;
            }
        } else {
            while (p < end && !isBlank(*p) && *p != ',')
                ++p;
            field.end = p;
        }
        if (!onField(static_cast<const Field&>(field)))
            return;
        while (p < end && isBlank(*p))
            ++p;
        if (p < end && *p == ',') {
            ++p;
            while (p < end && isBlank(*p))
                ++p;
        }
    }
}

// The field's text with each doubled quote made single.
QByteArray text(const Field& field);

// A decimal number with '.', ',' or the given separator; false when the text is not one.
bool toDateTime(QByteArrayView text, double& value, char separator);

} // namespace LogLine
