// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/RangedDownload.h"

#include "platform/Errors.h"

#include <algorithm>
#include <climits>

#include <QPointer>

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

} // namespace

RangedDownload::RangedDownload(QObject* parent)
    : QObject(parent) {
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, &RangedDownload::onDeadline);
}

RangedDownload::~RangedDownload() {
    // The connections are children: they end silently with us.
    for (Part& part : m_parts) {
        if (part.client) {
            part.client->disconnect(this);
        }
    }
}

// The busy check comes before any state is touched, so a refused call leaves the running download
// as it was. Results of the previous download stay readable until this reset.
void RangedDownload::Get() {
    if (m_busy) {
        throw EHttpException(QStringLiteral("HTTP component is busy"), THttpCli::BusyStatus);
    }
    dropParts();
    m_busy = true;
    m_docBegun = false;
    m_ranged = false;
    m_used = 1;
    m_statusCode = 0;
    m_responseStatus = 0;
    m_reasonPhrase.clear();
    m_received = 0;
    m_timing = {};
    // Taken once here, so changing Connections during a download has no effect on it; 0 becomes 1
    // and 40 becomes 16.
    m_connections = std::clamp(Connections, 1, MaxConnections);
    m_clock.start();
    if (m_connections == 1) {
        m_mode = Mode::Single;
        startPart(-1, -1);
        return;
    }
    m_mode = Mode::Probing;
    if (MaxDuration.count() > 0) {
        // A timer counts in int milliseconds: a bound of a year still ends.
        m_deadline.start(std::min(MaxDuration, std::chrono::milliseconds(INT_MAX)));
    }
    const qint64 expected = ExpectedSize > 0 ? ExpectedSize : DefaultFirstRange * m_connections;
    // Rounded up: 10 expected bytes over 4 connections give (10 + 3) / 4 = 3, so the first request
    // asks for bytes 0-2. With an unknown size the share comes out as DefaultFirstRange.
    const qint64 share = std::max<qint64>(1, (expected + m_connections - 1) / m_connections);
    startPart(0, share - 1);
}

// A negative first means a request without a Range header. The handlers capture the index, not a
// reference, because adding further parts can move the elements of m_parts.
void RangedDownload::startPart(qint64 first, qint64 last) {
    const size_t index = m_parts.size();
    auto* client = new THttpCli(this);
    m_parts.push_back(Part{client, first, last, 0, false});
    client->URL = URL;
    client->Proxy = Proxy;
    client->ProxyPort = ProxyPort;
    client->Agent = Agent;
    client->Accept = Accept;
    client->NoCache = NoCache;
    client->RcvdStream = nullptr;
    // One connection keeps its own bound; several share the download's.
    client->MaxDuration = m_connections == 1 ? MaxDuration : std::chrono::milliseconds(0);
    client->Range = first < 0 ? QByteArray() : rangeText(first, last);
    connect(client, &THttpCli::OnDocBegin, this, [this, index] { onPartBegin(index); });
    connect(client, &THttpCli::OnDocData, this, [this, index](qint64 n) { onPartData(index, n); });
    connect(client, &THttpCli::OnRequestDone, this,
            [this, index](bool failed, int status, const QString& reason) {
                onPartDone(index, failed, status, reason);
            });
    client->Get();
}

// The first connection's answer decides the mode: a usable 206 starts the other connections, a 206
// that cannot be completed leads to askWhole(), and another status leaves one plain transfer. In
// Ranged mode the later parts are only checked against what they asked for.
void RangedDownload::onPartBegin(size_t index) {
    Part& part = m_parts[index];
    THttpCli& client = *part.client;
    const int status = client.ResponseStatus();
    const THttpCli::ContentRange range = client.ResponseRange();
    if (m_mode == Mode::Probing) {
        if (status == 206 && range.first == 0 && range.total > 0) {
            m_mode = Mode::Ranged;
            m_ranged = true;
            // The server may send a shorter range than asked. Its reported end replaces the
            // requested one, so the rest starts right behind it and onPartDone() expects the right
            // length.
            part.last = range.last;
            if (range.last + 1 < range.total) {
                // This appends to m_parts, so the reference part may dangle afterwards and must
                // not be used below.
                startRest(range.last + 1, range.total);
            }
        } else if (status == 206) {
            // A part of unknown place or of a file of unknown length cannot be completed by others.
            askWhole();
            return;
        } else {
            // The whole file on this one connection, as a download without ranges.
            m_mode = Mode::Single;
            // Without range bounds the length check in onPartDone() does not apply, as the mode is
            // Single.
            part.first = part.last = -1;
        }
    } else if (m_mode == Mode::Ranged && index > 0 &&
               (status != 206 || range.first != part.first || range.last != part.last)) {
        finish(true, THttpCli::ConnectionFailureStatus,
               QStringLiteral("the server answered the byte range %1 with other bytes")
                   .arg(QString::fromLatin1(rangeText(part.first, part.last))));
        return;
    }
    if (!m_docBegun) {
        m_docBegun = true;
        // Copied before the signal, so that a handler of OnDocBegin can already read Timing().
        m_timing = m_parts.front().client->Timing();
        emit OnDocBegin();
    }
}

void RangedDownload::onPartData(size_t index, qint64 length) {
    m_parts[index].received += length;
    m_received += length;
    emit OnDocData(length);
}

// Splits the bytes from `from` up to, not including, total. With from 3, total 10 and 4
// connections, rest is 7, count 3, size 2 and larger 1, giving 3-5, 6-7 and 8-9. The caller
// ensures that rest is above zero; limiting count to rest then gives each part at least one byte.
void RangedDownload::startRest(qint64 from, qint64 total) {
    const qint64 rest = total - from;
    const qint64 count = std::min<qint64>(m_connections - 1, rest);
    const qint64 size = rest / count;
    const qint64 larger = rest % count; // the first `larger` parts take one byte more
    qint64 first = from;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 length = size + (i < larger ? 1 : 0);
        startPart(first, first + length - 1);
        first += length;
    }
    m_used = static_cast<int>(count) + 1;
}

// Starts over with one request without a range. Both callers get here before OnDocBegin was
// emitted, so it still comes once. The deadline and m_clock keep running, so the second request
// shares the time bound of the first.
void RangedDownload::askWhole() {
    dropParts();
    m_mode = Mode::Single;
    m_used = 1;
    m_received = 0;
    startPart(-1, -1);
}

void RangedDownload::onPartDone(size_t index, bool failed, int statusCode, const QString& reasonPhrase) {
    Part& part = m_parts[index];
    part.done = true;
    if (index == 0) {
        m_timing = part.client->Timing();
    }
    if (failed) {
        // The mode is Single after askWhole(), so a second 416 ends the download as a failure
        // instead of looping.
        if (index == 0 && m_mode == Mode::Probing && statusCode == 416) {
            askWhole();
            return;
        }
        // Read before finish(), which drops the parts.
        m_responseStatus = part.client->ResponseStatus();
        finish(true, statusCode, reasonPhrase);
        return;
    }
    // A connection that ends normally can still have delivered too little: range 3-5 with 2 bytes
    // received fails with "connection closed after 2 of 3 bytes".
    if (m_mode == Mode::Ranged && part.received != part.last - part.first + 1) {
        finish(true, THttpCli::ConnectionFailureStatus,
               QStringLiteral("connection closed after %1 of %2 bytes")
                   .arg(part.received)
                   .arg(part.last - part.first + 1));
        return;
    }
    if (std::all_of(m_parts.cbegin(), m_parts.cend(), [](const Part& p) { return p.done; })) {
        m_responseStatus = m_parts.front().client->ResponseStatus();
        finish(false, m_parts.front().client->StatusCode(), m_parts.front().client->ReasonPhrase());
    }
}

void RangedDownload::onDeadline() {
    if (!m_busy) {
        return;
    }
    if (!m_docBegun) {
        finish(true, THttpCli::ConnectionFailureStatus,
               QStringLiteral("no data received within ") + durationText(MaxDuration));
        return;
    }
    // What arrived is the whole download.
    finish(false, m_parts.front().client->ResponseStatus(), QString());
}

// Disconnecting precedes the clearing because the handlers' indexes mean nothing once m_parts is
// empty. References to a Part are dead after this call, so callers must not use them.
void RangedDownload::dropParts() {
    for (Part& part : m_parts) {
        // A connection may be inside its own signal now: it goes once that has returned.
        part.client->disconnect(this);
        part.client->deleteLater();
    }
    m_parts.clear();
}

void RangedDownload::finish(bool failed, int statusCode, const QString& reasonPhrase) {
    m_deadline.stop();
    // A first part that is done has left its timing in onPartDone(); otherwise it is taken now,
    // before the connection is dropped.
    if (!m_parts.empty() && !m_parts.front().done) {
        m_timing = m_parts.front().client->Timing();
    }
    dropParts();
    if (m_connections > 1) {
        // With several connections the total is the time since Get(), including a repeated request
        // after askWhole().
        m_timing.total = static_cast<double>(m_clock.nsecsElapsed()) / 1e9;
    }
    m_statusCode = statusCode;
    m_reasonPhrase = reasonPhrase;
    // A handler of OnDocEnd may delete this object; after that no member may be touched.
    const QPointer<RangedDownload> alive(this);
    if (!failed && m_docBegun) {
        // Still busy here, as THttpCli is: a Get() from this handler is refused.
        emit OnDocEnd();
        if (!alive) {
            return;
        }
    }
    // Cleared before the last signal, so that its handler can call Get() again. Nothing follows
    // the signal, because the handler may also delete this object.
    m_busy = false;
    emit OnRequestDone(failed, statusCode, reasonPhrase);
}
