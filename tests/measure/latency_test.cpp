// SPDX-License-Identifier: GPL-3.0-or-later
// The arithmetic of latency: medians, jitter, RPM, the bands and the hint line.

#include "measure/Latency.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Feeds fixed probe times through the Latency functions, from bare lists of milliseconds up to the
// finished hint text. The tests climb in that order: median and jitter of one list, RPM from a
// median, the band of an increase, then the figures of a site and of a group, and the line made
// from them. A figure that can't be worked out is an empty optional, not 0, and the checks keep
// the two apart.
struct ListCase {
    // In the order the probes were taken: jitter depends on that order, the median doesn't.
    QList<double> values;
    // An even count takes the mean of the two middle values, so 10 and 20 give 15; an empty list
    // has no median.
    std::optional<double> median;
    // The mean absolute difference between neighbours. It takes two values to have one, so a
    // single time gives none, while five equal times give a real 0.
    std::optional<double> jitter;
};

TEST(Latency, MedianAndJitterOfProbeTimes) {
    const ListCase cases[] = {
        {{}, std::nullopt, std::nullopt},
        {{42}, 42, std::nullopt},
        {{10, 20}, 15, 10},
        {{30, 10, 20}, 20, 15},            // median sorted; jitter in order: |10-30|, |20-10|
        {{18, 22, 17, 40, 19}, 19, 13.25}, // (4 + 5 + 23 + 21) / 4
        {{5, 5, 5, 5, 5}, 5, 0},
        {{100, 1, 100, 1}, 50.5, 99},
    };
    for (const ListCase& c : cases) {
        EXPECT_EQ(Latency::Median(c.values), c.median) << c.values.size();
        EXPECT_EQ(Latency::Jitter(c.values), c.jitter) << c.values.size();
    }
}

TEST(Latency, RpmIsSixtyThousandOverTheLoadedMedianRounded) {
    // 60000 / 340 is 176.47 and gives 176. A time of 0 ms gives no figure, just as a missing time
    // does, so nothing is divided by zero.
    const struct {
        std::optional<double> ms;
        std::optional<int> rpm;
    } cases[] = {{340, 176},    {18, 3333}, {60000, 1},        {1000, 60},
                 {0.5, 120000}, {7, 8571},  {0, std::nullopt}, {std::nullopt, std::nullopt}};
    for (const auto& c : cases) {
        EXPECT_EQ(Latency::Rpm(c.ms), c.rpm) << (c.ms ? *c.ms : -1);
    }
}

TEST(Latency, TheBandsOfTheIncreaseAndTheirWords) {
    // The rows sit on both sides of each limit: 30 already counts as some queueing, while 150
    // still does and only more than 150 is the top band. A loaded time below the idle one gives a
    // negative increase, which is calm.
    const struct {
        double increase;
        Latency::Band band;
    } cases[] = {{-3, Latency::Band::Calm},          {0, Latency::Band::Calm},
                 {29.9, Latency::Band::Calm},        {30, Latency::Band::SomeQueueing},
                 {150, Latency::Band::SomeQueueing}, {150.1, Latency::Band::Queues},
                 {800, Latency::Band::Queues}};
    for (const auto& c : cases) {
        EXPECT_EQ(Latency::BandOf(c.increase), c.band) << c.increase;
    }
    EXPECT_TRUE(Latency::BandWords(Latency::Band::Calm).isEmpty());
    EXPECT_EQ(Latency::BandWords(Latency::Band::SomeQueueing), QStringLiteral("some queueing"));
    EXPECT_EQ(Latency::BandWords(Latency::Band::Queues),
              QStringLiteral("your line queues under load; a router with smart queue management (fq_codel, "
                             "cake) helps"));
}

TEST(Latency, OneSitesFiguresFromItsIdleAndLoadedProbes) {
    Latency::Probes idle{{18, 20, 17, 19, 16}, 0, {}};
    Latency::Probes loaded{
        {300, 340, 360, 350, 320, 345}, 2, QStringLiteral("no data received within 5 seconds")};
    const Latency::Figures f = Latency::SiteFigures(idle, loaded);
    EXPECT_EQ(f.idleMs, 18);
    EXPECT_DOUBLE_EQ(*f.jitterMs, (2 + 3 + 2 + 3) / 4.0);
    // Six loaded times, so the mean of the middle two once sorted: (340 + 345) / 2. RPM follows
    // from it unrounded, 60000 / 342.5 = 175.2.
    EXPECT_EQ(f.loadedMs, 342.5);
    EXPECT_EQ(f.rpm, 175);
    EXPECT_EQ(f.increaseMs(), 324.5);
    // Answered and failed probes of both phases together: 5 + 6 answered and 2 failed.
    EXPECT_EQ(f.probes, 13);
    EXPECT_EQ(f.failed, 2);
    EXPECT_EQ(f.failure, QStringLiteral("no data received within 5 seconds"));
    EXPECT_FALSE(f.allFailed());

    const Latency::Figures none =
        Latency::SiteFigures({{}, 5, QStringLiteral("can't connect")}, {{}, 3, QStringLiteral("other")});
    EXPECT_FALSE(none.idleMs);
    EXPECT_FALSE(none.loadedMs);
    EXPECT_FALSE(none.rpm);
    EXPECT_TRUE(none.allFailed());
    // When both phases failed, the idle phase's reason is the one kept; above, idle had none and
    // the loaded one was used.
    EXPECT_EQ(none.failure, QStringLiteral("can't connect"));
    EXPECT_EQ(Latency::AllFailedLine(QStringLiteral("a01"), none),
              QStringLiteral("Site a01: no latency probe was answered (can't connect)."));
    EXPECT_FALSE(Latency::Figures{}.allFailed()); // not probed at all
}

TEST(Latency, AGroupsFiguresAreTheMediansOfItsSites) {
    Latency::Figures a;
    a.idleMs = 10;
    a.jitterMs = 1;
    a.loadedMs = 100;
    a.probes = 20;
    Latency::Figures b;
    b.idleMs = 30;
    b.jitterMs = 3;
    b.loadedMs = 200;
    b.probes = 10;
    b.failed = 1;
    b.failure = QStringLiteral("reset");
    Latency::Figures c; // every probe failed: it adds no figure, only its counts
    c.probes = 5;
    c.failed = 5;
    c.failure = QStringLiteral("refused");
    const Latency::Figures g = Latency::GroupFigures({a, b, c});
    EXPECT_EQ(g.idleMs, 20);
    EXPECT_EQ(g.jitterMs, 2);
    EXPECT_EQ(g.loadedMs, 150);
    // Worked out from the group's loaded median, 60000 / 150. Averaging the sites' own rates, 600
    // and 300, would give 450.
    EXPECT_EQ(g.rpm, 400);
    EXPECT_EQ(g.probes, 35);
    EXPECT_EQ(g.failed, 6);
    // The first reason in site order: a has none, and b comes before c.
    EXPECT_EQ(g.failure, QStringLiteral("reset"));
    EXPECT_FALSE(Latency::GroupFigures({}).idleMs);
}

TEST(Latency, TheHintLineShowsTheFiguresAndTheBandsWords) {
    const struct {
        std::optional<double> idle;
        std::optional<double> loaded;
        const char* line;
    } cases[] = {
        {18, 340,
         "Latency: 18 ms idle, 340 ms under load (responsiveness 176 RPM): your line queues under load; a "
         "router with smart queue management (fq_codel, cake) helps"},
        {18, 100, "Latency: 18 ms idle, 100 ms under load (responsiveness 600 RPM): some queueing"},
        {18.4, 40.2, "Latency: 18 ms idle, 40 ms under load (responsiveness 1493 RPM)"},
        {18, std::nullopt, ""},
        {std::nullopt, 300, ""},
    };
    for (const auto& c : cases) {
        Latency::Figures f;
        f.idleMs = c.idle;
        f.loadedMs = c.loaded;
        // The rate uses the unrounded time: 40.2 ms is shown as 40, but gives 1492.5 and so 1493
        // RPM, where 60000 / 40 would be 1500.
        f.rpm = Latency::Rpm(c.loaded);
        EXPECT_EQ(Latency::HintLine(f), QString::fromLatin1(c.line));
    }
}

} // namespace
