// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small HTTP/1.0 server for tests, listening on 127.0.0.1 on a free port. It runs on threads of its
// own, so it answers while the test's thread runs the Qt event loop (or blocks). It records the raw
// bytes of every request and answers each path with a canned FixtureResponse; a request whose target
// is an absolute URL ("GET http://host:port/path HTTP/1.0") is a proxy request and is served by the
// URL's path, so one server can stand for both the proxy and the site.
//
//   FixtureHttpServer server;
//   server.route("/a.bin", FixtureResponse::body(bytes).chunks(1024, 10ms));
//   client.URL = server.url("/a.bin");
//   ... server.requests().at(0).raw ...
//
// Bodies end when the server closes the connection (HTTP/1.0); withContentLength() also announces the
// length. A path without a route is answered "404 Not Found".

#include <chrono>
#include <memory>

#include <QByteArray>
#include <QList>
#include <QString>

class FixtureResponse {
public:
    enum class Kind {
        Body,     // a status line, headers, then the body
        Redirect, // a status line with a Location header, no body
        Stall,    // the headers of 200 OK, then nothing while the connection stays open
        Silent,   // reads the request and never answers
        Reset,    // reads the request and resets the connection (RST) without a word
    };

    // 200 OK with these bytes.
    static FixtureResponse body(const QByteArray& bytes);
    // 200 OK with `size` bytes of patternBytes(), made while sending (never held in memory).
    static FixtureResponse generated(qint64 size);
    // 200 OK with a body that never ends (until the client goes or the server stops).
    static FixtureResponse endless();
    // 200 OK and no body at all.
    static FixtureResponse empty();
    // A redirect: "HTTP/1.0 <status> Redirect" and "Location: <location>".
    static FixtureResponse redirect(int status, const QByteArray& location);
    // A failure: "HTTP/1.0 <status> <reasonPhrase>" and a short body.
    static FixtureResponse fail(int status, const QByteArray& reasonPhrase);
    // Sends the headers of 200 OK, then nothing.
    static FixtureResponse stallAfterHeaders();
    // Accepts and reads the request, then sends nothing.
    static FixtureResponse silent();
    // Accepts and reads the request, then resets the connection.
    static FixtureResponse reset();

    // The body in pieces of `size` bytes with `delay` before every piece after the first.
    FixtureResponse chunks(qint64 size, std::chrono::milliseconds delay) const;
    // Announces the full body length in a Content-Length header.
    FixtureResponse withContentLength() const;
    // Closes the connection (FIN) after `bytes` bytes of the body.
    FixtureResponse cutAfter(qint64 bytes) const;
    // Resets the connection (RST) after `bytes` bytes of the body.
    FixtureResponse resetAfter(qint64 bytes) const;
    // Another status line for a body response, e.g. 203 "Non-Authoritative Information".
    FixtureResponse status(int code, const QByteArray& reasonPhrase) const;
    // One more header line (without CR LF).
    FixtureResponse header(const QByteArray& line) const;
    // Sends the body with "Transfer-Encoding: chunked" (or the header line given), each piece (see
    // chunks()) as one chunk.
    FixtureResponse chunkedCoding(const QByteArray& headerLine = "Transfer-Encoding: chunked") const;
    // Answers "Range: bytes=first-last" (or "first-") with 206, Content-Range and Content-Length, as
    // a server that serves byte ranges does; a range that starts beyond the end gets 416.
    FixtureResponse ranges() const;
    // With ranges(): the ranged requests number `nth` (0 the first) to `nth + count - 1` are answered
    // with `failure` instead (a negative count: every one from `nth` on). A failure that serves ranges
    // itself answers the range asked for, its own way.
    FixtureResponse failRange(int nth, const FixtureResponse& failure, int count = 1) const;
    // At most `count` connections for this path at once; the others are answered with `refusal`.
    FixtureResponse limitConnections(int count, const FixtureResponse& refusal) const;
    // With ranges(): a range is answered without Content-Length, with `factor` times its length
    // (the bytes that follow it in the file, then more of the pattern).
    FixtureResponse overSend(int factor) const;
    // With ranges(): every range is announced with this Content-Length, whatever its length.
    FixtureResponse rangeLength(qint64 length) const;
    // With ranges(): every range is answered 206 with the whole file, as "bytes 0-(size-1)/size".
    FixtureResponse wholeAs206() const;
    // With ranges(): a request without Range is answered 206 with the bytes first-last only.
    FixtureResponse partialToPlain(qint64 first, qint64 last) const;
    // With ranges(): If-Range is not looked at (a server that honours it answers 200 with the whole
    // file when its value is not this response's ETag or Last-Modified).
    FixtureResponse ignoreIfRange() const;
    // Before the other header lines, `lines` lines "X-Drip-<n>: <n>", with `delay` before each.
    FixtureResponse headerDrip(int lines, std::chrono::milliseconds delay) const;
    // Waits `delay` after the request before the status line: a server (or a queue) slow to answer.
    FixtureResponse answerAfter(std::chrono::milliseconds delay) const;

    // The bytes of generated bodies: offset `offset`, `length` bytes. Not all alike, so that a lost or
    // repeated piece shows.
    static QByteArray patternBytes(qint64 offset, qint64 length);

    Kind kind = Kind::Body;
    int statusCode = 200;
    QByteArray reasonPhrase = "OK";
    QByteArray bytes;          // the body when not generated
    qint64 generatedSize = -1; // >= 0: a generated body of that size
    bool endlessBody = false;
    qint64 chunkSize = 0; // 0: as fast as the connection takes it
    std::chrono::milliseconds chunkDelay{0};
    bool contentLength = false;
    qint64 cutAt = -1; // >= 0: close after that many body bytes
    bool resetOnCut = false;
    QByteArray location;
    QList<QByteArray> extraHeaders;
    bool chunkedBody = false;
    QByteArray chunkedHeader = "Transfer-Encoding: chunked";
    int dripLines = 0;
    std::chrono::milliseconds dripDelay{0};
    std::chrono::milliseconds answerDelay{0};
    bool servesRanges = false;
    int failingRange = -1;
    int failingCount = 1;
    std::shared_ptr<FixtureResponse> rangeFailure;
    int connectionLimit = 0; // 0: none
    std::shared_ptr<FixtureResponse> refusal;
    int overSendFactor = 0;
    qint64 fixedRangeLength = -1;
    bool whole206 = false;
    qint64 plainFirst = -1;
    qint64 plainLast = -1;
    bool honoursIfRange = true;
};

struct FixtureRequest {
    // "first-last" of its Range header, empty without one.
    QByteArray range() const;
    // The value of a header line (the first of that name, any case), empty without one.
    QByteArray header(const QByteArray& name) const;

    QByteArray raw;    // every byte up to and including the empty line
    QByteArray target; // the request line's target: "/a.bin" or, through the proxy, "http://h:p/a.bin"
    QByteArray path;   // the path the server answered: the target, or the absolute target's path
    bool viaProxy = false;
};

class FixtureHttpServer {
public:
    FixtureHttpServer(); // throws std::runtime_error when it cannot listen
    ~FixtureHttpServer();
    FixtureHttpServer(const FixtureHttpServer&) = delete;
    FixtureHttpServer& operator=(const FixtureHttpServer&) = delete;

    // Answers requests for `path` (exact, query included) with `response` from now on.
    void route(const QString& path, const FixtureResponse& response);

    quint16 port() const;
    QString host() const { return QStringLiteral("127.0.0.1"); }
    // "127.0.0.1:<port>": what a proxy setting names.
    QString address() const;
    // "http://127.0.0.1:<port>" + path.
    QString url(const QString& path) const;

    // The requests received so far, in the order their headers were complete.
    QList<FixtureRequest> requests() const;
    int requestCount() const;
    // Connections accepted so far (a request is recorded only once its empty line arrived).
    int connectionCount() const;
    // Connections open now, on the server's side: a client that let go of its socket shows here.
    int openConnectionCount() const;
    // Blocks until at least `count` requests were recorded or `timeout` passed; true when they were.
    bool waitForRequests(int count, std::chrono::milliseconds timeout) const;

    // Ends every open connection at once (FIN); new ones are still accepted.
    void closeConnections();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
