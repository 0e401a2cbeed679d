// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FixtureHttpServer.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// ---------------------------------------------------------------------------------------------------
// FixtureResponse

namespace {

// A prime period, so that a piece lost or repeated at a power-of-two boundary changes the bytes.
constexpr int PatternPeriod = 251;

// Within one period the values are all different, as 37 has no common factor with 256. Offset 0
// gives 11, offset 1 gives 48, and offset 251 gives 11 again.
char patternByte(qint64 offset) {
    return static_cast<char>((offset % PatternPeriod) * 37 + 11);
}

QByteArray defaultRedirectPhrase(int status) {
    switch (status) {
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    default:
        return "Redirect";
    }
}

} // namespace

FixtureResponse FixtureResponse::body(const QByteArray& bytes) {
    FixtureResponse r;
    r.bytes = bytes;
    return r;
}

// Only the size is kept. sendBody makes the bytes from the pattern, so a body of many gigabytes
// takes no more memory than a small one. A size of 0 still counts as generated.
FixtureResponse FixtureResponse::generated(qint64 size) {
    FixtureResponse r;
    r.generatedSize = size;
    return r;
}

// serve gives such a body the largest qint64 as its end, so sending goes on until the peer goes,
// the server stops or a cut set by cutAfter or resetAfter is reached. It is sent without a
// Content-Length, even if withContentLength was asked for.
FixtureResponse FixtureResponse::endless() {
    FixtureResponse r;
    r.endlessBody = true;
    return r;
}

FixtureResponse FixtureResponse::empty() {
    return FixtureResponse{};
}

// serve writes the location as given, unchecked, in the Location header and sends no body for this
// kind.
FixtureResponse FixtureResponse::redirect(int status, const QByteArray& location) {
    FixtureResponse r;
    r.kind = Kind::Redirect;
    r.statusCode = status;
    r.reasonPhrase = defaultRedirectPhrase(status);
    r.location = location;
    return r;
}

FixtureResponse FixtureResponse::fail(int status, const QByteArray& reasonPhrase) {
    FixtureResponse r;
    r.statusCode = status;
    r.reasonPhrase = reasonPhrase;
    r.bytes = "<html><body>" + QByteArray::number(status) + " " + reasonPhrase + "</body></html>\r\n";
    return r;
}

// The client gets a status line and complete headers, then waits for a body that does not come;
// the connection stays open until the client closes it.
FixtureResponse FixtureResponse::stallAfterHeaders() {
    FixtureResponse r;
    r.kind = Kind::Stall;
    return r;
}

// The request is read and recorded, so waitForRequests sees it, but not one byte is sent back.
FixtureResponse FixtureResponse::silent() {
    FixtureResponse r;
    r.kind = Kind::Silent;
    return r;
}

// The connection is reset once the request has been read and recorded, before any status line.
FixtureResponse FixtureResponse::reset() {
    FixtureResponse r;
    r.kind = Kind::Reset;
    return r;
}

// Like the modifiers after it, this changes a copy and returns it, so calls can be chained and the
// original stays as it was. The size is also that of the HTTP chunks when chunkedCoding is set; a
// size of 0 or less means DefaultPieceSize. The delay comes between pieces, not before the first.
FixtureResponse FixtureResponse::chunks(qint64 size, std::chrono::milliseconds delay) const {
    FixtureResponse r = *this;
    r.chunkSize = size;
    r.chunkDelay = delay;
    return r;
}

// The length announced is that of the full body even when cutAfter or resetAfter ends it early,
// which is how a test gets a transfer shorter than promised.
FixtureResponse FixtureResponse::withContentLength() const {
    FixtureResponse r = *this;
    r.contentLength = true;
    return r;
}

// The length counts from the first byte sent, not from the start of the file: with cutAfter(100),
// a request for bytes from 1000 on gets 1000 to 1099. The connection then closes in the normal
// way.
FixtureResponse FixtureResponse::cutAfter(qint64 length) const {
    FixtureResponse r = *this;
    r.cutAt = length;
    r.resetOnCut = false;
    return r;
}

FixtureResponse FixtureResponse::resetAfter(qint64 length) const {
    FixtureResponse r = *this;
    r.cutAt = length;
    r.resetOnCut = true;
    return r;
}

FixtureResponse FixtureResponse::status(int code, const QByteArray& phrase) const {
    FixtureResponse r = *this;
    r.statusCode = code;
    r.reasonPhrase = phrase;
    return r;
}

// The line is given without its line end, which serve adds. An ETag or Last-Modified line added
// here is also what If-Range is compared with.
FixtureResponse FixtureResponse::header(const QByteArray& line) const {
    FixtureResponse r = *this;
    r.extraHeaders.append(line);
    return r;
}

// The header line is sent just as given and is not checked against the coding of the body, so a
// test may spell it in its own way.
FixtureResponse FixtureResponse::chunkedCoding(const QByteArray& headerLine) const {
    FixtureResponse r = *this;
    r.chunkedBody = true;
    r.chunkedHeader = headerLine;
    return r;
}

// With 2 lines the client gets the status line, a pause, "X-Drip-1: 1", another pause, and then
// "X-Drip-2: 2" together with the remaining headers.
FixtureResponse FixtureResponse::headerDrip(int lines, std::chrono::milliseconds delay) const {
    FixtureResponse r = *this;
    r.dripLines = lines;
    r.dripDelay = delay;
    return r;
}

FixtureResponse FixtureResponse::answerAfter(std::chrono::milliseconds delay) const {
    FixtureResponse r = *this;
    r.answerDelay = delay;
    return r;
}

// Without this a Range header is ignored and the full body is sent; the other range options have
// no effect either, since serve looks at them only when this is set.
FixtureResponse FixtureResponse::ranges() const {
    FixtureResponse r = *this;
    r.servesRanges = true;
    return r;
}

// Ranged requests are counted per path from 0. With nth 1 and count 2, the second and third fail
// while the first and fourth are served; a negative count makes all from nth on fail. The failure
// is held by pointer because a type cannot contain itself, and copies of the response share it.
FixtureResponse FixtureResponse::failRange(int nth, const FixtureResponse& failure, int count) const {
    FixtureResponse r = *this;
    r.failingRange = nth;
    r.failingCount = count;
    r.rangeFailure = std::make_shared<FixtureResponse>(failure);
    return r;
}

// The limit is on connections being answered at the same time for one path, not on their total.
// One over the limit gets the refusal, and does not count as a ranged request for failRange.
FixtureResponse FixtureResponse::limitConnections(int count, const FixtureResponse& refused) const {
    FixtureResponse r = *this;
    r.connectionLimit = count;
    r.refusal = std::make_shared<FixtureResponse>(refused);
    return r;
}

// With factor 2 a request for bytes 0-99 is answered with 200 bytes while Content-Range still says
// 0-99. No Content-Length is added, so nothing in the headers announces the surplus.
FixtureResponse FixtureResponse::overSend(int factor) const {
    FixtureResponse r = *this;
    r.overSendFactor = factor;
    return r;
}

// Content-Length and the bytes sent follow this length, while Content-Range repeats the range that
// was asked for.
FixtureResponse FixtureResponse::rangeLength(qint64 length) const {
    FixtureResponse r = *this;
    r.fixedRangeLength = length;
    return r;
}

// For a body of 1000 bytes, a request for 100-199 gets status 206 with "bytes 0-999/1000" and the
// full body.
FixtureResponse FixtureResponse::wholeAs206() const {
    FixtureResponse r = *this;
    r.whole206 = true;
    return r;
}

// Applies to requests without a Range header: they get status 206 and just the bytes first to
// last, both included.
FixtureResponse FixtureResponse::partialToPlain(qint64 first, qint64 last) const {
    FixtureResponse r = *this;
    r.plainFirst = first;
    r.plainLast = last;
    return r;
}

FixtureResponse FixtureResponse::ignoreIfRange() const {
    FixtureResponse r = *this;
    r.honoursIfRange = false;
    return r;
}

// The name is matched without regard to case, the value keeps its case, and the first match wins.
// Trimming also takes off the carriage return left by splitting at the newline. A missing header
// and one with an empty value both give an empty result.
QByteArray FixtureRequest::header(const QByteArray& name) const {
    const QByteArray prefix = name.toLower() + ':';
    for (const QByteArray& line : raw.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.toLower().startsWith(prefix)) {
            return trimmed.mid(prefix.size()).trimmed();
        }
    }
    return {};
}

// "bytes=0-99" becomes "0-99"; a value with another unit comes back unchanged.
QByteArray FixtureRequest::range() const {
    QByteArray value = header("Range");
    if (value.toLower().startsWith("bytes=")) {
        value = value.mid(6);
    }
    return value;
}

// Gives the bytes a generated body has at that place, so a test can work out what any range should
// contain without fetching the whole.
QByteArray FixtureResponse::patternBytes(qint64 offset, qint64 length) {
    QByteArray out(length, Qt::Uninitialized);
    for (qint64 i = 0; i < length; ++i) {
        out[i] = patternByte(offset + i);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------
// FixtureHttpServer

namespace {

constexpr qint64 DefaultPieceSize = 1024 * 1024;
// Looked at before each read, so a request can pass it by up to one read buffer before it is given
// up.
constexpr int MaxRequestSize = 64 * 1024;

} // namespace

// One thread accepts connections, and each connection gets a worker thread that answers a single
// request and closes. The public members are shared between these threads and the test's own;
// apart from port, which is set before the acceptor starts, they are used under mutex.
class FixtureHttpServer::Impl {
public:
    Impl();
    ~Impl();

    quint16 port = 0;
    mutable std::mutex mutex;
    mutable std::condition_variable requestArrived;
    std::map<QByteArray, FixtureResponse> routes;
    QList<FixtureRequest> requests;
    // Counts connections accepted since the start and does not go down when they close; openFds
    // holds those still open.
    int connections = 0;
    std::vector<int> openFds;                 // guarded by mutex; a connection's thread closes its own fd
    std::map<QByteArray, int> rangedRequests; // per path
    std::map<QByteArray, int> openPerPath;

    void closeConnections();

private:
    int m_listenFd = -1;
    // The destructor writes one byte that nobody reads, so the read end stays readable and wakes
    // each thread that polls it, not just the first.
    int m_stopPipe[2] = {-1, -1};
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    std::vector<std::thread> m_workers; // touched by the acceptor thread only, joined after it

    void acceptLoop();
    void serve(int fd);
    void finish(int fd, bool reset);

    // Waits until fd is ready for `events`; false when the server stops or the peer went.
    bool waitFor(int fd, short events, int timeoutMs = -1, bool* timedOut = nullptr);
    bool sendAll(int fd, const char* data, qint64 length);
    bool readRequest(int fd, QByteArray& raw);
    void holdUntilPeerCloses(int fd);
    bool pause(std::chrono::milliseconds delay);
    bool sendBody(int fd, const FixtureResponse& response, qint64 end, qint64 from = 0);
};

FixtureHttpServer::Impl::Impl() {
    if (::pipe2(m_stopPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("FixtureHttpServer: pipe failed");
    }
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0) {
        throw std::runtime_error("FixtureHttpServer: socket failed");
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads back which one it was.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(m_listenFd, 64) != 0 ||
        ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        // The text is taken before close, which may change errno.
        const std::string why = std::strerror(errno);
        ::close(m_listenFd);
        throw std::runtime_error("FixtureHttpServer: cannot listen on 127.0.0.1: " + why);
    }
    port = ntohs(addr.sin_port);
    // Started last, since the thread uses the listening socket and the stop pipe at once.
    m_acceptor = std::thread([this] { acceptLoop(); });
}

FixtureHttpServer::Impl::~Impl() {
    // Set before the byte is written, so that a thread woken by the pipe already sees the flag.
    m_stopping = true;
    const char wake = 1;
    [[maybe_unused]] const auto written = ::write(m_stopPipe[1], &wake, 1);
    // The acceptor must end first: it alone adds to m_workers, so after this join the list can be
    // walked without a lock. The descriptors are closed only when no thread polls them any more.
    m_acceptor.join();
    for (std::thread& worker : m_workers) {
        worker.join();
    }
    ::close(m_listenFd);
    ::close(m_stopPipe[0]);
    ::close(m_stopPipe[1]);
}

// The sockets are shut down, not closed: each worker then finds its connection ended and closes
// the descriptor itself in finish. Holding the mutex keeps finish from closing one meanwhile,
// after which its number could already belong to another file.
void FixtureHttpServer::Impl::closeConnections() {
    std::lock_guard lock(mutex);
    for (int fd : openFds) {
        ::shutdown(fd, SHUT_RDWR);
    }
}

bool FixtureHttpServer::Impl::waitFor(int fd, short events, int timeoutMs, bool* timedOut) {
    if (timedOut) {
        *timedOut = false;
    }
    for (;;) {
        pollfd fds[2] = {{fd, events, 0}, {m_stopPipe[0], POLLIN, 0}};
        const int n = ::poll(fds, 2, timeoutMs); // a negative fd is ignored: just the stop pipe
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // The stop flag comes before the socket's state, so a stopping server gives up even when
        // the socket is ready.
        if (n < 0 || m_stopping) {
            return false;
        }
        if (n == 0) {
            if (timedOut) {
                *timedOut = true;
            }
            return false;
        }
        // A hang-up alone is not treated as a failure here: data may still be waiting, and recv
        // reports the end of the stream itself.
        if (fds[0].revents & (POLLERR | POLLNVAL)) {
            return false;
        }
        return true;
    }
}

void FixtureHttpServer::Impl::acceptLoop() {
    for (;;) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        if (m_stopping) {
            return;
        }
        // An interrupted poll also ends up here with nothing ready, and the loop goes round again.
        if (!(fds[0].revents & POLLIN)) {
            continue;
        }
        // Non-blocking, so that a worker waits in waitFor, where the stop pipe can wake it, and
        // not inside send or recv, where the destructor's join would hang.
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            continue;
        }
        {
            // The descriptor is listed before its worker starts, because finish looks it up there
            // and erases it.
            std::lock_guard lock(mutex);
            ++connections;
            openFds.push_back(fd);
        }
        m_workers.emplace_back([this, fd] { serve(fd); });
    }
}

// One send may take only part of the data, so the rest is sent once the socket has room again.
// MSG_NOSIGNAL turns a write to a closed connection into an error, where SIGPIPE would end the
// test process.
bool FixtureHttpServer::Impl::sendAll(int fd, const char* data, qint64 length) {
    while (length > 0) {
        const ssize_t n = ::send(fd, data, static_cast<size_t>(length), MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            length -= n;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd, POLLOUT)) {
                return false;
            }
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

// Reads up to the blank line that ends the headers. Anything after it is dropped, so a request
// body does not appear in raw. False means the peer closed early, the server stops or the request
// grew too large.
bool FixtureHttpServer::Impl::readRequest(int fd, QByteArray& raw) {
    char buffer[4096];
    for (;;) {
        const qsizetype end = raw.indexOf("\r\n\r\n");
        if (end >= 0) {
            raw.truncate(end + 4);
            return true;
        }
        if (raw.size() > MaxRequestSize || !waitFor(fd, POLLIN)) {
            return false;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            return false;
        }
        if (n > 0) {
            raw.append(buffer, n);
        }
    }
}

// What the peer still sends is read and thrown away; otherwise poll would report it again at once
// and the loop would spin. It ends when the peer closes, closeConnections is called or the server
// stops.
void FixtureHttpServer::Impl::holdUntilPeerCloses(int fd) {
    char buffer[4096];
    while (waitFor(fd, POLLIN)) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            return;
        }
    }
}

// Waits on no socket, just the stop pipe, so running out of time is the good result: true after
// the full delay, false when the server stops.
bool FixtureHttpServer::Impl::pause(std::chrono::milliseconds delay) {
    bool timedOut = false;
    waitFor(-1, 0, static_cast<int>(delay.count()), &timedOut);
    return timedOut;
}

// Sends the bytes from `from` up to but not including `end`, both counted from the start of the
// body. False means that the peer went or the server stops.
bool FixtureHttpServer::Impl::sendBody(int fd, const FixtureResponse& response, qint64 end, qint64 from) {
    const qint64 piece = response.chunkSize > 0 ? response.chunkSize : DefaultPieceSize;
    const bool generatedBody = response.endlessBody || response.generatedSize >= 0;
    // Generated bytes are sent straight out of one periodic buffer: no copy per piece.
    QByteArray pattern;
    if (generatedBody) {
        // A piece may start anywhere in the period, so the buffer is one period longer than a
        // piece. At offset 1000 it starts at 1000 % 251 = 247 and still finds all its bytes.
        pattern = FixtureResponse::patternBytes(0, piece + PatternPeriod);
    }
    for (qint64 sent = from; sent < end;) {
        if (sent > from && response.chunkDelay.count() > 0 && !pause(response.chunkDelay)) {
            return false;
        }
        const qint64 n = std::min(piece, end - sent);
        const char* data =
            generatedBody ? pattern.constData() + sent % PatternPeriod : response.bytes.constData() + sent;
        // With chunked coding each piece is one chunk, led by its size in hexadecimal: 1000 bytes
        // are announced as "3e8".
        if (response.chunkedBody) {
            const QByteArray size = QByteArray::number(n, 16) + "\r\n";
            if (!sendAll(fd, size.constData(), size.size())) {
                return false;
            }
        }
        if (!sendAll(fd, data, n) || (response.chunkedBody && !sendAll(fd, "\r\n", 2))) {
            return false;
        }
        sent += n;
    }
    // The chunk of size zero marks the end of a chunked body.
    return !response.chunkedBody || sendAll(fd, "0\r\n\r\n", 5);
}

void FixtureHttpServer::Impl::finish(int fd, bool reset) {
    std::lock_guard lock(mutex);
    if (reset) {
        // Lingering for zero seconds makes close drop unsent data and send a reset in place of the
        // normal end of the stream.
        const linger hard{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    ::close(fd);
    // Closing and erasing happen under one lock, so openFds does not hold a number that the kernel
    // may already have given out again.
    openFds.erase(std::find(openFds.begin(), openFds.end(), fd));
}

// Answers one request from start to end: read it, record it and pick the response under the lock,
// work out the range, then send head and body. The response is a copy, so the range code can
// change it without touching the route. Each way out goes through finish, which closes the
// descriptor.
void FixtureHttpServer::Impl::serve(int fd) {
    QByteArray raw;
    if (!readRequest(fd, raw)) {
        // A connection that ends before its headers are complete is not recorded as a request,
        // though it counts as a connection.
        finish(fd, false);
        return;
    }
    FixtureRequest request;
    request.raw = raw;
    const QList<QByteArray> requestLine = raw.left(raw.indexOf("\r\n")).split(' ');
    request.target = requestLine.value(1);
    request.path = request.target;
    if (request.target.toLower().startsWith("http://")) {
        request.viaProxy = true;
        const qsizetype slash = request.target.indexOf('/', 7);
        request.path = slash < 0 ? QByteArray("/") : request.target.mid(slash);
    }
    FixtureResponse response = FixtureResponse::fail(404, "Not Found");
    const QByteArray range = request.range();
    bool heldPlace = false; // one of the path's places under its connection limit
    {
        // Recording the request and counting it happen under one lock, so the order in requests is
        // also the order by which failRange counts.
        std::lock_guard lock(mutex);
        requests.append(request);
        const auto found = routes.find(request.path);
        if (found != routes.end()) {
            response = found->second;
        }
        bool refused = false;
        if (response.connectionLimit > 0 && response.refusal) {
            int& open = openPerPath[request.path];
            if (open >= response.connectionLimit) {
                response = *response.refusal;
                refused = true;
            } else {
                ++open;
                heldPlace = true;
            }
        }
        if (!refused && response.servesRanges && !range.isEmpty()) {
            const int nth = rangedRequests[request.path]++;
            const bool failing =
                response.rangeFailure && nth >= response.failingRange &&
                (response.failingCount < 0 || nth < response.failingRange + response.failingCount);
            if (failing) {
                response = *response.rangeFailure;
            }
        }
    }
    requestArrived.notify_all();
    // Gives the place back on whichever return is taken. Its destructor locks the mutex, so it is
    // declared outside the locked block above; the mutex is not recursive.
    struct Place {
        Impl* impl;
        QByteArray path;
        bool held;
        ~Place() {
            if (held) {
                std::lock_guard lock(impl->mutex);
                --impl->openPerPath[path];
            }
        }
    } place{this, request.path, heldPlace};

    if (response.kind == FixtureResponse::Kind::Reset) {
        finish(fd, true);
        return;
    }
    // The part of the body that a ranged request asks for.
    qint64 rangeFirst = 0;
    qint64 rangeEnd = -1; // one past the last byte; -1: the whole body
    if (response.servesRanges) {
        const bool generatedBody = response.generatedSize >= 0;
        const qint64 size = generatedBody ? response.generatedSize : response.bytes.size();
        const auto headerOf = [&response](const QByteArray& name) {
            for (const QByteArray& line : response.extraHeaders) {
                if (line.toLower().startsWith(name.toLower() + ':')) {
                    return line.mid(name.size() + 1).trimmed();
                }
            }
            return QByteArray();
        };
        const QByteArray ifRange = request.header("If-Range");
        // A validator that matches neither header means the client's copy is of another version,
        // so the range is passed over and the body is sent whole with its own status. The
        // comparison is byte for byte.
        const bool validatorDiffers = response.honoursIfRange && !ifRange.isEmpty() &&
                                      ifRange != headerOf("ETag") && ifRange != headerOf("Last-Modified");
        // Turns the response into a 206. first and last are what Content-Range announces, end is
        // where sending stops, and length is the Content-Length, or -1 for none. Keeping them
        // apart lets the options below announce one thing and send another.
        const auto answer = [&](qint64 first, qint64 last, qint64 end, qint64 length) {
            rangeFirst = first;
            // Stored bytes cannot be read past their end, but the pattern goes on, so a generated
            // body can run beyond its size.
            rangeEnd = generatedBody ? end : std::min(end, size);
            response.statusCode = 206;
            response.reasonPhrase = "Partial Content";
            response.extraHeaders.append("Content-Range: bytes " + QByteArray::number(first) + "-" +
                                         QByteArray::number(last) + "/" + QByteArray::number(size));
            if (length >= 0) {
                response.extraHeaders.append("Content-Length: " + QByteArray::number(length));
            }
            // The length is settled above, so the head must not add a second one for the full
            // body.
            response.contentLength = false;
        };
        if (!range.isEmpty() && !validatorDiffers) {
            const qsizetype dash = range.indexOf('-');
            const qint64 first = range.left(dash).toLongLong();
            const QByteArray lastText = dash < 0 ? QByteArray() : range.mid(dash + 1);
            // An open end such as "100-" runs to the last byte, and an end past the body is pulled
            // back: "900-2000" of 1000 bytes becomes 900 to 999.
            const qint64 last = lastText.isEmpty() ? size - 1 : std::min(size - 1, lastText.toLongLong());
            if (first >= size || last < first) {
                response = FixtureResponse::fail(416, "Range Not Satisfiable");
            } else if (response.whole206) {
                answer(0, size - 1, size, size);
            } else if (response.overSendFactor > 0) {
                answer(first, last, first + (last + 1 - first) * response.overSendFactor, -1);
            } else if (response.fixedRangeLength >= 0) {
                answer(first, last, first + response.fixedRangeLength, response.fixedRangeLength);
            } else {
                // "100-199" sends from 100 up to 200, which is not included, with a Content-Length
                // of 100.
                answer(first, last, last + 1, last + 1 - first);
            }
        } else if (range.isEmpty() && response.plainFirst >= 0) {
            answer(response.plainFirst, response.plainLast, response.plainLast + 1,
                   response.plainLast + 1 - response.plainFirst);
        }
    }

    if (response.kind == FixtureResponse::Kind::Silent) {
        holdUntilPeerCloses(fd);
        finish(fd, false);
        return;
    }

    if (response.answerDelay.count() > 0 && !pause(response.answerDelay)) {
        finish(fd, false);
        return;
    }
    // The answer is HTTP/1.0 and the connection closes after it, so a body with neither length nor
    // chunks ends where the connection does.
    QByteArray head =
        "HTTP/1.0 " + QByteArray::number(response.statusCode) + " " + response.reasonPhrase + "\r\n";
    for (int i = 1; i <= response.dripLines; ++i) {
        // Each round sends what head holds and then replaces it, so the last drip line is left for
        // the send below.
        if (!sendAll(fd, head.constData(), head.size()) || !pause(response.dripDelay)) {
            finish(fd, false);
            return;
        }
        head = "X-Drip-" + QByteArray::number(i) + ": " + QByteArray::number(i) + "\r\n";
    }
    const qint64 size = response.generatedSize >= 0 ? response.generatedSize : response.bytes.size();
    if (response.kind == FixtureResponse::Kind::Redirect) {
        head += "Location: " + response.location + "\r\n";
    } else if (response.kind == FixtureResponse::Kind::Body && response.contentLength &&
               !response.endlessBody) {
        head += "Content-Length: " + QByteArray::number(size) + "\r\n";
    }
    if (response.chunkedBody) {
        head += response.chunkedHeader + "\r\n";
    }
    for (const QByteArray& line : response.extraHeaders) {
        head += line + "\r\n";
    }
    head += "\r\n";
    if (!sendAll(fd, head.constData(), head.size())) {
        finish(fd, false);
        return;
    }

    if (response.kind == FixtureResponse::Kind::Stall) {
        holdUntilPeerCloses(fd);
        finish(fd, false);
        return;
    }
    if (response.kind == FixtureResponse::Kind::Body) {
        qint64 end = response.endlessBody ? std::numeric_limits<qint64>::max() : size;
        if (rangeEnd >= 0) {
            end = rangeEnd;
        }
        if (response.cutAt >= 0) {
            // Counted from the start of the range, and never longer than what would have been sent
            // anyway.
            end = std::min(end, rangeFirst + response.cutAt);
        }
        if (!sendBody(fd, response, end, rangeFirst)) {
            finish(fd, false);
            return;
        }
    }
    // After resetAfter the connection ends with a reset even if the body was shorter than the cut.
    // Redirects arrive here too, with no body sent.
    finish(fd, response.resetOnCut);
}

FixtureHttpServer::FixtureHttpServer()
    : m_impl(std::make_unique<Impl>()) {}

FixtureHttpServer::~FixtureHttpServer() = default;

// Replaces an earlier response for the same path. A request that has already picked its response
// keeps it; later ones get the new one. The path is compared with the request's bytes as sent,
// with no percent-decoding.
void FixtureHttpServer::route(const QString& path, const FixtureResponse& response) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->routes.insert_or_assign(path.toUtf8(), response);
}

quint16 FixtureHttpServer::port() const {
    return m_impl->port;
}

QString FixtureHttpServer::address() const {
    return host() + QLatin1Char(':') + QString::number(port());
}

QString FixtureHttpServer::url(const QString& path) const {
    return QStringLiteral("http://") + address() + path;
}

QList<FixtureRequest> FixtureHttpServer::requests() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->requests;
}

int FixtureHttpServer::requestCount() const {
    std::lock_guard lock(m_impl->mutex);
    return static_cast<int>(m_impl->requests.size());
}

int FixtureHttpServer::connectionCount() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->connections;
}

int FixtureHttpServer::openConnectionCount() const {
    std::lock_guard lock(m_impl->mutex);
    return static_cast<int>(m_impl->openFds.size());
}

// The count is of requests since the server started, so it returns at once if enough have come
// already. False means the time ran out first.
bool FixtureHttpServer::waitForRequests(int count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_impl->mutex);
    return m_impl->requestArrived.wait_for(lock, timeout, [&] { return m_impl->requests.size() >= count; });
}

void FixtureHttpServer::closeConnections() {
    m_impl->closeConnections();
}
