// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/ResultDisplay.h"

#include <QCoreApplication>

#include <climits>

namespace ResultText {

// For example, 65 % of a 283 pixel box is 183.95, which gives 183.
int BarWidth(int percent, int boxWidth) {
    // Extended precision, as every percentage of the program is computed.
    const long double width = static_cast<long double>(percent) / 100.0L * static_cast<long double>(boxWidth);
    // The limits are tested before the cast, since converting an out-of-range floating-point value
    // to int is undefined behaviour.
    if (width >= static_cast<long double>(INT_MAX)) {
        return INT_MAX;
    }
    if (width <= static_cast<long double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(width);
}

QString PerformanceCaption(int percent) {
    return QCoreApplication::translate("ResultText", "Your connection performance is: %1%").arg(percent);
}

// Below 30, negative values included, gives 2; 30 to 49 gives 3; 50 to 79 falls through to 4; 80
// and above gives 5.
int AdvicePicture(int percent) {
    if (percent < 30) {
        return 2;
    }
    if (percent <= 49) {
        return 3;
    }
    if (percent >= 80) {
        return 5;
    }
    return 4;
}

QString AdviceText(int percent) {
    // Switching on the picture rather than on the percentage keeps the bands in one place, so
    // picture and text cannot disagree. The default branch serves picture 4.
    switch (AdvicePicture(percent)) {
    case 2:
        return QCoreApplication::translate(
            "ResultText", "I'm real sorry bud, your connection performance is very poor. Speak with your ISP "
                          "because you're worth more than this! ");
    case 3:
        return QCoreApplication::translate(
            "ResultText", "You're getting reasonable performance but things could be better.  Try different "
                          "download times and I'll test again.");
    case 5:
        return QCoreApplication::translate(
            "ResultText", "Don't touch a thing dude!  You're getting the best net performance your money can "
                          "buy.  This time, this day is good for you!");
    default:
        return QCoreApplication::translate(
            "ResultText",
            "Hey, you're conection performance ain't too bad but try my tweaker for even better results.");
    }
}

} // namespace ResultText

ResultDisplay::ResultDisplay(ResultDisplayView& view, QObject* parent)
    : QObject(parent)
    , m_view(view) {
    // Both timers are repeating and neither runs yet: EnableAnimation starts tmrAnim and
    // BeginResultAnimation starts tmrPass.
    tmrAnim.setInterval(ResultText::AnimIntervalMs);
    tmrPass.setInterval(ResultText::PassIntervalMs);
    connect(&tmrAnim, &QTimer::timeout, this, &ResultDisplay::tmrAnimTimer);
    connect(&tmrPass, &QTimer::timeout, this, &ResultDisplay::tmrPassTimer);
}

void ResultDisplay::setPerformanceBoxWidth(int width) {
    // The bar on screen keeps its width until the next step or result computes it afresh.
    m_boxWidth = width;
}

void ResultDisplay::setIntervals(int animMs, int passMs) {
    tmrAnim.setInterval(animMs);
    tmrPass.setInterval(passMs);
}

void ResultDisplay::EnableAnimation() {
    // Enabling a running timer leaves its rhythm alone.
    if (!tmrAnim.isActive()) {
        // Calling start() on a running QTimer begins its interval anew, so calls arriving faster
        // than the interval would keep the picture from ever changing.
        tmrAnim.start();
    }
}

void ResultDisplay::tmrAnimTimer() {
    // The frame flips before it is shown, so the first tick shows picture 1.
    AnimFrame = AnimFrame == 0 ? 1 : 0;
    m_view.ShowDownloadPicture(AnimFrame);
}

void ResultDisplay::ShowProcessingCaption() {
    m_view.SetPerformanceCaption(QCoreApplication::translate("ResultText", ResultText::ProcessingCaption));
}

void ResultDisplay::ClearResultBar() {
    ResultBarWidth = 0;
    m_view.ResultBarChanged(ResultBarWidth);
}

void ResultDisplay::BeginResultAnimation(int percent) {
    m_finalPercent = percent;
    m_view.ShowPerformancePicture(0);
    m_view.SetAdvice(QCoreApplication::translate("ResultText", ResultText::ProcessingAdvice));
    PassStep = 0;
    // If an animation is already running, this restarts it from step 0 with the new percentage,
    // and the earlier one ends without its own finalResultShown.
    tmrPass.start();
}

void ResultDisplay::tmrPassTimer() {
    ++PassStep;
    // The bar grows by a tenth of the box per tick whatever the result is: 28 pixels at step 1,
    // the full 283 at step 10. The real percentage appears only in ShowFinalResult.
    ResultBarWidth = ResultText::BarWidth(PassStep * 10, m_boxWidth);
    m_view.ResultBarChanged(ResultBarWidth);
    m_view.SetPerformanceCaption(QCoreApplication::translate("ResultText", ResultText::ProcessingCaption));
    if (PassStep >= ResultText::PassSteps) {
        // The timer stops before the result is shown, so resultAnimating() is already false when
        // finalResultShown is emitted, and an animation begun by a receiver is not stopped here.
        tmrPass.stop();
        ShowFinalResult();
    }
}

void ResultDisplay::ShowFinalResult() {
    // The local copy keeps bar, caption, advice and signal on one percentage, even if a call into
    // the view leads to m_finalPercent being changed.
    const int percent = m_finalPercent;
    ResultBarWidth = ResultText::BarWidth(percent, m_boxWidth);
    m_view.ResultBarChanged(ResultBarWidth);
    m_view.SetPerformanceCaption(ResultText::PerformanceCaption(percent));
    ShowAdvice(percent);
    // Emitted last, when the view has already been given the whole result.
    emit finalResultShown(percent);
}

void ResultDisplay::ShowRerated(int percent) {
    // Stored as well as shown: tmrPass is not stopped here, so an animation still running goes on
    // and settles on this percentage.
    m_finalPercent = percent;
    ResultBarWidth = ResultText::BarWidth(percent, m_boxWidth);
    m_view.ResultBarChanged(ResultBarWidth);
    m_view.SetPerformanceCaption(ResultText::PerformanceCaption(percent));
    ShowAdvice(percent);
}

void ResultDisplay::ShowAdvice(int percent) {
    m_view.ShowPerformancePicture(ResultText::AdvicePicture(percent));
    m_view.SetAdvice(ResultText::AdviceText(percent));
}
