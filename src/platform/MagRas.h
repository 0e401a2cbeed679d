// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Dial-up networking: the active point-to-point connections (mobile broadband, PPPoE, ADSL, Bluetooth
// dial-up) as NetworkManager reports them on the system bus, their names, the hang-up and the total
// connect speed.
//
// Nothing here blocks the calling thread: every bus call is asynchronous with a timeout of
// MagRas::CallTimeoutMs, and completion is reported through a callback (and a signal) on the owner's
// thread, always from the event loop and never from inside the call that started the work. No
// NetworkManager, no bus or a hung service all give an empty list and a speed of 0. Destroying a
// component while a call is pending is safe: its callbacks are then never called.

#include <QByteArray>
#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace MagRas {

// Each bus call gives up after this long, so a hung service costs at most this per step.
inline constexpr int CallTimeoutMs = 500;
// The hang-up waits at most this long for the connection to go.
inline constexpr int HangUpTimeoutMs = 3000;
// The hang-up looks again this often whether the connection has gone.
inline constexpr int HangUpPollMs = 50;
// The connection list keeps at most this many entries.
inline constexpr int MaxConnections = 8;
// An entry name keeps at most this many bytes.
inline constexpr int MaxEntryName = 256;

} // namespace MagRas

// The active dial-up connections.
class TMagRasCon : public QObject {
    Q_OBJECT
public:
    // Talks to NetworkManager on the system bus.
    explicit TMagRasCon(QObject* owner = nullptr);
    // Talks to NetworkManager on the given bus (tests point it at a private one).
    TMagRasCon(const QDBusConnection& bus, QObject* owner);
    ~TMagRasCon() override;

    // Refreshes the connection list; done (if any) runs once it is refreshed, whatever the outcome.
    // A call while a refresh is pending starts none of its own: its done runs when that one ends.
    void GetConnections(std::function<void()> done = {});
    // True while a refresh is pending.
    bool Refreshing() const;

    // Entries of the list as last refreshed, in NetworkManager's order; at most MagRas::MaxConnections.
    int ConnectionCount() const;
    // The connection's name as 8-bit Windows-1252 text (at most MagRas::MaxEntryName bytes); empty
    // text for an unnamed connection or a number outside the list.
    QByteArray EntryName(int i) const;

    // Hangs up entry i of the list as last refreshed and returns at once; done (if any) runs after
    // the connection has gone or after MagRas::HangUpTimeoutMs, and also when i names no entry.
    // The outcome is not reported: the next refresh shows it.
    void HangUp(int i, std::function<void()> done = {});
    // True while a hang-up is waiting for its connection to go.
    bool HangingUp() const;

signals:
    void ConnectionsRefreshed();
    void HangUpFinished();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Statistics of the dial-up adapters: the devices of the active dial-up connections.
class TMagRasPer : public QObject {
    Q_OBJECT
public:
    explicit TMagRasPer(QObject* owner = nullptr);
    TMagRasPer(const QDBusConnection& bus, QObject* owner);
    ~TMagRasPer() override;

    // The names of the figures, kept for their callers; the figures themselves come from
    // NetworkManager and ModemManager.
    QString KeyDUNConn = QStringLiteral("ConnectSpeed");
    QString KeyDUNXmit = QStringLiteral("TotalBytesXmit");
    QString KeyDUNRecv = QStringLiteral("TotalBytesRecvd");

    // Starts (or stops) the statistics. The adapters are looked up afresh on every read, so that a
    // modem plugged in later counts too; searchAdapters is accepted for its callers and changes
    // nothing. Returns whether the statistics are running on a connected bus.
    bool StartStatistics(bool start, bool searchAdapters);

    // Refreshes the figures; done (if any) runs once they are refreshed, whatever the outcome.
    // A call while a refresh is pending starts none of its own: its done runs when that one ends.
    void ReadStatistics(std::function<void()> done = {});
    bool Refreshing() const;

    // Bits per second summed over the adapters that have received data, as of the last refresh;
    // 0 when none is known, when stopped, or when nothing has been read yet. Never negative:
    // a sum beyond the 32-bit signed range gives its largest value.
    qint32 TotalConnectSpeed() const;

signals:
    void StatisticsRefreshed();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
