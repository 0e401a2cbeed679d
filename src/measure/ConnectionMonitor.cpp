// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/ConnectionMonitor.h"

#include "data/Settings.h"
#include "platform/MagRas.h"

#include <QCoreApplication>

QByteArray ServiceName;
bool DialUpActive = false;

void resetConnectionState() {
    ServiceName.clear();
    DialUpActive = false;
}

ConnectionMonitor::ConnectionMonitor(ConnectionMonitorView& view, QObject* parent)
    : QObject(parent)
    , m_view(view) {
    tmrMain.setInterval(Monitor::IntervalMs);
    // Each tick re-enables the timer itself once its answers are in, so ticks cannot pile up.
    tmrMain.setSingleShot(true);
    connect(&tmrMain, &QTimer::timeout, this, &ConnectionMonitor::MonitorTick);
}

ConnectionMonitor::~ConnectionMonitor() {
    // Pending answers die with their component: no callback reaches a half-destroyed monitor.
    try {
        m_per.reset();
    } catch (...) {
    }
    try {
        m_con.reset();
    } catch (...) {
    }
}

void ConnectionMonitor::CreateComponents() {
    m_con = std::make_unique<TMagRasCon>(nullptr);
    m_per = std::make_unique<TMagRasPer>(nullptr);
    m_per->StartStatistics(true, true);
}

void ConnectionMonitor::CreateComponents(const QDBusConnection& bus) {
    m_con = std::make_unique<TMagRasCon>(bus, nullptr);
    m_per = std::make_unique<TMagRasPer>(bus, nullptr);
    m_per->StartStatistics(true, true);
}

void ConnectionMonitor::setInterval(int ms) {
    tmrMain.setInterval(ms);
}

void ConnectionMonitor::Start() {
    if (!m_stopped && !m_ticking) {
        tmrMain.start();
    }
}

void ConnectionMonitor::MonitorTick() {
    if (m_ticking || m_stopped) {
        return;
    }
    tmrMain.stop();
    m_ticking = true;
    try {
        if (!m_con) {
            // No dial-up networking at all reads as an empty list.
            afterEnumerate();
            return;
        }
        m_con->GetConnections([this] { afterEnumerate(); });
    } catch (const std::exception& error) {
        failTick(error);
    }
}

void ConnectionMonitor::afterEnumerate() {
    try {
        if (!m_con || m_con->ConnectionCount() <= 0) {
            DialUpActive = false;
            ServiceName = Monitor::DirectConnection;
            finishTick();
            return;
        }
        // The name is taken only when the connection comes up; a later replacement keeps the old name.
        if (!DialUpActive) {
            DialUpActive = true;
            ServiceName = m_con->EntryName(0);
        }
        if (!m_per) {
            afterStatistics();
            return;
        }
        m_per->ReadStatistics([this] { afterStatistics(); });
    } catch (const std::exception& error) {
        failTick(error);
    }
}

void ConnectionMonitor::afterStatistics() {
    try {
        if (Settings.AutoDetect == 1) {
            const qint64 detected = m_per ? m_per->TotalConnectSpeed() : 0;
            const bool changed = detected != Settings.ConnectSpeed;
            Settings.ConnectSpeed = detected;
            if (changed) {
                emit connectSpeedDetected(detected);
            }
        }
        finishTick();
    } catch (const std::exception& error) {
        failTick(error);
    }
}

void ConnectionMonitor::finishTick() {
    m_ticking = false;
    // Restarted here, so the next tick comes one full interval after this one has ended.
    tmrMain.start();
    emit tickFinished();
}

void ConnectionMonitor::failTick(const std::exception& error) {
    m_ticking = false;
    m_stopped = true;
    tmrMain.stop();
    m_view.ShowMonitorError(error);
    emit tickFinished();
}

void ConnectionMonitor::btnDisconnectClick() {
    if (!DialUpActive) {
        return;
    }
    // The hang-up used to block the window until it ended; a click meanwhile does nothing.
    if (m_con && m_con->HangingUp()) {
        return;
    }
    if (!m_view.ConfirmDisconnect(QCoreApplication::translate("Monitor", Monitor::DisconnectQuestion))) {
        return;
    }
    if (!m_con) {
        emit hangUpFinished();
        return;
    }
    m_con->HangUp(0, [this] { emit hangUpFinished(); });
}
