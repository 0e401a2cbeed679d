// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/ConnLog.h"

#include "log/Interner.h"
#include "log/LoadedLog.h"
#include "log/LogFile.h"
#include "log/LogLine.h"
#include "platform/LocaleFormat.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace LoadedLogState;

namespace {

// Turns each whole line into a record at the end of the list; keeps any other line as it lies, after
// the record before it.
struct LineReader {
    LineReader(ConnectionLog& into, LoadedLog& state)
        : log(into)
        , loaded(state) {}

    ConnectionLog& log;
    LoadedLog& loaded;
    // One for each text field; the others stay empty.
    std::array<Interner, LogLayout::FieldCount> texts;
    char separator = '.';
    qint64 lastSequence = DamagedLine::First;

    void read(const char* begin, const char* lineEnd, bool hasLineEnd) {
        const char* end = lineEnd;
        if (end > begin && end[-1] == '\r')
            --end;
        TConnectLog* record = log.NewRecord();
        const bool whole =
            LogLine::read(begin, end, *record, separator, [&](int index, const LogLine::Field& field) {
                return field.doubled ? LogLine::text(field)
                                     : texts[size_t(index)].intern(field.begin, field.end);
            });
        if (whole) {
            lastSequence = record->SequenceNumber;
            return;
        }
        log.DeleteRecord(log.RecordCount() - 1);
        QByteArray bytes(begin, lineEnd - begin);
        // Written back with a line end even when it was the file's last line without one, as an append
        // would have ended it.
        bytes += hasLineEnd ? QByteArrayView("\n") : QByteArrayView("\r\n");
        loaded.damaged.push_back({lastSequence, std::move(bytes)});
    }
};

} // namespace

bool ConnectionLog::LoadLog() {
    // Shared with other readers: no line is read half written.
    const int fd = LogFile::openLocked(logName(), O_RDONLY, true);
    if (fd < 0) {
        if (errno != ENOENT)
            LogFile::raise(logName(), errno);
        forget(m_loaded);
        m_loaded.known = true;
        return false;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        const int code = errno;
        ::close(fd);
        LogFile::raise(logName(), code);
    }

    LineReader reader(*this, m_loaded);
    reader.separator = LocaleFormat::decimalSeparatorByte();
    if (RecordCount() > 0)
        reader.lastSequence = GetRecord(RecordCount() - 1)->SequenceNumber;
    if (info.st_size > 0) {
        // A guess of the line count, so the list grows in few steps; untouched capacity costs no memory.
        const size_t guess = size_t(std::min<qint64>(qint64(info.st_size) / 48, 1 << 26));
        m_items.reserve(m_items.size() + guess);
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
            rememberContent(m_loaded, info, consumed, lastBytes);
            LogFile::raise(logName(), code);
        }
        if (n == 0)
            break;
        have += size_t(n);
        const char* start = buffer.get();
        const char* end = start + have;
        const char* lineEnd;
        while ((lineEnd = static_cast<const char*>(std::memchr(start, '\n', size_t(end - start))))) {
            reader.read(start, lineEnd, true);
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
        reader.read(buffer.get(), buffer.get() + have, false);
        remember(buffer.get() + have);
        consumed += qint64(have);
    }
    rememberContent(m_loaded, info, consumed, lastBytes);
    return true;
}
