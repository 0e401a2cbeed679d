// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Pieces the download benchmarks share: a loopback HTTP server in a child process (so that its work is
// not counted as ours) and the curl program as the peer to measure against.

#include <QByteArray>
#include <QtGlobal>

#include <optional>

#include <sys/resource.h>
#include <sys/types.h>

namespace Bench {

double now();                           // monotonic seconds
double cpuSeconds(const rusage& usage); // user + system

// Answers every connection with bodySize bytes sent from a memory file with sendfile(), which spares
// the server a copy, so that the clients and not the server set the pace; then closes it.
class LoopbackServer {
public:
    LoopbackServer(qint64 bodySize, bool withContentLength);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool running() const { return m_child > 0; }
    quint16 port() const { return m_port; }
    QByteArray hostAndPort() const; // "127.0.0.1:port"

private:
    pid_t m_child = -1;
    quint16 m_port = 0;
};

struct Figure {
    double seconds = 0; // wall clock
    double cpu = 0;     // user + system
};

// `curl -s -o /dev/null url`, timed; nothing when it failed or could not start.
std::optional<Figure> curlDownload(const QByteArray& url);

} // namespace Bench
