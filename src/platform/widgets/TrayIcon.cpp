// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/TrayIcon.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QStyleHints>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

std::optional<TTrayIcon::Protocol> g_protocolForTesting;

// Qt decides once per process, when it builds its first tray icon, whether icons go over D-Bus; every
// later icon takes the same way. Remembered here so that a watcher appearing afterwards is not taken
// for a notification area that Qt could use.
std::optional<bool> g_qtUsesStatusNotifier;

const char WatcherService[] = "org.kde.StatusNotifierWatcher";
const char WatcherPath[] = "/StatusNotifierWatcher";

xcb_connection_t* x11Connection() {
    // The offscreen platform answers as X11 too, without a connection.
    auto* x11 = qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

// The window that owns the screen's tray selection, or 0.
quint32 xTrayOwner() {
    xcb_connection_t* c = x11Connection();
    if (c == nullptr) {
        return 0;
    }
    static xcb_atom_t selection = [c] {
        char* host = nullptr;
        int display = 0;
        int screen = 0;
        if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) {
            screen = 0;
        }
        std::free(host);
        const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screen);
        auto* reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }();
    if (selection == XCB_ATOM_NONE) {
        return 0;
    }
    auto* reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const quint32 owner = reply != nullptr ? reply->owner : 0;
    std::free(reply);
    return owner;
}

// True when a StatusNotifierItem watcher runs on the session bus and a host (a panel) has registered
// with it, which is what Qt asks before it puts an icon there.
bool statusNotifierHost() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr ||
        !bus.interface()->isServiceRegistered(QString::fromLatin1(WatcherService))) {
        return false;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        QString::fromLatin1(WatcherService), QString::fromLatin1(WatcherPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QString::fromLatin1(WatcherService) << QStringLiteral("IsStatusNotifierHostRegistered");
    get.setAutoStartService(false);
    const QDBusMessage reply = bus.call(get, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return false;
    }
    return reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

// The start of an XInput 2 device event (XIButtonPress, XIButtonRelease), as far as it is needed.
struct XIDeviceEventHead {
    uint8_t response_type;
    uint8_t extension;
    uint16_t sequence;
    uint32_t length;
    uint16_t event_type;
    uint16_t deviceid;
    uint32_t time;
    uint32_t detail;
    uint32_t root;
    uint32_t event;
};

constexpr uint16_t XIButtonPress = 4;
constexpr uint16_t XIButtonRelease = 5;

} // namespace

// The clicks on an XEmbed icon's window, taken from the X events themselves. Qt would drop them while a
// modal window is open (the icon's window counts as blocked by it, and the tray would be dead), and
// it opens the menu on the right button's press; here the menu comes on its release.
class TTrayIcon::ClickFilter : public QAbstractNativeEventFilter {
public:
    ClickFilter(TTrayIcon& owner, quint32 window)
        : m_owner(owner)
        , m_window(window) {
        if (xcb_connection_t* c = x11Connection()) {
            const char name[] = "XInputExtension";
            auto* reply = xcb_query_extension_reply(
                c, xcb_query_extension(c, uint16_t(std::strlen(name)), name), nullptr);
            if (reply != nullptr && reply->present) {
                m_xinputOpcode = reply->major_opcode;
            }
            std::free(reply);
        }
        qApp->installNativeEventFilter(this);
    }
    ~ClickFilter() override { qApp->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE) {
            const auto* button = static_cast<const xcb_button_press_event_t*>(message);
            if (button->event != m_window) {
                return false;
            }
            return button_(type == XCB_BUTTON_PRESS, button->detail, button->time);
        }
        if (type == XCB_GE_GENERIC && m_xinputOpcode != 0) {
            const auto* head = static_cast<const XIDeviceEventHead*>(message);
            if (head->extension != m_xinputOpcode ||
                (head->event_type != XIButtonPress && head->event_type != XIButtonRelease) ||
                head->event != m_window) {
                return false;
            }
            return button_(head->event_type == XIButtonPress, head->detail, head->time);
        }
        return false;
    }

private:
    // Returns whether the event was taken.
    bool button_(bool press, uint32_t button, uint32_t time) {
        if (button < 1 || button > 3) {
            return false; // the wheel and extra buttons are left to Qt
        }
        // One press may arrive more than once, from the master pointer and from the device behind it, and
        // the two streams may interleave.
        const Seen seen{press, button, time};
        if (std::find(m_seen.begin(), m_seen.end(), seen) != m_seen.end()) {
            return true;
        }
        m_seen[m_next] = seen;
        m_next = (m_next + 1) % m_seen.size();
        // Acted on later, outside the native event handling: the handlers may open a menu or a window.
        QSystemTrayIcon::ActivationReason reason = QSystemTrayIcon::Unknown;
        if (button == 1 && press) {
            const bool second =
                m_lastPress.has_value() &&
                time - *m_lastPress <= uint32_t(QGuiApplication::styleHints()->mouseDoubleClickInterval());
            m_lastPress = second ? std::nullopt : std::optional<uint32_t>(time);
            m_doubleDone = second;
            if (second) {
                reason = QSystemTrayIcon::DoubleClick;
            }
        } else if (button == 1 && !m_doubleDone) {
            reason = QSystemTrayIcon::Trigger;
        } else if (button == 3 && !press) {
            reason = QSystemTrayIcon::Context;
        } else if (button == 2 && !press) {
            reason = QSystemTrayIcon::MiddleClick;
        }
        if (reason != QSystemTrayIcon::Unknown) {
            QTimer::singleShot(0, &m_owner, [owner = &m_owner, reason] { owner->activated(reason); });
        }
        return true;
    }

    struct Seen {
        bool press;
        uint32_t button;
        uint32_t time;
        bool operator==(const Seen&) const = default;
    };

    TTrayIcon& m_owner;
    quint32 m_window;
    std::array<Seen, 4> m_seen{};
    size_t m_next = 0;
    uint8_t m_xinputOpcode = 0;
    std::optional<uint32_t> m_lastPress;
    bool m_doubleDone = false;
};

TTrayIcon::TTrayIcon(QObject* parent)
    : QObject(parent) {
    // A tray that starts after the program sends no message that Qt passes on: the selection is looked at
    // once a second, and the session bus tells when the StatusNotifierItem watcher comes or goes.
    m_watch.setInterval(1000);
    connect(&m_watch, &QTimer::timeout, this, &TTrayIcon::refresh);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        m_watcher = new QDBusServiceWatcher(QString::fromLatin1(WatcherService), bus,
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
                &TTrayIcon::statusNotifierChanged);
        // QtDBus connects bus signals by name only.
        bus.connect(QString::fromLatin1(WatcherService), QString::fromLatin1(WatcherPath),
                    QString::fromLatin1(WatcherService), QStringLiteral("StatusNotifierHostRegistered"), this,
                    SLOT(statusNotifierChanged()));
    }
}

TTrayIcon::~TTrayIcon() {
    detach();
}

void TTrayIcon::SetActive(bool active) {
    m_active = active;
    if (active) {
        m_watch.start();
    } else {
        m_watch.stop();
    }
    refresh();
}

void TTrayIcon::SetIcon(const QIcon& icon) {
    m_icon = icon;
    if (m_tray) {
        m_tray->setIcon(icon);
    }
}

void TTrayIcon::SetToolTip(const QString& tip) {
    qsizetype length = qMin<qsizetype>(tip.size(), MaxToolTipLength);
    // Never keep half of a character that needs two UTF-16 units.
    if (length < tip.size() && length > 0 && tip.at(length - 1).isHighSurrogate()) {
        --length;
    }
    m_toolTip = tip.left(length);
    if (m_tray) {
        m_tray->setToolTip(m_toolTip);
    }
}

QMenu* TTrayIcon::PopupMenu() const {
    return m_menu.data();
}

void TTrayIcon::SetPopupMenu(QMenu* menu) {
    m_menu = menu;
}

bool TTrayIcon::Available() {
    quint32 owner = 0;
    return desktopProtocol(&owner) != Protocol::None;
}

bool TTrayIcon::Shown() {
    return ShownProtocol() != Protocol::None;
}

TTrayIcon::Protocol TTrayIcon::ShownProtocol() {
    refresh();
    return m_tray && m_tray->isVisible() ? m_protocol : Protocol::None;
}

QRect TTrayIcon::Geometry() const {
    return m_tray ? m_tray->geometry() : QRect();
}

void TTrayIcon::SetAvailableForTesting(std::optional<bool> available) {
    if (available.has_value()) {
        g_protocolForTesting = *available ? Protocol::XEmbed : Protocol::None;
    } else {
        g_protocolForTesting.reset();
    }
}

void TTrayIcon::SetProtocolForTesting(std::optional<Protocol> protocol) {
    g_protocolForTesting = protocol;
}

void TTrayIcon::SimulateActivation(QSystemTrayIcon::ActivationReason reason) {
    refresh();
    activated(reason);
}

TTrayIcon::Protocol TTrayIcon::desktopProtocol(quint32* trayOwner) {
    *trayOwner = 0;
    if (g_protocolForTesting.has_value()) {
        return *g_protocolForTesting;
    }
    if (g_qtUsesStatusNotifier.value_or(true) && m_watcher != nullptr) {
        // A "no" is asked again now and then: a watcher may take its name before it can answer.
        if (!m_statusNotifierHost.has_value() || (!*m_statusNotifierHost && m_askAgain.hasExpired())) {
            m_statusNotifierHost = statusNotifierHost();
            m_askAgain.setRemainingTime(5000);
        }
    }
    if (g_qtUsesStatusNotifier.value_or(true) && m_statusNotifierHost.value_or(false)) {
        return Protocol::StatusNotifierItem;
    }
    *trayOwner = xTrayOwner();
    return *trayOwner != 0 ? Protocol::XEmbed : Protocol::None;
}

void TTrayIcon::statusNotifierChanged() {
    m_statusNotifierHost.reset();
    refresh();
}

void TTrayIcon::refresh() {
    quint32 owner = 0;
    const Protocol protocol = m_active ? desktopProtocol(&owner) : Protocol::None;
    if (protocol == Protocol::None) {
        detach();
        return;
    }
    // A tray restarted under the same protocol has a new owner window: the icon docks there afresh.
    if (m_tray && protocol == m_protocol && owner == m_trayOwner) {
        return;
    }
    detach();
    attach(protocol, owner);
}

void TTrayIcon::attach(Protocol protocol, quint32 trayOwner) {
    if (!g_qtUsesStatusNotifier.has_value() && !g_protocolForTesting.has_value()) {
        g_qtUsesStatusNotifier = protocol == Protocol::StatusNotifierItem;
    }
    const QWidgetList before = QApplication::topLevelWidgets();
    m_tray = std::make_unique<QSystemTrayIcon>();
    // Queued: a handler may ask Shown(), which can replace the tray icon that is signalling.
    connect(m_tray.get(), &QSystemTrayIcon::activated, this, &TTrayIcon::activated, Qt::QueuedConnection);
    m_tray->setIcon(m_icon);
    m_tray->setToolTip(m_toolTip);
    m_tray->show();
    m_protocol = protocol;
    m_trayOwner = trayOwner;
    if (protocol == Protocol::XEmbed && x11Connection() != nullptr) {
        // The icon's own window, which Qt has just made for the tray to embed.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!before.contains(widget) &&
                std::strcmp(widget->metaObject()->className(), "QSystemTrayIconSys") == 0) {
                m_clicks = std::make_unique<ClickFilter>(*this, quint32(widget->winId()));
                break;
            }
        }
    }
}

void TTrayIcon::detach() {
    m_clicks.reset();
    if (m_tray) {
        m_tray->hide();
        m_tray.reset();
    }
    m_protocol = Protocol::None;
    m_trayOwner = 0;
}

void TTrayIcon::activated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        emit OnClick();
        // A StatusNotifierItem desktop sends Activate for the click and never a double-click: the click
        // stands for it there.
        if (m_protocol == Protocol::StatusNotifierItem) {
            emit OnDblClick();
        }
        break;
    case QSystemTrayIcon::DoubleClick:
        emit OnDblClick();
        break;
    case QSystemTrayIcon::Context:
        // The menu is opened here rather than handed to QSystemTrayIcon, so that it opens at the pointer
        // and OnRightClick follows it on every desktop.
        if (m_menu) {
            m_menu->popup(QCursor::pos());
        }
        emit OnRightClick();
        break;
    default:
        break;
    }
}
