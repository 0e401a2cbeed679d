// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The application object. An error that no handler catches, raised from any event handler, timer or
// queued call, is shown in the error box (Dialogs::ShowException) and the program goes on.

#include <QApplication>
#include <QPointer>

class QSocketNotifier;

class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // From now on SIGTERM (a logout under systemd), SIGINT and SIGHUP, and a quit asked by the session
    // manager, end the program as its exit commands do: the event loops end with code 0, so that the
    // main window is destroyed normally and writes the settings. Without it those signals would kill
    // the process, and the main window, which refuses to close, would turn the session's quit down.
    void EndWithTheSession();

    // Shows window unminimised and on top. On X11 a window that the window manager brought back from
    // minimised keeps asking to start minimised (Qt leaves that hint behind), so that it would be
    // minimised again as soon as it is shown; the hint is put right first.
    static void ShowRestored(QWidget* window);

    // Brings the application to the foreground: its last active window, if it is visible and can take
    // input, becomes the active window; while a modal window is open, that one (brought back from
    // minimised if need be). Otherwise fallback is activated.
    static void BringToForeground(QWidget* fallback);

    // The activation token the desktop gave this start: XDG_ACTIVATION_TOKEN on Wayland,
    // DESKTOP_STARTUP_ID on X11 (empty when none). Read before the application object exists, which
    // takes it for its own first window.
    static QByteArray StartActivationToken();

    // The next activation of a window uses token, another start's, so that the desktop lets this
    // program take the focus. On Wayland it goes to the compositor through xdg-activation; elsewhere
    // it is not used. An empty token drops one that was not used.
    static void UseActivationToken(const QByteArray& token);

    // The program runs on a Wayland compositor (not through XWayland).
    static bool OnWayland();

signals:
    // A top-level window of the program has been minimised (the application's minimise event).
    void OnMinimize();

protected:
    bool event(QEvent* event) override;

private:
    void signalled();

    bool m_endWithTheSession = false;
    QSocketNotifier* m_signals = nullptr;
};
