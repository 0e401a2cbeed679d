// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/Performance.h"

#include "data/Settings.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Checks the arithmetic of one TPerformance sample: its zero start, the progress percentage, the
// timed rating and the limit for trusting it. A sample gets its expected size, is started, is
// given bytes and is stopped, and its seconds, line rate and site percentage are read afterwards.
// The timed cases set the global clock and Settings, so their fixture puts both back. The expected
// numbers depend on exact rounding, and many rows exist to pin one rounding step.
TEST(PerformanceTest, NewSampleIsAllZero) {
    const TPerformance sample;
    EXPECT_EQ(sample.ExpectedSize, 0);
    EXPECT_EQ(sample.StartTime, 0);
    EXPECT_EQ(sample.EndTime, 0);
    EXPECT_EQ(sample.ConnectSpeed, 0);
    EXPECT_EQ(sample.BytesRead, 0);
    EXPECT_EQ(sample.Elapsed, 0);
    EXPECT_EQ(sample.Seconds, 0);
    EXPECT_EQ(sample.BytesPerSec, 0);
    EXPECT_EQ(sample.GetSitePercent(), 0);
    EXPECT_EQ(sample.GroupPercent, 0);
}

TEST(PerformanceTest, PercentDoneTruncatesAndCapsAt100) {
    struct Case {
        qint64 expected;
        qint64 bytes;
        qint32 percent;
        qint64 expectedAfter;
    } const cases[] = {
        {0, 18432, 50, DefaultExpectedSize},    // a site not in the table is measured against 36864
        {-100, 18432, 50, DefaultExpectedSize}, // a size below 1 from a damaged sites file is unknown too
        {std::numeric_limits<qint32>::min(), 36864, 100, DefaultExpectedSize},
        {36864, 40000, 100, 36864},
        {36864, 36863, 99, 36864},
        {36864, 0, 0, 36864},
        {100, 29, 29, 100}, // 29 / 100 x 100 with a 64-bit mantissa; 28 with doubles
        {100, 53, 52, 100}, // and the other way round: 53 with doubles
        {std::numeric_limits<qint32>::max(), 5'000'000'000, 100, std::numeric_limits<qint32>::max()},
        {4'000'000, 3'000'000'000LL / 1000, 75, 4'000'000},
        {10'000'000'000, 2'500'000'000, 25, 10'000'000'000}, // a file above 32 bits
    };
    // The share is cut, not rounded: 36863 of 36864 is 99. The division comes before the
    // multiplication by 100, in extended precision; whole-number arithmetic would give 53 in the
    // 53-of-100 row, where 52 is expected.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.expected << " " << c.bytes);
        TPerformance sample;
        sample.ExpectedSize = c.expected;
        sample.AddBytes(c.bytes);
        EXPECT_EQ(sample.PercentDone(), c.percent);
        // An unknown size is replaced in the sample itself, so later readers of ExpectedSize see
        // the default as well.
        EXPECT_EQ(sample.ExpectedSize, c.expectedAfter);
    }
}

// One timed download and the figures it must give. The percentage is bytes / seconds / bytesPerSec
// x 100, cut to a whole number: 36864 / 8 / 7000 is 65.8 % and gives 65.
struct CalculateCase {
    const char* name;
    qint64 bytes;
    // May be negative, for a clock set back during the download; its size is then what counts.
    qint64 elapsedMs;
    // Bits per second, which can exceed 32 bits.
    qint64 connectSpeed;
    // What the line could carry, not what the download reached: connectSpeed / 8, with halves
    // going to the even neighbour. 12 / 8 = 1.5 and 20 / 8 = 2.5 both give 2.
    qint64 bytesPerSec;
    // Whole seconds, with one more when over 300 ms are left: 2300 ms counts as 2, 2301 ms as 3.
    qint32 seconds;
    // Not capped at 100, unlike PercentDone, but held at the largest qint32. It is 0 when the
    // seconds or the line rate are 0, since there is nothing to divide by.
    qint32 sitePercent;
};

class CalculateTest : public ::testing::TestWithParam<CalculateCase> {
protected:
    // The clock and Settings are global, so a fixed time or speed left behind would reach the
    // tests that run next.
    void TearDown() override {
        Clock::resetForTest();
        Settings = TSettings{};
    }
};

// Timed through the real operations: the clock is set at start and stop.
TEST_P(CalculateTest, TimesAndRatesTheDownload) {
    const CalculateCase& c = GetParam();
    const QDateTime start(QDate(2001, 1, 1), QTime(12, 0));
    // Set before timing starts, because the sample takes its ConnectSpeed from Settings.
    Settings.ConnectSpeed = c.connectSpeed;
    TPerformance sample;
    sample.ExpectedSize = 36864;
    Clock::setNowForTest(start);
    sample.StartTiming();
    sample.AddBytes(c.bytes);
    // Moves the set clock instead of waiting, so the elapsed time is exact to the millisecond and
    // a day passes at once.
    Clock::advanceForTest(c.elapsedMs);
    sample.StopTiming();

    EXPECT_EQ(sample.StartTime, ToDateTime(start));
    EXPECT_EQ(sample.EndTime, ToDateTime(start.addMSecs(c.elapsedMs)));
    EXPECT_EQ(sample.ConnectSpeed, c.connectSpeed);
    EXPECT_EQ(sample.BytesRead, c.bytes);
    EXPECT_EQ(sample.BytesPerSec, c.bytesPerSec);
    EXPECT_EQ(sample.Seconds, c.seconds);
    EXPECT_EQ(sample.SitePercent, c.sitePercent);
    EXPECT_EQ(sample.GetSitePercent(), c.sitePercent);
}

// Added to 2301 ms in one row, which must still count as 3 seconds: only the time within the day
// is used.
constexpr qint64 Day = 86'400'000;

INSTANTIATE_TEST_SUITE_P(
    Cases, CalculateTest,
    ::testing::Values(
        CalculateCase{"worked_example", 36864, 7900, 56000, 7000, 8, 65},
        CalculateCase{"worked_example_5s", 36864, 5000, 56000, 7000, 5, 105},
        CalculateCase{"quarter_second", 36864, 250, 56000, 7000, 0, 0},
        CalculateCase{"ms_301_rounds_up", 1000, 2301, 8000, 1000, 3, 33},
        CalculateCase{"ms_300_does_not", 1000, 2300, 8000, 1000, 2, 50},
        CalculateCase{"exactly_300ms", 1000, 300, 8000, 1000, 0, 0},
        CalculateCase{"just_over_300ms", 1000, 301, 8000, 1000, 1, 100},
        CalculateCase{"no_speed", 36864, 7900, 0, 0, 8, 0},
        CalculateCase{"speed_4_halves_to_0", 36864, 7900, 4, 0, 8, 0},
        CalculateCase{"speed_12_halves_to_2", 16, 1000, 12, 2, 1, 800},
        CalculateCase{"speed_20_halves_to_2", 16, 1000, 20, 2, 1, 800},
        CalculateCase{"speed_28_halves_to_4", 16, 1000, 28, 4, 1, 400},
        CalculateCase{"speed_13_rounds_to_2", 16, 1000, 13, 2, 1, 800},
        CalculateCase{"extended_quotient", 53, 1000, 800, 100, 1, 52},
        CalculateCase{"whole_days_do_not_count", 1000, Day + 2301, 8000, 1000, 3, 33},
        CalculateCase{"clock_set_back", 36864, -7900, 56000, 7000, 8, 65},
        CalculateCase{"above_4_GiB", 5'000'000'000, 40'000, 1'000'000'000, 125'000'000, 40, 100},
        // Speeds beyond 32 bits: 10 Gbit/s, a plan of 2.5 Gbit/s, the box's top entry.
        CalculateCase{"ten_gigabit_64_MiB", 64LL << 20, 2000, 10'000'000'000, 1'250'000'000, 2, 2},
        CalculateCase{"ten_gigabit_saturated", 12'500'000'000, 10'000, 10'000'000'000, 1'250'000'000, 10,
                      100},
        CalculateCase{"two_and_a_half_gigabit", 3'000'000'000, 8'000, 2'500'000'000, 312'500'000, 8, 120},
        CalculateCase{"terabit_halves_to_even", 1'000'000'000'000, 1000, 1'000'000'000'004, 125'000'000'000,
                      1, 800},
        CalculateCase{"percent_beyond_32_bits", 1'000'000'000'000, 1000, 8, 1, 1,
                      std::numeric_limits<qint32>::max()}),
    [](const ::testing::TestParamInfo<CalculateCase>& tested) { return std::string(tested.param.name); });

// Whole seconds err by up to 0.7 s (12.301 s counts as 13): within 6 % only from 12 s on, so a
// download is too short to trust below 12 s, and 12.000 s exactly is long enough.
TEST(PerformanceTest, TooShortForRatingBelowTwelveSeconds) {
    // 11'999 ms already counts as 12 whole seconds, yet is too short, so the decision has to rest
    // on the measured time and not on Seconds.
    struct {
        qint64 ms;
        bool tooShort;
    } const cases[] = {{300, true},     {8000, true},    {11'900, true}, {11'999, true},
                       {12'000, false}, {12'001, false}, {60'000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        TPerformance sample;
        sample.StartTime = 46000.5;
        // Times are fractions of a day, and 12 s is 1/7200, which a double can't hold exactly. The
        // limit must therefore survive a tiny error in the difference.
        sample.EndTime = sample.StartTime + static_cast<TDateTime>(c.ms) / MSecsPerDay;
        sample.Calculate();
        EXPECT_EQ(sample.TooShortForRating(), c.tooShort);
    }
}

} // namespace
