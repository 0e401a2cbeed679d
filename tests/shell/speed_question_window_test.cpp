// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/WindowFixture.h"

#include "data/SpeedList.h"
#include "platform/Clock.h"
#include "platform/RangedDownload.h"

#include <QComboBox>
#include <QToolButton>

// A new user's first run on a line far faster than the default 56 kbit/s: the window asks once, with
// the standard question box, whether to take the nearest listed speed.

namespace {

// 5,650,000 bytes a site, each in one second of the clock: 45.2 Mbit/s.
constexpr qint32 SiteBytes = 5650000;

class SpeedQuestionWindowTest : public WindowTest {
protected:
    SpeedQuestionWindowTest() {
        // As the shipped speeds file: the dial-up speeds, then today's plans.
        SaveSpeeds({"Auto Detect", "28800", "33600", "56000", "64000", "128000", "1000000", "10000000",
                    "25000000", "50000000", "100000000", "1000000000"});
        writeSites({{"a01", SiteBytes, FixtureResponse::generated(SiteBytes)},
                    {"a02", SiteBytes, FixtureResponse::generated(SiteBytes)}});
        writeGroup("a01a02");
        open();
        Clock::setNowForTest(QDateTime(QDate(2026, 1, 5), QTime(12, 0)));
        // After the run has started a site's timing, its document ends one second later.
        QObject::connect(&window->run().httpClient(), &RangedDownload::OnDocBegin, window.get(),
                         [] { Clock::advanceForTest(1000); });
    }
    ~SpeedQuestionWindowTest() override { Clock::resetForTest(); }

    // The configuration dialog's speed box as it shows when opened from the tool bar.
    QString shownSpeed() {
        QString shown = QStringLiteral("(no dialog)");
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                poll.stop();
                auto* box = Controls::find<QComboBox>(modal, "cmbSpeeds");
                shown = box ? box->currentText() : QStringLiteral("(no speed box)");
                modal->close();
            }
        });
        poll.start(5);
        control<QToolButton>("btnConfigure")->click();
        return shown;
    }
};

TEST_F(SpeedQuestionWindowTest, YesSetsTheOfferedSpeedAndRatesTheRunAgainstIt) {
    dialogs.answerMessage(Dialogs::MsgResult::Yes);
    ASSERT_TRUE(runAndSettle());

    ASSERT_EQ(dialogs.count(), 1);
    const ShownDialog& box = dialogs.last();
    EXPECT_EQ(box.kind, Dialogs::MsgKind::Confirmation);
    EXPECT_EQ(box.buttons, Dialogs::MsgButtons::YesNo);
    EXPECT_EQ(box.title, QStringLiteral("Confirm"));
    EXPECT_TRUE(box.parentGiven);
    EXPECT_EQ(box.text,
              QStringLiteral("Your line delivered 45.2 Mbit/s, faster than the connect speed of "
                             "56 kbit/s set in Quorizer. Use 50 Mbit/s, the nearest listed speed at "
                             "or above it, as your connect speed?"));

    EXPECT_EQ(Settings.ConnectSpeed, 50000000);
    EXPECT_EQ(Settings.AutoDetect, 0);
    // On the disk at once, with the window still open: a crash now loses nothing.
    EXPECT_EQ(storedValues().value(QStringLiteral("ConnectSpeed")), QStringLiteral("50000000"));
    EXPECT_EQ(storedValues().value(QStringLiteral("AutoDetect")), QStringLiteral("0"));
    // The run is rated again against the speed the user confirmed: 5,650,000 bytes a second of
    // 6,250,000 is 90 %, on the panel and in both of its log lines.
    const QList<TLogClass> records = logRecords();
    ASSERT_EQ(records.size(), 2);
    for (const TLogClass& record : records) {
        EXPECT_EQ(record.Speed, 50000000);
        EXPECT_EQ(record.SitePercent, 90);
        EXPECT_EQ(record.GroupPercent, 90);
    }
    EXPECT_EQ(text("lblPerPc"), QStringLiteral("Your connection performance is: 90%"));
    EXPECT_EQ(text("lblAdvice"), ResultText::AdviceText(90));
    EXPECT_EQ(window->display().resultBarWidth(),
              ResultText::BarWidth(90, control("pbPerformance")->width()));

    EXPECT_EQ(shownSpeed(), QStringLiteral("50 Mbit/s"));
}

TEST_F(SpeedQuestionWindowTest, NoKeepsTheSpeedAndAsksAgainOnlyAbove200Percent) {
    dialogs.answerMessage(Dialogs::MsgResult::No);
    ASSERT_TRUE(runAndSettle());
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(Settings.ConnectSpeed, 56000);
    EXPECT_EQ(Settings.AutoDetect, 1);
    EXPECT_EQ(storedValues().value(QStringLiteral("ConnectSpeed")), QStringLiteral("56000"));
    // The run stays as it was rated.
    const QList<TLogClass> records = logRecords();
    ASSERT_EQ(records.size(), 2);
    for (const TLogClass& record : records) {
        EXPECT_EQ(record.Speed, 56000);
        EXPECT_EQ(record.GroupPercent, 80714);
    }
    EXPECT_EQ(text("lblPerPc"), QStringLiteral("Your connection performance is: 80714%"));
    EXPECT_EQ(shownSpeed(), QStringLiteral("Auto Detect"));

    // 45.2 Mbit/s rates far above 200 % of 56 kbit/s: the question comes back.
    dialogs.answerMessage(Dialogs::MsgResult::No);
    ASSERT_TRUE(runAndSettle());
    EXPECT_EQ(dialogs.count(), 2);
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
}

} // namespace
