#include "log/LogClass.h"

#include "log/LogFile.h"
#include "log/LogLine.h"
#include "platform/LocaleFormat.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LogLine {

QByteArray text(const Field& field) {
    if (!field.doubled)
        return QByteArray(field.begin, field.end - field.begin);
    QByteArray result;
    result.reserve(field.end - field.begin);
    for (const char* p = field.begin; p < field.end; ++p) {
        result.append(*p);
        if (*p == '"' && p + 1 < field.end && p[1] == '"')
            ++p;
    }
    return result;
}

} // namespace LogLine

namespace {

void appendInteger(QByteArray& out, qint32 value) {
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr - digits);
}

// A quote is doubled and a line break becomes a blank, so that the line reads back whole.
void appendText(QByteArray& out, const QByteArray& text) {
    const char* p = text.constData();
    const char* end = p + text.size();
    const char* run = p;
    for (; p < end; ++p) {
        const char c = *p;
        if (c != '"' && c != '\r' && c != '\n')
            continue;
        out.append(run, p - run);
        out.append(c == '"' ? QByteArrayView("\"\"") : QByteArrayView(" "));
        run = p + 1;
    }
    out.append(run, end - run);
}

} // namespace

void TLogClass::AppendFixed(QByteArray& out, double value, char decimalSeparator) {
    if (!std::isfinite(value)) {
        const char* word = std::isnan(value) ? "NAN" : value < 0 ? "-INF" : "INF";
        out.append(QByteArray(12 - qsizetype(std::strlen(word)), ' ')).append(word);
        return;
    }
    // Eighteen significant digits (the precision of an extended float), then six decimals with
    // ties away from zero: 00:11:15, 0.0078125 exactly, is written 0.007813, not 0.007812.
    char sci[40];
    const auto written =
        std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific, 17);
    const char* e = static_cast<const char*>(std::memchr(sci, 'e', size_t(written.ptr - sci)));
    int exponent = 0;
    std::from_chars(e[1] == '+' ? e + 2 : e + 1, written.ptr, exponent);
    char mantissa[18];
    mantissa[0] = sci[0];
    std::memcpy(mantissa + 1, sci + 2, 17);

    // Digits of value x 10^6, most significant first.
    std::string scaled;
    const int keep = exponent + 7;
    if (keep > 0) {
        scaled.assign(mantissa, size_t(std::min(keep, 18)));
        if (keep > 18)
            scaled.append(size_t(keep - 18), '0');
        else if (keep < 18 && mantissa[keep] >= '5') {
            int i = keep - 1;
            for (; i >= 0 && scaled[size_t(i)] == '9'; --i)
                scaled[size_t(i)] = '0';
            if (i >= 0)
                ++scaled[size_t(i)];
            else
                scaled.insert(scaled.begin(), '1');
        }
    } else if (keep == 0 && mantissa[0] >= '5') {
        scaled = "1";
    }
    if (scaled.size() < 7)
        scaled.insert(0, 7 - scaled.size(), '0');
    const bool negative = value < 0 && scaled.find_first_not_of('0') != std::string::npos;

    const qsizetype length = qsizetype(scaled.size()) + 1 + (negative ? 1 : 0);
    if (length < 12)
        out.append(QByteArray(12 - length, ' '));
    if (negative)
        out.append('-');
    out.append(scaled.data(), qsizetype(scaled.size()) - 6);
    out.append(decimalSeparator);
    out.append(scaled.data() + scaled.size() - 6, 6);
}

void TLogClass::AppendLogLine(QByteArray& out, char decimalSeparator) const {
    out.append('"');
    AppendFixed(out, DateTime, decimalSeparator);
    out.append("\", \"");
    appendInteger(out, Seconds);
    out.append("\", \"");
    appendText(out, Service);
    out.append("\", \"");
    appendInteger(out, Speed);
    out.append("\", \"");
    appendInteger(out, SitePercent);
    out.append("\", \"");
    appendText(out, SiteId);
    out.append("\", \"");
    appendText(out, GroupName);
    out.append("\", \"");
    appendInteger(out, GroupPercent);
    out.append("\", \"");
    appendInteger(out, TweakLevel);
    out.append("\"\r\n");
}

QByteArray TLogClass::LogLine() const {
    QByteArray line;
    line.reserve(96 + Service.size() + SiteId.size() + GroupName.size());
    AppendLogLine(line, LocaleFormat::decimalSeparatorByte());
    return line;
}

bool TLogClass::AppendToLog() const {
    const QString name = QString::fromLatin1(QuorizerLogName);
    QByteArray line = LogLine();

    int fd = ::open(QuorizerLogName, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    bool canRead = true;
    if (fd < 0 && errno == EACCES) {
        fd = ::open(QuorizerLogName, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        canRead = false;
    }
    if (fd < 0)
        LogFile::raise(name, errno);

    struct stat info;
    if (::fstat(fd, &info) != 0) {
        const int code = errno;
        ::close(fd);
        LogFile::raise(name, code);
    }
    // A last line without its line end would swallow the new one.
    if (canRead && info.st_size > 0) {
        char last = '\n';
        if (::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n')
            line.prepend("\r\n");
    }

    const char* p = line.constData();
    qsizetype left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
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
    while (p < end && *p == ' ')
        ++p;
    // Checked here, converted by from_chars (which knows no locale): sign, digits, one separator,
    // digits, an optional exponent, nothing else.
    std::string plain;
    plain.reserve(size_t(end - p));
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
            plain.push_back('.');
            point = true;
        } else {
            break;
        }
    }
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
    if (p != end)
        return false;
    double parsed = 0;
    const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), parsed);
    if (result.ec != std::errc() || result.ptr != plain.data() + plain.size() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool TLogClass::TextToInteger(QByteArrayView text, qint32& value) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && *p == ' ')
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    if (p == end)
        return false;
    qint64 magnitude = 0;
    for (; p < end; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > qint64(1) << 31)
            return false;
    }
    const qint64 signedValue = negative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<qint32>::max())
        return false;
    value = qint32(signedValue);
    return true;
}

void TLogClass::ReadFields(TLogClass& record, const QList<QByteArray>& texts) {
    const qsizetype n = std::min<qsizetype>(texts.size(), 9);
    for (qsizetype i = 0; i < n; ++i) {
        const QByteArray& text = texts[i];
        switch (i) {
        case 0:
            TextToDateTime(text, record.DateTime);
            break;
        case 1:
            TextToInteger(text, record.Seconds);
            break;
        case 2:
            record.Service = text;
            break;
        case 3:
            TextToInteger(text, record.Speed);
            break;
        case 4:
            TextToInteger(text, record.SitePercent);
            break;
        case 5:
            record.SiteId = text;
            break;
        case 6:
            record.GroupName = text;
            break;
        case 7:
            TextToInteger(text, record.GroupPercent);
            break;
        case 8:
            TextToInteger(text, record.TweakLevel);
            break;
        }
    }
}
