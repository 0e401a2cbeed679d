// Time from start to the first shown window: the quorizer program against a minimal Qt Widgets
// program that shows one window, side by side on a private X server (Xvfb). A window counts as shown
// once a top-level window with its title exists on the display.
//
//   startup.first_window, startup.minimal_qt, startup.vs_minimal_qt
//
// Run with --minimal-window, the program is that minimal Qt program itself.

#include "platform/WindowLookup.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Rounds = 7;
constexpr char MinimalTitle[] = "Minimal Qt window";

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string selfPath() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, std::size_t(n)) : std::string();
}

std::string folderOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

struct Xvfb {
    pid_t pid = -1;
    std::string display;
};

std::optional<Xvfb> startXvfb() {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return std::nullopt;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, 2);
        const std::string fd = std::to_string(pipeFds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x768x24",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    char number[32] = {};
    const ssize_t n = ::read(pipeFds[0], number, sizeof number - 1);
    ::close(pipeFds[0]);
    if (pid < 0 || n <= 0) {
        return std::nullopt;
    }
    return Xvfb{pid, ":" + std::string(number, std::size_t(n - (number[n - 1] == '\n' ? 1 : 0)))};
}

// Starts program in a fresh working folder with private user folders and gives the seconds until its
// window titled title exists; the program is ended afterwards.
std::optional<double> timeToWindow(const std::string& program, const char* argument, const QString& title,
                                   const std::string& display) {
    char work[] = "/tmp/quorizer-startup-XXXXXX";
    if (::mkdtemp(work) == nullptr) {
        return std::nullopt;
    }
    const std::string base(work);
    for (const char* sub : {"/home", "/config", "/data", "/cache", "/runtime", "/cwd"}) {
        ::mkdir((base + sub).c_str(), 0700);
    }
    const double start = now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("DISPLAY", display.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("HOME", (base + "/home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (base + "/cache").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (base + "/runtime").c_str(), 1);
        if (::chdir((base + "/cwd").c_str()) != 0) {
            ::_exit(126);
        }
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, 1);
        ::dup2(devNull, 2);
        ::execl(program.c_str(), program.c_str(), argument, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::optional<double> seconds;
    const QByteArray displayName = QByteArray::fromStdString(display);
    while (now() - start < 30) {
        if (WindowLookup::FindTopLevelWindow(title, displayName) == WindowLookup::Result::Found) {
            seconds = now() - start;
            break;
        }
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    std::system(("rm -rf '" + base + "'").c_str());
    return seconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--minimal-window") == 0) {
        QApplication app(argc, argv);
        QWidget window;
        window.setWindowTitle(QString::fromLatin1(MinimalTitle));
        window.resize(365, 443);
        window.show();
        return app.exec();
    }

    const std::string self = selfPath();
    const std::string quorizer = folderOf(folderOf(self)) + "/quorizer";
    if (::access(quorizer.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "startup_bench: %s not found\n", quorizer.c_str());
        return 1;
    }
    const auto xvfb = startXvfb();
    if (!xvfb) {
        std::fprintf(stderr, "startup_bench: Xvfb did not start; no figures\n");
        return 1;
    }

    std::vector<double> ours, minimal;
    for (int round = 0; round < Rounds; ++round) {
        if (const auto s = timeToWindow(quorizer, nullptr, QStringLiteral("Quorizer "), xvfb->display)) {
            ours.push_back(*s);
        }
        if (const auto s =
                timeToWindow(self, "--minimal-window", QString::fromLatin1(MinimalTitle), xvfb->display)) {
            minimal.push_back(*s);
        }
    }
    ::kill(xvfb->pid, SIGTERM);
    ::waitpid(xvfb->pid, nullptr, 0);

    if (ours.empty() || minimal.empty()) {
        std::fprintf(stderr, "startup_bench: a program showed no window\n");
        return 1;
    }
    const double first = median(ours), peer = median(minimal);
    std::printf("startup.first_window: %.3f s\n", first);
    std::printf("startup.minimal_qt: %.3f s\n", peer);
    std::printf("startup.vs_minimal_qt: %.2f x\n", first / peer);
    return 0;
}
