// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/AnalysisRun.h"
#include "measure/ConnectionMonitor.h"
#include "measure/ResultDisplay.h"

#include "shell/WindowFixture.h"
#include "support/Screenshot.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>

// The window as the user sees it in its three states, taken from the real rendering. With
// QUORIZER_SCREENSHOTS naming a folder, the pictures are also saved there (docs/ holds them).
class ScreenshotTest : public WindowTest {
protected:
    QImage take(const char* name) { return Screenshot::take(window.get(), name); }
    // A pixel of the bar of paint box `box`, in the window's picture.
    QRgb barPixel(const QImage& image, const char* box, int x) {
        QWidget* paintBox = control(box);
        return Screenshot::pixelOf(image, window.get(), paintBox, QPoint(x, 19));
    }
    int shownPercent() {
        static const QRegularExpression number(QStringLiteral("^(\\d+)% complete\\.$"));
        const auto match = number.match(text("lblFilePc"));
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }
};

TEST_F(ScreenshotTest, InstructionsDownloadAndResultAsShown) {
    // A slow site, so that the download panel can be seen half way.
    const qint64 size = 96 * 1024;
    writeSites({{"a01", qint32(size),
                 FixtureResponse::body(FixtureResponse::patternBytes(0, size))
                     .chunks(4096, std::chrono::milliseconds(40))}});
    writeGroup("a01");
    open();
    ASSERT_TRUE(showActive(window.get()));

    const QImage instructions = take("main-instructions.png");
    EXPECT_EQ(instructions.size(), window->size() * window->devicePixelRatio());

    bool ended = false, settled = false;
    QObject::connect(&window->run(), &AnalysisRun::runEnded, window.get(), [&] { ended = true; });
    QObject::connect(&window->display(), &ResultDisplay::finalResultShown, window.get(),
                     [&] { settled = true; });
    window->btnAnalyseClick();
    ASSERT_TRUE(waitUntil([&] { return shownPercent() >= 40 || ended; }, 30000));
    ASSERT_FALSE(ended) << "the run ended before it could be seen half way";
    const QImage download = take("main-download.png");
    EXPECT_EQ(barPixel(download, "pbDownload", 0), qRgb(0, 0, 255));
    EXPECT_EQ(barPixel(download, "pbDownload", 282), qRgb(0, 0, 0));

    ASSERT_TRUE(waitUntil([&] { return ended && settled; }, 30000));
    const QImage result = take("main-result.png");
    EXPECT_EQ(barPixel(result, "pbPerformance", 0), qRgb(0, 255, 0));
    EXPECT_EQ(text("lblPerPc"), ResultText::PerformanceCaption(window->run().averagePercent()));
}
