// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The logic of the download and result panels: the two bar widths, the download animation (tmrAnim)
// and the result animation (tmrPass) ending on the percentage, its picture and its advice.
// GUI-free: the main window implements ResultDisplayView and paints what it is told.

#include <QObject>
#include <QString>
#include <QTimer>

namespace ResultText {

inline constexpr int AnimIntervalMs = 250; // tmrAnim
inline constexpr int PassIntervalMs = 250; // tmrPass
inline constexpr int PassSteps = 10;
// Width of the paint box pbPerformance in pixels.
inline constexpr int PerformanceBoxWidth = 283;

inline constexpr char ProcessingCaption[] =
    QT_TRANSLATE_NOOP("ResultText", "Quorizing Results. Please wait...");
inline constexpr char ProcessingAdvice[] = QT_TRANSLATE_NOOP(
    "ResultText",
    "I'm processing the results.  My math is pretty good but there's lots of figures so it'll take me a "
    "second or so - please be patient.");

// percent / 100 x boxWidth, truncated toward zero; not clipped (the paint box clips).
int BarWidth(int percent, int boxWidth);
// "Your connection performance is: 65%".
QString PerformanceCaption(int percent);
// The picture of imglstSmile (2 to 5) and the advice for a final percentage.
int AdvicePicture(int percent);
QString AdviceText(int percent);

} // namespace ResultText

// What the display asks of the window.
class ResultDisplayView {
public:
    virtual ~ResultDisplayView() = default;

    // imgSmileDownload shows picture index of imglstSmile.
    virtual void ShowDownloadPicture(int index) = 0;
    // ResultBarWidth changed (or must be painted afresh): repaint pbPerformance at once. Above 100 %
    // the width exceeds the box; the paint box clips the bar to itself.
    virtual void ResultBarChanged(int width) = 0;
    // The caption of lblPerPc.
    virtual void SetPerformanceCaption(const QString& text) = 0;
    // imgPerf shows picture index of imglstSmile.
    virtual void ShowPerformancePicture(int index) = 0;
    // The caption of lblAdvice.
    virtual void SetAdvice(const QString& text) = 0;
};

class ResultDisplay : public QObject {
    Q_OBJECT
public:
    explicit ResultDisplay(ResultDisplayView& view, QObject* parent = nullptr);

    // The width of pbPerformance in pixels (ResultText::PerformanceBoxWidth until told otherwise).
    void setPerformanceBoxWidth(int width);

    // Enables tmrAnim; once enabled it ticks for the life of the display.
    void EnableAnimation();
    void tmrAnimTimer();

    // lblPerPc reads ResultText::ProcessingCaption.
    void ShowProcessingCaption();
    // ResultBarWidth := 0, repainted at once.
    void ClearResultBar();
    // Picture 0, the processing advice, PassStep := 0, tmrPass on. The animation ends on percent, the
    // average of the run that has just ended: a run started meanwhile does not change it.
    void BeginResultAnimation(int percent);
    void tmrPassTimer();
    void ShowFinalResult();
    void ShowAdvice(int percent);
    // The settled result shown again for a run rated anew: bar, caption, picture and advice at once,
    // with no animation and no finalResultShown.
    void ShowRerated(int percent);

    int animFrame() const { return AnimFrame; }
    int passStep() const { return PassStep; }
    int resultBarWidth() const { return ResultBarWidth; }
    bool animationEnabled() const { return tmrAnim.isActive(); }
    bool resultAnimating() const { return tmrPass.isActive(); }

    // Tests shorten the animations; the program keeps 250 ms.
    void setIntervals(int animMs, int passMs);

signals:
    // The result animation has settled on percent.
    void finalResultShown(int percent);

private:
    ResultDisplayView& m_view;
    QTimer tmrAnim;
    QTimer tmrPass;
    int AnimFrame = 0;
    int PassStep = 0;
    int ResultBarWidth = 0;
    int m_boxWidth = ResultText::PerformanceBoxWidth;
    int m_finalPercent = 0;
};
