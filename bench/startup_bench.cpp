// SPDX-License-Identifier: GPL-3.0-or-later
// Time from start to the first shown window: the quorizer program against a minimal Qt Widgets
// program that shows one window with one plain label, side by side on a private X server (Xvfb) with a
// private session bus, as on a desktop. A window counts as shown once a top-level window with its title
// exists on the display. Each program keeps its user folders from round to round, as a user's start
// finds them; a first start, which creates the settings and whatever a first session leaves behind, is
// made before the timed ones and runs on for a while as a user's first session would.
//
//   startup.first_window, startup.minimal_qt, startup.vs_minimal_qt
//
// Run with --minimal-window, the program is that minimal Qt program itself.

#include "platform/WindowLookup.h"

#include "PairedRatio.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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

constexpr int Rounds = 15;
// How long the first start runs on after its window has shown.
constexpr double FirstSessionSeconds = 3;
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
    // Appended rather than concatenated: GCC 12 at -O3 sees a false overlap in ":" + std::string.
    std::string display(1, ':');
    display.append(number, std::size_t(n - (number[n - 1] == '\n' ? 1 : 0)));
    return Xvfb{pid, display};
}

struct SessionBus {
    pid_t pid = -1;
    std::string address;
};

std::optional<SessionBus> startSessionBus() {
    FILE* out =
        ::popen("dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 2>/dev/null", "r");
    if (out == nullptr) {
        return std::nullopt;
    }
    char address[1024] = {};
    char pid[64] = {};
    const bool read =
        std::fgets(address, sizeof address, out) != nullptr && std::fgets(pid, sizeof pid, out) != nullptr;
    ::pclose(out);
    if (!read) {
        return std::nullopt;
    }
    std::string a(address);
    while (!a.empty() && (a.back() == '\n' || a.back() == '\r')) {
        a.pop_back();
    }
    return SessionBus{pid_t(std::atoi(pid)), a};
}

// The user folders of one program, kept from round to round.
struct UserFolders {
    UserFolders() {
        char work[] = "/tmp/quorizer-startup-XXXXXX";
        if (::mkdtemp(work) != nullptr) {
            base = work;
            for (const char* sub : {"/home", "/config", "/data", "/cache", "/cwd"}) {
                ::mkdir((base + sub).c_str(), 0700);
            }
        }
    }
    ~UserFolders() {
        if (!base.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(base, ignored);
        }
    }
    std::string base;
};

// Starts program in its working folder with private user folders and gives the seconds until its
// window titled title exists; the program is ended afterwards, or lingerSeconds after that.
std::optional<double> timeToWindow(const std::string& program, const char* argument, const QString& title,
                                   const std::string& display, const std::string& bus,
                                   const UserFolders& folders, double lingerSeconds = 0) {
    const std::string& base = folders.base;
    // A fresh runtime folder: the ended program's instance lock stays behind in the old one.
    std::error_code ignored;
    std::filesystem::remove_all(base + "/runtime", ignored);
    ::mkdir((base + "/runtime").c_str(), 0700);
    const double start = now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("DISPLAY", display.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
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
    if (seconds && lingerSeconds > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(lingerSeconds));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return seconds;
}

// The best round: other work on the machine only ever adds to a start.
double best(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--minimal-window") == 0) {
        QApplication app(argc, argv);
        QWidget window;
        window.setWindowTitle(QString::fromLatin1(MinimalTitle));
        window.resize(365, 443);
        // A window that shows text sets up the font system as any real one does; an empty one would not.
        QLabel label(QString::fromLatin1(MinimalTitle), &window);
        label.move(8, 8);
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

    const auto bus = startSessionBus();
    if (!bus) {
        std::fprintf(stderr, "startup_bench: no session bus could be started; no figures\n");
        ::kill(xvfb->pid, SIGTERM);
        ::waitpid(xvfb->pid, nullptr, 0);
        return 1;
    }

    const UserFolders quorizerFolders, minimalFolders;
    const QString caption = QStringLiteral("Quorizer ");
    const QString minimalTitle = QString::fromLatin1(MinimalTitle);
    std::vector<double> ours, minimal;
    Bench::PairedRatio ratio;
    for (int round = -1; round < Rounds; ++round) {
        const double linger = round < 0 ? FirstSessionSeconds : 0;
        const auto a =
            timeToWindow(quorizer, nullptr, caption, xvfb->display, bus->address, quorizerFolders, linger);
        const auto b = timeToWindow(self, "--minimal-window", minimalTitle, xvfb->display, bus->address,
                                    minimalFolders, linger);
        if (round < 0) {
            continue; // the first start
        }
        if (a) {
            ours.push_back(*a);
        }
        if (b) {
            minimal.push_back(*b);
        }
        if (a && b) {
            ratio.add(*a / *b);
        }
    }
    ::kill(bus->pid, SIGTERM);
    ::kill(xvfb->pid, SIGTERM);
    ::waitpid(xvfb->pid, nullptr, 0);

    if (ours.empty() || minimal.empty()) {
        std::fprintf(stderr, "startup_bench: a program showed no window\n");
        return 1;
    }
    const double first = best(ours), peer = best(minimal);
    std::printf("startup.first_window: %.3f s\n", first);
    std::printf("startup.minimal_qt: %.3f s\n", peer);
    ratio.print("startup.vs_minimal_qt");
    return 0;
}
