// SPDX-License-Identifier: GPL-3.0-or-later
// A run's latency probes: idle before each site's download, loaded during it, beside the rating and
// never in it.

#include "measure/Performance.h"
#include "measure/RunFixture.h"
#include "platform/LatencyProbe.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Plays whole runs against the fixture server and compares what the server was asked with what the
// run reports. This test tells the latency probes, which ask for the first byte alone or send
// HEAD, from the downloads. The cases cover probes that are answered, probes that all fail, probes
// turned off and a download that breaks off. RunFixture turns probes off, so each test first sets
// the override it needs.
bool isProbe(const FixtureRequest& request) {
    return request.range() == "0-0" || request.raw.startsWith("HEAD ");
}

// A download of about 1.2 s: 300 pieces of 4 KB, 4 ms apart.
constexpr qint64 FileSize = 300 * 4096;
// The slow pace keeps the download going long enough for several loaded probes, which a file sent
// at once would not.
FixtureResponse pacedFile() {
    return FixtureResponse::generated(FileSize).chunks(4096, 4ms).ranges();
}

TEST(RunLatency, IdleProbesComeBeforeTheDownloadAndLoadedOnesDuringItWithoutCountingInTheRate) {
    RunFixture f;
    f.run.setLatencyOverride(std::nullopt); // the setting decides: on by default
    f.addSite("a01", FileSize, pacedFile());
    f.addSite("a02", FileSize, pacedFile());
    f.writeGroup("a01a02");
    // One connection makes each download a single request, which the count of 2 below relies on.
    Settings.Connections = 1;
    ASSERT_TRUE(f.press());
    ASSERT_TRUE(f.lastCompleted);

    // Per site: five idle probes, then the download, then the loaded probes.
    int downloads = 0;
    QList<int> idlePerSite{0, 0};
    QList<int> loadedPerSite{0, 0};
    QList<bool> downloaded{false, false};
    // Requests come in the order the server got them, so a site's probes count as idle until its
    // download is seen and as loaded from then on.
    for (const FixtureRequest& request : f.server.requests()) {
        const qsizetype site = request.path == "/a01.bin" ? 0 : 1;
        if (!isProbe(request)) {
            EXPECT_EQ(idlePerSite[site], 5) << request.path.constData();
            downloaded[site] = true;
            ++downloads;
        } else {
            ++(downloaded[site] ? loadedPerSite : idlePerSite)[site];
        }
    }
    EXPECT_EQ(downloads, 2);
    for (int slot = 1; slot <= 2; ++slot) {
        // Slots count from 1, the lists here from 0.
        const Latency::Figures latency = f.run.siteLatency(slot);
        ASSERT_TRUE(latency.idleMs) << slot;
        EXPECT_TRUE(latency.jitterMs) << slot;
        ASSERT_TRUE(latency.loadedMs) << slot;
        EXPECT_TRUE(latency.rpm) << slot;
        EXPECT_EQ(latency.failed, 0) << slot;
        EXPECT_GE(loadedPerSite[slot - 1], 2) << slot; // one at the first byte, one every 250 ms
        // The run's own count must match what reached the server, so no probe goes unreported.
        EXPECT_EQ(latency.probes, 5 + loadedPerSite[slot - 1]) << slot;
        // The rating counts the file's bytes alone.
        EXPECT_EQ(f.run.sample(slot)->BytesRead, FileSize) << slot;
    }
    const Latency::Figures group = f.run.groupLatency();
    ASSERT_TRUE(group.idleMs);
    ASSERT_FALSE(f.view.hints.isEmpty());
    EXPECT_TRUE(f.view.hints.last().split(u'\n').last().startsWith(QStringLiteral("Latency: ")))
        << qPrintable(f.view.hints.last());
    // The latency line is the last line of the hint and shows the group's figures, not those of
    // one site.
    EXPECT_EQ(f.view.hints.last().split(u'\n').last(), Latency::HintLine(group));
    EXPECT_EQ(f.logLines().size(), 2);
}

TEST(RunLatency, ASiteWhoseProbesAllFailIsStillDownloadedAndTheHintSaysSo) {
    RunFixture f;
    f.run.setLatencyOverride(true);
    // Every ranged request fails; the download asks for none.
    f.addSite("a01", FileSize,
              pacedFile().failRange(0, FixtureResponse::fail(503, "Service Unavailable"), -1));
    f.writeGroup("a01");
    Settings.Connections = 1;
    ASSERT_TRUE(f.press());
    ASSERT_TRUE(f.lastCompleted);
    // Stops here if the site has no sample, since the next line reads through the pointer.
    ASSERT_NE(f.run.sample(1), nullptr);
    EXPECT_EQ(f.run.sample(1)->BytesRead, FileSize);
    const Latency::Figures latency = f.run.siteLatency(1);
    EXPECT_TRUE(latency.allFailed());
    // Five idle probes and at least the loaded one sent at the first byte.
    EXPECT_GE(latency.failed, 6);
    EXPECT_FALSE(latency.idleMs);
    EXPECT_FALSE(latency.rpm);
    ASSERT_FALSE(f.view.hints.isEmpty());
    EXPECT_TRUE(f.view.hints.last().contains(
        QStringLiteral("Site a01: no latency probe was answered (Service Unavailable).")))
        << qPrintable(f.view.hints.last());
    EXPECT_FALSE(f.view.hints.last().contains(QStringLiteral("Latency: ")));
    // The download is still logged: failed probes don't cost the site its record.
    EXPECT_EQ(f.logLines().size(), 1);
}

TEST(RunLatency, OffMeansNoProbeAtAll) {
    RunFixture f;
    // Takes away the fixture's override, which would keep probes off whatever the setting says.
    f.run.setLatencyOverride(std::nullopt);
    Settings.MeasureLatency = 0;
    f.addSite("a01", FileSize, pacedFile());
    f.writeGroup("a01");
    Settings.Connections = 1;
    ASSERT_TRUE(f.press());
    ASSERT_TRUE(f.lastCompleted);
    // The download alone; a single probe would make it 2.
    EXPECT_EQ(f.server.requestCount(), 1);
    EXPECT_EQ(f.run.siteLatency(1).probes, 0);
    EXPECT_FALSE(f.run.siteLatency(1).idleMs);
    for (const QString& hint : f.view.hints) {
        // Without its first letter the word matches both "Latency" and "latency".
        EXPECT_FALSE(hint.contains(QStringLiteral("atency"))) << qPrintable(hint);
    }

    // The runner's override wins over the setting, either way.
    Settings.MeasureLatency = 1;
    f.run.setLatencyOverride(false);
    ASSERT_TRUE(f.press());
    // The server's count runs on over both presses: one download each.
    EXPECT_EQ(f.server.requestCount(), 2);
}

TEST(RunLatency, AFailedDownloadEndsItsProbesWithTheRun) {
    RunFixture f;
    f.run.setLatencyOverride(true);
    // The full length is announced but the body stops at 614400 bytes, exactly half, so the
    // download fails about 0.6 s in, when loaded probes have begun.
    f.addSite("a01", FileSize, pacedFile().withContentLength().cutAfter(600 * 1024));
    f.writeGroup("a01");
    Settings.Connections = 1;
    // True means only that the run ended; whether it completed is checked next.
    ASSERT_TRUE(f.press());
    EXPECT_FALSE(f.lastCompleted);
    EXPECT_EQ(f.view.failures.size(), 1);
    EXPECT_EQ(f.run.latencyProbe().inFlight(), 0);
    const int after = f.server.requestCount();
    QEventLoop loop;
    QTimer::singleShot(600ms, &loop, &QEventLoop::quit);
    // Running the event loop lets a leftover probe timer fire, which a plain sleep would hold
    // back. 600 ms covers two of the 250 ms steps between loaded probes.
    loop.exec();
    EXPECT_EQ(f.server.requestCount(), after); // no probe after the run's end
}

} // namespace
