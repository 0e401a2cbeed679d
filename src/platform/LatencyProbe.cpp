// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LatencyProbe.h"

#include "platform/HttpCli.h"

#include <QMetaObject>

#include <algorithm>

// Times small HTTP requests, each sent through a client of its own, and collects the results in an
// idle and a loaded series. startProbe files each probe in m_probes; its first byte or its end
// leads to finishProbe, which records the figure, moves the probe to m_retired and, for an idle
// probe, queues the next step. Loaded probes are paced by m_tick instead and may overlap.
// startIdle resets both series, so figures still wanted have to be read before it.
struct LatencyProbe::Probe {
    std::unique_ptr<THttpCli> client;
    bool loaded = false;
};

LatencyProbe::LatencyProbe(QObject* parent)
    : QObject(parent) {
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, &LatencyProbe::onTick);
}

LatencyProbe::~LatencyProbe() {
    reset();
}

void LatencyProbe::reset() {
    // A step that finishProbe queued earlier still carries the old number and gives up, so no idle
    // probe starts and no idleDone comes after a reset.
    ++m_generation;
    m_tick.stop();
    m_idleLeft = 0;
    m_idleRunning = false;
    m_probes.clear();
    m_retired.clear();
    m_idle = {};
    m_loaded = {};
    m_head = false;
}

void LatencyProbe::startIdle() {
    reset();
    m_idleRunning = true;
    // The first probe starts right here: of 5, 4 are left for the queued steps.
    m_idleLeft = IdleCount - 1;
    startProbe(false);
}

void LatencyProbe::startLoaded() {
    m_loaded = {};
    m_tick.start(Interval);
    onTick();
}

void LatencyProbe::stopLoaded() {
    m_tick.stop();
    // Idle probes stay. The dropped ones remain counted in started, which may thus exceed the
    // answered and failed together.
    m_probes.erase(std::remove_if(m_probes.begin(), m_probes.end(),
                                  [](const std::unique_ptr<Probe>& probe) { return probe->loaded; }),
                   m_probes.end());
}

void LatencyProbe::onTick() {
    // With 60 probes every 250 ms, the last starts after about 14.75 s and the tick after it stops
    // the timer.
    if (m_loaded.started >= MaxLoaded) {
        m_tick.stop();
        return;
    }
    startProbe(true);
}

void LatencyProbe::startProbe(bool loaded) {
    auto probe = std::make_unique<Probe>();
    probe->loaded = loaded;
    probe->client.reset(new THttpCli);
    THttpCli& c = *probe->client;
    c.URL = URL;
    c.Proxy = Proxy;
    c.ProxyPort = ProxyPort;
    c.Agent = Agent;
    c.MaxDuration = Timeout;
    c.HeadOnly = m_head;
    if (!m_head) {
        c.Range = "0-0";
    }
    Probe* raw = probe.get();
    // The first byte is all a probe waits for: the rest of a whole file sent instead is cut.
    connect(&c, &THttpCli::OnDocBegin, this, [this, raw] {
        if (raw->client->ResponseStatus() == 200) {
            m_head = true;
        }
        finishProbe(raw, false, {});
    });
    connect(&c, &THttpCli::OnRequestDone, this,
            [this, raw](bool failed, int, const QString& reason) { finishProbe(raw, failed, reason); });
    ++(loaded ? m_loaded : m_idle).started;
    m_probes.push_back(std::move(probe));
    c.Get();
}

void LatencyProbe::finishProbe(Probe* probe, bool failed, const QString& reason) {
    const auto found = std::find_if(m_probes.begin(), m_probes.end(),
                                    [probe](const std::unique_ptr<Probe>& p) { return p.get() == probe; });
    // The pointer is only compared until it is found here; a probe that has left the list is not
    // touched.
    if (found == m_probes.end()) {
        return;
    }
    Series& series = probe->loaded ? m_loaded : m_idle;
    if (failed) {
        ++series.failed;
        if (series.failure.isEmpty()) {
            series.failure = reason;
        }
    } else {
        // Timing is in seconds: a first byte at 0.120 with the lookup done at 0.020 gives 100 ms.
        const THttpCli::TransferTiming t = probe->client->Timing();
        // The TCP connect and the wait for the first byte; the name lookup is no round trip.
        series.ms << std::max(0.0, t.firstByte - t.dns) * 1000;
    }
    const bool loaded = probe->loaded;
    // Its client is inside one of its own signals: it is let go of once that has returned.
    probe->client->disconnect(this);
    m_retired.push_back(std::move(*found));
    m_probes.erase(found);
    QMetaObject::invokeMethod(
        this, [this] { m_retired.clear(); }, Qt::QueuedConnection);
    if (loaded) {
        return;
    }
    const quint64 generation = m_generation;
    // The next step never runs inside the client's own signal.
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (generation != m_generation) {
                return;
            }
            if (m_idleLeft > 0) {
                --m_idleLeft;
                startProbe(false);
                return;
            }
            m_idleRunning = false;
            emit idleDone();
        },
        Qt::QueuedConnection);
}
