// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Asks a download site for its test file's headers (HEAD), following redirects as the program does,
// and compares the announced length with the size the sites file expects.

#include "data/SiteTable.h"

#include <QByteArray>
#include <QString>

namespace SitesTool {

struct CheckOptions {
    long connectTimeoutSeconds = 10;
    long maxTimeSeconds = 30; // the whole request, redirects included
    QByteArray proxy;         // "host:port"; empty: straight to the site
};

enum class CheckOutcome {
    Matches,     // answered 2xx with a Content-Length equal to the record's size
    WrongLength, // answered 2xx with another Content-Length
    NoLength,    // answered 2xx without a Content-Length
    HttpError,   // answered with a status that is not 2xx
    Unreachable, // no answer: name, connection, timeout, too many redirects, ...
};

struct CheckResult {
    CheckOutcome outcome = CheckOutcome::Unreachable;
    long status = 0;       // the last response's status code; 0 without one
    QByteArray statusLine; // the last response's status line, without the line end
    qint64 contentLength = -1;
    QByteArray finalUrl; // where the redirects ended
    int redirects = 0;
    QString error; // libcurl's description when unreachable
};

// At most this many redirects are followed, as by the program's HTTP client.
inline constexpr long MaxRedirects = 10;

CheckResult CheckSite(const SiteRecord& site, const CheckOptions& options);

// One line for people: "reachable, Content-Length 10485760 as recorded", "unreachable: ...".
QString DescribeCheck(const CheckResult& result, qint32 expectedSize);

} // namespace SitesTool
