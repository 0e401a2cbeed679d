// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/ConnLog.h"

#include "log/Interner.h"
#include "log/LoadedLog.h"
#include "log/LogFile.h"
#include "log/LogLine.h"
#include "platform/LocaleFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace LoadedLogState;

namespace {

struct LineReader {
    Interner services, sites, groups;
    char separator = '.';

    void read(const char* begin, const char* end) {
        if (end > begin && end[-1] == '\r')
            --end;
        TConnectLog* record = new TConnectLog;
        record->GroupPercentRead = false;
        int index = 0;
        LogLine::split(begin, end, [&](const LogLine::Field& field) {
            const QByteArrayView text(field.begin, field.end - field.begin);
            switch (index) {
            case 0:
                LogLine::toDateTime(text, record->DateTime, separator);
                break;
            case 1:
                TLogClass::TextToInteger(text, record->Seconds);
                break;
            case 2:
                record->Service =
                    field.doubled ? LogLine::text(field) : services.intern(field.begin, field.end);
                break;
            case 3:
                TLogClass::TextToInteger(text, record->Speed);
                break;
            case 4:
                TLogClass::TextToInteger(text, record->SitePercent);
                break;
            case 5:
                record->SiteId = field.doubled ? LogLine::text(field) : sites.intern(field.begin, field.end);
                break;
            case 6:
                record->GroupName =
                    field.doubled ? LogLine::text(field) : groups.intern(field.begin, field.end);
                break;
            case 7:
                record->GroupPercentRead = TLogClass::TextToInteger(text, record->GroupPercent);
                break;
            case 8:
                TLogClass::TextToInteger(text, record->TweakLevel);
                break;
            }
            return ++index < 9;
        });
    }
};

} // namespace

bool TConnectLog::LoadLog() {
    // Shared with other readers: no line is read half written.
    const int fd = LogFile::openLocked(logName(), O_RDONLY, true);
    if (fd < 0) {
        if (errno != ENOENT)
            LogFile::raise(logName(), errno);
        forgetLoaded();
        loaded.known = true;
        return false;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        const int code = errno;
        ::close(fd);
        LogFile::raise(logName(), code);
    }

    LineReader reader;
    reader.separator = LocaleFormat::decimalSeparatorByte();
    if (info.st_size > 0) {
        // A guess of the line count, so the list grows in few steps; untouched capacity costs no memory.
        const size_t guess = size_t(std::min<qint64>(qint64(info.st_size) / 48, 1 << 26));
        ConnectionLogList.m_items.reserve(ConnectionLogList.m_items.size() + guess);
    }

    size_t capacity = 4 << 20;
    std::unique_ptr<char[]> buffer(new char[capacity]);
    size_t have = 0;
    qint64 consumed = 0; // bytes of the file turned into records
    QByteArray lastBytes;
    auto remember = [&](const char* end) {
        const qsizetype n = qsizetype(std::min<size_t>(size_t(end - buffer.get()), FingerprintSize));
        lastBytes = QByteArray(end - n, n).prepend(lastBytes).right(FingerprintSize);
    };
    for (;;) {
        if (have == capacity) {
            // One line fills the buffer: make room for the rest of it.
            std::unique_ptr<char[]> larger(new char[capacity * 2]);
            std::memcpy(larger.get(), buffer.get(), have);
            buffer = std::move(larger);
            capacity *= 2;
        }
        const ssize_t n = ::read(fd, buffer.get() + have, capacity - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int code = errno;
            ::close(fd);
            // What was loaded stays listed; a write-back keeps the unread rest after it.
            rememberContent(info, consumed, lastBytes);
            LogFile::raise(logName(), code);
        }
        if (n == 0)
            break;
        have += size_t(n);
        const char* start = buffer.get();
        const char* end = start + have;
        const char* lineEnd;
        while ((lineEnd = static_cast<const char*>(std::memchr(start, '\n', size_t(end - start))))) {
            reader.read(start, lineEnd);
            start = lineEnd + 1;
        }
        const size_t used = size_t(start - buffer.get());
        if (used > 0) {
            remember(start);
            consumed += qint64(used);
            std::memmove(buffer.get(), start, have - used);
            have -= used;
        }
    }
    ::close(fd);
    if (have > 0) {
        // The last line has no line end.
        reader.read(buffer.get(), buffer.get() + have);
        remember(buffer.get() + have);
        consumed += qint64(have);
    }
    rememberContent(info, consumed, lastBytes);
    return true;
}
