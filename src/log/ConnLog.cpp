// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/ConnLog.h"

#include "data/DateTime.h"
#include "log/LogFile.h"
#include "log/LogLine.h"
#include "platform/AnsiCodec.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/LocaleFormat.h"
#include "platform/NativeFile.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TConnectionLogList ConnectionLogList;
qint32 NextSequenceNumber = 0;

std::array<TLogColumn, LogColumnCount> LogColumnTable = {{
    {"Date", +1},
    {"Day", +1},
    {"Time", +1},
    {"Service", +1},
    {"Speed", +1},
    {"Performance", +1},
    {"Group", +1},
    {"Group %", +1},
    {"Tweak", +1},
}};

namespace {

const QString& logName() {
    static const QString name = QString::fromLatin1(QuorizerLogName);
    return name;
}

// Fixed-size blocks carved from large chunks; the chunks go back when the last record does.
class RecordPool {
public:
    static constexpr size_t BlockSize =
        (sizeof(TConnectLog) + alignof(TConnectLog) - 1) / alignof(TConnectLog) * alignof(TConnectLog);

    void* allocate() {
        ++m_live;
        if (m_free) {
            Node* node = m_free;
            m_free = node->next;
            return node;
        }
        if (m_next == m_end)
            grow();
        void* block = m_next;
        m_next += BlockSize;
        return block;
    }

    void deallocate(void* block) {
        auto* node = static_cast<Node*>(block);
        node->next = m_free;
        m_free = node;
        if (--m_live == 0)
            releaseChunks();
    }

private:
    struct Node {
        Node* next;
    };
    static_assert(BlockSize >= sizeof(Node));

    void grow() {
        const size_t blocks = m_chunks.empty() ? 256 : std::min<size_t>(m_lastBlocks * 2, 65536);
        char* chunk = static_cast<char*>(std::malloc(blocks * BlockSize));
        if (!chunk) {
            --m_live;
            throw std::bad_alloc();
        }
        m_chunks.push_back(chunk);
        m_next = chunk;
        m_end = chunk + blocks * BlockSize;
        m_lastBlocks = blocks;
    }

    void releaseChunks() {
        for (char* chunk : m_chunks)
            std::free(chunk);
        m_chunks.clear();
        m_free = nullptr;
        m_next = m_end = nullptr;
        m_lastBlocks = 0;
    }

    std::vector<char*> m_chunks;
    Node* m_free = nullptr;
    char* m_next = nullptr;
    char* m_end = nullptr;
    size_t m_lastBlocks = 0;
    size_t m_live = 0;
};

RecordPool& pool() {
    // Never destroyed: records still listed at exit must not outlive their memory.
    static RecordPool* instance = new RecordPool;
    return *instance;
}

// What LoadLog read of "Quorizer.log", so that writing the list back keeps the lines a run appended
// meanwhile.
struct LoadedLog {
    bool known = false;   // LoadLog or DeleteLogFile since the last release
    bool existed = false; // the file was there (and is what `size` and `lastBytes` describe)
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = 0;
    bool endsWithLineEnd = true;
    QByteArray lastBytes;
};
LoadedLog loaded;
constexpr qsizetype FingerprintSize = 64;

void rememberContent(const struct stat& info, qint64 size, const QByteArray& lastBytes) {
    loaded.known = true;
    loaded.existed = true;
    loaded.device = info.st_dev;
    loaded.inode = info.st_ino;
    loaded.size = size;
    loaded.lastBytes = lastBytes.right(FingerprintSize);
    loaded.endsWithLineEnd = lastBytes.isEmpty() || lastBytes.endsWith('\n');
}

int openForReading(const QString& name) {
    return LogFile::open(name, O_RDONLY);
}

// The log's lock for a whole write-back (or Clear Log): no line can be appended between reading what
// the file gained and replacing the file, and a writer that waited on the replaced file opens the new
// one. Without `create`, a missing log stays missing (exists() false) and nothing is locked: with no
// file there is nothing another writer's line could be lost from.
class HeldLog {
public:
    explicit HeldLog(bool create) {
        const int flags = create ? O_CREAT : 0;
        m_fd = LogFile::openLocked(logName(), O_RDONLY | flags);
        if (m_fd < 0 && errno == EACCES)
            m_fd = LogFile::openLocked(logName(), O_WRONLY | flags);
        // A file nobody may open cannot be written by another writer either: it is replaced or
        // removed without the lock, as its folder allows.
        const int code = m_fd >= 0 ? 0 : errno;
        m_exists = m_fd >= 0 || (code == EACCES && LogFile::exists(logName()));
        if (!m_exists && code != ENOENT)
            LogFile::raise(logName(), code);
    }
    ~HeldLog() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    HeldLog(const HeldLog&) = delete;
    HeldLog& operator=(const HeldLog&) = delete;
    bool exists() const { return m_exists; }

private:
    int m_fd = -1;
    bool m_exists = false;
};

// Cuts the file open as fd to nothing and closes it.
void truncateAndClose(int fd, const QString& fileName) {
    if (fd < 0)
        LogFile::raise(fileName, errno);
    if (::ftruncate(fd, 0) != 0) {
        const int code = errno;
        ::close(fd);
        LogFile::raise(fileName, code);
    }
    if (::close(fd) != 0)
        LogFile::raise(fileName, errno);
}

// EmptyLogFile for a file whose lock this process holds already.
void truncateHeld(const QString& fileName) {
    truncateAndClose(LogFile::open(fileName, O_WRONLY | O_CREAT), fileName);
}

// Reads up to `length` bytes at `offset`; fewer only at the end of the file.
qint64 readAt(int fd, char* data, qint64 length, qint64 offset) {
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, data + done, size_t(length - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

// The bytes "Quorizer.log" gained after LoadLog read it. A file that shrank or was replaced is kept
// whole: written after the list, nothing of it is lost.
QByteArray gainedSinceLoad() {
    if (!loaded.known)
        return {};
    const int fd = openForReading(logName());
    if (fd < 0) {
        if (errno == ENOENT)
            return {};
        LogFile::raise(logName(), errno);
    }
    auto fail = [fd](int code) {
        ::close(fd);
        LogFile::raise(logName(), code);
    };
    struct stat info;
    if (::fstat(fd, &info) != 0)
        fail(errno);
    bool same = loaded.existed && info.st_dev == loaded.device && info.st_ino == loaded.inode &&
                qint64(info.st_size) >= loaded.size;
    if (same && !loaded.lastBytes.isEmpty()) {
        QByteArray check(loaded.lastBytes.size(), Qt::Uninitialized);
        const qint64 n = readAt(fd, check.data(), check.size(), loaded.size - check.size());
        if (n < 0)
            fail(errno);
        same = check == loaded.lastBytes;
    }
    const qint64 from = same ? loaded.size : 0;
    QByteArray tail;
    for (qint64 at = from;;) {
        const qint64 want = std::max<qint64>(qint64(info.st_size) - at, 0) + 65536;
        const qsizetype old = tail.size();
        tail.resize(old + qsizetype(want));
        const qint64 n = readAt(fd, tail.data() + old, want, at);
        if (n < 0)
            fail(errno);
        tail.resize(old + qsizetype(n));
        at += n;
        if (n < want)
            break;
    }
    ::close(fd);
    // Our own append ended the loaded last line before adding its line.
    if (same && !loaded.endsWithLineEnd) {
        if (tail.startsWith("\r\n"))
            tail.remove(0, 2);
        else if (tail.startsWith('\n'))
            tail.remove(0, 1);
    }
    return tail;
}

void forgetLoaded() {
    loaded = LoadedLog{};
}

// Writes the content over the file from its start, or gives the error code.
int overwrite(int fd, const QByteArray& content) {
    const char* p = content.constData();
    qint64 left = content.size();
    qint64 at = 0;
    while (left > 0) {
        const ssize_t n = ::pwrite(fd, p, size_t(left), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        p += n;
        at += n;
        left -= n;
    }
    return ::ftruncate(fd, content.size()) == 0 && ::fsync(fd) == 0 ? 0 : errno;
}

// Overwrites the file with the content, cut to its length and flushed to the disk. When that fails
// (a full disk, a quota), the old content, read first, is written back before the error is raised.
void rewriteInPlace(const QString& name, const QByteArray& content) {
    const int fd = LogFile::open(name, O_RDWR);
    if (fd < 0)
        LogFile::raise(name, errno);
    QByteArray old;
    for (char chunk[65536];;) {
        const ssize_t n = ::pread(fd, chunk, sizeof chunk, old.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int code = errno;
            ::close(fd);
            LogFile::raise(name, code);
        }
        if (n == 0)
            break;
        old.append(chunk, qsizetype(n));
    }
    if (const int code = overwrite(fd, content)) {
        if (overwrite(fd, old) != 0) {
            // The first error is the one to report.
        }
        ::close(fd);
        LogFile::raise(name, code);
    }
    if (::close(fd) != 0)
        LogFile::raise(name, errno);
}

// Replaces the file whole; fill(write) writes the content through write(data, size).
template <class Fill> void replaceFile(const QString& name, Fill&& fill) {
    LogFile::refuseIrregular(name);
    // By the bytes of the name: the working folder's name need not be UTF-8.
    NativeFile::SaveFile file(name);
    if (!file.open()) {
        const int code = errno;
        if (!LogFile::exists(name))
            LogFile::raise(name, code);
        // No new file can stand beside the log (a folder closed to new files): write into the log
        // itself, once the whole new content is ready.
        QByteArray content;
        fill([&](const char* data, qint64 size) {
            if (size > 0)
                content.append(data, qsizetype(size));
        });
        rewriteInPlace(name, content);
        if (name == logName()) {
            struct stat info;
            if (::stat(QuorizerLogName, &info) == 0)
                rememberContent(info, content.size(), content.right(FingerprintSize));
            else
                forgetLoaded();
        }
        return;
    }
    QByteArray last;
    qint64 written = 0;
    auto write = [&](const char* data, qint64 size) {
        if (size <= 0)
            return;
        if (!file.write(data, size)) {
            const int code = errno;
            file.cancel();
            LogFile::raise(name, code);
        }
        written += size;
        last = QByteArray(data + std::max<qint64>(size - FingerprintSize, 0), std::min(size, FingerprintSize))
                   .prepend(last)
                   .right(FingerprintSize);
    };
    fill(write);
    if (!file.commit())
        LogFile::raise(name, errno);
    if (name == logName()) {
        // The size written, not the size seen: a writer that opened the new file may have added to it.
        struct stat info;
        if (::stat(QuorizerLogName, &info) == 0)
            rememberContent(info, written, last);
        else
            forgetLoaded();
    }
}

// Shares the texts that repeat from line to line (service, site, group) while loading.
class Interner {
public:
    QByteArray intern(const char* begin, const char* end) {
        const QByteArrayView text(begin, end - begin);
        if (text.isEmpty())
            return {};
        if (text == QByteArrayView(m_last))
            return m_last;
        const size_t hash = qHash(text, 0);
        if (!m_slots.empty()) {
            for (size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
                Slot& slot = m_slots[i];
                if (slot.value.isNull())
                    break;
                if (slot.hash == hash && QByteArrayView(slot.value) == text) {
                    m_last = slot.value;
                    return m_last;
                }
            }
        }
        m_last = QByteArray(begin, end - begin);
        if (m_count < MaxDistinct)
            insert(hash, m_last);
        return m_last;
    }

private:
    static constexpr size_t MaxDistinct = 1 << 16;
    struct Slot {
        size_t hash = 0;
        QByteArray value;
    };

    void insert(size_t hash, const QByteArray& value) {
        if ((m_count + 1) * 2 > m_slots.size()) {
            std::vector<Slot> old = std::move(m_slots);
            m_slots.assign(std::max<size_t>(64, old.size() * 2), Slot{});
            m_mask = m_slots.size() - 1;
            for (Slot& slot : old)
                if (!slot.value.isNull())
                    place(slot.hash, std::move(slot.value));
        }
        place(hash, value);
        ++m_count;
    }
    void place(size_t hash, QByteArray value) {
        size_t i = hash & m_mask;
        while (!m_slots[i].value.isNull())
            i = (i + 1) & m_mask;
        m_slots[i] = Slot{hash, std::move(value)};
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_count = 0;
    QByteArray m_last;
};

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

// ---- sorting ----

int sortColumn = 0;

enum Column {
    ColDate,
    ColDay,
    ColTime,
    ColService,
    ColSpeed,
    ColPerformance,
    ColGroup,
    ColGroupPct,
    ColTweak
};

struct Entry {
    qint64 key;
    TConnectLog* record;
};

// After a sort the records lie in memory in another order than in the list: reading ahead keeps
// several cache misses in flight instead of one.
constexpr int ReadAhead = 16;

template <class Key> void recordKeys(Entry* entries, int n, Key key) {
    for (int i = 0; i < n; ++i) {
        if (i + ReadAhead < n)
            __builtin_prefetch(entries[i + ReadAhead].record);
        entries[i].key = key(entries[i].record);
    }
}

// Doubles as integers in the same order; -0 and 0 are one key.
qint64 numberKey(double value) {
    if (value == 0)
        value = 0;
    qint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits ^ ((bits >> 63) & std::numeric_limits<qint64>::max());
}

// By unsigned character codes; a text that begins another is the smaller.
int compareBytes(const QByteArray& a, const QByteArray& b) {
    const qsizetype common = std::min(a.size(), b.size());
    if (common > 0) {
        const int c = std::memcmp(a.constData(), b.constData(), size_t(common));
        if (c != 0)
            return c;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

QByteArray upperLetters(const QByteArray& text) {
    QByteArray result = text;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const char c = result.at(i);
        if (c >= 'a' && c <= 'z')
            result[i] = char(c - 'a' + 'A');
    }
    return result;
}

QByteArray timeKeyText(int msecs) {
    return Ansi::encode(LocaleFormat::formatTime(QTime::fromMSecsSinceStartOfDay(msecs)));
}

// Whether the long time format shows milliseconds (a z outside quotes).
bool formatShowsMillis(const QString& format) {
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && c == u'z')
            return true;
    }
    return false;
}

// Replaces each entry's distinct-text id by the rank of its text among all ids.
void rankTexts(Entry* entries, int n, const std::vector<QByteArray>& texts) {
    std::vector<int> order(texts.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return compareBytes(texts[size_t(a)], texts[size_t(b)]) < 0; });
    std::vector<qint64> rank(texts.size());
    qint64 current = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && compareBytes(texts[size_t(order[i - 1])], texts[size_t(order[i])]) != 0)
            ++current;
        rank[size_t(order[i])] = current;
    }
    for (int i = 0; i < n; ++i)
        entries[i].key = rank[size_t(entries[i].key)];
}

template <class Text, class Transform>
void stringKeys(Entry* entries, int n, Text text, Transform transform) {
    QHash<QByteArray, int> ids;
    std::vector<QByteArray> distinct;
    const char* lastData = nullptr;
    qsizetype lastSize = -1;
    int lastId = -1;
    for (int i = 0; i < n; ++i) {
        if (i + ReadAhead < n)
            __builtin_prefetch(entries[i + ReadAhead].record);
        const QByteArray& value = text(entries[i].record);
        // Loaded texts are shared, so neighbours usually hold the very same bytes.
        if (value.constData() != lastData || value.size() != lastSize) {
            auto found = ids.constFind(value);
            if (found == ids.constEnd()) {
                lastId = int(distinct.size());
                ids.insert(value, lastId);
                distinct.push_back(value);
            } else {
                lastId = found.value();
            }
            lastData = value.constData();
            lastSize = value.size();
        }
        entries[i].key = lastId;
    }
    for (QByteArray& value : distinct)
        value = transform(value);
    rankTexts(entries, n, distinct);
}

void timeKeys(Entry* entries, int n) {
    const bool millis = formatShowsMillis(LocaleFormat::longTimeFormat());
    // Without milliseconds in the format the text changes once a second: one text per second.
    const int unit = millis ? 1 : 1000;
    QHash<int, int> ids;
    std::vector<int> idOfSecond(millis ? 0 : 86400, -1);
    std::vector<int> times;
    for (int i = 0; i < n; ++i) {
        if (i + ReadAhead < n)
            __builtin_prefetch(entries[i + ReadAhead].record);
        const int t = TimeOfDayMSecs(entries[i].record->DateTime) / unit;
        int id;
        if (!millis) {
            id = idOfSecond[size_t(t)];
            if (id < 0) {
                id = idOfSecond[size_t(t)] = int(times.size());
                times.push_back(t);
            }
        } else {
            auto found = ids.constFind(t);
            if (found == ids.constEnd()) {
                id = int(times.size());
                ids.insert(t, id);
                times.push_back(t);
            } else {
                id = found.value();
            }
        }
        entries[i].key = id;
    }
    std::vector<QByteArray> texts;
    texts.reserve(times.size());
    for (int t : times)
        texts.push_back(timeKeyText(t * unit));
    rankTexts(entries, n, texts);
}

void computeKeys(int column, Entry* entries, int n) {
    switch (column) {
    case ColDate:
        recordKeys(entries, n, [](const TConnectLog* r) { return numberKey(r->DateTime); });
        break;
    case ColDay:
        recordKeys(entries, n, [](const TConnectLog* r) { return qint64(DayOfWeek(r->DateTime)); });
        break;
    case ColTime:
        timeKeys(entries, n);
        break;
    case ColService:
        stringKeys(
            entries, n, [](const TConnectLog* r) -> const QByteArray& { return r->Service; }, upperLetters);
        break;
    case ColSpeed:
        recordKeys(entries, n, [](const TConnectLog* r) { return qint64(r->Speed); });
        break;
    case ColPerformance:
        recordKeys(entries, n, [](const TConnectLog* r) { return qint64(r->SitePercent); });
        break;
    case ColGroup:
        stringKeys(
            entries, n, [](const TConnectLog* r) -> const QByteArray& { return r->GroupName; },
            [](const QByteArray& value) { return value; });
        break;
    case ColGroupPct:
        recordKeys(entries, n, [](const TConnectLog* r) { return qint64(r->GroupPercent); });
        break;
    case ColTweak:
        recordKeys(entries, n, [](const TConnectLog* r) { return qint64(r->TweakLevel); });
        break;
    }
}

template <bool Ascending> inline bool keyLess(qint64 a, qint64 b) {
    return Ascending ? a < b : b < a;
}

// The partition sort with the middle entry as pivot. Its two parts [L, J] and [I, R] are disjoint, so
// sorting them in either order gives the same result: the smaller part recurses and the larger one
// loops, which keeps the stack shallow whatever the input.
template <bool Ascending> void partitionSort(Entry* entries, int L, int R) {
    while (L < R) {
        int I = L;
        int J = R;
        const qint64 pivot = entries[(qint64(L) + R) / 2].key;
        do {
            while (keyLess<Ascending>(entries[I].key, pivot))
                ++I;
            while (keyLess<Ascending>(pivot, entries[J].key))
                --J;
            if (I <= J) {
                std::swap(entries[I], entries[J]);
                ++I;
                --J;
            }
        } while (I <= J);
        if (J - L < R - I) {
            if (L < J)
                partitionSort<Ascending>(entries, L, J);
            L = I;
        } else {
            if (I < R)
                partitionSort<Ascending>(entries, I, R);
            R = J;
        }
    }
}

} // namespace

// ---- the list ----

void TConnectionLogList::append(TConnectLog* record) {
    m_items.push_back(record);
}

void TConnectionLogList::remove(TConnectLog* record) {
    size_t pos;
    if (m_hint >= m_front && m_hint < m_items.size() && m_items[m_hint] == record) {
        pos = m_hint;
    } else {
        auto found = std::find(m_items.begin() + qsizetype(m_front), m_items.end(), record);
        if (found == m_items.end())
            return;
        pos = size_t(found - m_items.begin());
    }
    // Deleting from either end goes on to the neighbours: fetch them early.
    constexpr size_t Ahead = 8;
    if (pos == m_front) {
        m_items[pos] = nullptr;
        ++m_front;
        if (m_front + Ahead < m_items.size())
            __builtin_prefetch(m_items[m_front + Ahead]);
    } else if (pos + 1 == m_items.size()) {
        m_items.pop_back();
        if (m_items.size() > m_front + Ahead)
            __builtin_prefetch(m_items[m_items.size() - 1 - Ahead]);
    } else {
        m_items.erase(m_items.begin() + qsizetype(pos));
    }
    if (m_front == m_items.size()) {
        std::vector<TConnectLog*>().swap(m_items);
        m_front = 0;
    } else if (m_front > 4096 && m_front * 2 > m_items.size()) {
        m_items.erase(m_items.begin(), m_items.begin() + qsizetype(m_front));
        m_front = 0;
    }
}

void TConnectionLogList::release() {
    while (!isEmpty()) {
        m_hint = m_items.size() - 1;
        delete m_items.back();
    }
}

// ---- records ----

TConnectLog::TConnectLog() {
    ConnectionLogList.append(this);
    SequenceNumber = NextSequenceNumber;
    NextSequenceNumber = qint32(quint32(NextSequenceNumber) + 1u);
}

TConnectLog::~TConnectLog() {
    ConnectionLogList.remove(this);
}

void* TConnectLog::operator new(size_t size) {
    if (size != sizeof(TConnectLog))
        return ::operator new(size);
    return pool().allocate();
}

void TConnectLog::operator delete(void* block, size_t size) noexcept {
    if (!block)
        return;
    if (size != sizeof(TConnectLog)) {
        ::operator delete(block);
        return;
    }
    pool().deallocate(block);
}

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

int TConnectLog::RecordCount() {
    return ConnectionLogList.count();
}

TConnectLog* TConnectLog::GetRecord(int index) {
    if (index < 0 || index >= ConnectionLogList.count())
        return nullptr;
    return ConnectionLogList.at(index);
}

bool TConnectLog::DeleteRecord(int index) {
    if (ConnectionLogList.isEmpty())
        return false;
    if (index < 0 || index >= ConnectionLogList.count())
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    ConnectionLogList.m_hint = ConnectionLogList.m_front + size_t(index);
    delete ConnectionLogList.at(index);
    return true;
}

void TConnectLog::RewriteLog(const QString& fileName) {
    if (fileName != logName()) {
        EmptyLogFile(fileName);
        return;
    }
    const HeldLog held(true);
    const QByteArray gained = gainedSinceLoad();
    replaceFile(fileName, [&](auto&& write) {
        constexpr qsizetype Batch = 1 << 20;
        const char separator = LocaleFormat::decimalSeparatorByte();
        QByteArray text;
        text.reserve(Batch + 4096);
        const int n = ConnectionLogList.count();
        for (int i = 0; i < n; ++i) {
            if (i + ReadAhead < n)
                __builtin_prefetch(ConnectionLogList.at(i + ReadAhead));
            ConnectionLogList.at(i)->AppendLogLine(text, separator);
            if (text.size() >= Batch) {
                write(text.constData(), text.size());
                text.resize(0);
            }
        }
        write(text.constData(), text.size());
        write(gained.constData(), gained.size());
    });
}

void TConnectLog::ReleaseAll() {
    ConnectionLogList.release();
    forgetLoaded();
}

void TConnectLog::SaveAndRelease(const QString& fileName) {
    if (fileName.isEmpty())
        return;
    // Released whatever happens: a list left behind would be loaded twice by the next window.
    struct Release {
        ~Release() { TConnectLog::ReleaseAll(); }
    } release;
    if (!ConnectionLogList.isEmpty()) {
        RewriteLog(fileName);
        return;
    }
    if (fileName != logName()) {
        if (LogFile::exists(fileName))
            EmptyLogFile(fileName);
        return;
    }
    const HeldLog held(false);
    if (!held.exists())
        return;
    const QByteArray gained = gainedSinceLoad();
    if (!gained.isEmpty())
        replaceFile(fileName, [&](auto&& write) { write(gained.constData(), gained.size()); });
    else
        truncateHeld(fileName);
}

bool TConnectLog::DeleteLogFile() {
    // A writer waiting on the removed file finds it gone and starts a new one.
    const HeldLog held(false);
    const bool existed = held.exists();
    if (existed && ::unlink(QuorizerLogName) != 0 && errno != ENOENT)
        LogFile::raise(logName(), errno);
    forgetLoaded();
    loaded.known = true;
    return existed;
}

bool EmptyLogFile(const QString& fileName) {
    const bool existed = LogFile::exists(fileName);
    // Cut under the lock, not by O_TRUNC at the open: a line being appended is either kept whole
    // before the cut or written after it.
    truncateAndClose(LogFile::openLocked(fileName, O_WRONLY | O_CREAT), fileName);
    return existed;
}

// ---- sorting ----

QString TConnectLog::ColumnName(int index) {
    if (index < 0 || index >= LogColumnCount)
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return QString::fromLatin1(LogColumnTable[size_t(index)].Name);
}

void TConnectLog::SetSortColumn(int index) {
    if (index < 0 || index >= LogColumnCount)
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    sortColumn = index;
}

bool TConnectLog::LessThan(const TConnectLog* a, const TConnectLog* b) {
    const bool ascending = LogColumnTable[size_t(sortColumn)].Direction < 0;
    if (!ascending)
        std::swap(a, b);
    switch (sortColumn) {
    case ColDate:
        return numberKey(a->DateTime) < numberKey(b->DateTime);
    case ColDay:
        return DayOfWeek(a->DateTime) < DayOfWeek(b->DateTime);
    case ColTime:
        return compareBytes(timeKeyText(TimeOfDayMSecs(a->DateTime)),
                            timeKeyText(TimeOfDayMSecs(b->DateTime))) < 0;
    case ColService:
        return compareBytes(upperLetters(a->Service), upperLetters(b->Service)) < 0;
    case ColSpeed:
        return a->Speed < b->Speed;
    case ColPerformance:
        return a->SitePercent < b->SitePercent;
    case ColGroup:
        return compareBytes(a->GroupName, b->GroupName) < 0;
    case ColGroupPct:
        return a->GroupPercent < b->GroupPercent;
    default:
        return a->TweakLevel < b->TweakLevel;
    }
}

qint32 TConnectLog::SortByColumn(const QString& name) {
    int column = -1;
    for (int i = 0; i < LogColumnCount && column < 0; ++i)
        if (name == QLatin1String(LogColumnTable[size_t(i)].Name))
            column = i;
    if (column < 0)
        throw EQuorizerError(QStringLiteral("'%1' is not a column of the connection log").arg(name));
    TLogColumn& entry = LogColumnTable[size_t(column)];
    entry.Direction = -entry.Direction;
    sortColumn = column;

    const int n = ConnectionLogList.count();
    if (n <= 1)
        return 0;
    const qint64 started = Clock::monotonicMs();
    std::vector<Entry> entries(static_cast<size_t>(n));
    TConnectLog** items = ConnectionLogList.m_items.data() + ConnectionLogList.m_front;
    for (int i = 0; i < n; ++i)
        entries[size_t(i)].record = items[i];
    computeKeys(column, entries.data(), n);
    if (entry.Direction < 0)
        partitionSort<true>(entries.data(), 0, n - 1);
    else
        partitionSort<false>(entries.data(), 0, n - 1);
    for (int i = 0; i < n; ++i)
        items[i] = entries[size_t(i)].record;
    return qint32(Clock::monotonicMs() - started);
}

void TConnectLog::ResetForTest() {
    ReleaseAll();
    for (TLogColumn& column : LogColumnTable)
        column.Direction = +1;
    sortColumn = 0;
}
