// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogClass.h"

#include "log/LogFile.h"
#include "log/LogLayout.h"
#include "log/LogLine.h"
#include "platform/LocaleFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LogLine {

// Turns a record into its line of text and back, and appends that line to the log file. Writers
// fill a buffer enlarged beforehand: each takes the write position, returns the one after its
// output and checks no bounds, and the caller then cuts the buffer to the length used. The number
// readers accept a text only as a whole and set the result last, so a failed conversion leaves it
// as it was.
QByteArray text(const Field& field) {
    if (!field.doubled)
        return QByteArray(field.begin, field.end - field.begin);
    QByteArray result;
    result.reserve(field.end - field.begin);
    for (const char* p = field.begin; p < field.end; ++p) {
        result.append(*p);
        // Skips the second quote of a pair, so a""b becomes a"b.
        if (*p == '"' && p + 1 < field.end && p[1] == '"')
            ++p;
    }
    return result;
}

} // namespace LogLine

namespace {

// Room for "%12.6f" of any finite double: 309 integer digits, a sign, the separator and six decimals.
constexpr qsizetype FixedRoom = LogLayout::widestNumber(LogLayout::Type::DateTime);

// The longest value, -2147483648, takes 11 characters, so the conversion cannot run out of room.
char* writeInteger(char* p, qint32 value) {
    return std::to_chars(p, p + 12, value).ptr;
}

// The longest value, -9223372036854775808, takes 20 characters.
char* writeInteger(char* p, qint64 value) {
    return std::to_chars(p, p + 21, value).ptr;
}

// A quote is doubled and a line break becomes a blank, so that the line reads back whole.
char* writeText(char* p, const QByteArray& text) {
    const char* from = text.constData();
    const char* end = from + text.size();
    for (const char* c = from; c < end; ++c) {
        if (*c != '"' && *c != '\r' && *c != '\n')
            continue;
        // Copies the run of ordinary bytes before the special one. A text of quotes alone doubles
        // in length, and the room at p must allow for that.
        std::memcpy(p, from, size_t(c - from));
        p += c - from;
        if (*c == '"') {
            *p++ = '"';
            *p++ = '"';
        } else {
            *p++ = ' ';
        }
        from = c + 1;
    }
    std::memcpy(p, from, size_t(end - from));
    return p + (end - from);
}

// Closes one field's quote and opens the next; the line's first and last quotes come from
// AppendLogLine.
char* writeSeparator(char* p) {
    std::memcpy(p, "\", \"", 4);
    return p + 4;
}

// Works on decimal digits instead of printf, which would round by the exact binary value and use
// the locale's separator. Results shorter than twelve characters get blanks in front; longer ones
// are never cut.
char* writeFixed(char* p, double value, char decimalSeparator) {
    auto pad = [&](qsizetype length) {
        for (; length < 12; ++length)
            *p++ = ' ';
    };
    if (!std::isfinite(value)) {
        const char* word = std::isnan(value) ? "NAN" : value < 0 ? "-INF" : "INF";
        const qsizetype length = qsizetype(std::strlen(word));
        pad(length);
        std::memcpy(p, word, size_t(length));
        return p + length;
    }
    // Eighteen significant digits (the precision of an extended float), then six decimals with
    // ties away from zero: 00:11:15, 0.0078125 exactly, is written 0.007813, not 0.007812.
    char sci[40];
    const auto written =
        std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific, 17);
    const char* e = static_cast<const char*>(std::memchr(sci, 'e', size_t(written.ptr - sci)));
    int exponent = 0;
    // from_chars refuses a plus sign, so it is skipped; a minus sign is left for it to read.
    std::from_chars(e[1] == '+' ? e + 2 : e + 1, written.ptr, exponent);
    char mantissa[18];
    mantissa[0] = sci[0];
    // Starts at sci + 2 to leave out the point, so mantissa holds 18 bare digits.
    std::memcpy(mantissa + 1, sci + 2, 17);

    // Digits of |value| x 10^6, most significant first, with at least seven of them.
    char scaled[FixedRoom];
    qsizetype count = 0;
    // The number of significant digits down to the sixth decimal. 36892.604167 has exponent 4, so
    // 11 digits are kept: 36892604167.
    const int keep = exponent + 7;
    if (keep > 0) {
        count = std::min(keep, 18);
        std::memcpy(scaled, mantissa, size_t(count));
        if (keep > 18) {
            std::memset(scaled + count, '0', size_t(keep - 18));
            // The first digit dropped decides the rounding. 0.0078125 has exponent -3 and keeps
            // 7812; the 5 after it makes 7813, later filled up to 0007813 and written 0.007813.
            count = keep;
        } else if (keep < 18 && mantissa[keep] >= '5') {
            qsizetype i = count - 1;
            // Carries through trailing nines; if all of them were nines, 9999999 becomes 10000000,
            // one digit longer.
            for (; i >= 0 && scaled[i] == '9'; --i)
                scaled[i] = '0';
            if (i >= 0) {
                ++scaled[i];
            } else {
                std::memmove(scaled + 1, scaled, size_t(count));
                scaled[0] = '1';
                ++count;
            }
        }
    } else if (keep == 0 && mantissa[0] >= '5') {
        // No digit is kept, but the first one dropped can still round up: 0.0000007 becomes
        // 0.000001. Anything smaller than this place stays zero.
        scaled[count++] = '1';
    }
    if (count < 7) {
        std::memmove(scaled + (7 - count), scaled, size_t(count));
        std::memset(scaled, '0', size_t(7 - count));
        count = 7;
    }
    // A negative value that rounds to zero loses its sign: -0.0000001 is written 0.000000.
    const bool negative = value < 0 && std::any_of(scaled, scaled + count, [](char c) { return c != '0'; });

    pad(count + 1 + (negative ? 1 : 0));
    if (negative)
        *p++ = '-';
    std::memcpy(p, scaled, size_t(count - 6));
    p += count - 6;
    *p++ = decimalSeparator;
    std::memcpy(p, scaled + count - 6, 6);
    return p + 6;
}

} // namespace

void TLogClass::AppendFixed(QByteArray& out, double value, char decimalSeparator) {
    const qsizetype old = out.size();
    // Grows to the widest possible result first; the data pointer is taken only afterwards,
    // because resizing can move the buffer.
    out.resize(old + FixedRoom);
    char* end = writeFixed(out.data() + old, value, decimalSeparator);
    out.resize(end - out.constData());
}

namespace {

// The fields in the layout's order, each by its type; unrolled at compile time.
template <size_t... I>
char* writeFields(char* p, const TLogClass& record, char decimalSeparator, std::index_sequence<I...>) {
    // The index arrives as a type, so it stays a constant inside the lambda and the writer is
    // chosen at compile time.
    auto one = [&]<size_t Index>(std::integral_constant<size_t, Index>) {
        constexpr const LogLayout::Field& field = LogLayout::Fields[Index];
        if constexpr (Index > 0)
            p = writeSeparator(p);
        if constexpr (field.type == LogLayout::Type::DateTime)
            p = writeFixed(p, record.*field.dateTime, decimalSeparator);
        else if constexpr (field.type == LogLayout::Type::Int32)
            p = writeInteger(p, record.*field.int32);
        else if constexpr (field.type == LogLayout::Type::Int64)
            p = writeInteger(p, record.*field.int64);
        else
            p = writeText(p, record.*field.text);
    };
    (one(std::integral_constant<size_t, I>{}), ...);
    return p;
}

} // namespace

void TLogClass::AppendLogLine(QByteArray& out, char decimalSeparator) const {
    const qsizetype old = out.size();
    // lineRoom has to be an upper limit for this record, doubled quotes included, since the
    // writers go by pointer alone.
    out.resize(old + LogLayout::lineRoom(*this));
    char* p = out.data() + old;
    *p++ = '"';
    p = writeFields(p, *this, decimalSeparator, std::make_index_sequence<LogLayout::FieldCount>());
    std::memcpy(p, "\"\r\n", 3);
    p += 3;
    out.resize(p - out.constData());
}

QByteArray TLogClass::LogLine() const {
    QByteArray line;
    line.reserve(96 + Service.size() + SiteId.size() + GroupName.size());
    AppendLogLine(line, LocaleFormat::decimalSeparatorByte());
    return line;
}

bool TLogClass::AppendToLog() const {
    const QString name = QString::fromLatin1(QuorizerLogName);
    // Built before the lock is taken, which keeps the time under the lock short.
    QByteArray line = LogLine();

    // Under the log's lock from the look at the last byte to the close: another writer's line can come
    // neither between the two nor into the bytes cut back after a failed write.
    int fd = LogFile::openLocked(name, O_RDWR | O_APPEND | O_CREAT);
    bool canRead = true;
    // A file that may be written but not read is still appended to; only the look at its last byte
    // is left out.
    if (fd < 0 && errno == EACCES) {
        fd = LogFile::openLocked(name, O_WRONLY | O_APPEND | O_CREAT);
        canRead = false;
    }
    if (fd < 0)
        LogFile::raise(name, errno);

    // The size found here also serves as the length to cut back to when a write fails.
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        const int code = errno;
        ::close(fd);
        LogFile::raise(name, code);
    }
    // A last line without its line end would swallow the new one.
    if (canRead && info.st_size > 0) {
        char last = '\n';
        // If the read fails, last keeps its line feed and the line goes out without a break in
        // front.
        if (::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n')
            line.prepend("\r\n");
    }

    const char* p = line.constData();
    qsizetype left = line.size();
    while (left > 0) {
        // A write may take only part of the line; the loop goes on with the rest.
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // The code is saved before ftruncate and close can change errno. A write of zero bytes
            // sets none, hence EIO.
            const int code = n < 0 ? errno : EIO;
            // No half line stays behind (a full disk, a quota).
            if (::ftruncate(fd, info.st_size) != 0) {
                // The write error below is the one to report.
            }
            ::close(fd);
            LogFile::raise(name, code);
        }
        p += n;
        left -= n;
    }
    // Some file systems report a failed write only at the close.
    if (::close(fd) != 0)
        LogFile::raise(name, errno);
    return true;
}

QList<QByteArray> TLogClass::SplitLine(QByteArrayView line) {
    QList<QByteArray> texts;
    LogLine::split(line.data(), line.data() + line.size(), [&](const LogLine::Field& field) {
        texts.append(LogLine::text(field));
        return true;
    });
    return texts;
}

bool TLogClass::TextToDateTime(QByteArrayView text, double& value) {
    return LogLine::toDateTime(text, value, LocaleFormat::decimalSeparatorByte());
}

bool LogLine::toDateTime(QByteArrayView text, double& value, char separator) {
    const char* p = text.data();
    const char* end = p + text.size();
    // Written values are padded to twelve characters, so leading blanks are normal.
    while (p < end && *p == ' ')
        ++p;
    // Checked here, converted by from_chars (which knows no locale): sign, digits, one separator,
    // digits, an optional exponent, nothing else.
    std::string plain;
    plain.reserve(size_t(end - p));
    // A leading plus is accepted but not copied, because from_chars would refuse it.
    if (p < end && (*p == '+' || *p == '-')) {
        if (*p == '-')
            plain.push_back('-');
        ++p;
    }
    int digits = 0;
    bool point = false;
    for (; p < end; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            plain.push_back(c);
            ++digits;
        } else if ((c == '.' || c == ',' || c == separator) && !point) {
            // Whichever separator was found becomes a point. A second one ends the loop and fails
            // the end check below, so 1,234.5 is refused.
            plain.push_back('.');
            point = true;
        } else {
            break;
        }
    }
    // Refuses a lone sign or separator.
    if (digits == 0)
        return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        plain.push_back('e');
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            plain.push_back(*p++);
        int exponentDigits = 0;
        for (; p < end && *p >= '0' && *p <= '9'; ++p, ++exponentDigits)
            plain.push_back(*p);
        if (exponentDigits == 0)
            return false;
    }
    // Anything left over fails the text, even a trailing blank.
    if (p != end)
        return false;
    double parsed = 0;
    const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), parsed);
    // Also refuses numbers outside the range of a double, such as 1e999.
    if (result.ec != std::errc() || result.ptr != plain.data() + plain.size() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

namespace {

// Leading blanks, an optional sign, then digits to the end of the text, within the range of Int.
template <class Int> bool textToInteger(QByteArrayView text, Int& value) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && *p == ' ')
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    if (p == end)
        return false;
    // The magnitude of the lowest value is one more than the highest.
    using Magnitude = std::make_unsigned_t<Int>;
    // For qint32 the limit is 2147483647, or 2147483648 after a minus sign.
    const Magnitude limit = Magnitude(std::numeric_limits<Int>::max()) + (negative ? 1 : 0);
    Magnitude magnitude = 0;
    for (; p < end; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        const auto digit = Magnitude(*p - '0');
        // Tests before multiplying, so the magnitude cannot overflow. At 214748364 with digit 8
        // the positive bound is 214748363, so the text is refused; after a minus sign it is
        // 214748364 and the text passes.
        if (magnitude > (limit - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    // Negates while still unsigned, since the lowest value has no positive counterpart in Int.
    value = negative ? Int(Magnitude(0) - magnitude) : Int(magnitude);
    return true;
}

} // namespace

bool TLogClass::TextToInteger(QByteArrayView text, qint32& value) {
    return textToInteger(text, value);
}

bool TLogClass::TextToInteger(QByteArrayView text, qint64& value) {
    return textToInteger(text, value);
}

bool TLogClass::ReadFields(TLogClass& record, QByteArrayView line) {
    // The callback gives each text field its own copy, with doubled quotes made single.
    return LogLine::read(line.data(), line.data() + line.size(), record, LocaleFormat::decimalSeparatorByte(),
                         [](int, const LogLine::Field& field) { return LogLine::text(field); });
}
