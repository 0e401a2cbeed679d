// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/TweakDialog.h"
#include "look/About.h"
#include "look/Fonts.h"
#include "shell/WindowFixture.h"
#include "support/Screenshot.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <string>

namespace {

// How tall the ink of a picture is: the rows holding a pixel clearly darker than its lightest one.
int inkHeight(const QImage& image) {
    const auto [darkest, lightest] = Screenshot::lightnessRange(image);
    const int threshold = (darkest + lightest) / 2;
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (QColor(image.pixel(x, y)).lightness() < threshold) {
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }
        }
    }
    return top < 0 ? 0 : bottom - top + 1;
}

// The ink of a caption, in device pixels, is as tall as its font asks for on this screen: a face that
// does not scale draws its glyphs at the unscaled size, a fraction of that. Bold stays bold.
void expectScaledText(QWidget* widget, const char* name) {
    SCOPED_TRACE(name);
    const qreal ratio = widget->devicePixelRatioF();
    const QImage picture = widget->grab().toImage();
    const int pixels = widget->font().pixelSize();
    // Capitals and descenders ("Q", "y", "p") reach over most of the font's height.
    EXPECT_GE(inkHeight(picture), int(0.6 * pixels * ratio))
        << "font " << QFontInfo(widget->font()).family().toStdString() << " " << pixels << " px at " << ratio;
    if (widget->font().bold()) {
        EXPECT_GE(QFontInfo(widget->font()).weight(), int(QFont::DemiBold))
            << QFontInfo(widget->font()).family().toStdString();
    }
}

class ScaledText : public WindowTest {};

TEST_F(ScaledText, MainWindowCaptionsScaleWithTheScreen) {
    open();
    ASSERT_TRUE(showActive(window.get()));
    // The picture of the scaled window, e.g. main-instructions@2x.png (docs/ shows it).
    if (window->devicePixelRatioF() != 1.0) {
        const QByteArray name =
            "main-instructions@" + QByteArray::number(window->devicePixelRatioF()) + "x.png";
        Screenshot::take(window.get(), name.constData());
    }
    for (const char* name : {"lblQuorBold", "lblQuorizer", "lblSmile", "btnAnalyse", "lblInfo2"})
        expectScaledText(control(name), name);
}

TEST_F(ScaledText, DialogTextsScaleWithTheScreen) {
    TfmTweak tweak(nullptr);
    tweak.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tweak));
    for (const char* name : {"Label3", "btnClose"})
        expectScaledText(Controls::find(&tweak, name), name);
    TfmAbout about(nullptr);
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    for (const char* name : {"lblQuorizer", "lblWhat"})
        expectScaledText(Controls::find(&about, name), name);
}

// Groups of ink columns with blank columns between them: letters drawn apart count one each.
int inkRuns(const QImage& image) {
    int runs = 0;
    bool inInk = false;
    for (int x = 0; x < image.width(); ++x) {
        bool ink = false;
        for (int y = 0; y < image.height() && !ink; ++y)
            ink = QColor(image.pixel(x, y)).lightness() < 128;
        runs += ink && !inInk ? 1 : 0;
        inInk = ink;
    }
    return runs;
}

int inkPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += QColor(image.pixel(x, y)).lightness() < 128 ? 1 : 0;
    return count;
}

struct BoldCase {
    const char* name;
    const char* family;
    int pixels;
    const char* text;
};

class SimulatedBold : public ::testing::TestWithParam<BoldCase> {};

// Bold in a bitmap face is drawn twice, one pixel apart, with each letter one pixel wider: the letters
// get heavier and stay as far apart as in regular text ("internet" does not read "intemet", nor
// "file..." "file_").
TEST_P(SimulatedBold, LettersStayApart) {
    const BoldCase c = GetParam();
    Fonts::RegisterFonts();
    QLabel regular, bold;
    Fonts::Apply(&regular, c.family, c.pixels, false);
    Fonts::Apply(&bold, c.family, c.pixels, true);
    if (QFontDatabase::isSmoothlyScalable(QFontInfo(bold.font()).family()))
        GTEST_SKIP() << "no bitmap face here: " << QFontInfo(bold.font()).family().toStdString();
    for (QLabel* label : {&regular, &bold}) {
        label->setText(QString::fromLatin1(c.text));
        label->adjustSize();
        label->resize(label->width() + 2, label->height());
    }
    const QImage plain = regular.grab().toImage(), heavy = bold.grab().toImage();
    EXPECT_EQ(inkRuns(heavy), inkRuns(plain));
    EXPECT_GT(inkPixels(heavy), inkPixels(plain) * 5 / 4);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SimulatedBold,
    ::testing::Values(BoldCase{"internet", Fonts::MsSansSerif, 11, "internet"},
                      BoldCase{"file_dots", Fonts::MsSansSerif, 11, "file..."},
                      BoldCase{"small_fonts", Fonts::SmallFonts, 9, "Quorizer internet"}),
    [](const ::testing::TestParamInfo<BoldCase>& tested) { return std::string(tested.param.name); });

} // namespace
