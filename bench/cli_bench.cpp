// SPDX-License-Identifier: GPL-3.0-or-later
// quorizer-run as a scheduler starts it: the whole program, from exec to its exit.
//
//   cli.vs_curl_throughput  1 GiB over loopback, quorizer-run against the curl program (curl's time /
//                           ours, so above 1 is faster)
//   cli.startup             from exec to the first request reaching the server (median)

#include "data/GroupList.h"
#include "data/SiteTable.h"

#include "LoopbackServer.h"
#include "PairedRatio.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. Passing it to posix_spawn is what hands the
// variables set in main() on to quorizer-run.
extern char** environ;

namespace {

// 1,073,741,824 bytes, which still fits the signed 32-bit size field of a site record (at most
// 2,147,483,647); doubling it would overflow the cast in main().
constexpr qint64 BodySize = qint64(1) << 30;
constexpr int ThroughputRounds = 5;
constexpr int StartupRounds = 21;
const char* const Program = QUORIZER_BINARY_DIR "/quorizer-run";

// A short write counts as a failure too, because the number of bytes taken is compared with the
// number given.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A sites file of one site and the default group holding it.
bool prepareFolder(const QString& folder, const QByteArray& host, const QByteArray& file, qint32 size) {
    SiteRecord r;
    // The record goes to disk as raw memory, so fields not set below, and any padding, must be
    // zero rather than whatever was on the stack.
    std::memset(&r, 0, sizeof r);
    r.Ticked = 1;
    r.Host.setText(host);
    r.FileName.setText(file);
    r.Location.setText("Loopback");
    // The same id is written as the one line under the group's name below; the two must match for
    // the group to hold this site.
    r.Id.setText("a01");
    r.FileSize = size;
    return writeFile(folder + QStringLiteral("/Quorizer.ste"),
                     QByteArray(reinterpret_cast<const char*>(&r), sizeof r)) &&
           writeFile(folder + QStringLiteral("/Quorizer.gop"),
                     GroupList::PadGroupName("Default Group") + "a01\r\n");
}

// Starts the program without waiting and returns its pid, or -1 if it could not be started. The
// caller must pass the pid to waitOk(), or the ended child stays behind as a zombie.
pid_t spawn(const QString& folder, const char* output = "/dev/null") {
    const QByteArray dir = folder.toLocal8Bit();
    const char* argv[] = {Program, "--dir", dir.constData(), "--format", "json", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file is opened in the child as its standard output. O_TRUNC empties what an earlier
    // round left, so ourDownload() can't take an old result for a new one.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    if (posix_spawn(&pid, Program, &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Blocks until the child ends. An end by a signal counts as a failure, just like an exit status
// other than 0.
bool waitOk(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Times the whole life of the process, from the spawn to its exit. The JSON is checked after the
// end time is taken, so reading it costs the figure nothing.
std::optional<double> ourDownload(const QString& folder) {
    const QByteArray output = (folder + QStringLiteral("/run.json")).toLocal8Bit();
    const double start = Bench::now();
    const pid_t pid = spawn(folder, output.constData());
    if (pid < 0 || !waitOk(pid)) {
        return std::nullopt;
    }
    const double end = Bench::now();
    // Only a download that got the whole file counts.
    QFile json(QString::fromLocal8Bit(output));
    // Looks for the exact text of the byte count, here "bytes": 1073741824, so a download cut
    // short gives no figure even if the program exits with 0.
    if (!json.open(QIODevice::ReadOnly) ||
        !json.readAll().contains("\"bytes\": " + QByteArray::number(BodySize))) {
        return std::nullopt;
    }
    return end - start;
}

// One start: exec, then the time until the request's connection is accepted by a listener here.
std::optional<double> startupOnce(int listener, const QString& folder) {
    const double start = Bench::now();
    const pid_t pid = spawn(folder);
    if (pid < 0) {
        return std::nullopt;
    }
    pollfd p{listener, POLLIN, 0};
    std::optional<double> figure;
    // Waits at most 10 seconds for the connection, so a program that makes no request does not
    // block this poll for good.
    if (::poll(&p, 1, 10000) == 1) {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client >= 0) {
            // Taken right after accept(), before the request is read, so the time spent answering
            // is left out.
            figure = Bench::now() - start;
            // Reads the request, then a small test file.
            char buffer[4096];
            QByteArray request;
            // A request may arrive in several pieces; the blank line ends its headers. A closed
            // connection or a read error ends the loop as well.
            while (!request.contains("\r\n\r\n")) {
                const ssize_t n = ::read(client, buffer, sizeof buffer);
                if (n <= 0) {
                    break;
                }
                request.append(buffer, n);
            }
            // There is no Content-Length, so closing the socket is what marks the end of the body.
            // The 1000 bytes match the file size that main() gives the site record.
            const QByteArray answer = "HTTP/1.0 200 OK\r\n\r\n" + QByteArray(1000, 'x');
            (void)!::write(client, answer.constData(), size_t(answer.size()));
            ::close(client);
        }
    }
    // Waits whether or not a connection came, so that the child is reaped and runs don't overlap.
    // A bad exit discards a time already measured.
    if (!waitOk(pid)) {
        return std::nullopt;
    }
    return figure;
}

} // namespace

int main() {
    QTemporaryDir home;
    if (!home.isValid()) {
        return 1;
    }
    // The program's settings, buses and user folders are its own: none of the user's.
    for (const char* sub : {"config", "runtime", "big", "small"}) {
        QDir(home.path()).mkpath(QString::fromLatin1(sub));
    }
    const QByteArray root = home.path().toLocal8Bit();
    ::setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root + "/runtime").constData(), 1);
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + root + "/no-bus").constData(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + root + "/no-bus").constData(), 1);
    ::unsetenv("DISPLAY");

    // Startup: a listener of our own, so that the moment of the first request is seen here.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, which lets the kernel choose a free one; getsockname() below reads back
    // which, and the site's host is built from it.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 4) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::fprintf(stderr, "cli_bench: no listener\n");
        return 1;
    }
    const QString small = home.path() + QStringLiteral("/small");
    if (!prepareFolder(small, "127.0.0.1:" + QByteArray::number(ntohs(address.sin_port)), "small.bin",
                       1000)) {
        return 1;
    }
    std::vector<double> starts;
    startupOnce(listener, small); // warms the page cache for the program and its libraries
    for (int round = 0; round < StartupRounds; ++round) {
        // A failed start is left out rather than counted as zero; the bench gives up only if none
        // succeeded.
        if (const auto f = startupOnce(listener, small)) {
            starts.push_back(*f);
        }
    }
    ::close(listener);
    if (starts.empty()) {
        std::fprintf(stderr, "cli_bench: quorizer-run made no request\n");
        return 1;
    }
    // With all 21 starts present the median is index 10. Times are in seconds, so 0.0123 is
    // printed as 12.3 ms.
    std::sort(starts.begin(), starts.end());
    std::printf("cli.startup: %.1f ms\n", starts[starts.size() / 2] * 1000);

    // Started after the startup rounds, so its process does not compete with them.
    Bench::LoopbackServer server(BodySize, true);
    if (!server.running()) {
        return 1;
    }
    const QString big = home.path() + QStringLiteral("/big");
    if (!prepareFolder(big, server.hostAndPort(), "1GiB.bin", qint32(BodySize))) {
        return 1;
    }
    const QByteArray url = "http://" + server.hostAndPort() + "/1GiB.bin";
    std::vector<double> ours, theirs;
    Bench::PairedRatio ratio;
    // The result is dropped: this run takes the one-time costs of a first download, which would
    // otherwise fall on our first measured round.
    ourDownload(big);
    for (int round = 0; round < ThroughputRounds; ++round) {
        const auto f = ourDownload(big);
        if (f) {
            ours.push_back(*f);
        }
        const auto c = Bench::curlDownload(url);
        if (c) {
            theirs.push_back(c->seconds);
        }
        // A ratio is formed only from two good runs of the same round, which lie close in time and
        // so see similar load. If curl takes 2.0 s and ours 1.6 s, it is 1.25.
        if (f && c) {
            ratio.add(c->seconds / *f);
        }
    }
    if (ours.empty()) {
        std::fprintf(stderr, "cli_bench: the download failed\n");
        return 1;
    }
    // The fastest run is used, as other work on the machine mostly adds time. 1 GiB in 0.5 s
    // prints as 2147 MB/s, in megabytes of 1,000,000 bytes.
    const double mine = *std::min_element(ours.begin(), ours.end());
    std::printf("cli.throughput: %.0f MB/s\n", double(BodySize) / mine / 1e6);
    if (!theirs.empty()) {
        ratio.print("cli.vs_curl_throughput");
    } else {
        // Without curl our own throughput is still valid, so this is a notice and the exit status
        // stays 0.
        std::fprintf(stderr, "cli_bench: the curl program did not run; no comparison\n");
    }
    return 0;
}
