// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"

#include "platform/Errors.h"
#include "platform/InstanceLock.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DialogRecorder.h"
#include "platform/widgets/TrayIcon.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <xcb/xcb.h>

std::unique_ptr<QProcess> startChild(const QString& scenario, const QString& argument,
                                     const QProcessEnvironment& extra) {
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(ChildScenarioVariable), scenario);
    env.insert(QLatin1String(ChildArgumentVariable), argument);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const QString& key : extra.keys()) {
        env.insert(key, extra.value(key));
    }
    child->setProcessEnvironment(env);
    child->start(QCoreApplication::applicationFilePath(), {});
    return child;
}

ChildOutcome runChild(const QString& scenario, const QString& argument, const QProcessEnvironment& extra) {
    auto child = startChild(scenario, argument, extra);
    ChildOutcome outcome;
    child->closeWriteChannel();
    outcome.finished = child->waitForFinished(60000) && child->exitStatus() == QProcess::NormalExit;
    if (!outcome.finished) {
        child->kill();
        child->waitForFinished();
    }
    outcome.exitCode = child->exitCode();
    outcome.out = child->readAllStandardOutput();
    outcome.err = child->readAllStandardError();
    return outcome;
}

namespace {

// The child's command line: the program's own path, so that its name is the one the system shows.
struct Arguments {
    Arguments() {
        const QByteArray self = QFile::encodeName(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
        path = self.toStdString();
        argv[0] = path.data();
    }
    std::string path;
    int argc = 1;
    char* argv[2] = {nullptr, nullptr};
};

void say(const QString& line) {
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

QString kindName(Dialogs::MsgKind kind) {
    switch (kind) {
    case Dialogs::MsgKind::Information:
        return QStringLiteral("information");
    case Dialogs::MsgKind::Warning:
        return QStringLiteral("warning");
    case Dialogs::MsgKind::Confirmation:
        return QStringLiteral("confirmation");
    case Dialogs::MsgKind::Error:
        return QStringLiteral("error");
    case Dialogs::MsgKind::Plain:
        break;
    }
    return QStringLiteral("plain");
}

class Thrower : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            throw EStringListError(QStringLiteral("List index out of bounds (-1)"));
        }
        return QObject::event(e);
    }
};

// Throws once from the place named, then lets a timer tick twice more to show that the program goes on.
// Prints each error box as "box|title|kind|text" and "ticks N" at the end.
int throwScenario(const QString& where) {
    Arguments args;
    TApplication app(args.argc, args.argv);
    DialogRecorder recorder;
    Thrower thrower;

    if (where == QLatin1String("timer")) {
        QTimer::singleShot(0, &app,
                           [] { throw EFOpenError(QStringLiteral("Cannot open file Quorizer.gop")); });
    } else if (where == QLatin1String("queued")) {
        QMetaObject::invokeMethod(
            &app,
            [] {
                throw std::runtime_error("Gr\xc3\xbc\xc3\x9f"
                                         "e: not a number");
            },
            Qt::QueuedConnection);
    } else if (where == QLatin1String("event")) {
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    } else if (where == QLatin1String("unknown")) {
        QTimer::singleShot(0, &app, [] { throw 42; });
    }

    int ticks = 0;
    QTimer later;
    later.setInterval(1);
    QObject::connect(&later, &QTimer::timeout, &app, [&] {
        if (++ticks == 3) {
            QCoreApplication::exit(7);
        }
    });
    later.start();
    const int code = app.exec();
    for (const ShownDialog& box : recorder.shown()) {
        say(QStringLiteral("box|%1|%2|%3").arg(box.title, kindName(box.kind), box.text));
    }
    say(QStringLiteral("ticks %1").arg(ticks));
    return code;
}

// Minimises a window twice with a restore between, and prints how often OnMinimize came.
int minimizeScenario() {
    Arguments args;
    TApplication app(args.argc, args.argv);
    int minimized = 0;
    QObject::connect(&app, &TApplication::OnMinimize, &app, [&] { ++minimized; });
    QWidget window;
    window.show();
    QWidget child(&window);
    child.setWindowState(Qt::WindowMinimized); // not a window: no minimise event
    // Counted before the loop runs: the offscreen platform echoes state changes back later.
    window.setWindowState(Qt::WindowMinimized);
    window.setWindowState(Qt::WindowMinimized);
    window.setWindowState(Qt::WindowNoState);
    window.setWindowState(Qt::WindowMinimized);
    say(QStringLiteral("minimized %1").arg(minimized));
    return 0;
}

// Run by tests/e2e/wayland.sh on a Wayland compositor with a seat: a window of fixed size is minimised
// (as its title bar's button does), restored as the tray and a second start restore the main window,
// then asked to maximise (as the title bar's maximise button does).
int waylandRestoreScenario() {
    Arguments args;
    TApplication app(args.argc, args.argv);
    if (!TApplication::OnWayland()) {
        say(QStringLiteral("not on wayland: ") + QGuiApplication::platformName());
        return 2;
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("Restore"));
    window.setFixedSize(240, 160);
    window.show();
    const auto waitFor = [](const std::function<bool()>& condition, int ms) {
        QDeadlineTimer deadline(ms);
        while (!condition() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        return condition();
    };
    const auto active = [&] {
        return window.isVisible() && window.isActiveWindow();
    };
    say(waitFor(active, 20000) ? QStringLiteral("shown active") : QStringLiteral("shown inactive"));
    window.windowHandle()->setWindowState(Qt::WindowMinimized);
    say(waitFor([&] { return !active(); }, 20000) ? QStringLiteral("minimised inactive")
                                                  : QStringLiteral("minimised active"));
    TApplication::ShowRestored(&window);
    TApplication::BringToForeground(&window);
    say(waitFor(active, 20000) ? QStringLiteral("restored active") : QStringLiteral("restored inactive"));
    window.windowHandle()->setWindowStates(Qt::WindowMaximized);
    waitFor([] { return false; }, 1000);
    say(window.isMaximized() ? QStringLiteral("maximised") : QStringLiteral("not maximised"));
    return 0;
}

// Takes the lock at the path given (with the application name after a '|', if any), says whether it
// got it and holds it until its input closes.
int holdLockScenario(const QString& argument) {
    Arguments args;
    QCoreApplication app(args.argc, args.argv);
    const QString path = argument.section(u'|', 0, 0);
    const QString name = argument.section(u'|', 1);
    if (!name.isEmpty()) {
        QCoreApplication::setApplicationName(name);
    }
    InstanceLock lock(path);
    say(lock.tryLock() ? QStringLiteral("locked") : QStringLiteral("busy"));
    char buffer[64];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    return 0;
}

// The program entry's test in a fresh process, as the program makes it.
int anotherInstanceScenario(const QString& caption) {
    Arguments args;
    TApplication app(args.argc, args.argv);
    say(SingleInstance::AnotherInstanceRuns(caption) ? QStringLiteral("another") : QStringLiteral("first"));
    return 0;
}

// A program's main window on X11, shown once and then hidden as in the tray. Says "hidden" and the
// window's map state as the X server has it, then waits until its input closes.
int hiddenWindowScenario(const QString& caption) {
    Arguments args;
    TApplication app(args.argc, args.argv);
    auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) {
        say(QStringLiteral("not on X11"));
        return 2;
    }
    QWidget window;
    window.setWindowTitle(caption);
    window.show();
    QDeadlineTimer deadline(30000);
    while (!window.windowHandle()->isExposed() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    window.hide();
    QCoreApplication::processEvents();
    xcb_connection_t* c = x11->connection();
    auto* attributes = xcb_get_window_attributes_reply(
        c, xcb_get_window_attributes(c, xcb_window_t(window.winId())), nullptr);
    say(QStringLiteral("hidden %1").arg(attributes != nullptr ? int(attributes->map_state) : -1));
    std::free(attributes);
    char buffer[64];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    return 0;
}

// A window that refuses to close, as the main window does, with the program set to end with the
// session. Says "ready" once its loop runs; at the end "ended N" with the loop's exit code. Asked to
// (argument "quit"), it asks the application to quit itself, as the session manager's quit does.
int endWithSessionScenario(const QString& argument) {
    Arguments args;
    TApplication app(args.argc, args.argv);
    app.setQuitOnLastWindowClosed(false);
    app.EndWithTheSession();
    class Refusing : public QWidget {
    protected:
        void closeEvent(QCloseEvent* event) override { event->ignore(); }
    } window;
    window.show();
    QTimer::singleShot(0, &app, [&] {
        say(QStringLiteral("ready"));
        if (argument == QLatin1String("quit")) {
            QCoreApplication::quit();
        }
    });
    // A loop that nothing ends is reported rather than left hanging.
    QTimer::singleShot(30000, &app, [] { QCoreApplication::exit(9); });
    const int code = app.exec();
    say(QStringLiteral("ended %1").arg(code));
    return code;
}

// The tray icon on X11, with a menu. Says "shown 0|1" whenever whether the icon is shown changes
// (looked at every tenth of a second), "click", "dblclick" and "rightclick" for the icon's events and
// "menu" when the menu opens. Reads commands from its input: "modal" opens a modal message box (says
// "modal"), "mark" says "mark menu=0|1" (whether the menu is open), end of input ends it.
int trayScenario() {
    Arguments args;
    TApplication app(args.argc, args.argv);
    app.setQuitOnLastWindowClosed(false);
    QMenu menu;
    menu.addAction(QStringLiteral("&Show Quorizer"));
    QObject::connect(&menu, &QMenu::aboutToShow, [] { say(QStringLiteral("menu")); });
    TTrayIcon tray;
    QPixmap picture(22, 22);
    picture.fill(Qt::red);
    tray.SetIcon(QIcon(picture));
    tray.SetToolTip(QStringLiteral("Quorizer"));
    tray.SetPopupMenu(&menu);
    tray.SetActive(true);
    QObject::connect(&tray, &TTrayIcon::OnClick, [] { say(QStringLiteral("click")); });
    QObject::connect(&tray, &TTrayIcon::OnDblClick, [] { say(QStringLiteral("dblclick")); });
    QObject::connect(&tray, &TTrayIcon::OnRightClick, [] { say(QStringLiteral("rightclick")); });

    int shown = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (const int now = int(tray.Shown()); now != shown) {
            shown = now;
            say(QStringLiteral("shown %1").arg(shown));
        }
    });
    watch.start(100);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            QCoreApplication::exit(0);
            return;
        }
        pending.append(buffer, got);
        while (pending.contains('\n')) {
            const QByteArray command = pending.left(pending.indexOf('\n'));
            pending.remove(0, command.size() + 1);
            if (command == "mark") {
                say(QStringLiteral("mark menu=%1").arg(int(menu.isVisible())));
            } else if (command == "modal") {
                QTimer::singleShot(0, &app, [] {
                    QMessageBox box(QMessageBox::Information, QStringLiteral("Quorizer"),
                                    QStringLiteral("A modal box"));
                    QTimer::singleShot(0, &box, [] { say(QStringLiteral("modal")); });
                    box.exec();
                });
            }
        }
    });
    return app.exec();
}

int runScenario(const QString& scenario, const QString& argument) {
    if (scenario == QLatin1String("end-with-session")) {
        return endWithSessionScenario(argument);
    }
    if (scenario == QLatin1String("tray")) {
        return trayScenario();
    }
    if (scenario == QLatin1String("throw")) {
        return throwScenario(argument);
    }
    if (scenario == QLatin1String("minimize")) {
        return minimizeScenario();
    }
    if (scenario == QLatin1String("wayland-restore")) {
        return waylandRestoreScenario();
    }
    if (scenario == QLatin1String("hold-lock")) {
        return holdLockScenario(argument);
    }
    if (scenario == QLatin1String("hidden-window")) {
        return hiddenWindowScenario(argument);
    }
    if (scenario == QLatin1String("another-instance")) {
        return anotherInstanceScenario(argument);
    }
    say(QStringLiteral("unknown scenario ") + scenario);
    return 99;
}

// Runs before main(), so that the test program's own application object is never built in a child.
[[maybe_unused]] const bool g_childDone = [] {
    const QString scenario = qEnvironmentVariable(ChildScenarioVariable);
    if (scenario.isEmpty()) {
        return false;
    }
    std::exit(runScenario(scenario, qEnvironmentVariable(ChildArgumentVariable)));
}();

} // namespace
