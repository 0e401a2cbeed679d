// SPDX-License-Identifier: GPL-3.0-or-later
#include "look/Pictures.h"
#include "report/ChartFixture.h"
#include "report/ReportFixture.h"
#include "support/Screenshot.h"

#include <QPushButton>

namespace {

const QColor SelectedFill(170, 192, 234);
const QColor PanelGrey(118, 118, 118);

class ReportScreenshot : public ReportTest {
public:
    ReportScreenshot() { LocaleFormat::setLocaleForTest(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    // Thirty lines of a month's runs: two groups, three sites, a dial-up and a direct connection.
    static QList<TLogClass> monthOfRuns() {
        static const char* const sites[] = {"a01", "a02", "a03"};
        QList<TLogClass> records;
        for (int i = 0; i < 30; ++i) {
            TLogClass r;
            r.DateTime = 45352.0 + i + (8 + (i * 7) % 14) / 24.0 + ((i * 13) % 60) / 1440.0;
            r.Seconds = 2 + i % 5;
            const bool dialUp = i % 3 == 0;
            r.Service = dialUp ? "Home Dial-Up" : "Direct Connection";
            r.Speed = dialUp ? 49333 : 64000;
            r.SitePercent = 40 + (i * 37) % 61;
            r.SiteId = sites[i % 3];
            r.GroupName = i % 2 == 0 ? "Default Group                 " : "Europe                        ";
            r.GroupPercent = 45 + (i * 29) % 50;
            r.TweakLevel = (i % 5) - 2;
            records << r;
        }
        return records;
    }
};

TEST_F(ReportScreenshot, SortedLogWithASelectedRow) {
    writeLog(monthOfRuns());
    open();
    clickHeading(5); // Performance
    ASSERT_TRUE(window->windowTitle().endsWith(QStringLiteral(" milliseconds to sort")));
    clickRow(3);
    ASSERT_EQ(selectedRow(), 3);
    const QImage image = Screenshot::take(window.get(), "report.png");

    // Left of the first text, the selected row shows its fill and the row above the list's own colour.
    QWidget* rows = list()->viewport();
    const auto rowPixel = [&](int row) {
        const QRect rect = list()->visualRect(list()->model()->index(row, 0));
        return QColor(
            Screenshot::pixelOf(image, window.get(), rows, QPoint(rect.left() + 4, rect.center().y())));
    };
    EXPECT_EQ(rowPixel(3), SelectedFill);
    EXPECT_EQ(rowPixel(2), list()->palette().color(QPalette::Base));

    // The detail panel: grey, with white captions and the selected row's site.
    auto* detail = control<QWidget>("pnlDetail");
    EXPECT_EQ(QColor(Screenshot::pixelOf(image, window.get(), detail, QPoint(30, 40))), PanelGrey);
    EXPECT_EQ(label("lblDownloadSite"), QStringLiteral("first.example"));
    for (const char* name : {"Label1", "lblDownloadSite", "Label2", "lblSiteLoc", "Label3", "lblFileSize"}) {
        // Light text: nothing darker than the panel, and strokes close to white.
        const auto [darkest, lightest] =
            Screenshot::lightnessRange(Screenshot::partOf(image, window.get(), control<QLabel>(name)));
        EXPECT_EQ(darkest, PanelGrey.lightness()) << name;
        EXPECT_GE(lightest, 220) << name;
    }
    Screenshot::expectShowsPicture(image, window.get(), control<QLabel>("imgTip"),
                                   Pictures::Picture(":/pictures/report-tip.svg", QSize(54, 43)));

    // Every tip fits its fixed label.
    for (int tip = 0; tip < 4; ++tip) {
        SCOPED_TRACE(tip);
        Screenshot::expectTextsFit(window.get());
        control<QPushButton>("btnNext")->click();
    }
}

// Pixels close to a colour: antialiased lines blend into their background.
int countNear(const QImage& part, QColor colour) {
    int count = 0;
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            const QColor pixel(part.pixel(x, y));
            count += std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                                 std::abs(pixel.blue() - colour.blue()) <
                             60
                         ? 1
                         : 0;
        }
    }
    return count;
}

TEST_F(ChartTest, NinetyDaysOfTwoGroupsCharted) {
    writeLog(ninetyDays());
    open();
    showChart();
    const QImage image = Screenshot::take(window.get(), "report-chart.png");

    // Each group's line shows in its own colour, on the list's white.
    const QImage plot = Screenshot::partOf(image, window.get(), chart()->view());
    ASSERT_EQ(chart()->lines().size(), 2);
    for (QLineSeries* line : chart()->lines())
        EXPECT_GT(countNear(plot, line->pen().color()), 500) << line->name().toStdString();
    EXPECT_GT(Screenshot::countColour(plot, list()->palette().color(QPalette::Base)),
              plot.width() * plot.height() / 3);
    Screenshot::expectTextsFit(window.get());
}

} // namespace
