// SPDX-License-Identifier: GPL-3.0-or-later
// Under a dark palette (qt6ct's "darker" scheme) every caption of the main window's panels, the about
// box, the tweak dialog and the report stands out from what is drawn behind it by at least 4.5 : 1, as
// rendered; the fixed colours keep their hue. With QUORIZER_SCREENSHOTS set the pictures are saved.
#include "shell/WindowFixture.h"

#include "config/ConfigureDialog.h"
#include "config/TweakDialog.h"
#include "log/ConnLog.h"
#include "look/About.h"
#include "look/Contrast.h"
#include "look/QuickHelp.h"
#include "platform/LocaleFormat.h"
#include "report/LogListView.h"
#include "report/ReportWindow.h"
#include "support/Screenshot.h"

#include <QHash>
#include <QListView>
#include <QPalette>

namespace {

// qt6ct's colors/darker.conf, its active colours in QPalette's role order.
QPalette darkerScheme() {
    // The position in this table is the numeric value of the QPalette role, so entry 0 is
    // WindowText, entry 6 is Text, entry 9 is Base and entry 10, #222020, is Window. Inserting or
    // dropping an entry would shift the colour of each later role.
    const char* const colours[] = {"#ffffff", "#424245", "#979797", "#5e5c5b", "#302f2e",
                                   "#4a4947", "#ffffff", "#ffffff", "#ffffff", "#3d3d3d",
                                   "#222020", "#e7e4e0", "#12608a", "#f9f9f9", "#0986d3",
                                   "#a70b06", "#5c5b5a", "#ffffff", "#3f3f36", "#ffffff"};
    QPalette palette;
    for (int role = 0; role < int(std::size(colours)); ++role) {
        // NoRole has the value 17 and is no drawable role. Its entry stays in the table so that
        // ToolTipBase and ToolTipText keep their places at 18 and 19.
        if (role != QPalette::NoRole) {
            // Without a colour group the colour goes to the active, inactive and disabled groups
            // alike, so losing activation does not change what is measured.
            palette.setColor(QPalette::ColorRole(role), QColor(QString::fromLatin1(colours[role])));
        }
    }
    return palette;
}

// What a caption reads at: its strongest pixel against the colour most of its area shows.
double renderedContrast(const QImage& part) {
    // Exact pixel values are counted. The smoothed edges of letters spread over many values, while
    // a plain background gathers on one.
    QHash<QRgb, int> counts;
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            ++counts[part.pixel(x, y)];
        }
    }
    QRgb background = 0;
    // Starting below zero lets the first colour win whatever its count. An empty picture has no
    // colours at all and ends with a result of 1, which fails a check for 4.5.
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    // 1 is the ratio of a colour against itself, the lowest there is. Edge pixels are blends of
    // text and background and score lower, so the maximum comes from the solid core of a stroke.
    double strongest = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        strongest = std::max(strongest, Contrast::Ratio(QColor(it.key()), QColor(background)));
    }
    return strongest;
}

// Every shown label with text inside `within` reads at 4.5 : 1 in the window's picture.
void expectCaptionsRead(QWidget* window, QWidget* within, const char* picture) {
    const QImage image = Screenshot::take(window, picture);
    int measured = 0;
    for (QLabel* label : within->findChildren<QLabel*>()) {
        // Labels on panels that are hidden inside the window are not in its picture; measuring
        // their area would judge whatever is drawn there instead.
        if (!label->isVisibleTo(window) || label->text().trimmed().isEmpty()) {
            continue;
        }
        ++measured;
        EXPECT_GE(renderedContrast(Screenshot::partOf(image, window, label)), Contrast::Readable)
            << picture << ": " << label->objectName().toStdString() << " \"" << label->text().toStdString()
            << '"';
    }
    // A loop that found no label would pass without checking anything, so at least one must have
    // been measured.
    EXPECT_GT(measured, 0) << picture;
}

// Wants the colour changed but its hue kept, so it suits only colours that cannot be read on the
// dark background. A colour that needs no new shade fails the first check.
void expectHue(QWidget* widget, const QColor& fixed) {
    const QColor shown = widget->palette().color(QPalette::WindowText);
    EXPECT_NE(shown, fixed) << widget->objectName().toStdString();
    EXPECT_EQ(shown.hsvHue(), fixed.hsvHue()) << widget->objectName().toStdString();
}

// The palette belongs to the application, which outlives the single test, so the one in force
// before is kept here and put back afterwards.
class DarkThemeTest : public WindowTest {
protected:
    // The old palette is saved before the dark one replaces it. This runs before the test body, so
    // the windows made there start out dark.
    DarkThemeTest()
        : m_light(QApplication::palette()) {
        QApplication::setPalette(darkerScheme());
    }
    ~DarkThemeTest() override {
        // The base destructor would release the window only after this one has run; releasing it
        // here means it never sees the light palette return.
        window.reset();
        QApplication::setPalette(m_light);
    }

private:
    QPalette m_light;
};

// Its length must match the expected size of 4096 that the tests give to writeSites.
const QByteArray body4k = FixtureResponse::patternBytes(0, 4096);

} // namespace

TEST(Contrast, RatiosAndShades) {
    EXPECT_NEAR(Contrast::Ratio(Qt::black, Qt::white), 21.0, 1e-9);
    // Blue has a relative luminance of 0.0722 and #222020 one of about 0.0148, so the ratio is
    // (0.0722 + 0.05) / (0.0148 + 0.05), about 1.89.
    EXPECT_NEAR(Contrast::Ratio(QColor(0, 0, 255), QColor(0x22, 0x20, 0x20)), 1.89, 0.01);
    const QColor dark(0x22, 0x20, 0x20);
    // The cases lie on both sides of 4.5. Green on the light grey reaches about 4.51 and is just
    // kept; on the dark grey red reaches about 4.05 and green about 3.2, so both need another
    // shade.
    struct {
        QColor fixed;
        QColor background;
        bool kept;
    } const cases[] = {
        {QColor(0, 0, 255), QColor(240, 240, 240), true}, // blue on a light window
        {QColor(0, 128, 0), QColor(240, 240, 240), true}, // the classic green stands on light ones
        {QColor(255, 255, 255), dark, true},              // already readable
        {QColor(0, 0, 255), dark, false},
        {QColor(0, 128, 0), dark, false},
        {QColor(0, 0, 0), dark, false},
        {QColor(255, 0, 0), dark, false},
    };
    for (const auto& c : cases) {
        const QColor shown = Contrast::ReadableOn(c.fixed, c.background);
        SCOPED_TRACE(c.fixed.name().toStdString() + " on " + c.background.name().toStdString());
        EXPECT_EQ(shown == c.fixed, c.kept);
        if (!c.kept) {
            EXPECT_GE(Contrast::Ratio(shown, c.background), Contrast::Readable);
            // The upper bound rules out a jump straight to white: the shade may pass the threshold
            // by less than 0.3.
            EXPECT_LT(Contrast::Ratio(shown, c.background), Contrast::Readable + 0.3) << "the nearest shade";
            // Black has no hue and gives -1 here, so its replacement must be a neutral grey.
            EXPECT_EQ(shown.hsvHue(), c.fixed.hsvHue());
        }
    }
}

TEST_F(DarkThemeTest, TheMainWindowsPanelsReadOnADarkPalette) {
    writeSites({{"a01", 4096, FixtureResponse::body(body4k)}, {"a02", 4096, FixtureResponse::body(body4k)}});
    // The IDs stand back to back without a separator, so this text names the two sites a01 and
    // a02.
    writeGroup("a01a02");
    open();
    ASSERT_TRUE(showActive(window.get()));
    expectCaptionsRead(window.get(), control("ClientArea"), "dark-main-instructions.png");
    window->ShowPanel(1);
    expectCaptionsRead(window.get(), control("pnlDownload"), "dark-main-download.png");
    // The result is shown in steps, so the picture has to wait for the final one and not just for
    // the end of the run.
    ASSERT_TRUE(runAndSettle());
    expectCaptionsRead(window.get(), control("ClientArea"), "dark-main-result.png");
    expectHue(control("lblMail"), QColor(0, 0, 255));
    expectHue(control("lblDowntest"), QColor(0, 0, 255));
    expectHue(control("lblPerPc"), QColor(0, 128, 0));

    // Back to a light theme while the window is open: the classic colours again.
    QApplication::setPalette(QPalette(QColor(240, 240, 240)));
    // Lets the window handle what the palette change has queued before its colours are read.
    QCoreApplication::processEvents();
    // Exact equality, not just the hue: on this light grey both fixed colours are readable as they
    // are, so no adjusted shade may remain.
    EXPECT_EQ(control("lblMail")->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(control("lblPerPc")->palette().color(QPalette::WindowText), QColor(0, 128, 0));
}

TEST_F(DarkThemeTest, TheConfigurationsCaptionsAndSitesReadOnADarkPalette) {
    LoadSites();
    TfmConfigure dialog(nullptr);
    ASSERT_TRUE(showActive(&dialog));
    expectCaptionsRead(&dialog, &dialog, "dark-configure-sites.png");
    auto* sites = dialog.findChild<QListView*>(QStringLiteral("chkSites"));
    ASSERT_NE(sites, nullptr);
    // A selected row is painted on the highlight colour. Clearing the selection makes the row show
    // the list's own background, and the picture has to be taken again after it.
    sites->selectionModel()->clear();
    const QImage image = Screenshot::take(&dialog, "dark-configure-sites.png");
    // The rectangle is in viewport coordinates and must be mapped to the dialog before it can cut
    // the row out of the dialog's picture.
    const QRect row = sites->visualRect(sites->model()->index(0, 0));
    EXPECT_GE(
        renderedContrast(image.copy(QRect(sites->viewport()->mapTo(&dialog, row.topLeft()), row.size()))),
        Contrast::Readable);
    dialog.close();
}

TEST_F(DarkThemeTest, TheAboutBoxQuickHelpAndTweakDialogReadOnADarkPalette) {
    TfmAbout about(nullptr);
    ASSERT_TRUE(showActive(&about));
    expectCaptionsRead(&about, &about, "dark-about.png");
    expectHue(about.findChild<QLabel*>(QStringLiteral("lblVersion")), QColor(255, 0, 0));
    expectHue(about.findChild<QLabel*>(QStringLiteral("lblWeb")), QColor(0, 0, 255));

    // The quick help's silver page keeps dark text.
    TfmQuickHelp help(nullptr);
    auto* page = help.findChild<QWidget*>(QStringLiteral("editAbout"));
    ASSERT_NE(page, nullptr);
    // Compares palette colours, as this window is not shown. The scheme's own white text would
    // reach only about 1.8 : 1 on silver, so the page needs a text colour of its own.
    EXPECT_GE(Contrast::Ratio(page->palette().color(QPalette::Text), page->palette().color(QPalette::Base)),
              Contrast::Readable);

    Settings.Tweak = 3;
    TfmTweak tweak(nullptr);
    ASSERT_TRUE(showActive(&tweak));
    expectCaptionsRead(&tweak, &tweak, "dark-tweak.png");
    expectHue(tweak.findChild<QLabel*>(QStringLiteral("lblTweak")), QColor(0, 0, 255));
}

TEST_F(DarkThemeTest, TheReportsPanelsAndRowsReadOnADarkPalette) {
    // Fixes the number and date formats, so that the report does not depend on the machine's
    // locale.
    LocaleFormat::setLocaleForTest(QLocale::c());
    log.ReleaseAll();
    QByteArray bytes;
    // Six records with percentages from 60 to 85 in steps of 5; the row measured below is the
    // third, so at least three are needed.
    for (int i = 0; i < 6; ++i) {
        TLogClass r;
        r.DateTime = 45360.5 + i;
        r.Seconds = 9;
        r.Service = "Direct Connection";
        r.Speed = 56000;
        r.SitePercent = 60 + i * 5;
        r.SiteId = "a01";
        r.GroupName = "Default Group                 ";
        r.GroupPercent = 60 + i * 5;
        bytes += r.LogLine();
    }
    writeFileBytes(QString::fromLatin1(QuorizerLogName), bytes);
    LoadSites();
    {
        // Made after the file is written, and declared before the report so that it outlives the
        // window that is given it.
        ConnectionLog connectionLog;
        TfmReport report(nullptr, connectionLog);
        ASSERT_TRUE(showActive(&report));
        expectCaptionsRead(&report, &report, "dark-report.png");
        // The rows: an unselected one, where the list's own dark background shows.
        auto* list = report.findChild<LogListView*>(QStringLiteral("lstLog"));
        ASSERT_NE(list, nullptr);
        const QImage image = Screenshot::take(&report, "dark-report.png");
        const QRect row = list->visualRect(list->model()->index(2, 0));
        const QRect onWindow(list->viewport()->mapTo(&report, row.topLeft()), row.size());
        EXPECT_GE(renderedContrast(image.copy(onWindow)), Contrast::Readable);
        report.close();
    }
    // Comes after the inner block, so the report is destroyed while the fixed locale still holds.
    LocaleFormat::resetForTest();
}
