// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's icon in the notification area.
//
// The desktop may gain or lose its notification area while the program runs (a panel that starts after
// the program, a panel restarted). The icon follows it: it is put there as soon as one appears, by the
// X11 tray selection _NET_SYSTEM_TRAY_S<screen> or the StatusNotifierItem watcher on the session bus.
// Where there is none (as on the offscreen platform) nothing is shown, and the main window must not
// hide itself: there would be no way back to it. Shown() says whether the icon is there right now.

#include <QDeadlineTimer>
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>

#include <memory>
#include <optional>

class QDBusServiceWatcher;

class TTrayIcon : public QObject {
    Q_OBJECT

public:
    // The longest tip shown; a longer one is cut.
    static constexpr int MaxToolTipLength = 62;

    // How the icon reaches the notification area.
    enum class Protocol {
        None,               // no notification area
        XEmbed,             // an X11 tray window embeds the icon's window; it sends clicks and double-clicks
        StatusNotifierItem, // the icon is a D-Bus object; the desktop sends Activate, never a double-click
    };

    explicit TTrayIcon(QObject* parent = nullptr);
    ~TTrayIcon() override;

    // While active (and available), Icon is shown with ToolTip as its tip.
    bool Active() const { return m_active; }
    void SetActive(bool active);

    QIcon Icon() const { return m_icon; }
    void SetIcon(const QIcon& icon);

    // Gives the tip as kept, at most MaxToolTipLength characters.
    QString ToolTip() const { return m_toolTip; }
    void SetToolTip(const QString& tip);

    // Opened at the pointer when the right button is released over the icon. Not owned.
    QMenu* PopupMenu() const;
    void SetPopupMenu(QMenu* menu);

    // True when the desktop has a notification area now.
    bool Available();

    // True when the icon is in the notification area now. Asks the desktop afresh.
    bool Shown();

    // The protocol of the icon shown now; None while it is not shown.
    Protocol ShownProtocol();

    // Where the icon is on the screen, when the desktop tells (XEmbed); empty otherwise.
    QRect Geometry() const;

    // Tests: pretend the desktop has (or lacks) a notification area; nullopt asks the desktop again.
    // true stands for an XEmbed tray.
    static void SetAvailableForTesting(std::optional<bool> available);
    static void SetProtocolForTesting(std::optional<Protocol> protocol);

    // Tests: act as if the user clicked the icon (Trigger, DoubleClick, Context).
    void SimulateActivation(QSystemTrayIcon::ActivationReason reason);

signals:
    void OnClick();
    void OnDblClick();
    // After PopupMenu has been opened.
    void OnRightClick();

private slots:
    // Follows the desktop: puts the icon into a notification area that has appeared, takes it out of
    // one that has gone.
    void refresh();
    // The watcher came, went or gained a host: asked again at the next look.
    void statusNotifierChanged();

private:
    class ClickFilter;

    void activated(QSystemTrayIcon::ActivationReason reason);
    void attach(Protocol protocol, quint32 trayOwner);
    void detach();
    Protocol desktopProtocol(quint32* trayOwner);

    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::unique_ptr<ClickFilter> m_clicks;
    Protocol m_protocol = Protocol::None;
    quint32 m_trayOwner = 0;
    bool m_active = false;
    QIcon m_icon;
    QString m_toolTip;
    QPointer<QMenu> m_menu;
    QTimer m_watch;
    QDBusServiceWatcher* m_watcher = nullptr;
    // Whether the session bus has a watcher with a host, as last asked; asked again after a change.
    std::optional<bool> m_statusNotifierHost;
    QDeadlineTimer m_askAgain;
};
