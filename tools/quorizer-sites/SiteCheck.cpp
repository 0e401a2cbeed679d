// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorizer-sites/SiteCheck.h"

#include "quorizer-sites/SitesTool.h"

#include <curl/curl.h>

#include <memory>

namespace SitesTool {

namespace {

// Keeps the status line of each response; after the redirects the last one is the file's.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    // The data libcurl hands over is not null-terminated, so the length has to come from these two
    // numbers.
    const size_t length = size * count;
    QByteArray line(data, static_cast<qsizetype>(length));
    if (line.startsWith("HTTP/")) {
        *static_cast<QByteArray*>(user) = line.trimmed();
    }
    // Any other number than the one received would make libcurl abort the transfer with a write
    // error.
    return length;
}

// Lets unique_ptr free the handle on each way out of CheckSite, the early returns included.
struct EasyDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

} // namespace

// Sends one blocking request and sorts the answer. The outcome starts as Unreachable and is
// changed only after libcurl reports success, so a failure needs no more than its error text.
CheckResult CheckSite(const SiteRecord& site, const CheckOptions& options) {
    CheckResult result;
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl) {
        result.error = QStringLiteral("libcurl could not start a request");
        return result;
    }
    const QByteArray url = SiteAddress(site);
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* easy = curl.get();
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    // Turns the request into a HEAD, so the length is announced without the test file being
    // downloaded.
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, MaxRedirects);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, options.maxTimeSeconds);
    // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "quorizer-sites/" QUORIZER_VERSION);
    // Only the proxy asked for: a proxy from the environment would make the answer someone else's.
    curl_easy_setopt(easy, CURLOPT_PROXY, options.proxy.constData());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeader);
    // onHeader writes through this pointer while the request runs, so result has to stay in place
    // until curl_easy_perform returns.
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &result.statusLine);

    const CURLcode code = curl_easy_perform(easy);

    // Read before the return code is looked at, so a request that failed after some redirects
    // still reports how far it got.
    long redirects = 0;
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &redirects);
    result.redirects = static_cast<int>(redirects);
    char* effective = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) {
        // The string belongs to the curl handle and is gone after cleanup, hence the copy into the
        // result.
        result.finalUrl = effective;
    }
    if (code != CURLE_OK) {
        result.outcome = CheckOutcome::Unreachable;
        // libcurl may leave the buffer empty; the general text for the code then stands in for it.
        result.error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
        return result;
    }
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
    // Stays at -1 when the server announces no length, which is told apart from an announced
    // length of 0.
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    result.contentLength = length;
    // The status is judged before the length: a 404 page with its own Content-Length is HttpError,
    // not WrongLength.
    if (result.status < 200 || result.status > 299) {
        result.outcome = CheckOutcome::HttpError;
    } else if (length < 0) {
        result.outcome = CheckOutcome::NoLength;
    } else {
        // FileSize is widened to 64 bits for this comparison, so a length of 4294967306 does not
        // wrap round to match a record of 10.
        result.outcome = length == site.FileSize ? CheckOutcome::Matches : CheckOutcome::WrongLength;
    }
    return result;
}

QString DescribeCheck(const CheckResult& result, qint32 expectedSize) {
    QString text;
    switch (result.outcome) {
    case CheckOutcome::Matches:
        text = QStringLiteral("reachable, Content-Length %1 as recorded").arg(result.contentLength);
        break;
    case CheckOutcome::WrongLength:
        text = QStringLiteral("reachable, but Content-Length %1 where the record says %2")
                   .arg(result.contentLength)
                   .arg(expectedSize);
        break;
    case CheckOutcome::NoLength:
        text = QStringLiteral("reachable, but no Content-Length to compare with the record's %1")
                   .arg(expectedSize);
        break;
    case CheckOutcome::HttpError:
        text = QStringLiteral("answered %1")
                   .arg(result.statusLine.isEmpty() ? QString::number(result.status)
                                                    : QString::fromLatin1(result.statusLine));
        break;
    case CheckOutcome::Unreachable:
        // Returns at once, so the redirect note below is never added to an unreachable site.
        return QStringLiteral("unreachable: %1").arg(result.error);
    }
    if (result.redirects > 0) {
        // The URL is filled in last, because an escape such as %20 inside it could be taken for a
        // place marker by a later arg().
        text += QStringLiteral(" (after %1 redirect%2 to %3)")
                    .arg(result.redirects)
                    .arg(result.redirects == 1 ? QString() : QStringLiteral("s"))
                    .arg(QString::fromLatin1(result.finalUrl));
    }
    return text;
}

} // namespace SitesTool
