// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/SpeedQuestion.h"

#include "data/SpeedList.h"
#include "measure/RunFixture.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using Speeds = QList<QByteArray>;

// The shipped speeds file: the dial-up speeds, then today's plans.
const Speeds Shipped = {"Auto Detect", "28800",      "33600",      "56000",      "64000",     "128000",
                        "1000000",     "2000000",    "5000000",    "10000000",   "16000000",  "25000000",
                        "50000000",    "100000000",  "200000000",  "250000000",  "300000000", "500000000",
                        "1000000000",  "2500000000", "5000000000", "10000000000"};

const QString Example = QStringLiteral(
    "Your line delivered 45.2 Mbit/s, faster than the connect speed of 56 kbit/s set in Quorizer. Use "
    "50 Mbit/s, the nearest listed speed at or above it, as your connect speed?");

TEST(SpeedQuestionText, FiguresAsMeasuredWithTheirUnits) {
    LocaleFormat::setLocaleForTest(QLocale::c());
    EXPECT_EQ(SpeedQuestion::Text(45.2e6, 56000, 50000000), Example);
    const struct {
        double rate;
        const char* text;
    } cases[] = {
        {900, "900 bit/s"},    {33600, "33.6 kbit/s"},    {56000, "56 kbit/s"},
        {999960, "1 Mbit/s"},  {45249999, "45.2 Mbit/s"}, {45250000, "45.3 Mbit/s"},
        {2.5e9, "2.5 Gbit/s"}, {1e10, "10 Gbit/s"},       {0, "0 bit/s"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SpeedQuestion::FormatRate(c.rate), QLatin1String(c.text)) << c.rate;
    }
    LocaleFormat::setLocaleForTest(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(SpeedQuestion::FormatRate(45.2e6), QStringLiteral("45,2 Mbit/s"));
    LocaleFormat::resetForTest();
}

TEST(SpeedQuestionText, TheNearestListedSpeedAtOrAbove) {
    EXPECT_EQ(SpeedQuestion::NearestListedSpeed(45.2e6, Shipped), 50000000);
    EXPECT_EQ(SpeedQuestion::NearestListedSpeed(50e6, Shipped), 50000000);
    EXPECT_EQ(SpeedQuestion::NearestListedSpeed(50e6 + 1, Shipped), 100000000);
    EXPECT_EQ(SpeedQuestion::NearestListedSpeed(1.2e10, Shipped), std::nullopt);
    // The defaults stop at 128 kbit/s: a broadband line has no listed speed to be offered.
    EXPECT_EQ(SpeedQuestion::NearestListedSpeed(4e6, DefaultSpeeds()), std::nullopt);
    // Entry 0 stands for automatic detection whatever it says; texts that are no speed are passed over;
    // the order of the list does not matter.
    EXPECT_EQ(SpeedQuestion::NearestListedSpeed(3e6, {"4000000", "fast", "", "-5", "20000000", "8000000"}),
              8000000);
}

struct WhenCase {
    const char* label;
    bool declinedBefore; // the user answered No to an earlier question
    double rate;
    qint64 connectSpeed;
    int percent;
    std::optional<qint64> offered; // nullopt: no question
};
void PrintTo(const WhenCase& c, std::ostream* os) {
    *os << c.label;
}

class SpeedQuestionWhen : public ::testing::TestWithParam<WhenCase> {};

TEST_P(SpeedQuestionWhen, AsksOnlyForALineWellAboveItsSpeed) {
    const WhenCase& c = GetParam();
    ConnectSpeedQuestion question;
    if (c.declinedBefore) {
        question.answer(false, 50000000);
    }
    const auto offer = question.afterRun(c.rate, c.connectSpeed, c.percent, Shipped);
    ASSERT_EQ(offer.has_value(), c.offered.has_value());
    if (offer) {
        EXPECT_EQ(offer->speed, *c.offered);
        EXPECT_EQ(offer->text, SpeedQuestion::Text(c.rate, c.connectSpeed, *c.offered));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpeedQuestionWhen,
    ::testing::Values(WhenCase{"BroadbandAtTheDefaultSpeed", false, 45.2e6, 56000, 80714, 50000000},
                      WhenCase{"TenPercentAboveIsNotYetFaster", false, 61600, 56000, 110, std::nullopt},
                      WhenCase{"JustOverTenPercent", false, 61601, 56000, 110, 64000},
                      WhenCase{"SlowerThanItsSpeed", false, 40e6, 50000000, 80, std::nullopt},
                      WhenCase{"FasterThanEveryListedSpeed", false, 12e9, 56000, 9999, std::nullopt},
                      WhenCase{"AfterNoAt150Percent", true, 150e6, 100000000, 150, std::nullopt},
                      WhenCase{"AfterNoAt200Percent", true, 200e6, 100000000, 200, std::nullopt},
                      WhenCase{"AfterNoAbove200Percent", true, 201e6, 100000000, 201, 250000000}),
    [](const auto& tested) { return std::string(tested.param.label); });

TEST(SpeedQuestionAnswer, YesSetsTheSpeedAndTurnsDetectionOffNoKeepsThem) {
    Settings = TSettings{};
    ConnectSpeedQuestion question;
    question.answer(false, 50000000);
    EXPECT_TRUE(question.declined());
    EXPECT_EQ(Settings.ConnectSpeed, 56000);
    EXPECT_EQ(Settings.AutoDetect, 1);
    question.answer(true, 50000000);
    EXPECT_FALSE(question.declined());
    EXPECT_EQ(Settings.ConnectSpeed, 50000000);
    EXPECT_EQ(Settings.AutoDetect, 0);
    Settings = TSettings{};
}

// Real runs against the fixture server, with the clock moved so that the run takes exactly one second:
// site 1 from 0 % to 50 % of the progress in 0.2 s, site 2 from there to 100 % in 0.8 s.
class SpeedQuestionRun : public ::testing::Test {
protected:
    SpeedQuestionRun() {
        f.display.setIntervals(1, 1);
        SaveSpeeds(Shipped);
        f.view.onProgress = [](int percent) {
            const int ms = percent <= 50 ? percent * 4 : 200 + (percent - 50) * 16;
            Clock::setNowForTest(QDateTime(QDate(2026, 1, 5), QTime(12, 0)).addMSecs(ms));
        };
    }

    // Two sites whose expected sizes are what they send, so that the progress follows their bytes.
    void serve(qint32 first, qint32 second) {
        f.addSite("a01", first, FixtureResponse::generated(first));
        f.addSite("a02", second, FixtureResponse::generated(second));
        f.writeGroup("a01a02");
    }
    // Runs and waits until the result has settled.
    bool runAndSettle() {
        bool settled = false;
        auto c = QObject::connect(&f.display, &ResultDisplay::finalResultShown, [&] { settled = true; });
        const bool done = f.press() && waitUntil([&] { return settled; }, 30000);
        QObject::disconnect(c);
        return done;
    }

    RunFixture f;
    QStringList asked;
    QList<bool> answers;
    SpeedQuestionAfterRun question{f.run, f.display, [this](const QString& text) {
                                       asked << text;
                                       return answers.isEmpty() ? false : answers.takeFirst();
                                   }};
};

TEST_F(SpeedQuestionRun, TheGroupsRateOverItsSitesIsOfferedAgainAfterNoOnlyAbove200Percent) {
    // 5,650,000 bytes in one second: 45.2 Mbit/s (the sites alone: 40 and 46.5 Mbit/s).
    serve(1000000, 4650000);
    answers = {false};
    ASSERT_TRUE(runAndSettle());
    EXPECT_NEAR(f.run.measuredRate(), 45.2e6, 100);
    EXPECT_EQ(asked, QStringList{Example});
    EXPECT_EQ(Settings.ConnectSpeed, 56000);
    EXPECT_EQ(Settings.AutoDetect, 1);
    ASSERT_EQ(f.logLines().size(), 2);

    // Still far above 200 %: asked again; Yes sets the speed, and the next run is not asked.
    answers = {true};
    ASSERT_TRUE(runAndSettle());
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(Settings.ConnectSpeed, 50000000);
    EXPECT_EQ(Settings.AutoDetect, 0);
    // The run that asked keeps its lines, rated against the old speed.
    ASSERT_EQ(f.logLines().size(), 4);
    EXPECT_TRUE(f.logLines().at(3).contains("\"56000\""));
    ASSERT_TRUE(runAndSettle());
    EXPECT_EQ(asked.size(), 2);
    ASSERT_EQ(f.logLines().size(), 6);
    EXPECT_TRUE(f.logLines().at(5).contains("\"50000000\"")) << f.logLines().at(5).toStdString();
}

TEST_F(SpeedQuestionRun, ALineLessThanTenPercentAboveItsSpeedIsNotAsked) {
    // 75,000 bytes in one second: 600,000 bit/s, 7 % above 560 kbit/s.
    Settings.ConnectSpeed = 560000;
    Settings.AutoDetect = 0;
    serve(15000, 60000);
    ASSERT_TRUE(runAndSettle());
    EXPECT_NEAR(f.run.measuredRate(), 600000, 1);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
}

TEST_F(SpeedQuestionRun, AFailedRunIsNotAsked) {
    f.addSite("a01", 0, FixtureResponse::generated(2825000));
    f.addSite("a02", 0, FixtureResponse::fail(404, "Not Found"));
    f.writeGroup("a01a02");
    ASSERT_TRUE(f.press());
    EXPECT_FALSE(f.lastCompleted);
    QCoreApplication::processEvents();
    EXPECT_TRUE(asked.isEmpty());
}

} // namespace
