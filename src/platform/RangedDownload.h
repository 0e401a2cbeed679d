// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One site's test file over one or several connections at once. With one connection it is exactly
// one THttpCli request (no Range header). With several, the first connection asks for the first
// range ("Range: bytes=0-k"); once it is answered 206 with the file's whole length, the others ask for
// the rest, split between them, so that the ranges cover the file exactly once. Every later range
// carries If-Range with the first answer's ETag (or Last-Modified). Under a time bound with the size
// expected known, all connections ask for their shares of it at once; what they meet waits for the
// first answer and is then checked as a later range's (ranges beyond the size it gives are dropped),
// and a first connection refused meanwhile asks once more alone. A server that answers the first
// range with the whole file (200, or 206 with all of it) keeps that one connection; a 416 is asked
// once more without a range.
//
// Only the file counts: bytes beyond a part's range are never counted, and a connection is let go of
// as soon as its range is complete. A size announced above four times the size expected is bounded
// there (Notes() says so).
//
// A later connection that the server refuses before it sent a body byte (a status of 400 or more, a
// reset or a refused connect, a 200 or a 416 to its range, another size, ETag or Last-Modified) is
// dropped and its range handed to the connections that work; the download fails only when the
// first connection fails, when no connection is left, or when an answer is broken (other bytes than
// asked for, a Content-Length beyond the range, more bytes than the range, a body cut short). A
// connection that brings next to nothing for StallHandover while others bring data gives the rest of
// its range to a new connection.
//
// A time bound keeps every connection busy until it ends: a connection whose range is done asks for
// the next unrequested part, else for the later half of the largest part still in flight (whose owner
// stops at the split), else for the file again from its start. The bound counts from the first body
// byte and grows by BoundRoundTrips round trips of the first connection's connect time (to whole
// seconds), so that a bound of S seconds rates S whole seconds; no body byte within MaxDuration of the
// request fails the download ("no data received within ...").
//
// The signals are THttpCli's, for the whole download: OnDocBegin once (the first body bytes of any
// connection), OnDocData per counted chunk of every connection, OnDocEnd when the file is complete
// (or the time bound has passed with bytes received), OnRequestDone last, when the download is idle
// again.

#include "platform/HttpCli.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace Ranges {
// Failures of the download ("%1", "%2", ... the byte range's first and last byte, the lengths).
inline constexpr char SentMoreText[] = "the server sent more than the byte range %1\u2013%2";
inline constexpr char PartOfFileText[] = "the server sent part of the file";
inline constexpr char LengthDisagreesText[] =
    "the server announced %1 bytes for the byte range %2\u2013%3 of %4 bytes";
inline constexpr char OtherBytesText[] = "the server answered the byte range %1 with other bytes";
inline constexpr char NoConnectionLeftText[] = "no connection was left for the rest of the file: %1";
// Notes on a download that went on.
inline constexpr char SizeBoundedNote[] = "the server gave the file's size as %1 bytes, more than four "
                                          "times the %2 bytes expected: only the first %3 bytes count";
inline constexpr char OtherSizeNote[] =
    "a later connection gave another size for the file (%1 instead of %2 bytes): it was dropped";
inline constexpr char FileChangedNote[] =
    "the file changed on the server during the download (another ETag or Last-Modified): the "
    "connections that saw the change were dropped";
} // namespace Ranges

class RangedDownload : public QObject {
    Q_OBJECT

public:
    static constexpr int MaxConnections = 16;
    // The first range when the file's size is not known beforehand.
    static constexpr qint64 DefaultFirstRange = 1024 * 1024;
    // A connection that brought under a hundredth of what the busiest other brought over this long
    // has stalled and hands its range on.
    static constexpr std::chrono::milliseconds StallHandover{2000};
    // A part in flight is split for an idle connection only while more than twice this is left of it.
    static constexpr qint64 MinSplit = 128 * 1024;
    // The time bound grows by this many round trips of the connect time.
    static constexpr int BoundRoundTrips = 10;
    // A size announced beyond this many times the size expected is bounded there.
    static constexpr int SizeBoundFactor = 4;
    // A follow-up request that is refused is asked again after this pause, at most this many times
    // in a row, before its connection is given up.
    static constexpr std::chrono::milliseconds RetryPause{250};
    static constexpr int MaxRetries = 3;

    explicit RangedDownload(QObject* parent = nullptr);
    ~RangedDownload() override;

    // As THttpCli's, handed to every connection.
    QString URL;
    QString Proxy;
    QString ProxyPort = QStringLiteral("80");
    QString Agent;
    QString Accept;
    bool NoCache = false;
    // Above zero: the time bound (see above). Zero: the whole file.
    std::chrono::milliseconds MaxDuration{0};
    // 1 to MaxConnections; outside, the nearest of them.
    int Connections = 1;
    // The size the file is expected to have (0: unknown): the first range is its share of it.
    qint64 ExpectedSize = 0;

    // Starts the download and returns at once; EHttpException("HTTP component is busy") while busy.
    void Get();
    bool isIdle() const { return !m_busy; }

    // The latest download's outcome: the failing connection's status and reason, or the first's.
    int StatusCode() const { return m_statusCode; }
    QString ReasonPhrase() const { return m_reasonPhrase; }
    // The status line of the connection that ended the download (0 when none came: a refused
    // connection, an unknown host, a cut or a time-out only borrow ConnectionFailureStatus).
    int ResponseStatus() const { return m_responseStatus; }
    qint64 RcvdCount() const { return m_received; }
    // The first connection's timing; total runs from the first request to the end of the download.
    THttpCli::TransferTiming Timing() const { return m_timing; }
    // Connections asked for, those that carried bytes of the latest download, those the server
    // refused, and those that stalled and handed their range on; whether it was split in ranges.
    int ConnectionsAsked() const { return m_connections; }
    int ConnectionsUsed() const { return static_cast<int>(m_usedSlots.size()); }
    int ConnectionsRefused() const { return m_refused; }
    int ConnectionsStalled() const { return m_stalledCount; }
    bool Ranged() const { return m_ranged; }
    // Several connections were asked for, and the server sent the whole file on the first.
    bool RangesRefused() const { return m_connections > 1 && !m_ranged && m_docBegun; }
    // What the download met and went on after (Ranges::...Note), each once.
    QStringList Notes() const { return m_notes; }
    // The time bound in force since the first body byte (zero: none, or no byte yet), and how much of
    // it has passed, 0 to 100.
    std::chrono::milliseconds EffectiveBound() const { return m_effectiveBound; }
    int BoundPercent() const;
    // The latest download was ended by its time bound (not by the file's end).
    bool EndedByBound() const { return m_endedByBound; }
    // The download lasts its bound whatever the file's size: its connections ask for more.
    bool KeepsBusy() const { return MaxDuration.count() > 0 && m_mode == Mode::Ranged && m_rangesServed; }

signals:
    void OnDocBegin();
    void OnDocData(qint64 length);
    void OnDocEnd();
    void OnRequestDone(bool failed, int statusCode, const QString& reasonPhrase);

private:
    enum class Mode { Single, Probing, Ranged };
    struct Part {
        THttpCli* client = nullptr; // null once the part has ended
        int slot = 0;               // the connection it belongs to, 0 the first
        qint64 first = -1;          // -1: no range
        qint64 last = -1;           // the last byte it counts (lowered by a split)
        qint64 asked = -1;          // the last byte asked for
        qint64 received = 0;
        bool begun = false;
        bool openEnded = false; // its answer named no Content-Length
        // Asked for before the first answer gave the file's size: what it met waits for that answer.
        bool early = false;
        bool heldBegin = false;
        qint64 held = 0;
        std::optional<std::pair<int, QString>> heldDone; // (status, reason) of its end
        bool heldFailed = false;
        qint64 startedAt = 0;                          // ms on m_clock
        std::deque<std::pair<qint64, qint64>> history; // (ms, received), the last StallHandover
    };
    struct Slot {
        bool retired = false;
        bool carried = false; // some part of it received bytes
        bool waiting = false; // asks again after RetryPause
        int retries = 0;
        int stalls = 0;
    };
    struct Refusal {
        int status = 0;
        QString reason;
    };

    Part& startPart(int slot, qint64 first, qint64 last);
    void onPartBegin(size_t index);
    void onPartData(size_t index, qint64 length);
    void onPartDone(size_t index, bool failed, int statusCode, const QString& reasonPhrase);
    void startRest(qint64 from);
    // The ranges asked for before the first answer, taken up once it has named the file's size.
    void adoptEarly();
    void dropEarly();
    void askWhole();
    void beginDocument();
    void onWait();
    void onDeadline();
    void onWatch();
    void endPart(Part& part);
    // The part's connection is let go of and its slot takes the next job; `giveBack` returns the
    // rest of its range to the jobs first.
    void releasePart(size_t index, bool giveBack);
    void refusePart(size_t index, int statusCode, const QString& reasonPhrase);
    void nextJob(int slot);
    // Handed-back ranges go to the connections that have worked and are idle now.
    void offerJobs();
    bool slotBusy(int slot) const;
    std::optional<std::pair<qint64, qint64>> takeJob();
    void checkComplete();
    bool partsInFlight() const;
    void addNote(const QString& note);
    void finish(bool failed, int statusCode, const QString& reasonPhrase);
    void dropParts();

    std::deque<Part> m_parts; // references stay valid as parts are added
    std::vector<Slot> m_slots;
    std::vector<int> m_usedSlots;
    std::deque<std::pair<qint64, qint64>> m_jobs; // ranges handed back, asked first
    qint64 m_cursor = 0;                          // the next byte never asked for in this lap
    qint64 m_share = 0;                           // a job's size when the cursor gives it
    qint64 m_total = 0;                           // the bytes that count: the size, bounded
    qint64 m_serverTotal = 0;
    QByteArray m_etag;
    QByteArray m_lastModified;
    QByteArray m_ifRange;
    Mode m_mode = Mode::Single;
    int m_connections = 1;
    bool m_busy = false;
    quint64 m_generation = 0; // changes whenever a download starts or ends
    bool m_docBegun = false;
    bool m_endedByBound = false;
    bool m_ranged = false;
    bool m_rangesServed = true; // false: the server sent the whole file to a range
    int m_refused = 0;
    int m_stalledCount = 0;
    int m_statusCode = 0;
    int m_responseStatus = 0;
    int m_firstStatus = 0; // the status line of the answer that began the document
    QString m_reasonPhrase;
    Refusal m_lastRefusal;
    QStringList m_notes;
    qint64 m_received = 0;
    THttpCli::TransferTiming m_timing;
    QElapsedTimer m_clock;
    qint64 m_firstByteAt = 0;
    std::chrono::milliseconds m_effectiveBound{0};
    QTimer m_wait;
    QTimer m_deadline;
    QTimer m_watch;
};
