// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The reading of a log line: its splitting rules, and the one reader of its fields by the record
// layout, shared by TLogClass::ReadFields and the bulk loader.

#include "log/LogLayout.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstring>

namespace LogLine {

// One field text as it lies in the line; `doubled` when "" inside a quoted text stands for one quote,
// `open` when its opening quote has no closing one (the line was cut inside the text).
struct Field {
    const char* begin;
    const char* end;
    bool doubled;
    bool open;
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
        Field field{p, p, false, false};
        if (*p == '"') {
            const char* q = p + 1;
            field.begin = q;
            for (;;) {
                const auto* quote = static_cast<const char*>(std::memchr(q, '"', size_t(end - q)));
                if (!quote) {
                    // No closing quote: the text runs to the end of the line.
                    field.end = end;
                    field.open = true;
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

// Reads the line (without its line end) into the record's fields by the layout, the texts through
// textOf(int fieldIndex, const Field&) -> QByteArray. True when the line is a whole record: a text for every
// field, each quoted text closed, each number converted; texts after the last field are ignored. A line that
// is not whole (an append cut short, a damaged line) leaves the record partly read.
template <class TextOf>
bool read(const char* begin, const char* end, TLogClass& record, char separator, TextOf&& textOf) {
    int index = 0;
    bool whole = true;
    split(begin, end, [&](const Field& field) {
        const LogLayout::Field& layout = LogLayout::Fields[size_t(index)];
        const QByteArrayView text(field.begin, field.end - field.begin);
        bool read = !field.open;
        switch (layout.type) {
        case LogLayout::Type::DateTime:
            read = toDateTime(text, record.*layout.dateTime, separator) && read;
            break;
        case LogLayout::Type::Int32:
            read = TLogClass::TextToInteger(text, record.*layout.int32) && read;
            break;
        case LogLayout::Type::Int64:
            read = TLogClass::TextToInteger(text, record.*layout.int64) && read;
            break;
        case LogLayout::Type::Text:
            record.*layout.text = textOf(index, field);
            break;
        }
        whole = whole && read;
        return ++index < LogLayout::FieldCount;
    });
    return whole && index == LogLayout::FieldCount;
}

} // namespace LogLine
