// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One fixture server that misbehaves a different way on each path, as real download servers do. Every
// path serves the same generated file (patternBytes) in paced pieces, so that the connections of one
// download overlap; only the way it answers differs:
//
//   Plain             ranges served correctly (the comparison)
//   Allow2Busy        two connections at once; the others get 503 Service Unavailable
//   Allow2TooMany     two connections at once; the others get 429 Too Many Requests
//   Allow2Reset       two connections at once; the others are reset without a word
//   OverSend          every range after the first: 206 without Content-Length, then 8 times the range
//   LengthDisagrees   the first range: Content-Length of the whole file, and that many bytes
//   PartToPlain       a request without Range gets 206 with bytes 0-99
//   StallOne          the third range sends one piece, then nothing while the connection stays open
//   DripOne           the third range drips one byte a second
//   Later200          the second range is answered 200 with the whole file
//   OtherTotal        every range after the first gives a file twice as large
//   OtherETag         ETag "v1", then "v2" for every range after the first (If-Range honoured: 200)
//   OtherETag206      as OtherETag, but If-Range is ignored: 206 under the new ETag
//   OtherLastModified Last-Modified changes after the first range (If-Range honoured: 200)
//   WholeAs206        every range is answered 206 with the whole file
//   HugeTotal         ranges of a file of 10^15 bytes
//
//   HostileServer hostile;
//   download.URL = hostile.url(Hostile::Allow2Busy);

#include "support/FixtureHttpServer.h"

#include <chrono>
#include <vector>

#include <QString>

enum class Hostile {
    Plain,
    Allow2Busy,
    Allow2TooMany,
    Allow2Reset,
    OverSend,
    LengthDisagrees,
    PartToPlain,
    StallOne,
    DripOne,
    Later200,
    OtherTotal,
    OtherETag,
    OtherETag206,
    OtherLastModified,
    WholeAs206,
    HugeTotal,
};

class HostileServer {
public:
    static constexpr qint64 DefaultSize = 4 * 1024 * 1024;
    static constexpr qint64 PieceSize = 64 * 1024;
    static constexpr qint64 HugeTotalSize = 1'000'000'000'000'000;
    static constexpr int AllowedConnections = 2;

    // `pace`: the pause before every piece after the first of an answer.
    explicit HostileServer(qint64 size = DefaultSize,
                           std::chrono::milliseconds pace = std::chrono::milliseconds(5));

    QString url(Hostile mode) const;
    static QString path(Hostile mode);
    static std::vector<Hostile> modes();
    qint64 size() const { return m_size; }
    FixtureHttpServer& server() { return m_server; }

private:
    FixtureHttpServer m_server;
    qint64 m_size;
};
