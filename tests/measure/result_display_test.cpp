// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/RecordingDisplayView.h"
#include "measure/ResultDisplay.h"
#include "support/DBusMock.h" // waitUntil

#include <gtest/gtest.h>

namespace {

// Starts with "caption " because the recording view puts that word before the text.
const QString Processing = QStringLiteral("caption Quorizing Results. Please wait...");

// The width is 283 x percent / 100 with the fraction cut off: 65 % gives 183.95, so 183, and 105 %
// gives 297, wider than the box.
struct FinalCase {
    int percent;
    int picture;
    int width; // of the 283-pixel box; the paint box clips what is wider
    const char* advice;
};
void PrintTo(const FinalCase& c, std::ostream* os) {
    *os << c.percent << '%';
}

// These texts are compared character for character, including the space at the end of this one.
const char* const Poor =
    "I'm real sorry bud, your connection performance is very poor. Speak with your ISP because "
    "you're worth more than this! ";
const char* const Reasonable =
    "You're getting reasonable performance but things could be better.  Try different "
    "download times and I'll test again.";
const char* const Fair =
    "Hey, you're conection performance ain't too bad but try my tweaker for even better results.";
const char* const Best =
    "Don't touch a thing dude!  You're getting the best net performance your money can buy.  "
    "This time, this day is good for you!";

class FinalResult : public ::testing::TestWithParam<FinalCase> {};

TEST_P(FinalResult, ShowsBarCaptionPictureAndAdvice) {
    const FinalCase& c = GetParam();
    RecordingDisplayView view;
    ResultDisplay display(view);
    // The percentage reaches the display through this call. Its own picture and advice are then
    // cleared from the record, and ShowFinalResult is called directly instead of after ten ticks.
    // No event loop runs here, so the timer can't add calls in between.
    display.BeginResultAnimation(c.percent);
    view.calls.clear();
    display.ShowFinalResult();

    const QStringList expected{
        QStringLiteral("bar %1").arg(c.width),
        QStringLiteral("caption Your connection performance is: %1%").arg(c.percent),
        QStringLiteral("picture %1").arg(c.picture),
        QStringLiteral("advice ") + QString::fromLatin1(c.advice),
    };
    // Comparing the whole list fixes the order as well: bar, caption, picture, advice.
    EXPECT_EQ(view.calls, expected);
    EXPECT_EQ(display.resultBarWidth(), c.width);
    EXPECT_EQ(ResultText::BarWidth(c.percent, ResultText::PerformanceBoxWidth), c.width);
}

// Both sides of the limits are covered: the picture and advice change between 29 and 30, 49 and
// 50, and 79 and 80. Above 100 the best result stays.
INSTANTIATE_TEST_SUITE_P(Thresholds, FinalResult,
                         ::testing::Values(FinalCase{0, 2, 0, Poor}, FinalCase{29, 2, 82, Poor},
                                           FinalCase{30, 3, 84, Reasonable},
                                           FinalCase{49, 3, 138, Reasonable}, FinalCase{50, 4, 141, Fair},
                                           FinalCase{65, 4, 183, Fair}, FinalCase{79, 4, 223, Fair},
                                           FinalCase{80, 5, 226, Best}, FinalCase{100, 5, 283, Best},
                                           FinalCase{105, 5, 297, Best}));

// The result animation, on its own 250 ms timer: ten steps, the tenth replaced by the final bar.
TEST(ResultAnimation, SweepsTenStepsThenSettles) {
    RecordingDisplayView view;
    ResultDisplay display(view);
    // -1 marks "not settled yet"; 0 wouldn't do, as it is a valid result.
    int settled = -1;
    QObject::connect(&display, &ResultDisplay::finalResultShown, &display,
                     [&](int percent) { settled = percent; });

    display.ShowProcessingCaption();
    display.ClearResultBar();
    display.BeginResultAnimation(65);
    EXPECT_TRUE(display.resultAnimating());
    ASSERT_TRUE(waitUntil([&] { return settled != -1; }));

    // The first two entries come from ShowProcessingCaption and ClearResultBar, the picture and
    // advice from BeginResultAnimation. Swapping those calls above changes this list.
    QStringList expected{
        Processing, QStringLiteral("bar 0"), QStringLiteral("picture 0"),
        QStringLiteral("advice I'm processing the results.  My math is pretty good but there's "
                       "lots of figures so it'll take me a second or so - please be patient.")};
    // Step n draws the bar for n x 10 %: step 3 is 283 x 30 / 100 = 84.9, so 84. The tenth tick
    // draws the full 283 and then, in the same tick, the final result that follows.
    for (int width : {28, 56, 84, 113, 141, 169, 198, 226, 254, 283}) {
        expected << QStringLiteral("bar %1").arg(width) << Processing;
    }
    expected << QStringLiteral("bar 183") << QStringLiteral("caption Your connection performance is: 65%")
             << QStringLiteral("picture 4") << QStringLiteral("advice ") + QString::fromLatin1(Fair);
    EXPECT_EQ(view.calls, expected);
    EXPECT_EQ(settled, 65);
    EXPECT_EQ(display.passStep(), 10);
    EXPECT_FALSE(display.resultAnimating());
}

// A result animation begun again restarts from the first step and ends on the new percentage.
TEST(ResultAnimation, RestartBeginsAtTheFirstStep) {
    RecordingDisplayView view;
    ResultDisplay display(view);
    display.BeginResultAnimation(20);
    // Four ticks take the sweep to 40 %. If the second Begin kept that position, the next bar
    // would be 141 and not 28. The ticks are made by hand, so the test doesn't wait for the timer.
    for (int i = 0; i < 4; ++i) {
        display.tmrPassTimer();
    }
    display.BeginResultAnimation(90);
    view.calls.clear();
    for (int i = 0; i < 10; ++i) {
        display.tmrPassTimer();
    }
    const QStringList bars = view.only(QStringLiteral("bar "));
    // Ten ticks give eleven bars, because the tenth draws both its own step and the final bar. The
    // ninth step is 254 wide too, as 90 % is, so the count and the last position together show
    // that the final bar was drawn.
    ASSERT_EQ(bars.size(), 11);
    EXPECT_EQ(bars.first(), QStringLiteral("bar 28"));
    EXPECT_EQ(bars.last(), QStringLiteral("bar 254"));
    EXPECT_EQ(view.calls.last(), QStringLiteral("advice ") + QString::fromLatin1(Best));
}

// The download figure alternates 1, 0, 1, ... from the first tick on and goes on ticking.
TEST(DownloadAnimation, AlternatesFramesStartingWithOne) {
    RecordingDisplayView view;
    ResultDisplay display(view);
    // The frame starts at 0 and is switched before it is shown, which is why the first picture
    // recorded is 1.
    EXPECT_EQ(display.animFrame(), 0);
    display.EnableAnimation();
    ASSERT_TRUE(waitUntil([&] { return view.calls.size() >= 3; }));
    // More than three ticks may have passed by the time the wait returns, so just the first three
    // are compared.
    EXPECT_EQ(view.calls.mid(0, 3), (QStringList{QStringLiteral("download 1"), QStringLiteral("download 0"),
                                                 QStringLiteral("download 1")}));
    EXPECT_TRUE(display.animationEnabled());
}

} // namespace
