#include "platform/widgets/TrayIcon.h"

#include <QCursor>

namespace {

std::optional<bool> g_availableForTesting;

} // namespace

TTrayIcon::TTrayIcon(QObject* parent)
    : QObject(parent)
    , m_tray(new QSystemTrayIcon(this)) {
    connect(m_tray, &QSystemTrayIcon::activated, this, &TTrayIcon::activated);
}

TTrayIcon::~TTrayIcon() {
    m_tray->hide();
}

void TTrayIcon::SetActive(bool active) {
    m_active = active;
    update();
}

void TTrayIcon::SetIcon(const QIcon& icon) {
    m_icon = icon;
    m_tray->setIcon(icon);
}

void TTrayIcon::SetToolTip(const QString& tip) {
    qsizetype length = qMin<qsizetype>(tip.size(), MaxToolTipLength);
    // Never keep half of a character that needs two UTF-16 units.
    if (length < tip.size() && length > 0 && tip.at(length - 1).isHighSurrogate()) {
        --length;
    }
    m_toolTip = tip.left(length);
    m_tray->setToolTip(m_toolTip);
}

QMenu* TTrayIcon::PopupMenu() const {
    return m_menu.data();
}

void TTrayIcon::SetPopupMenu(QMenu* menu) {
    m_menu = menu;
}

bool TTrayIcon::Available() const {
    if (g_availableForTesting.has_value()) {
        return *g_availableForTesting;
    }
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool TTrayIcon::Shown() const {
    return m_active && Available() && m_tray->isVisible();
}

void TTrayIcon::SetAvailableForTesting(std::optional<bool> available) {
    g_availableForTesting = available;
}

void TTrayIcon::SimulateActivation(QSystemTrayIcon::ActivationReason reason) {
    activated(reason);
}

void TTrayIcon::activated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        emit OnClick();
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

void TTrayIcon::update() {
    if (m_active && Available()) {
        m_tray->setIcon(m_icon);
        m_tray->setToolTip(m_toolTip);
        m_tray->show();
    } else {
        m_tray->hide();
    }
}
