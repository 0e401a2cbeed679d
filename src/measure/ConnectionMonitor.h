// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The watch on dial-up networking: once a second it learns whether a dial-up connection is active,
// what it is called and, when detecting, how fast it connected. Serves the Disconnect button too.
// GUI-free: the main window implements ConnectionMonitorView.

#include <QByteArray>
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QTimer>

#include <exception>
#include <memory>

class TMagRasCon;
class TMagRasPer;

// The name of the connection in use: empty at start, "Direct Connection" or the dial-up entry's name.
extern QByteArray ServiceName;
// Whether a dial-up connection was active at the last tick.
extern bool DialUpActive;
// Back to the state at program start (tests).
void resetConnectionState();

namespace Monitor {

inline constexpr char DirectConnection[] = "Direct Connection";
inline constexpr char DisconnectQuestion[] =
    QT_TRANSLATE_NOOP("Monitor", "Close the active dial-up connection?");
inline constexpr int IntervalMs = 1000; // tmrMain

} // namespace Monitor

class ConnectionMonitorView {
public:
    virtual ~ConnectionMonitorView() = default;

    // The warning Monitor::DisconnectQuestion with OK and Cancel; true on OK.
    virtual bool ConfirmDisconnect(const QString& text) = 0;
    // An error raised inside a tick: the application's standard error box. The monitor has stopped.
    virtual void ShowMonitorError(const std::exception& error) = 0;
};

class ConnectionMonitor : public QObject {
    Q_OBJECT
public:
    explicit ConnectionMonitor(ConnectionMonitorView& view, QObject* parent = nullptr);
    // Frees the statistics component, then the connection component; errors are swallowed.
    ~ConnectionMonitor() override;

    // Creates TMagRasCon and TMagRasPer and starts the statistics (its outcome is ignored): on the
    // system bus, or on the given one (tests use a private bus).
    void CreateComponents();
    void CreateComponents(const QDBusConnection& bus);

    // Enables tmrMain: the first tick comes one interval later.
    void Start();
    // tmrMainTimer. Does nothing while a tick is still waiting for its answers.
    void MonitorTick();
    // Asks, then hangs up the first connection as last enumerated; never blocks the UI thread.
    void btnDisconnectClick();

    bool timerActive() const { return tmrMain.isActive(); }
    bool tickInProgress() const { return m_ticking; }
    // An error inside a tick stopped the monitor for good.
    bool stopped() const { return m_stopped; }

    TMagRasCon* connections() const { return m_con.get(); }
    TMagRasPer* statistics() const { return m_per.get(); }

    // Tests shorten the interval; the program keeps 1000 ms.
    void setInterval(int ms);

signals:
    // A tick has ended (its last answer has arrived), successfully or not.
    void tickFinished();
    // Automatic detection has just given the connect speed a new value.
    void connectSpeedDetected(qint64 speed);
    // The hang-up asked for by btnDisconnectClick has ended.
    void hangUpFinished();

private:
    void afterEnumerate();
    void afterStatistics();
    void finishTick();
    void failTick(const std::exception& error);

    ConnectionMonitorView& m_view;
    QTimer tmrMain;
    std::unique_ptr<TMagRasCon> m_con;
    std::unique_ptr<TMagRasPer> m_per;
    bool m_ticking = false;
    bool m_stopped = false;
};
