// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopbackServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Bench {

// Serves HTTP downloads from a forked child over the loopback interface and times a curl process
// that fetches a URL. The constructor binds and listens before it forks, so a client can connect
// as soon as it returns; the child then loops in serve() until the destructor ends and reaps it.
// curlDownload() forks a process of its own and takes that process's CPU time from wait4(), which
// leaves the server's share out of the figure.
double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Whole seconds and microseconds are summed apart and need no carry: 1 s + 0.7 s user and 0.4 s
// system give 1 + 1,100,000 / 1e6 = 2.1.
double cpuSeconds(const rusage& r) {
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

namespace {

[[noreturn]] void serve(int listener, qint64 bodySize, bool withContentLength) {
    constexpr qint64 FileSize = qint64(64) << 20;
    const int file = ::memfd_create("bench_body", 0);
    static char block[1 << 20];
    std::memset(block, 'q', sizeof block);
    // FileSize is a whole multiple of the 1 MiB block, so 64 full writes fill the file exactly.
    for (qint64 written = 0; written < FileSize; written += sizeof block) {
        if (::write(file, block, sizeof block) != sizeof block) {
            ::_exit(1);
        }
    }
    char head[128];
    const int headLength =
        withContentLength
            ? std::snprintf(head, sizeof head, "HTTP/1.0 200 OK\r\nContent-Length: %lld\r\n\r\n",
                            static_cast<long long>(bodySize))
            : std::snprintf(head, sizeof head, "HTTP/1.0 200 OK\r\n\r\n");
    for (;;) {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0) {
            continue;
        }
        char request[8192];
        std::size_t have = 0;
        // The blank line ends the request; a full buffer or a closed connection ends the reading
        // too, and the answer is sent in each case.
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
        // MSG_NOSIGNAL turns a client that has gone away into a failed send; SIGPIPE would end the
        // server.
        bool ok = ::send(fd, head, std::size_t(headLength), MSG_NOSIGNAL) == headLength;
        for (qint64 sent = 0; ok && sent < bodySize;) {
            // Bodies larger than the file wrap round to its start: at 64 MiB of a 100 MiB body the
            // offset is 0 and the next chunk is at most 36 MiB.
            off_t offset = off_t(sent % FileSize);
            const ssize_t n = ::sendfile(fd, file, &offset,
                                         std::size_t(std::min(FileSize - sent % FileSize, bodySize - sent)));
            ok = n > 0;
            sent += n;
        }
        ::close(fd);
    }
}

} // namespace

LoopbackServer::LoopbackServer(qint64 bodySize, bool withContentLength) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The port in addr is still 0, so bind() picks a free one and getsockname() reads it back.
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        std::perror("bench: listen");
        if (listener >= 0) {
            ::close(listener);
        }
        return;
    }
    m_port = ntohs(addr.sin_port);
    m_child = ::fork();
    if (m_child == 0) {
        serve(listener, bodySize, withContentLength);
    }
    ::close(listener);
}

LoopbackServer::~LoopbackServer() {
    // After a failed start m_child is -1, and kill(-1) would signal every process the user may
    // signal.
    if (m_child > 0) {
        ::kill(m_child, SIGTERM);
        ::waitpid(m_child, nullptr, 0);
    }
}

QByteArray LoopbackServer::hostAndPort() const {
    return "127.0.0.1:" + QByteArray::number(m_port);
}

std::optional<Figure> curlDownload(const QByteArray& url) {
    const double start = now();
    const pid_t pid = ::fork();
    if (pid < 0) {
        return std::nullopt;
    }
    if (pid == 0) {
        ::execlp("curl", "curl", "-s", "-o", "/dev/null", url.constData(), static_cast<char*>(nullptr));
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

} // namespace Bench
