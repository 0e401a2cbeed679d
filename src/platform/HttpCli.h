// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// THttpCli: the program's HTTP client. One HTTP/1.0 GET at a time, over libcurl's multi-socket interface
// driven by the Qt event loop of the thread that owns the client; no threads of its own.
//
// Get() returns at once. The outcome arrives as signals, always emitted from the client's own event
// handling (never from inside libcurl), in this order:
//   OnDocBegin()            once, when the first body bytes of the final document have arrived;
//   OnDocData(length)       once per received chunk (lengths sum to the body's size);
//   OnDocEnd()              once, after the last OnDocData, when the document ended normally;
//   OnRequestDone(failed, statusCode, reasonPhrase)
//                           always, last: the client is idle again and accepts the next Get().
// A failure carries the status (404 for a connection that could not be made or was lost, or for a
// timeout; the redirect's own status for a redirect not followed: more than MaxRedirects, or to another
// protocol than http and https) and a reason phrase for the user; a response of status 400 or more gives
// no document event. 404 also stands for what the client refuses: a URL with a blank or a control
// character, a proxy port that is no port, a transfer coding other than chunked, headers too large.
// A failure after the document began (a body cut short, a stall) gives no OnDocEnd. An empty body
// gives no document event and no failure. OnDocEnd is emitted while the client still counts as busy,
// so a Get() from its handler is refused; start the next request later (after OnRequestDone).
//
// Deleting the client while a request runs ends the request silently.

#include <chrono>
#include <memory>

#include <QObject>
#include <QString>

class QIODevice;

class THttpCli : public QObject {
    Q_OBJECT

public:
    enum class THttpState { httpReady, httpBusy };

    // What the client gives up after. Tests may shorten them with setTimeoutsForTesting().
    static constexpr std::chrono::milliseconds ConnectTimeout{30000}; // until the connection stands
    // A transfer (headers included) that brings fewer than MinTransferRate bytes a second over a whole
    // StallTimeout has stalled; a 9,600 bit/s modem brings about ten times that.
    static constexpr std::chrono::milliseconds StallTimeout{60000};
    static constexpr int MinTransferRate = 100;
    static constexpr int MaxRedirects = 10;
    // The status reported when no status line came: unresolvable host, refused connection, timeout, ...
    static constexpr int ConnectionFailureStatus = 404;
    // The code of the EHttpException that refuses a Get() while a request is in flight.
    static constexpr int BusyStatus = 0;
    // Bytes libcurl reads per chunk at most: fewer, larger chunks on fast links.
    static constexpr long ReceiveBufferSize = 512 * 1024;
    // A reason phrase longer than this is cut there and ends in "…", so that a message box holding it
    // still fits on the screen.
    static constexpr int MaxReasonLength = 200;

    explicit THttpCli(QObject* parent = nullptr);
    ~THttpCli() override;
    THttpCli(const THttpCli&) = delete;
    THttpCli& operator=(const THttpCli&) = delete;

    // The request's settings, read by Get().
    QString URL;              // "http://host[:port]/path"; a missing scheme means http; no blank
                              // nor control character anywhere
    QString Proxy;            // empty: direct; else "host", "host:port" or "http://host:port"
    QString ProxyPort = "80"; // decimal; used when Proxy names no port; must then be 1 to 65535
    QString Agent;            // the User-Agent header; empty: none
    QString Accept;           // the Accept header; empty: none
    bool NoCache = false;     // true adds "Pragma: no-cache"
    // Where the body goes; null discards it. Must outlive the request (or be deleted only after
    // OnRequestDone); the client never reads it and never holds the body in memory.
    QIODevice* RcvdStream = nullptr;
    // Above zero: the request ends this long after it started (name lookup, connect and wait
    // included), and what arrived is the whole document, as if the server had ended it there. A
    // request that has received no body byte by then fails.
    std::chrono::milliseconds MaxDuration{0};
    // Non-empty: "first-last" (or "first-"), sent as "Range: bytes=first-last". Empty sends no Range
    // header.
    QByteArray Range;
    // With Range: sent as "If-Range: <value>" (an ETag or an HTTP date), so that a server whose file
    // changed answers with the whole new file instead of a piece of it. Empty sends none.
    QByteArray IfRange;
    // True sends HEAD instead of GET: the response's headers only, so no document event.
    bool HeadOnly = false;

    // Starts the GET and returns at once. Throws EHttpException("HTTP component is busy", BusyStatus)
    // while a request is in flight.
    void Get();

    THttpState State() const;
    bool isIdle() const { return State() == THttpState::httpReady; }

    // The latest request's final status (0 before any status line) and reason phrase (the status
    // line's, or the failure's description), and the body bytes received of its final document.
    int StatusCode() const;
    QString ReasonPhrase() const;
    qint64 RcvdCount() const;

    // libcurl's own clock for the latest request, in seconds from its start: name resolved, connected,
    // first byte of the response, transfer ended. Zero for a step that was never reached.
    struct TransferTiming {
        double dns = 0;
        double connect = 0;
        double firstByte = 0;
        double total = 0;
    };
    TransferTiming Timing() const;

    // The latest response's status line as it arrived (0 before one, and when none came: a refused
    // connection, an unknown host, which only borrow ConnectionFailureStatus), readable from OnDocBegin on,
    // and its "Content-Range: bytes first-last/total" (-1 each when there was none or it was not of
    // that form).
    int ResponseStatus() const;
    struct ContentRange {
        qint64 first = -1;
        qint64 last = -1;
        qint64 total = -1;
    };
    ContentRange ResponseRange() const;
    // The latest response's Content-Length (-1 without one), ETag and Last-Modified (empty without),
    // readable from OnDocBegin on.
    qint64 ResponseLength() const;
    QByteArray ResponseETag() const;
    QByteArray ResponseLastModified() const;

    // Process-wide, for tests only: shorter limits for the requests started from now on.
    static void setTimeoutsForTesting(std::chrono::milliseconds connect, std::chrono::milliseconds stall);
    static void resetTimeoutsForTesting();

signals:
    void OnDocBegin();
    void OnDocData(qint64 length);
    void OnDocEnd();
    void OnRequestDone(bool failed, int statusCode, const QString& reasonPhrase);

private:
    class Transfer;
    std::unique_ptr<Transfer> m_transfer;
};
