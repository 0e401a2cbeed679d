// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/RangedDownload.h"

#include "platform/Errors.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <QPointer>

using namespace std::chrono_literals;

namespace {

// Whole seconds are worded as seconds and everything else as milliseconds: 1000 gives "1 second",
// 5000 "5 seconds", 1500 "1500 milliseconds".
QString durationText(std::chrono::milliseconds limit) {
    const qint64 ms = limit.count();
    if (ms % 1000 == 0) {
        return ms == 1000 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(ms / 1000);
    }
    return QStringLiteral("%1 milliseconds").arg(ms);
}

// Both ends are inclusive, as in an HTTP byte range, so 0-1023 covers 1024 bytes.
QByteArray rangeText(qint64 first, qint64 last) {
    return QByteArray::number(first) + '-' + QByteArray::number(last);
}

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A timer counts in int milliseconds: a bound of a year still ends.
std::chrono::milliseconds timerSpan(std::chrono::milliseconds span) {
    return std::min(span, std::chrono::milliseconds(INT_MAX));
}

} // namespace

RangedDownload::RangedDownload(QObject* parent)
    : QObject(parent) {
    for (QTimer* timer : {&m_wait, &m_deadline}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    connect(&m_wait, &QTimer::timeout, this, &RangedDownload::onWait);
    connect(&m_deadline, &QTimer::timeout, this, &RangedDownload::onDeadline);
    m_watch.setInterval(StallHandover / 8);
    connect(&m_watch, &QTimer::timeout, this, &RangedDownload::onWatch);
}

RangedDownload::~RangedDownload() {
    // The connections are children: they end silently with us.
    for (Part& part : m_parts) {
        if (part.client) {
            part.client->disconnect(this);
        }
    }
}

void RangedDownload::Get() {
    if (m_busy) {
        throw EHttpException(QStringLiteral("HTTP component is busy"), THttpCli::BusyStatus);
    }
    dropParts();
    m_busy = true;
    ++m_generation;
    m_docBegun = false;
    m_endedByBound = false;
    m_ranged = false;
    m_rangesServed = true;
    m_usedSlots.clear();
    m_jobs.clear();
    m_cursor = 0;
    m_share = 0;
    m_total = 0;
    m_serverTotal = 0;
    m_etag.clear();
    m_lastModified.clear();
    m_ifRange.clear();
    m_refused = 0;
    m_stalledCount = 0;
    m_statusCode = 0;
    m_responseStatus = 0;
    m_firstStatus = 0;
    m_reasonPhrase.clear();
    m_lastRefusal = {};
    m_notes.clear();
    m_received = 0;
    m_timing = {};
    m_effectiveBound = 0ms;
    m_connections = std::clamp(Connections, 1, MaxConnections);
    m_slots.assign(static_cast<size_t>(m_connections), Slot{});
    m_clock.start();
    if (MaxDuration.count() > 0) {
        m_wait.start(timerSpan(MaxDuration));
    }
    if (m_connections == 1) {
        m_mode = Mode::Single;
        startPart(0, -1, -1);
        return;
    }
    m_mode = Mode::Probing;
    m_watch.start();
    const qint64 expected = ExpectedSize > 0 ? ExpectedSize : DefaultFirstRange * m_connections;
    const qint64 share = std::max<qint64>(1, (expected + m_connections - 1) / m_connections);
    startPart(0, 0, share - 1);
    if (ExpectedSize > 0 && MaxDuration.count() > 0) {
        // Under a time bound on a far line, waiting for the first answer before asking for the rest
        // costs every other connection two round trips of its ramp-up: with the size known, all
        // start at once, and what they bring is checked against the first answer when it comes.
        for (int slot = 1; slot < m_connections && slot * share < ExpectedSize; ++slot) {
            const qint64 first = slot * share;
            startPart(slot, first, std::min(first + share, ExpectedSize) - 1).early = true;
        }
    }
}

int RangedDownload::BoundPercent() const {
    if (!m_busy || !m_docBegun || m_effectiveBound.count() <= 0) {
        return -1;
    }
    const qint64 passed = m_clock.elapsed() - m_firstByteAt;
    return static_cast<int>(std::min<qint64>(100, passed * 100 / m_effectiveBound.count()));
}

RangedDownload::Part& RangedDownload::startPart(int slot, qint64 first, qint64 last) {
    const size_t index = m_parts.size();
    auto* client = new THttpCli(this);
    Part& part = m_parts.emplace_back();
    part.client = client;
    part.slot = slot;
    part.first = first;
    part.last = last;
    part.asked = last;
    part.startedAt = m_clock.elapsed();
    part.history.emplace_back(part.startedAt, 0);
    client->URL = URL;
    client->Proxy = Proxy;
    client->ProxyPort = ProxyPort;
    client->Agent = Agent;
    client->Accept = Accept;
    client->NoCache = NoCache;
    client->RcvdStream = nullptr;
    // The bound is the download's, counted from its first body byte.
    client->MaxDuration = 0ms;
    client->Range = first < 0 ? QByteArray() : rangeText(first, last);
    client->IfRange = first < 0 ? QByteArray() : m_ifRange;
    connect(client, &THttpCli::OnDocBegin, this, [this, index] { onPartBegin(index); });
    connect(client, &THttpCli::OnDocData, this, [this, index](qint64 n) { onPartData(index, n); });
    connect(client, &THttpCli::OnRequestDone, this,
            [this, index](bool failed, int status, const QString& reason) {
                onPartDone(index, failed, status, reason);
            });
    client->Get();
    return part;
}

void RangedDownload::onPartBegin(size_t index) {
    Part& part = m_parts[index];
    if (!part.client) {
        return;
    }
    part.begun = true;
    part.openEnded = part.client->ResponseLength() < 0;
    if (part.early && m_mode == Mode::Probing) {
        part.heldBegin = true;
        return;
    }
    THttpCli& client = *part.client;
    const int status = client.ResponseStatus();
    const THttpCli::ContentRange range = client.ResponseRange();
    const qint64 length = client.ResponseLength();
    const auto lengthDisagrees = [&](qint64 first, qint64 last) {
        finish(true, THttpCli::ConnectionFailureStatus,
               text(Ranges::LengthDisagreesText).arg(length).arg(first).arg(last).arg(last - first + 1));
    };

    if (m_mode == Mode::Single) {
        // Asked for the whole file, a piece of it cannot be rated as the file.
        if (status == 206) {
            m_responseStatus = status;
            finish(true, THttpCli::ConnectionFailureStatus, text(Ranges::PartOfFileText));
            return;
        }
        m_firstStatus = status;
        beginDocument();
        return;
    }

    if (m_mode == Mode::Probing) {
        if (status == 206 && range.first == 0 && range.total > 0) {
            if (length > range.last - range.first + 1) {
                m_responseStatus = status;
                lengthDisagrees(range.first, range.last);
                return;
            }
            m_firstStatus = status;
            m_serverTotal = range.total;
            m_total = range.total;
            if (ExpectedSize > 0 && range.total / SizeBoundFactor > ExpectedSize) {
                m_total = ExpectedSize * SizeBoundFactor;
                addNote(text(Ranges::SizeBoundedNote).arg(range.total).arg(ExpectedSize).arg(m_total));
            }
            m_etag = client.ResponseETag();
            m_lastModified = client.ResponseLastModified();
            // A weak ETag may stay while the bytes change: If-Range takes only a strong one.
            m_ifRange = !m_etag.isEmpty() && !m_etag.startsWith("W/") ? m_etag : m_lastModified;
            // The whole file where a piece of it was asked for: the range was not looked at, as a
            // 200 would have said. (A file smaller than the range asked for is whole by right.)
            const bool ignoredRange = range.last > part.asked && range.last == range.total - 1;
            part.asked = range.last;
            part.last = std::min(range.last, m_total - 1);
            m_mode = Mode::Ranged;
            m_share = std::max<qint64>(1, (m_total + m_connections - 1) / m_connections);
            m_cursor = part.last + 1;
            m_ranged = !ignoredRange;
            if (ignoredRange) {
                // One connection carries it; a bound does not send others after it.
                m_rangesServed = false;
                m_cursor = m_total;
                dropEarly();
            } else if (std::any_of(m_parts.cbegin(), m_parts.cend(), [](const Part& p) { return p.early; })) {
                const quint64 generation = m_generation;
                beginDocument();
                if (m_busy && generation == m_generation) {
                    adoptEarly();
                }
                return;
            } else if (m_cursor < m_total) {
                startRest(m_cursor);
            }
        } else if (status == 206) {
            // A part of unknown place or of a file of unknown length cannot be completed by others.
            askWhole();
            return;
        } else {
            // The whole file on this one connection, as a download without ranges.
            m_mode = Mode::Single;
            m_firstStatus = status;
            part.first = part.last = part.asked = -1;
            dropEarly();
        }
        beginDocument();
        return;
    }

    // A later range.
    const QByteArray etag = client.ResponseETag();
    const QByteArray lastModified = client.ResponseLastModified();
    const bool changed =
        (!m_etag.isEmpty() && !etag.isEmpty() && etag != m_etag) ||
        (!m_lastModified.isEmpty() && !lastModified.isEmpty() && lastModified != m_lastModified);
    if (changed) {
        addNote(text(Ranges::FileChangedNote));
        refusePart(index, status, text(Ranges::FileChangedNote));
        return;
    }
    if (status != 206) {
        // The whole file (or another answer) to a range: this connection cannot help.
        refusePart(index, status,
                   QStringLiteral("the server answered the byte range %1 with status %2")
                       .arg(QString::fromLatin1(rangeText(part.first, part.asked)))
                       .arg(status));
        return;
    }
    if (range.total > 0 && range.total != m_serverTotal) {
        const QString note = text(Ranges::OtherSizeNote).arg(range.total).arg(m_serverTotal);
        addNote(note);
        refusePart(index, status, note);
        return;
    }
    if (range.first != part.first || range.last != part.asked) {
        m_responseStatus = status;
        finish(true, THttpCli::ConnectionFailureStatus,
               text(Ranges::OtherBytesText).arg(QString::fromLatin1(rangeText(part.first, part.asked))));
        return;
    }
    // A shorter length shows as a body cut short, when the connection ends.
    if (length > part.asked - part.first + 1) {
        m_responseStatus = status;
        lengthDisagrees(part.first, part.asked);
        return;
    }
    beginDocument();
}

void RangedDownload::beginDocument() {
    if (m_docBegun) {
        return;
    }
    m_docBegun = true;
    m_wait.stop();
    m_firstByteAt = m_clock.elapsed();
    if (!m_parts.empty() && m_parts.front().client) {
        m_timing = m_parts.front().client->Timing();
    }
    if (MaxDuration.count() > 0) {
        // Far lines take round trips to open TCP's window: the bound grows with the distance, in
        // whole seconds when it was given so, never by more than itself.
        const double roundTrip = std::max(0.0, m_timing.connect - m_timing.dns);
        const auto extra = std::min(
            MaxDuration, std::chrono::milliseconds(std::llround(roundTrip * 1000 * BoundRoundTrips)));
        qint64 bound = (MaxDuration + extra).count();
        if (MaxDuration.count() % 1000 == 0) {
            bound = std::max<qint64>(MaxDuration.count(), (bound + 500) / 1000 * 1000);
        }
        m_effectiveBound = std::chrono::milliseconds(bound);
        m_deadline.start(timerSpan(m_effectiveBound));
    }
    emit OnDocBegin();
}

void RangedDownload::onPartData(size_t index, qint64 length) {
    Part& part = m_parts[index];
    if (!part.client || !m_busy || length <= 0) {
        return;
    }
    if (part.early && m_mode == Mode::Probing) {
        part.held += length;
        return;
    }
    const bool whole = part.first < 0;
    const qint64 room = whole ? length : part.last - (part.first + part.received) + 1;
    const qint64 counted = std::min(length, room);
    const int slot = part.slot;
    const quint64 generation = m_generation;
    if (counted > 0) {
        part.received += counted;
        m_received += counted;
        Slot& s = m_slots[static_cast<size_t>(slot)];
        if (!s.carried) {
            s.carried = true;
            m_usedSlots.push_back(slot);
        }
        s.retries = 0;
        emit OnDocData(counted);
        if (!m_busy || generation != m_generation) {
            return;
        }
    }
    if (whole) {
        return;
    }
    Part& same = m_parts[index];
    if (length > room) {
        if (same.last < same.asked) {
            // Split or bounded: the rest belongs to another part, or to no one.
            releasePart(index, false);
        } else {
            m_responseStatus = same.client->ResponseStatus();
            finish(true, THttpCli::ConnectionFailureStatus,
                   text(Ranges::SentMoreText).arg(same.first).arg(same.asked));
        }
        return;
    }
    // Without a Content-Length, only the connection's end says that no more follows.
    if (same.received == same.last - same.first + 1 && !(same.openEnded && same.last == same.asked)) {
        releasePart(index, false);
    }
}

void RangedDownload::startRest(qint64 from) {
    const qint64 rest = m_total - from;
    const qint64 count = std::min<qint64>(m_connections - 1, rest);
    const qint64 size = rest / count;
    const qint64 larger = rest % count; // the first `larger` parts take one byte more
    qint64 first = from;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 length = size + (i < larger ? 1 : 0);
        startPart(static_cast<int>(i) + 1, first, first + length - 1);
        first += length;
    }
    m_cursor = m_total;
}

void RangedDownload::dropEarly() {
    for (Part& part : m_parts) {
        if (part.early) {
            part.early = false;
            endPart(part);
        }
    }
}

void RangedDownload::adoptEarly() {
    const quint64 generation = m_generation;
    const auto alive = [this, generation] {
        return m_busy && generation == m_generation;
    };
    // The ranges that follow the first without a gap, inside the file as the server gave it, stay;
    // the others are dropped and their connections take their next job as usual.
    qint64 covered = m_parts.front().last + 1;
    std::vector<size_t> kept;
    std::vector<int> freed;
    for (size_t i = 1; i < m_parts.size(); ++i) {
        Part& part = m_parts[i];
        if (!part.early) {
            continue;
        }
        part.early = false;
        if (part.first != covered || part.asked >= m_total) {
            freed.push_back(part.slot);
            endPart(part);
            continue;
        }
        covered = part.asked + 1;
        kept.push_back(i);
    }
    m_cursor = covered;
    // What they met is taken up now, in the order a later range's events come.
    for (const size_t i : kept) {
        Part& part = m_parts[i];
        if (part.heldBegin) {
            onPartBegin(i);
        }
        if (!alive()) {
            return;
        }
        if (m_parts[i].held > 0) {
            const qint64 held = std::exchange(m_parts[i].held, 0);
            onPartData(i, held);
            if (!alive()) {
                return;
            }
        }
        if (const std::optional<std::pair<int, QString>> done = m_parts[i].heldDone) {
            m_parts[i].heldDone.reset();
            onPartDone(i, m_parts[i].heldFailed, done->first, done->second);
            if (!alive()) {
                return;
            }
        }
    }
    for (const int slot : freed) {
        if (!m_slots[static_cast<size_t>(slot)].retired) {
            nextJob(slot);
        }
    }
    checkComplete();
}

void RangedDownload::askWhole() {
    dropParts();
    m_mode = Mode::Single;
    m_usedSlots.clear();
    m_slots.assign(m_slots.size(), Slot{});
    m_received = 0;
    m_watch.stop();
    startPart(0, -1, -1);
}

void RangedDownload::onPartDone(size_t index, bool failed, int statusCode, const QString& reasonPhrase) {
    Part& part = m_parts[index];
    if (!part.client) {
        return;
    }
    if (index == 0) {
        m_timing = part.client->Timing();
    }
    if (part.early && m_mode == Mode::Probing) {
        part.heldDone = std::make_pair(statusCode, reasonPhrase);
        part.heldFailed = failed;
        return;
    }
    if (m_mode != Mode::Ranged) {
        if (failed && m_mode == Mode::Probing && statusCode == 416) {
            askWhole();
            return;
        }
        if (failed && m_mode == Mode::Probing &&
            std::any_of(m_parts.cbegin(), m_parts.cend(), [](const Part& p) { return p.early; })) {
            // A server that allows few connections may have taken the others first: the first range
            // is asked once more, alone, once they are closed.
            const qint64 last = part.asked;
            dropParts();
            const quint64 generation = m_generation;
            QTimer::singleShot(RetryPause, this, [this, last, generation] {
                if (m_busy && generation == m_generation) {
                    startPart(0, 0, last);
                }
            });
            return;
        }
        m_responseStatus = part.client->ResponseStatus();
        finish(failed, statusCode, reasonPhrase);
        return;
    }
    if (failed) {
        if (!part.begun) {
            refusePart(index, statusCode, reasonPhrase);
            return;
        }
        m_responseStatus = part.client->ResponseStatus();
        finish(true, statusCode, reasonPhrase);
        return;
    }
    const qint64 length = part.last - part.first + 1;
    if (part.received != length) {
        m_responseStatus = part.client->ResponseStatus();
        finish(true, THttpCli::ConnectionFailureStatus,
               QStringLiteral("connection closed after %1 of %2 bytes").arg(part.received).arg(length));
        return;
    }
    releasePart(index, false);
}

void RangedDownload::endPart(Part& part) {
    if (!part.client) {
        return;
    }
    // A connection may be inside its own signal now: it goes once that has returned.
    part.client->disconnect(this);
    part.client->deleteLater();
    part.client = nullptr;
    part.history.clear();
}

void RangedDownload::releasePart(size_t index, bool giveBack) {
    Part& part = m_parts[index];
    const int slot = part.slot;
    if (giveBack && part.first >= 0) {
        const qint64 from = part.first + part.received;
        if (from <= part.last) {
            m_jobs.emplace_front(from, part.last);
        }
    }
    endPart(part);
    if (!m_slots[static_cast<size_t>(slot)].retired) {
        nextJob(slot);
    }
    if (giveBack) {
        offerJobs();
    }
    checkComplete();
}

void RangedDownload::refusePart(size_t index, int statusCode, const QString& reasonPhrase) {
    Part& part = m_parts[index];
    const int slot = part.slot;
    m_lastRefusal = {statusCode, reasonPhrase};
    if (part.first >= 0 && part.first + part.received <= part.last) {
        m_jobs.emplace_front(part.first + part.received, part.last);
    }
    endPart(part);
    Slot& s = m_slots[static_cast<size_t>(slot)];
    if (s.carried && s.retries < MaxRetries) {
        // A connection that worked before: the server may still hold its last one open.
        ++s.retries;
        s.waiting = true;
        const quint64 generation = m_generation;
        QTimer::singleShot(RetryPause, this, [this, slot, generation] {
            if (!m_busy || generation != m_generation) {
                return;
            }
            m_slots[static_cast<size_t>(slot)].waiting = false;
            nextJob(slot);
            checkComplete();
        });
    } else {
        if (!s.carried) {
            ++m_refused;
        }
        s.retired = true;
    }
    offerJobs();
    checkComplete();
}

bool RangedDownload::slotBusy(int slot) const {
    return std::any_of(m_parts.cbegin(), m_parts.cend(),
                       [slot](const Part& p) { return p.client && p.slot == slot; });
}

void RangedDownload::offerJobs() {
    for (size_t slot = 0; slot < m_slots.size() && m_busy && !m_jobs.empty(); ++slot) {
        const Slot& s = m_slots[slot];
        // Only connections that have worked take a handed-back range; the others were never needed.
        if (s.carried && !s.retired && !s.waiting && !slotBusy(static_cast<int>(slot))) {
            nextJob(static_cast<int>(slot));
        }
    }
}

void RangedDownload::nextJob(int slot) {
    if (!m_busy || m_mode != Mode::Ranged || slotBusy(slot)) {
        return;
    }
    if (const std::optional<std::pair<qint64, qint64>> job = takeJob()) {
        startPart(slot, job->first, job->second);
    }
}

std::optional<std::pair<qint64, qint64>> RangedDownload::takeJob() {
    if (!m_rangesServed) {
        return std::nullopt;
    }
    if (!m_jobs.empty()) {
        const std::pair<qint64, qint64> job = m_jobs.front();
        m_jobs.pop_front();
        return job;
    }
    const auto fromCursor = [this] {
        const qint64 first = m_cursor;
        const qint64 last = std::min(m_cursor + m_share, m_total) - 1;
        m_cursor = last + 1;
        return std::make_pair(first, last);
    };
    if (m_cursor < m_total) {
        return fromCursor();
    }
    if (MaxDuration.count() <= 0 || m_total <= 0) {
        return std::nullopt;
    }
    // The later half of the largest part in flight; its owner stops where that half begins.
    Part* largest = nullptr;
    qint64 largestLeft = 2 * MinSplit;
    for (Part& part : m_parts) {
        if (part.client && part.first >= 0) {
            const qint64 left = part.last - (part.first + part.received) + 1;
            if (left > largestLeft) {
                largest = &part;
                largestLeft = left;
            }
        }
    }
    if (largest) {
        const qint64 split = largest->first + largest->received + largestLeft / 2;
        const std::pair<qint64, qint64> job{split, largest->last};
        largest->last = split - 1;
        return job;
    }
    // The file once more from its start, until the bound ends the download.
    m_cursor = 0;
    return fromCursor();
}

bool RangedDownload::partsInFlight() const {
    return std::any_of(m_parts.cbegin(), m_parts.cend(), [](const Part& p) { return p.client != nullptr; });
}

void RangedDownload::checkComplete() {
    if (!m_busy || m_mode != Mode::Ranged || partsInFlight() ||
        std::any_of(m_slots.cbegin(), m_slots.cend(), [](const Slot& s) { return s.waiting; })) {
        return;
    }
    if (m_jobs.empty() && m_cursor >= m_total && (MaxDuration.count() <= 0 || !m_rangesServed)) {
        m_responseStatus = m_firstStatus;
        finish(false, m_firstStatus, QString());
        return;
    }
    finish(true, m_lastRefusal.status > 0 ? m_lastRefusal.status : THttpCli::ConnectionFailureStatus,
           text(Ranges::NoConnectionLeftText).arg(m_lastRefusal.reason));
}

void RangedDownload::onWatch() {
    if (!m_busy || m_mode != Mode::Ranged) {
        return;
    }
    const qint64 now = m_clock.elapsed();
    const qint64 window = StallHandover.count();
    std::vector<std::pair<size_t, qint64>> brought; // (part, bytes over the window) of every part
    for (size_t i = 0; i < m_parts.size(); ++i) {
        Part& part = m_parts[i];
        if (!part.client) {
            continue;
        }
        part.history.emplace_back(now, part.received);
        // Keep the newest sample that lies a whole window back.
        while (part.history.size() > 1 && part.history[1].first <= now - window) {
            part.history.pop_front();
        }
        brought.emplace_back(i, part.received - part.history.front().second);
    }
    // With no other connection in flight, what one connection brought on average over a window.
    const qint64 sinceFirstByte = now - m_firstByteAt;
    const qint64 average = m_docBegun && sinceFirstByte > 0
                               ? m_received * window / sinceFirstByte / std::max<qint64>(1, ConnectionsUsed())
                               : 0;
    std::vector<size_t> stalled;
    for (const auto& [index, came] : brought) {
        if (now - m_parts[index].startedAt < window) {
            continue;
        }
        qint64 others = -1;
        for (const auto& [other, otherCame] : brought) {
            if (other != index) {
                others = std::max(others, otherCame);
            }
        }
        const qint64 reference = others >= 0 ? others : average;
        if (reference > 0 && came * 100 < reference) {
            stalled.push_back(index);
        }
    }
    for (const size_t index : stalled) {
        if (!m_busy || !m_parts[index].client) {
            return;
        }
        Slot& s = m_slots[static_cast<size_t>(m_parts[index].slot)];
        if (s.stalls++ == 0) {
            ++m_stalledCount;
        }
        // A connection that stalls twice is not trusted with a third range.
        s.retired = s.stalls >= 2;
        releasePart(index, true);
    }
}

void RangedDownload::onWait() {
    if (m_busy && !m_docBegun) {
        finish(true, THttpCli::ConnectionFailureStatus,
               QStringLiteral("no data received within ") + durationText(MaxDuration));
    }
}

void RangedDownload::onDeadline() {
    if (!m_busy) {
        return;
    }
    // What arrived is the whole download.
    m_endedByBound = true;
    if (m_responseStatus == 0) {
        m_responseStatus = m_firstStatus;
    }
    finish(false, m_firstStatus, QString());
}

void RangedDownload::addNote(const QString& note) {
    if (!m_notes.contains(note)) {
        m_notes << note;
    }
}

void RangedDownload::dropParts() {
    for (Part& part : m_parts) {
        endPart(part);
    }
    m_parts.clear();
}

void RangedDownload::finish(bool failed, int statusCode, const QString& reasonPhrase) {
    m_wait.stop();
    m_deadline.stop();
    m_watch.stop();
    if (!m_parts.empty() && m_parts.front().client) {
        m_timing = m_parts.front().client->Timing();
    }
    dropParts();
    m_jobs.clear();
    ++m_generation;
    m_timing.total = static_cast<double>(m_clock.nsecsElapsed()) / 1e9;
    m_statusCode = statusCode;
    m_reasonPhrase = reasonPhrase;
    const QPointer<RangedDownload> alive(this);
    if (!failed && m_docBegun) {
        // Still busy here, as THttpCli is: a Get() from this handler is refused.
        emit OnDocEnd();
        if (!alive) {
            return;
        }
    }
    m_busy = false;
    emit OnRequestDone(failed, statusCode, reasonPhrase);
}
