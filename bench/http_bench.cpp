// Downloads 1 GiB over loopback with THttpCli and with the curl program, side by side, from a server
// in a child process (so that its work is not counted as ours), and prints throughput and CPU time.
//
//   http.throughput, http.vs_curl_throughput, http.cpu_per_gib, http.vs_curl_cpu

#include "platform/HttpCli.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QString>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr qint64 BodySize = qint64(1) << 30;
constexpr int Rounds = 9;

struct Figure {
    double seconds = 0; // wall clock
    double cpu = 0;     // user + system
};

double cpuSeconds(const rusage& r) {
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The child: answers every connection with BodySize bytes, then closes it. Sends from a memory file with
// sendfile(), which spares the server a copy, so that the clients and not the server set the pace.
[[noreturn]] void serve(int listener) {
    constexpr qint64 FileSize = qint64(64) << 20;
    const int file = ::memfd_create("http_bench", 0);
    static char block[1 << 20];
    std::memset(block, 'q', sizeof block);
    for (qint64 written = 0; written < FileSize; written += sizeof block) {
        if (::write(file, block, sizeof block) != sizeof block) {
            ::_exit(1);
        }
    }
    for (;;) {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0) {
            continue;
        }
        char request[8192];
        std::size_t have = 0;
        while (have < sizeof request) {
            const ssize_t n = ::recv(fd, request + have, sizeof request - have, 0);
            if (n <= 0) {
                break;
            }
            have += std::size_t(n);
            if (std::string_view(request, have).find("\r\n\r\n") != std::string_view::npos) {
                break;
            }
        }
        char head[128];
        const int headLength =
            std::snprintf(head, sizeof head, "HTTP/1.0 200 OK\r\nContent-Length: %lld\r\n\r\n",
                          static_cast<long long>(BodySize));
        bool ok = ::send(fd, head, std::size_t(headLength), MSG_NOSIGNAL) == headLength;
        for (qint64 sent = 0; ok && sent < BodySize;) {
            off_t offset = off_t(sent % FileSize);
            const ssize_t n = ::sendfile(fd, file, &offset,
                                         std::size_t(std::min(FileSize - sent % FileSize, BodySize - sent)));
            ok = n > 0;
            sent += n;
        }
        ::close(fd);
    }
}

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
    const double start = now();
    http.Get();
    loop.exec();
    const double end = now();
    ::getrusage(RUSAGE_SELF, &after);
    if (failed || received != BodySize) {
        return std::nullopt;
    }
    return Figure{end - start, cpuSeconds(after) - cpuSeconds(before)};
}

std::optional<Figure> curlProgram(const QString& url) {
    const QByteArray target = url.toUtf8();
    const double start = now();
    const pid_t pid = ::fork();
    if (pid < 0) {
        return std::nullopt;
    }
    if (pid == 0) {
        ::execlp("curl", "curl", "-s", "-o", "/dev/null", target.constData(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const double end = now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return Figure{end - start, cpuSeconds(usage)};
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
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        std::perror("http_bench: listen");
        return 1;
    }
    const pid_t server = ::fork();
    if (server == 0) {
        serve(listener);
    }
    ::close(listener);

    QCoreApplication app(argc, argv);
    const QString url = QStringLiteral("http://127.0.0.1:%1/1GiB.bin").arg(ntohs(addr.sin_port));

    std::vector<Figure> mine, theirs;
    ours(url); // warms the page cache of the loopback path and the allocator
    for (int round = 0; round < Rounds; ++round) {
        if (const auto f = ours(url)) {
            mine.push_back(*f);
        }
        if (const auto f = curlProgram(url)) {
            theirs.push_back(*f);
        }
    }
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);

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
        std::printf("http.vs_curl_throughput: %.2f x\n", c.seconds / m.seconds);
        std::printf("http.vs_curl_cpu: %.2f x\n", m.cpu / c.cpu);
    } else {
        std::fprintf(stderr, "http_bench: the curl program did not run; no comparison\n");
    }
    return 0;
}
