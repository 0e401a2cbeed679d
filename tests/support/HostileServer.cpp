// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/HostileServer.h"

namespace {

// Ties a mode to the URL path that selects it. Both path() and modes() read the table below, so a
// new mode needs a row there and a route in the constructor; with the row alone, its URL is
// answered 404.
struct ModeName {
    Hostile mode;
    const char* path;
};

constexpr ModeName Names[] = {
    {Hostile::Plain, "/plain.bin"},
    {Hostile::Allow2Busy, "/allow2-busy.bin"},
    {Hostile::Allow2TooMany, "/allow2-too-many.bin"},
    {Hostile::Allow2Reset, "/allow2-reset.bin"},
    {Hostile::OverSend, "/over-send.bin"},
    {Hostile::LengthDisagrees, "/length-disagrees.bin"},
    {Hostile::PartToPlain, "/part-to-plain.bin"},
    {Hostile::StallOne, "/stall-one.bin"},
    {Hostile::DripOne, "/drip-one.bin"},
    {Hostile::Later200, "/later-200.bin"},
    {Hostile::OtherTotal, "/other-total.bin"},
    {Hostile::OtherETag, "/other-etag.bin"},
    {Hostile::OtherETag206, "/other-etag-206.bin"},
    {Hostile::OtherLastModified, "/other-last-modified.bin"},
    {Hostile::WholeAs206, "/whole-as-206.bin"},
    {Hostile::HugeTotal, "/huge-total.bin"},
};

} // namespace

HostileServer::HostileServer(qint64 size, std::chrono::milliseconds pace)
    : m_size(size) {
    using namespace std::chrono_literals;
    // Takes the length as a parameter because OtherTotal and HugeTotal serve other sizes than
    // `size`.
    const auto file = [pace](qint64 bytes) {
        return FixtureResponse::generated(bytes).chunks(PieceSize, pace).ranges();
    };
    const FixtureResponse plain = file(size);
    const auto route = [this](Hostile mode, const FixtureResponse& response) {
        m_server.route(path(mode), response);
    };
    route(Hostile::Plain, plain);
    route(Hostile::Allow2Busy,
          plain.limitConnections(AllowedConnections, FixtureResponse::fail(503, "Service Unavailable")));
    route(Hostile::Allow2TooMany,
          plain.limitConnections(AllowedConnections, FixtureResponse::fail(429, "Too Many Requests")));
    route(Hostile::Allow2Reset, plain.limitConnections(AllowedConnections, FixtureResponse::reset()));
    // Range numbers count from 0 and a count of -1 has no end: range 0 is correct, and from range
    // 1 on a 64 KiB range brings 512 KiB.
    route(Hostile::OverSend, plain.failRange(1, plain.overSend(8), -1));
    route(Hostile::LengthDisagrees, plain.failRange(0, plain.rangeLength(size)));
    route(Hostile::PartToPlain, plain.partialToPlain(0, 99));
    // Long enough for any test; the server's end cuts the pause short.
    route(Hostile::StallOne, plain.failRange(2, file(size).chunks(PieceSize, 1h)));
    // At one byte a second, a 1 MiB range would take about 12 days.
    route(Hostile::DripOne, plain.failRange(2, file(size).chunks(1, 1s)));
    // Built without ranges(), so the Range header is ignored and the answer is a 200.
    route(Hostile::Later200, plain.failRange(1, FixtureResponse::generated(size).chunks(PieceSize, pace)));
    // Pattern bytes depend on the offset, so only the announced total differs: 8 MiB instead of 4
    // MiB at the default size.
    route(Hostile::OtherTotal, plain.failRange(1, file(2 * size), -1));
    const FixtureResponse v1 = plain.header("ETag: \"v1\"");
    // The replacement serves ranges too, so an If-Range carrying "v1" fails to match "v2" and
    // brings the whole file.
    route(Hostile::OtherETag, v1.failRange(1, plain.header("ETag: \"v2\""), -1));
    route(Hostile::OtherETag206, v1.failRange(1, plain.header("ETag: \"v2\"").ignoreIfRange(), -1));
    route(Hostile::OtherLastModified,
          plain.header("Last-Modified: Fri, 01 Jan 2027 10:00:00 GMT")
              .failRange(1, plain.header("Last-Modified: Sat, 02 Jan 2027 04:00:00 GMT"), -1));
    route(Hostile::WholeAs206, plain.wholeAs206());
    route(Hostile::HugeTotal, file(HugeTotalSize));
}

QString HostileServer::path(Hostile mode) {
    for (const ModeName& name : Names) {
        if (name.mode == mode) {
            return QString::fromLatin1(name.path);
        }
    }
    // A mode without a row gives a null string.
    return {};
}

std::vector<Hostile> HostileServer::modes() {
    std::vector<Hostile> all;
    // Follows the table's order, so a mode without a row is left out.
    for (const ModeName& name : Names) {
        all.push_back(name.mode);
    }
    return all;
}

QString HostileServer::url(Hostile mode) const {
    return m_server.url(path(mode));
}
