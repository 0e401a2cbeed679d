// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Latency probes to a download's host: each a fresh connection of its own (a THttpCli of its own, so
// nothing is shared with the download or with another probe), timed from the start of its TCP connect
// to the first byte of the answer to "Range: bytes=0-0". A server that answers the range with the
// whole file (200) is cut at its first byte and asked with HEAD from then on. Driven by the event
// loop of the owner's thread, like the download; no thread of its own. The probes' bytes reach
// nobody: they never count in the download's rate.
//
// Idle: IdleCount probes one after the other, before the download; idleDone() after the last.
// Loaded: from startLoaded() one probe at once and one every Interval, MaxLoaded at most, until
// stopLoaded(); a probe still waiting then is dropped (neither answered nor failed).

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <vector>

class THttpCli;

class LatencyProbe : public QObject {
    Q_OBJECT

public:
    static constexpr int IdleCount = 5;
    static constexpr int DefaultMaxLoaded = 60;
    static constexpr std::chrono::milliseconds DefaultInterval{250};
    static constexpr std::chrono::milliseconds DefaultTimeout{5000};

    explicit LatencyProbe(QObject* parent = nullptr);
    ~LatencyProbe() override;

    // As the download's: where the probes go and how.
    QString URL;
    QString Proxy;
    QString ProxyPort = QStringLiteral("80");
    QString Agent;
    // The loaded probes' pace and bound, and each probe's time-out (connect and answer together).
    std::chrono::milliseconds Interval = DefaultInterval;
    int MaxLoaded = DefaultMaxLoaded;
    std::chrono::milliseconds Timeout = DefaultTimeout;

    struct Series {
        QList<double> ms; // the answered probes' times in milliseconds, in the order they started
        int failed = 0;   // probes that failed (refused, timed out, an error status, ...)
        QString failure;  // the first failure's reason
        int started = 0;
    };

    // Forgets the previous figures and starts the idle probes.
    void startIdle();
    bool idleRunning() const { return m_idleRunning; }
    void startLoaded();
    void stopLoaded();
    // Ends every probe at once and forgets the figures.
    void reset();

    const Series& idle() const { return m_idle; }
    const Series& loaded() const { return m_loaded; }
    int inFlight() const { return static_cast<int>(m_probes.size()); }
    // The server answered a range with the whole file: HEAD is used.
    bool usesHead() const { return m_head; }

signals:
    void idleDone();

private:
    struct Probe;
    void startProbe(bool loaded);
    void onTick();
    void finishProbe(Probe* probe, bool failed, const QString& reason);

    std::vector<std::unique_ptr<Probe>> m_probes;
    std::vector<std::unique_ptr<Probe>> m_retired; // ended inside their client's signal
    // Changes at every reset(), so that a step queued before it is dropped.
    quint64 m_generation = 0;
    bool m_idleRunning = false;
    Series m_idle;
    Series m_loaded;
    int m_idleLeft = 0;
    bool m_head = false;
    QTimer m_tick;
};
