// SPDX-License-Identifier: GPL-3.0-or-later
// Downloads 1 GiB over loopback with THttpCli and with the curl program, side by side, from a server
// in a child process (so that its work is not counted as ours), and prints throughput and CPU time.
//
//   http.throughput, http.vs_curl_throughput, http.cpu_per_gib, http.vs_curl_cpu

#include "platform/HttpCli.h"

#include "LoopbackServer.h"
#include "PairedRatio.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QString>

#include <sys/resource.h>

namespace {

using Bench::Figure;

constexpr qint64 BodySize = qint64(1) << 30;
constexpr int Rounds = 9;

std::optional<Figure> ours(const QString& url) {
    THttpCli http;
    http.URL = url;
    qint64 received = 0;
    bool failed = true;
    QEventLoop loop;
    // What the run does per chunk: add up, nothing more.
    QObject::connect(&http, &THttpCli::OnDocData, &loop, [&](qint64 length) { received += length; });
    QObject::connect(&http, &THttpCli::OnRequestDone, &loop, [&](bool f, int, const QString& reason) {
        failed = f;
        if (f) {
            std::fprintf(stderr, "http_bench: %s\n", reason.toUtf8().constData());
        }
        loop.quit();
    });
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const double start = Bench::now();
    http.Get();
    loop.exec();
    const double end = Bench::now();
    ::getrusage(RUSAGE_SELF, &after);
    if (failed || received != BodySize) {
        return std::nullopt;
    }
    return Figure{end - start, Bench::cpuSeconds(after) - Bench::cpuSeconds(before)};
}

Figure best(const std::vector<Figure>& figures) {
    Figure b = figures.front();
    for (const Figure& f : figures) {
        b.seconds = std::min(b.seconds, f.seconds);
        b.cpu = std::min(b.cpu, f.cpu);
    }
    return b;
}

} // namespace

int main(int argc, char** argv) {
    Bench::LoopbackServer server(BodySize, true);
    if (!server.running()) {
        return 1;
    }

    QCoreApplication app(argc, argv);
    const QString url = QString::fromLatin1("http://" + server.hostAndPort() + "/1GiB.bin");

    std::vector<Figure> mine, theirs;
    Bench::PairedRatio throughput, cpu;
    ours(url); // warms the page cache of the loopback path and the allocator
    for (int round = 0; round < Rounds; ++round) {
        const auto f = ours(url);
        if (f) {
            mine.push_back(*f);
        }
        const auto c = Bench::curlDownload(url.toLatin1());
        if (c) {
            theirs.push_back(*c);
        }
        if (f && c) {
            throughput.add(c->seconds / f->seconds);
            cpu.add(f->cpu / c->cpu);
        }
    }

    if (mine.empty()) {
        std::fprintf(stderr, "http_bench: the download failed\n");
        return 1;
    }
    const double gib = double(BodySize) / double(qint64(1) << 30);
    const Figure m = best(mine);
    std::printf("http.throughput: %.0f MB/s\n", double(BodySize) / m.seconds / 1e6);
    std::printf("http.cpu_per_gib: %.3f s\n", m.cpu / gib);
    if (!theirs.empty()) {
        const Figure c = best(theirs);
        std::printf("http.curl_throughput: %.0f MB/s\n", double(BodySize) / c.seconds / 1e6);
        std::printf("http.curl_cpu_per_gib: %.3f s\n", c.cpu / gib);
        throughput.print("http.vs_curl_throughput");
        cpu.print("http.vs_curl_cpu");
    } else {
        std::fprintf(stderr, "http_bench: the curl program did not run; no comparison\n");
    }
    return 0;
}
