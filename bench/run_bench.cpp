// A 1 GiB site run through the whole main window (offscreen), against the curl program downloading
// the same address, side by side; and how often the download bar was repainted during the run.
// The server is a child process sending from a memory file, so that its work is not counted as ours.
//
//   run.throughput, run.curl_throughput, run.vs_curl_throughput, run.repaints_1gib

#include "measure/AnalysisRun.h"
#include "measure/ConnectionMonitor.h"
#include "measure/ResultDisplay.h"

#include "data/GroupList.h"
#include "data/Settings.h"
#include "data/SiteTable.h"
#include "platform/SettingsStore.h"
#include "platform/widgets/DialogRecorder.h"
#include "shell/MainWindow.h"
#include "shell/PaintBox.h"
#include "shell/Resources.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr qint64 BodySize = qint64(1) << 30;
constexpr int Rounds = 5;

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Answers every connection with BodySize bytes and closes it.
[[noreturn]] void serve(int listener) {
    constexpr qint64 FileSize = qint64(64) << 20;
    const int file = ::memfd_create("run_bench", 0);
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
        static const char head[] = "HTTP/1.0 200 OK\r\n\r\n";
        bool ok = ::send(fd, head, sizeof head - 1, MSG_NOSIGNAL) == ssize_t(sizeof head - 1);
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

struct WindowFigure {
    double seconds;
    qint64 repaints;
};

// One press of Quorize in the window, until the run has ended.
std::optional<WindowFigure> throughWindow(TfmMain& window) {
    auto* bar = window.findChild<PaintBox*>(QStringLiteral("pbDownload"));
    const qint64 paintsBefore = bar->paintCount();
    bool ended = false, completed = false;
    QEventLoop loop;
    auto connection = QObject::connect(&window.run(), &AnalysisRun::runEnded, &loop, [&](bool c) {
        ended = true;
        completed = c;
        loop.quit();
    });
    const double start = now();
    window.btnAnalyseClick();
    if (!ended) {
        loop.exec();
    }
    const double end = now();
    QObject::disconnect(connection);
    if (!completed || window.run().sample(1) == nullptr) {
        return std::nullopt;
    }
    return WindowFigure{end - start, bar->paintCount() - paintsBefore};
}

std::optional<double> curlProgram(const QByteArray& url) {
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
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return now() - start;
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
        std::perror("run_bench: listen");
        return 1;
    }
    const pid_t server = ::fork();
    if (server == 0) {
        serve(listener);
    }
    ::close(listener);

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitResources();
    TempCwd cwd;
    SettingsStore::setFileForTest(cwd.filePath(QStringLiteral("store.conf")));
    // Nobody answers boxes here: a box would mean a failed run, which the figures report.
    DialogRecorder dialogs(
        [](const QString& fault) { std::fprintf(stderr, "run_bench: %s\n", qPrintable(fault)); });

    const QByteArray host = "127.0.0.1:" + QByteArray::number(ntohs(addr.sin_port));
    SiteRecord site{};
    site.Ticked = 1;
    site.Host.setText(host);
    site.FileName.setText("1GiB.bin");
    site.Location.setText("Loopback");
    site.Id.setText("a01");
    site.FileSize = qint32(BodySize);
    writeFileBytes(QString::fromLatin1(SitesFileName),
                   QByteArray(reinterpret_cast<const char*>(&site), sizeof site));
    writeFileBytes(QString::fromLatin1(GroupList::FileName), DefaultGroupName() + "a01\r\n");

    std::vector<double> windowSeconds, curlSeconds;
    qint64 repaints = -1;
    {
        TfmMain window;
        window.show();
        QCoreApplication::processEvents();
        throughWindow(window); // warms the loopback path and the allocator
        for (int round = 0; round < Rounds; ++round) {
            if (const auto f = throughWindow(window)) {
                windowSeconds.push_back(f->seconds);
                repaints = repaints < 0 ? f->repaints : std::max(repaints, f->repaints);
            }
            if (const auto s = curlProgram("http://" + host + "/1GiB.bin")) {
                curlSeconds.push_back(*s);
            }
        }
    }
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    SettingsStore::setFileForTest(QString());

    if (windowSeconds.empty()) {
        std::fprintf(stderr, "run_bench: the run through the window failed\n");
        return 1;
    }
    const double mine = *std::min_element(windowSeconds.begin(), windowSeconds.end());
    std::printf("run.throughput: %.0f MB/s\n", double(BodySize) / mine / 1e6);
    if (!curlSeconds.empty()) {
        const double theirs = *std::min_element(curlSeconds.begin(), curlSeconds.end());
        std::printf("run.curl_throughput: %.0f MB/s\n", double(BodySize) / theirs / 1e6);
        std::printf("run.vs_curl_throughput: %.2f x\n", theirs / mine);
    } else {
        std::fprintf(stderr, "run_bench: the curl program did not run; no comparison\n");
    }
    std::printf("run.repaints_1gib: %lld repaints\n", static_cast<long long>(repaints));
    return 0;
}
