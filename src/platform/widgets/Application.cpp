// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/Application.h"

#include "platform/widgets/Dialogs.h"

#include <QEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// The self-pipe: the signal handler may only write a byte; the event loop reads it.
int g_signalPipe[2] = {-1, -1};

extern "C" void onEndSignal(int number) {
    const int saved = errno;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[0], &byte, 1);
    errno = saved;
}

// The window that last had the focus, menus and tips aside.
QPointer<QWidget> g_lastActive;

} // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv) {
    connect(this, &QGuiApplication::focusWindowChanged, this, [](QWindow* window) {
        if (window == nullptr || window->type() == Qt::Popup || window->type() == Qt::ToolTip) {
            return;
        }
        if (QWidget* widget = QApplication::activeWindow()) {
            g_lastActive = widget;
        }
    });
}

TApplication::~TApplication() {
    if (m_signals != nullptr) {
        for (int number : {SIGTERM, SIGINT, SIGHUP}) {
            std::signal(number, SIG_DFL);
        }
    }
}

void TApplication::EndWithTheSession() {
    m_endWithTheSession = true;
    if (m_signals != nullptr) {
        return;
    }
    if (g_signalPipe[0] < 0 &&
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) != 0) {
        return;
    }
    m_signals = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, this);
    connect(m_signals, &QSocketNotifier::activated, this, &TApplication::signalled);
    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        sigaction(number, &action, nullptr);
    }
}

void TApplication::signalled() {
    char bytes[16];
    while (::read(g_signalPipe[1], bytes, sizeof bytes) > 0) {
    }
    // exit() ends every running event loop, modal ones included, as the exit commands do.
    QCoreApplication::exit(0);
}

bool TApplication::event(QEvent* event) {
    // QApplication would first close every window, and the main window refuses to close.
    if (event->type() == QEvent::Quit && m_endWithTheSession) {
        QCoreApplication::exit(0);
        return true;
    }
    return QApplication::event(event);
}

bool TApplication::OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QByteArray TApplication::StartActivationToken() {
    QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
    return token.isEmpty() ? qgetenv("DESKTOP_STARTUP_ID") : token;
}

void TApplication::UseActivationToken(const QByteArray& token) {
    // Qt's xdg-shell takes the token from the environment at the next activation, and removes it.
    if (!OnWayland()) {
        return;
    }
    if (token.isEmpty()) {
        qunsetenv("XDG_ACTIVATION_TOKEN");
    } else {
        qputenv("XDG_ACTIVATION_TOKEN", token);
    }
}

void TApplication::ShowRestored(QWidget* window) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    auto* x11 = qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // The offscreen platform answers as X11 too, without a connection.
    if (x11 != nullptr && x11->connection() != nullptr && !window->isVisible() &&
        window->windowHandle() != nullptr) {
        // WM_HINTS: nine 32-bit values; the second bit of the flags says that the third, the initial
        // state, is given (1 normal, 3 iconic).
        xcb_connection_t* c = x11->connection();
        const auto id = xcb_window_t(window->winId());
        auto* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9), nullptr);
        if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) >= 12) {
            std::array<uint32_t, 9> hints{};
            const int length = std::min<int>(xcb_get_property_value_length(reply), int(sizeof hints));
            std::memcpy(hints.data(), xcb_get_property_value(reply), size_t(length));
            if ((hints[0] & 2u) != 0 && hints[2] != 1) {
                hints[2] = 1;
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                                    uint32_t(length / 4), hints.data());
                xcb_flush(c);
            }
        }
        std::free(reply);
    }
    // Wayland tells no client that its window was minimised and has no request to bring one back; the
    // compositor shows a window mapped afresh, so a window that may be minimised is mapped again.
    if (OnWayland() && window->isVisible() && !window->inherits("QDialog")) {
        window->hide();
    }
    window->show();
    window->raise();
}

void TApplication::BringToForeground(QWidget* fallback) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr) {
        modal->setWindowState(modal->windowState() & ~Qt::WindowMinimized);
        modal->show();
        modal->raise();
    }
    QWidget* target = g_lastActive.data();
    // A window that a modal one blocks cannot take input.
    const bool usable = target != nullptr && target->isVisible() && target->isEnabled() &&
                        (modal == nullptr || target == modal || modal->isAncestorOf(target));
    if (!usable) {
        target = modal != nullptr ? modal : fallback;
    }
    if (target == nullptr) {
        return;
    }
    target->setWindowState(target->windowState() & ~Qt::WindowMinimized);
    target->raise();
    target->activateWindow();
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        if (event->type() != QEvent::WindowStateChange || !receiver->isWidgetType()) {
            return QApplication::notify(receiver, event);
        }
        const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
        const QPointer<QWidget> widget = static_cast<QWidget*>(receiver);
        const bool handled = QApplication::notify(receiver, event);
        if (widget && widget->isWindow() && widget->isMinimized() && !(before & Qt::WindowMinimized)) {
            emit OnMinimize();
        }
        // A window of fixed size is never maximised, whoever asks: on Wayland the toolkit's own title
        // bar offers a maximise button even for such a window.
        if (widget && widget->isWindow() && widget->isMaximized() && !(before & Qt::WindowMaximized) &&
            widget->minimumSize() == widget->maximumSize()) {
            QTimer::singleShot(0, widget, [widget] {
                if (widget && widget->isMaximized()) {
                    widget->setWindowState(widget->windowState() & ~Qt::WindowMaximized);
                }
            });
        }
        return handled;
    } catch (const std::exception& error) {
        Dialogs::ShowException(error);
    } catch (...) {
        Dialogs::ShowException(QStringLiteral("Unknown error"));
    }
    return false;
}
