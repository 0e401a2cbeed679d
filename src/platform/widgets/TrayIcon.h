#pragma once

// The program's icon in the notification area.
//
// Where the desktop has no notification area (Available() false, as on the offscreen platform) nothing
// is shown, and the main window must not hide itself: there would be no way back to it.

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

#include <optional>

class TTrayIcon : public QObject {
    Q_OBJECT

public:
    // The longest tip shown; a longer one is cut.
    static constexpr int MaxToolTipLength = 62;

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

    // True when the desktop has a notification area.
    bool Available() const;

    // True when the icon is in the notification area now.
    bool Shown() const;

    // Tests: pretend the desktop has (or lacks) a notification area; nullopt asks the desktop again.
    static void SetAvailableForTesting(std::optional<bool> available);

    // Tests: act as if the user clicked the icon (Trigger, DoubleClick, Context).
    void SimulateActivation(QSystemTrayIcon::ActivationReason reason);

signals:
    void OnClick();
    void OnDblClick();
    // After PopupMenu has been opened.
    void OnRightClick();

private:
    void activated(QSystemTrayIcon::ActivationReason reason);
    void update();

    QSystemTrayIcon* m_tray = nullptr;
    bool m_active = false;
    QIcon m_icon;
    QString m_toolTip;
    QPointer<QMenu> m_menu;
};
