// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/HttpCli.h"

#include "platform/Errors.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include <curl/curl.h>

#include <QElapsedTimer>
#include <QIODevice>
#include <QPointer>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>

namespace {

std::chrono::milliseconds g_connectTimeout = THttpCli::ConnectTimeout;
std::chrono::milliseconds g_stallTimeout = THttpCli::StallTimeout;

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QString durationText(std::chrono::milliseconds limit) {
    const qint64 ms = limit.count();
    if (ms % 1000 == 0) {
        return ms == 1000 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(ms / 1000);
    }
    return QStringLiteral("%1 milliseconds").arg(ms);
}

QString systemErrorText(long osErrno) {
    return QString::fromLocal8Bit(std::strerror(static_cast<int>(osErrno))) + QStringLiteral(" (Error #") +
           QString::number(osErrno) + QLatin1Char(')');
}

// A header value must stay on its line: a CR or LF would start a header of its own.
QByteArray headerLine(const char* name, const QString& value) {
    QByteArray v = value.toUtf8();
    v.replace('\r', ' ').replace('\n', ' ');
    return QByteArray(name) + ": " + v;
}

// RFC 6761: names under "invalid" never resolve, and resolvers are to say so at once, without asking
// a name server.
bool isReservedInvalidName(const QByteArray& host) {
    const QByteArray h = host.toLower();
    return h == "invalid" || h == "invalid." || h.endsWith(".invalid") || h.endsWith(".invalid.");
}

struct ParsedUrl {
    bool ok = false;
    QByteArray url;  // normalised, with its scheme
    QByteArray host; // as in the URL; IPv6 literals in brackets
    long port = 0;   // 0: none named
};

ParsedUrl parseUrl(const QByteArray& text) {
    ParsedUrl parsed;
    CURLU* u = curl_url();
    if (!u) {
        return parsed;
    }
    // Without a scheme the text means http (libcurl's own default would be https).
    static const QRegularExpression schemed(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    const QByteArray full = schemed.match(QString::fromUtf8(text)).hasMatch() ? text : "http://" + text;
    const unsigned flags = CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE;
    if (!text.isEmpty() && curl_url_set(u, CURLUPART_URL, full.constData(), flags) == CURLUE_OK) {
        char* part = nullptr;
        if (curl_url_get(u, CURLUPART_URL, &part, 0) == CURLUE_OK) {
            parsed.url = part;
            curl_free(part);
        }
        if (curl_url_get(u, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
            parsed.host = part;
            curl_free(part);
        }
        if (curl_url_get(u, CURLUPART_PORT, &part, 0) == CURLUE_OK) {
            parsed.port = QByteArray(part).toLong();
            curl_free(part);
        }
        parsed.ok = !parsed.url.isEmpty() && !parsed.host.isEmpty();
    }
    curl_url_cleanup(u);
    return parsed;
}

struct Failure {
    int status;
    QString reason;
};

const QString ResolveFailure = QStringLiteral("can't resolve hostname to IP address");
const QString UnfitUrlFailure = QStringLiteral("the site's address holds a character that no URL may hold");
const QString HeadersTooLargeFailure = QStringLiteral("the server's headers were too large");

// A blank or a control character has no place in a URL: libcurl would cut the text at a NUL and fetch
// another file, and a CR or LF would reach the request as a line of its own.
bool holdsUnfitCharacter(const QString& url) {
    return std::any_of(url.cbegin(), url.cend(),
                       [](QChar c) { return c.unicode() <= 0x20 || c.unicode() == 0x7f; });
}

// The port that a proxy text ("host", "host:port", "http://host:port/") names: nullopt when it names
// none, else its digits as written (which may be no valid port).
std::optional<QString> namedProxyPort(const QString& proxy) {
    QString authority = proxy;
    const qsizetype schemeEnd = authority.indexOf(QStringLiteral("://"));
    if (schemeEnd >= 0) {
        authority = authority.mid(schemeEnd + 3);
    }
    const qsizetype pathAt = authority.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
    if (pathAt >= 0) {
        authority.truncate(pathAt);
    }
    authority = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
    // An IPv6 literal holds colons of its own: the port follows its closing bracket.
    const qsizetype colonAt = authority.lastIndexOf(QLatin1Char(':'));
    if (colonAt < 0 || colonAt < authority.lastIndexOf(QLatin1Char(']'))) {
        return std::nullopt;
    }
    const QString port = authority.mid(colonAt + 1);
    if (port.isEmpty()) {
        return std::nullopt;
    }
    return port;
}

// 1 to 65535, written in decimal digits; 0 otherwise.
long validPort(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    if (!digits.match(text).hasMatch()) {
        return 0;
    }
    const long port = text.toLong();
    return port >= 1 && port <= 65535 ? port : 0;
}

QString invalidProxyPortFailure(const QString& text) {
    return QStringLiteral("the proxy port \"%1\" is not a number from 1 to 65535").arg(text);
}

QString shortenedReason(QString reason) {
    if (reason.size() > THttpCli::MaxReasonLength) {
        reason.truncate(THttpCli::MaxReasonLength);
        reason += QChar(0x2026); // "…"
    }
    return reason;
}

// The transfer codings of a "Transfer-Encoding:" header line, or nothing for any other line.
std::optional<QList<QByteArray>> transferCodings(const QByteArray& line) {
    static const QByteArray name = "transfer-encoding:";
    if (line.size() < name.size() || line.left(name.size()).toLower() != name) {
        return std::nullopt;
    }
    QList<QByteArray> codings;
    for (const QByteArray& coding : line.mid(name.size()).split(',')) {
        if (!coding.trimmed().isEmpty()) {
            codings.append(coding.trimmed());
        }
    }
    return codings;
}

// The trimmed value of a header line of that name (lower case, with its colon), or nothing.
std::optional<QByteArray> headerValue(const QByteArray& line, const QByteArray& name) {
    if (line.size() < name.size() || line.left(name.size()).toLower() != name) {
        return std::nullopt;
    }
    return line.mid(name.size()).trimmed();
}

// "Content-Range: bytes 0-99/1000"; anything else gives nothing.
std::optional<THttpCli::ContentRange> contentRange(const QByteArray& line) {
    static const QByteArray name = "content-range:";
    if (line.size() < name.size() || line.left(name.size()).toLower() != name) {
        return std::nullopt;
    }
    static const QRegularExpression form(
        QStringLiteral("^\\s*bytes\\s+(\\d{1,18})-(\\d{1,18})/(\\d{1,18})\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(QString::fromLatin1(line.mid(name.size())));
    THttpCli::ContentRange range;
    if (m.hasMatch()) {
        range.first = m.captured(1).toLongLong();
        range.last = m.captured(2).toLongLong();
        range.total = m.captured(3).toLongLong();
        if (range.first > range.last || range.last >= range.total) {
            range = {};
        }
    }
    return range;
}

} // namespace

// The request in flight and its libcurl state. libcurl's callbacks only record what happened; the
// signals are emitted afterwards, from afterAction(), once libcurl has returned.
class THttpCli::Transfer {
public:
    explicit Transfer(THttpCli* q);
    ~Transfer();

    void start();
    bool busy() const { return m_busy; }
    int lineStatus() const { return m_lineStatus; }

    int statusCode = 0;
    QString reasonPhrase;
    qint64 received = 0;
    TransferTiming timing;
    ContentRange lineRange;
    qint64 lineLength = -1; // the latest response's Content-Length header
    QByteArray lineETag;
    QByteArray lineLastModified;

private:
    struct Watch {
        std::unique_ptr<QSocketNotifier> read;
        std::unique_ptr<QSocketNotifier> write;
    };

    THttpCli* m_q;
    CURLM* m_multi = nullptr;
    CURL* m_easy = nullptr;
    curl_slist* m_headers = nullptr;
    curl_slist* m_proxyHeaders = nullptr;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    std::unordered_map<curl_socket_t, Watch> m_watches;
    QTimer m_curlTimer;
    QTimer m_stallTimer; // ticks while a request runs: the stall check
    QTimer m_failTimer;
    QTimer m_maxTimer;
    std::chrono::milliseconds m_maxDuration{0};

    // One request's state.
    bool m_busy = false;
    quint64 m_generation = 0; // changes whenever a request starts or ends
    bool m_ended = false;     // the transfer is over; its outcome waits to be reported
    CURLcode m_result = CURLE_OK;
    std::optional<Failure> m_failure; // decided by us rather than by libcurl's result
    QPointer<QIODevice> m_stream;
    bool m_docBegun = false;
    bool m_connected = false;
    bool m_inBody = false; // the latest response's headers have ended
    // Header and body bytes received, and what that count was at moments of the latest StallTimeout
    // and a little more, oldest first, since the connection stood.
    struct Checkpoint {
        qint64 at; // ms on m_clock
        qint64 bytes;
    };
    QElapsedTimer m_clock;
    qint64 m_wireBytes = 0;
    std::deque<Checkpoint> m_checkpoints;
    qint64 m_pendingBytes = 0;
    std::vector<char> m_pendingData; // only with a stream
    int m_lineStatus = 0;            // the status of the latest status line
    QString m_lineReason;
    long m_osErrno = 0;
    curl_off_t m_contentLength = -1;
    long m_redirects = 0;
    QString m_curlError;

    void failSoon(const Failure& failure);
    bool configure(const ParsedUrl& url, const QByteArray& proxyUrl);
    void endTransfer();
    void readTiming();
    void onSocketReady(QSocketDescriptor fd, QSocketNotifier::Type type);
    void onCurlTimer();
    void onStallCheck();
    void onMaxDuration();
    void afterAction();
    bool deliverBody(const QPointer<THttpCli>& alive, quint64 generation);
    void complete(const QPointer<THttpCli>& alive);
    Failure failureOf(CURLcode result) const;

    static int onSocket(CURL* easy, curl_socket_t s, int what, void* userp, void* socketp);
    static int onTimer(CURLM* multi, long timeoutMs, void* userp);
    static size_t onHeader(char* buffer, size_t size, size_t count, void* userp);
    static size_t onBody(char* buffer, size_t size, size_t count, void* userp);
    static int onConnected(void* userp, char* primaryIp, char* localIp, int primaryPort, int localPort);
};

THttpCli::Transfer::Transfer(THttpCli* q)
    : m_q(q) {
    initCurlOnce();
    m_multi = curl_multi_init();
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &Transfer::onSocket);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &Transfer::onTimer);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    m_curlTimer.setSingleShot(true);
    m_failTimer.setSingleShot(true);
    m_failTimer.setInterval(0);
    m_maxTimer.setSingleShot(true);
    m_maxTimer.setTimerType(Qt::PreciseTimer); // a coarse timer may end the document 5 % early
    QObject::connect(&m_maxTimer, &QTimer::timeout, q, [this] { onMaxDuration(); });
    QObject::connect(&m_curlTimer, &QTimer::timeout, q, [this] { onCurlTimer(); });
    QObject::connect(&m_stallTimer, &QTimer::timeout, q, [this] { onStallCheck(); });
    QObject::connect(&m_failTimer, &QTimer::timeout, q, [this] {
        m_ended = true;
        complete(QPointer<THttpCli>(m_q));
    });
}

THttpCli::Transfer::~Transfer() {
    // libcurl may still call back while letting go of its handles; every member they touch is alive.
    if (m_easy) {
        curl_multi_remove_handle(m_multi, m_easy);
        curl_easy_cleanup(m_easy);
    }
    curl_multi_cleanup(m_multi);
    curl_slist_free_all(m_headers);
    curl_slist_free_all(m_proxyHeaders);
    m_watches.clear();
}

void THttpCli::Transfer::start() {
    m_busy = true;
    ++m_generation;
    m_ended = false;
    m_result = CURLE_OK;
    m_failure.reset();
    m_stream = m_q->RcvdStream;
    m_docBegun = false;
    m_connected = false;
    m_inBody = false;
    m_wireBytes = 0;
    m_checkpoints.clear();
    m_pendingBytes = 0;
    m_pendingData.clear();
    m_lineStatus = 0;
    m_lineReason.clear();
    lineRange = {};
    lineLength = -1;
    lineETag.clear();
    lineLastModified.clear();
    m_osErrno = 0;
    m_contentLength = -1;
    m_redirects = 0;
    m_curlError.clear();
    m_errorBuffer[0] = '\0';
    statusCode = 0;
    reasonPhrase.clear();
    received = 0;
    timing = {};
    m_maxTimer.stop();
    m_maxDuration = m_q->MaxDuration;

    if (holdsUnfitCharacter(m_q->URL)) {
        failSoon({ConnectionFailureStatus, UnfitUrlFailure});
        return;
    }
    const ParsedUrl url = parseUrl(m_q->URL.toUtf8());
    const QString proxyText = m_q->Proxy.trimmed();
    // Through a proxy the proxy resolves the URL's host, not we.
    if (!url.ok || (proxyText.isEmpty() && isReservedInvalidName(url.host))) {
        failSoon({ConnectionFailureStatus, ResolveFailure});
        return;
    }
    QByteArray proxyUrl; // empty: direct, whatever the environment's proxy variables say
    if (!proxyText.isEmpty()) {
        // Port 0 or one above 65535 would otherwise end at port 80 or at "can't resolve".
        const std::optional<QString> named = namedProxyPort(proxyText);
        const QString portText = named ? *named : m_q->ProxyPort.trimmed();
        const long port = validPort(portText);
        if (port == 0) {
            failSoon({ConnectionFailureStatus, invalidProxyPortFailure(portText)});
            return;
        }
        const ParsedUrl proxy = parseUrl(proxyText.toUtf8());
        if (!proxy.ok || isReservedInvalidName(proxy.host)) {
            failSoon({ConnectionFailureStatus, ResolveFailure});
            return;
        }
        proxyUrl = "http://" + proxy.host + ":" + QByteArray::number(port);
    }
    if (!configure(url, proxyUrl)) {
        failSoon({ConnectionFailureStatus, QStringLiteral("can't start the request")});
        return;
    }
    m_clock.start();
    if (m_maxDuration.count() > 0) {
        m_maxTimer.start(std::min(m_maxDuration, std::chrono::milliseconds(INT_MAX)));
    }
    // Sixty looks per window: a stall shows within a sixtieth of the window.
    m_stallTimer.start(
        std::max<std::chrono::milliseconds>(g_stallTimeout / 60, std::chrono::milliseconds(10)));
}

void THttpCli::Transfer::failSoon(const Failure& failure) {
    m_failure = failure;
    m_failTimer.start();
}

bool THttpCli::Transfer::configure(const ParsedUrl& url, const QByteArray& proxyUrl) {
    m_easy = curl_easy_init();
    if (!m_easy) {
        return false;
    }
    curl_slist_free_all(m_headers);
    curl_slist_free_all(m_proxyHeaders);
    m_headers = nullptr;
    m_proxyHeaders = nullptr;
    // libcurl writes Host itself, first, with the port when it is not the scheme's own; on a redirect
    // to another host or port it writes the new one, which a fixed header here could not.
    m_headers = curl_slist_append(
        m_headers, m_q->Accept.isEmpty() ? "Accept:" : headerLine("Accept", m_q->Accept).constData());
    if (!m_q->Agent.isEmpty()) {
        m_headers = curl_slist_append(m_headers, headerLine("User-Agent", m_q->Agent).constData());
    }
    if (m_q->NoCache) {
        m_headers = curl_slist_append(m_headers, "Pragma: no-cache");
    }
    if (!m_q->Range.isEmpty() && !m_q->IfRange.isEmpty()) {
        m_headers = curl_slist_append(m_headers,
                                      headerLine("If-Range", QString::fromLatin1(m_q->IfRange)).constData());
    }
    m_proxyHeaders = curl_slist_append(m_proxyHeaders, "Proxy-Connection:");

    CURL* e = m_easy;
    curl_easy_setopt(e, CURLOPT_PRIVATE, this);
    curl_easy_setopt(e, CURLOPT_URL, url.url.constData());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(MaxRedirects));
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    // The test file's bytes are those on the wire: nothing is inflated. Chunked framing is still taken
    // off by libcurl; any other transfer coding is refused in onHeader.
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, nullptr);
    curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, m_headers);
    curl_easy_setopt(e, CURLOPT_PROXYHEADER, m_proxyHeaders);
    curl_easy_setopt(e, CURLOPT_HEADEROPT, static_cast<long>(CURLHEADER_SEPARATE));
    curl_easy_setopt(e, CURLOPT_PROXY, proxyUrl.constData());
    curl_easy_setopt(e, CURLOPT_NOPROXY, ""); // the proxy setting alone decides, not NO_PROXY
    curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(g_connectTimeout.count()));
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, ReceiveBufferSize);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &Transfer::onConnected);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, this);
    if (m_q->HeadOnly) {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    }
    if (!m_q->Range.isEmpty()) {
        curl_easy_setopt(e, CURLOPT_RANGE, m_q->Range.constData());
    }
    if (m_stream) {
        m_pendingData.reserve(static_cast<size_t>(ReceiveBufferSize));
    }
    if (curl_multi_add_handle(m_multi, e) != CURLM_OK) {
        curl_easy_cleanup(e);
        m_easy = nullptr;
        return false;
    }
    return true;
}

void THttpCli::Transfer::readTiming() {
    if (!m_easy) {
        return;
    }
    const auto seconds = [this](CURLINFO info) {
        curl_off_t us = 0;
        curl_easy_getinfo(m_easy, info, &us);
        return static_cast<double>(us) / 1e6;
    };
    timing = {seconds(CURLINFO_NAMELOOKUP_TIME_T), seconds(CURLINFO_CONNECT_TIME_T),
              seconds(CURLINFO_STARTTRANSFER_TIME_T), seconds(CURLINFO_TOTAL_TIME_T)};
}

// Takes what the outcome needs from the handle, then lets go of it. Never called from a libcurl
// callback.
void THttpCli::Transfer::endTransfer() {
    m_stallTimer.stop();
    m_maxTimer.stop();
    if (!m_easy) {
        return;
    }
    readTiming();
    curl_easy_getinfo(m_easy, CURLINFO_OS_ERRNO, &m_osErrno);
    curl_easy_getinfo(m_easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &m_contentLength);
    curl_easy_getinfo(m_easy, CURLINFO_REDIRECT_COUNT, &m_redirects);
    m_curlError = QString::fromUtf8(m_errorBuffer);
    CURL* easy = m_easy;
    m_easy = nullptr;
    curl_multi_remove_handle(m_multi, easy);
    curl_easy_cleanup(easy);
}

int THttpCli::Transfer::onSocket(CURL*, curl_socket_t s, int what, void* userp, void*) {
    auto* t = static_cast<Transfer*>(userp);
    if (what == CURL_POLL_REMOVE) {
        // Deleted at once: libcurl may hand out the same descriptor again right away.
        t->m_watches.erase(s);
        return 0;
    }
    Watch& watch = t->m_watches[s];
    const auto arm = [t, s](std::unique_ptr<QSocketNotifier>& notifier, QSocketNotifier::Type type, bool on) {
        if (on && !notifier) {
            notifier = std::make_unique<QSocketNotifier>(s, type);
            QObject::connect(
                notifier.get(), &QSocketNotifier::activated, t->m_q,
                [t](QSocketDescriptor fd, QSocketNotifier::Type kind) { t->onSocketReady(fd, kind); });
        }
        if (notifier) {
            notifier->setEnabled(on);
        }
    };
    arm(watch.read, QSocketNotifier::Read, (what & CURL_POLL_IN) != 0);
    arm(watch.write, QSocketNotifier::Write, (what & CURL_POLL_OUT) != 0);
    return 0;
}

int THttpCli::Transfer::onTimer(CURLM*, long timeoutMs, void* userp) {
    auto* t = static_cast<Transfer*>(userp);
    if (timeoutMs < 0) {
        t->m_curlTimer.stop();
    } else {
        t->m_curlTimer.start(static_cast<int>(std::min<long>(timeoutMs, INT_MAX)));
    }
    return 0;
}

size_t THttpCli::Transfer::onHeader(char* buffer, size_t size, size_t count, void* userp) {
    auto* t = static_cast<Transfer*>(userp);
    const size_t length = size * count;
    t->m_wireBytes += static_cast<qint64>(length);
    const QByteArray line = QByteArray::fromRawData(buffer, static_cast<qsizetype>(length));
    if (line == "\r\n" || line == "\n") {
        t->m_inBody = true;
    }
    if (const std::optional<QList<QByteArray>> codings = transferCodings(line)) {
        for (const QByteArray& coding : *codings) {
            if (coding.toLower() != "chunked") {
                t->m_failure = Failure{ConnectionFailureStatus,
                                       QStringLiteral("the server sent an unsupported transfer coding: ") +
                                           QString::fromLatin1(coding)};
                return 0;
            }
        }
    }
    if (const std::optional<ContentRange> range = contentRange(line)) {
        t->lineRange = *range;
    }
    if (const std::optional<QByteArray> value = headerValue(line, "content-length:")) {
        bool ok = false;
        const qint64 announced = value->toLongLong(&ok);
        t->lineLength = ok && announced >= 0 ? announced : -1;
    } else if (const std::optional<QByteArray> etag = headerValue(line, "etag:")) {
        t->lineETag = *etag;
    } else if (const std::optional<QByteArray> modified = headerValue(line, "last-modified:")) {
        t->lineLastModified = *modified;
    }
    if (line.startsWith("HTTP/")) {
        t->m_inBody = false;
        t->lineRange = {};
        t->lineLength = -1;
        t->lineETag.clear();
        t->lineLastModified.clear();
        // "HTTP/1.0 404 Not Found": every response of a redirect chain starts with one.
        const qsizetype codeAt = line.indexOf(' ');
        const QByteArray rest = codeAt < 0 ? QByteArray() : line.mid(codeAt + 1).trimmed();
        const qsizetype reasonAt = rest.indexOf(' ');
        t->m_lineStatus = rest.left(reasonAt < 0 ? rest.size() : reasonAt).toInt();
        t->m_lineReason = reasonAt < 0 ? QString() : QString::fromLatin1(rest.mid(reasonAt + 1));
        if (t->m_lineStatus >= 400) {
            // Refused: stop reading here; libcurl drops the connection.
            t->m_failure = Failure{t->m_lineStatus, t->m_lineReason};
            return 0;
        }
    }
    return length;
}

size_t THttpCli::Transfer::onBody(char* buffer, size_t size, size_t count, void* userp) {
    auto* t = static_cast<Transfer*>(userp);
    const size_t length = size * count;
    t->m_wireBytes += static_cast<qint64>(length);
    t->m_inBody = true;
    t->m_pendingBytes += static_cast<qint64>(length);
    if (t->m_stream) {
        t->m_pendingData.insert(t->m_pendingData.end(), buffer, buffer + length);
    }
    return length;
}

int THttpCli::Transfer::onConnected(void* userp, char*, char*, int, int) {
    auto* t = static_cast<Transfer*>(userp);
    if (!t->m_connected) {
        t->m_connected = true;
        t->m_checkpoints.push_back({t->m_clock.elapsed(), t->m_wireBytes});
    }
    return CURL_PREREQFUNC_OK;
}

void THttpCli::Transfer::onSocketReady(QSocketDescriptor fd, QSocketNotifier::Type type) {
    int running = 0;
    curl_multi_socket_action(m_multi, static_cast<curl_socket_t>(fd),
                             type == QSocketNotifier::Read ? CURL_CSELECT_IN : CURL_CSELECT_OUT, &running);
    // The notifier that called may be gone now (CURL_POLL_REMOVE): not touched again.
    afterAction();
}

void THttpCli::Transfer::onCurlTimer() {
    int running = 0;
    curl_multi_socket_action(m_multi, CURL_SOCKET_TIMEOUT, 0, &running);
    afterAction();
}

void THttpCli::Transfer::onStallCheck() {
    if (!m_busy || !m_easy) {
        return;
    }
    if (!m_connected) {
        return; // libcurl's connect limit applies
    }
    const qint64 now = m_clock.elapsed();
    const qint64 window = g_stallTimeout.count();
    m_checkpoints.push_back({now, m_wireBytes});
    // The newest checkpoint that lies a whole window back (or the oldest, while the transfer is younger).
    while (m_checkpoints.size() > 1 && m_checkpoints[1].at <= now - window) {
        m_checkpoints.pop_front();
    }
    const Checkpoint& from = m_checkpoints.front();
    if (now - from.at < window) {
        return;
    }
    // Against the window rather than the time since that checkpoint, so that a late tick is no stall.
    const qint64 came = m_wireBytes - from.bytes;
    if (came * 1000 >= qint64(MinTransferRate) * window) {
        return;
    }
    const QString reason =
        came == 0 ? QStringLiteral("no data received for ")
                  : QStringLiteral("the transfer stalled: under %1 bytes a second for ").arg(MinTransferRate);
    m_failure = Failure{ConnectionFailureStatus, reason + durationText(g_stallTimeout)};
    endTransfer();
    m_ended = true;
    afterAction();
}

void THttpCli::Transfer::onMaxDuration() {
    if (!m_busy || !m_easy || m_ended) {
        return;
    }
    // What came so far is the whole document; with nothing come there is none.
    const bool nothing = !m_docBegun && m_pendingBytes == 0;
    endTransfer();
    m_result = CURLE_OK;
    if (nothing) {
        m_failure = Failure{ConnectionFailureStatus,
                            QStringLiteral("no data received within ") + durationText(m_maxDuration)};
    }
    m_ended = true;
    afterAction();
}

void THttpCli::Transfer::afterAction() {
    const QPointer<THttpCli> alive(m_q);
    const quint64 generation = m_generation;
    if (m_easy) {
        int left = 0;
        std::optional<CURLcode> result;
        while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == m_easy) {
                result = message->data.result; // the message dies with the handle's removal
            }
        }
        if (result) {
            m_result = *result;
            endTransfer();
            m_ended = true;
        }
    }
    if (!deliverBody(alive, generation)) {
        return;
    }
    if (m_ended) {
        complete(alive);
    }
}

// Hands the bytes received since the last call to the stream and to the document events. False when a
// handler ended this request (or the client).
bool THttpCli::Transfer::deliverBody(const QPointer<THttpCli>& alive, quint64 generation) {
    if (m_pendingBytes == 0 || m_failure) {
        return true;
    }
    const qint64 length = m_pendingBytes;
    m_pendingBytes = 0;
    if (m_stream) {
        const qint64 written =
            m_stream->write(m_pendingData.data(), static_cast<qint64>(m_pendingData.size()));
        const bool ok = written == static_cast<qint64>(m_pendingData.size());
        m_pendingData.clear();
        if (!ok) {
            m_failure = Failure{ConnectionFailureStatus,
                                QStringLiteral("can't write the document: ") + m_stream->errorString()};
            endTransfer();
            m_ended = true;
            return true;
        }
    }
    received += length;
    if (!m_docBegun) {
        m_docBegun = true;
        readTiming();
        emit m_q->OnDocBegin();
        if (!alive || generation != m_generation) {
            return false;
        }
    }
    emit m_q->OnDocData(length);
    return alive && generation == m_generation;
}

Failure THttpCli::Transfer::failureOf(CURLcode result) const {
    switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return {ConnectionFailureStatus, ResolveFailure};
    case CURLE_COULDNT_CONNECT:
        return {ConnectionFailureStatus,
                QStringLiteral("can't connect: ") + (m_osErrno ? systemErrorText(m_osErrno) : m_curlError)};
    case CURLE_OPERATION_TIMEDOUT: // the only time limit given to libcurl is the connect limit
        return {ConnectionFailureStatus,
                QStringLiteral("connection timed out after ") + durationText(g_connectTimeout)};
    case CURLE_PARTIAL_FILE:
        return {ConnectionFailureStatus, QStringLiteral("connection closed after %1 of %2 bytes")
                                             .arg(received)
                                             .arg(static_cast<qint64>(m_contentLength))};
    case CURLE_OUT_OF_MEMORY:
        // libcurl's limit on one header line; a body does not end here.
        if (m_connected && !m_inBody) {
            return {ConnectionFailureStatus, HeadersTooLargeFailure};
        }
        break;
    case CURLE_RECV_ERROR:
        // libcurl's limit on all the headers together.
        if (!m_inBody && m_curlError.startsWith(QStringLiteral("Too large response headers"))) {
            return {ConnectionFailureStatus, HeadersTooLargeFailure};
        }
        [[fallthrough]];
    case CURLE_SEND_ERROR:
        return {ConnectionFailureStatus,
                QStringLiteral("connection lost: ") + (m_osErrno ? systemErrorText(m_osErrno) : m_curlError)};
    case CURLE_TOO_MANY_REDIRECTS:
        return {m_lineStatus, QStringLiteral("more than %1 redirects").arg(MaxRedirects)};
    case CURLE_UNSUPPORTED_PROTOCOL:
        if (m_redirects > 0 || (m_lineStatus >= 300 && m_lineStatus < 400)) {
            return {m_lineStatus, QStringLiteral("redirect to an unsupported protocol refused")};
        }
        [[fallthrough]];
    default:
        break;
    }
    return {ConnectionFailureStatus,
            m_curlError.isEmpty() ? QString::fromUtf8(curl_easy_strerror(result)) : m_curlError};
}

void THttpCli::Transfer::complete(const QPointer<THttpCli>& alive) {
    const quint64 generation = m_generation;
    std::optional<Failure> failure = m_failure;
    if (!failure && m_result != CURLE_OK) {
        failure = failureOf(m_result);
    }
    statusCode = failure ? failure->status : m_lineStatus;
    reasonPhrase = shortenedReason(failure ? failure->reason : m_lineReason);

    // Whatever a handler does (even throw), the client ends up idle.
    struct Idle {
        Transfer* t;
        const QPointer<THttpCli>& alive;
        quint64 generation;
        ~Idle() {
            if (alive && t->m_generation == generation) {
                t->m_busy = false;
                t->m_ended = false;
                t->m_stream = nullptr;
                ++t->m_generation;
            }
        }
    };
    {
        Idle idle{this, alive, generation};
        if (!failure && m_docBegun) {
            emit m_q->OnDocEnd();
        }
    }
    if (!alive) {
        return;
    }
    emit m_q->OnRequestDone(failure.has_value(), statusCode, reasonPhrase);
}

// ---------------------------------------------------------------------------------------------------

THttpCli::THttpCli(QObject* parent)
    : QObject(parent)
    , m_transfer(std::make_unique<Transfer>(this)) {}

THttpCli::~THttpCli() = default;

void THttpCli::Get() {
    if (m_transfer->busy()) {
        throw EHttpException(QStringLiteral("HTTP component is busy"), BusyStatus);
    }
    m_transfer->start();
}

THttpCli::THttpState THttpCli::State() const {
    return m_transfer->busy() ? THttpState::httpBusy : THttpState::httpReady;
}

int THttpCli::StatusCode() const {
    return m_transfer->statusCode;
}

QString THttpCli::ReasonPhrase() const {
    return m_transfer->reasonPhrase;
}

qint64 THttpCli::RcvdCount() const {
    return m_transfer->received;
}

THttpCli::TransferTiming THttpCli::Timing() const {
    return m_transfer->timing;
}

int THttpCli::ResponseStatus() const {
    return m_transfer->lineStatus();
}

THttpCli::ContentRange THttpCli::ResponseRange() const {
    return m_transfer->lineRange;
}

qint64 THttpCli::ResponseLength() const {
    return m_transfer->lineLength;
}

QByteArray THttpCli::ResponseETag() const {
    return m_transfer->lineETag;
}

QByteArray THttpCli::ResponseLastModified() const {
    return m_transfer->lineLastModified;
}

void THttpCli::setTimeoutsForTesting(std::chrono::milliseconds connect, std::chrono::milliseconds stall) {
    g_connectTimeout = connect;
    g_stallTimeout = stall;
}

void THttpCli::resetTimeoutsForTesting() {
    g_connectTimeout = ConnectTimeout;
    g_stallTimeout = StallTimeout;
}
