// SPDX-License-Identifier: GPL-3.0-or-later
// Eight connections under a 6 s time bound, from a loopback server that paces every connection alike
// (so that what one connection brings is the limit): a server one of whose connections stalls, or
// drips a byte a second (and hands its range on after 2 s), against the same server without it, in
// interleaved pairs, each download from a server of its own:
//   ranges.stall_one: the bytes with one stalled connection / the bytes without
//   ranges.drip_one:  the same with one dripping connection

#include "PairedRatio.h"
#include "platform/RangedDownload.h"
#include "support/HostileServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

using namespace std::chrono_literals;

namespace {

// The bytes of one bounded download; -1 when it failed.
qint64 download(Hostile mode) {
    const HostileServer server(64 * 1024 * 1024, 5ms);
    RangedDownload http;
    http.URL = server.url(mode);
    http.Connections = 8;
    http.ExpectedSize = server.size();
    http.MaxDuration = 6000ms;
    QEventLoop loop;
    bool failed = true;
    QObject::connect(&http, &RangedDownload::OnRequestDone, &loop, [&](bool f, int, const QString&) {
        failed = f;
        loop.quit();
    });
    QTimer::singleShot(30s, &loop, &QEventLoop::quit);
    http.Get();
    loop.exec();
    return failed ? -1 : http.RcvdCount();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    for (const auto& [mode, name] :
         {std::pair{Hostile::StallOne, "ranges.stall_one"}, std::pair{Hostile::DripOne, "ranges.drip_one"}}) {
        Bench::PairedRatio ratio;
        for (int round = 0; round < Bench::MinPairs; ++round) {
            const qint64 hostile = download(mode);
            const qint64 plain = download(Hostile::Plain);
            if (hostile < 0 || plain <= 0) {
                std::fprintf(stderr, "%s: a download failed\n", name);
                return 1;
            }
            ratio.add(double(hostile) / double(plain));
        }
        ratio.print(name);
    }
    return 0;
}
