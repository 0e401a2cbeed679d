// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/LogRowDelegate.h"
#include "report/ReportFixture.h"

#include <QImage>
#include <QPainter>

namespace {

// The rows as the list draws them, each into a picture of its own.
class ReportRows : public ReportTest {
public:
    QImage drawRow(int row) const {
        QImage image(list()->viewport()->width(), list()->visualRect(list()->model()->index(row, 0)).height(),
                     QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        window->lstLogDrawItem(&painter, row, image.rect(), false);
        return image;
    }
    // What the row would show with only this text, from `left`, in the list's font.
    QImage drawText(int width, int left, const QString& text) const {
        QImage image(width, 16, QImage::Format_RGB32);
        image.fill(list()->palette().color(QPalette::Base));
        QPainter painter(&image);
        painter.setPen(Qt::black);
        painter.setFont(list()->font());
        painter.drawText(left, painter.fontMetrics().ascent(), text);
        return image;
    }
    static QImage columns(const QImage& row, int from, int to) {
        return row.copy(from, 0, to - from, row.height());
    }
    // Nothing but the background in the picture.
    static bool blank(const QImage& part, QColor background) {
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x)
                if (QColor(part.pixel(x, y)).rgb() != background.rgb())
                    return false;
        return true;
    }
    QColor base() const { return list()->palette().color(QPalette::Base); }
};

// A service or group name wider than its column stops before the next column instead of running into
// it: the next column looks as it does beside a short name, and the gap before it stays empty.
TEST_F(ReportRows, ALongTextIsClippedBeforeTheNextColumn) {
    TLogClass longNames = record(64000), shortNames = record(64000);
    longNames.Service = "Very Long Dial-Up Connection Of The Office";
    longNames.GroupName = "Europe and North America     ";
    shortNames.Service = "Home";
    shortNames.GroupName = "Europe                        ";
    writeLog({longNames, shortNames});
    open();
    ASSERT_EQ(rows(), 2);
    const QImage longRow = drawRow(0), shortRow = drawRow(1);
    const auto* d = LogRowDelegate::TextDistance;
    const int gap = LogRowDelegate::ClipGap;
    struct Column {
        int text, next;
    };
    for (const Column c : {Column{3, 4}, Column{6, 7}}) {
        SCOPED_TRACE(c.text);
        // The long text is drawn up to its column's end...
        EXPECT_NE(columns(longRow, d[c.text], d[c.next] - gap),
                  columns(shortRow, d[c.text], d[c.next] - gap));
        // ...and not beyond.
        EXPECT_TRUE(blank(columns(longRow, d[c.next] - gap, d[c.next]), base()));
        EXPECT_EQ(columns(longRow, d[c.next], d[c.next] + 60), columns(shortRow, d[c.next], d[c.next] + 60));
    }
}

// The time column in a 12-hour locale tells morning from evening; a 24-hour locale keeps "21:45".
struct TimeCase {
    QLocale::Language language;
    QLocale::Territory territory;
    double dayFraction;
    const char* shown;
};

class ReportTime : public ReportRows, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(ReportTime, ShowsHoursAndMinutes) {
    const TimeCase c = GetParam();
    LocaleFormat::setLocaleForTest(QLocale(c.language, c.territory));
    writeLog({record(64000, "a01", 45360.0 + c.dayFraction)});
    open();
    const QImage row = drawRow(0);
    const auto* d = LogRowDelegate::TextDistance;
    EXPECT_EQ(columns(row, d[2], d[3] - LogRowDelegate::ClipGap),
              columns(drawText(row.width(), d[2], QString::fromLatin1(c.shown)), d[2],
                      d[3] - LogRowDelegate::ClipGap))
        << c.shown;
}

INSTANTIATE_TEST_SUITE_P(
    Locales, ReportTime,
    ::testing::Values(TimeCase{QLocale::English, QLocale::UnitedStates, 21.75 / 24, "9:45 PM"},
                      TimeCase{QLocale::English, QLocale::UnitedStates, 9.75 / 24, "9:45 AM"},
                      TimeCase{QLocale::English, QLocale::UnitedKingdom, 21.75 / 24, "21:45"},
                      TimeCase{QLocale::German, QLocale::Germany, 9.75 / 24, "09:45"}));

// Dragging the edge of "Service" narrower takes the texts right of it along: each column's text keeps
// its place within its heading section.
TEST_F(ReportRows, TheRowsFollowADraggedSection) {
    writeLog({record(64000), record(49333)});
    open();
    HeaderControl* h = heading();
    QWidget* area = h->viewport();
    // From where the section's text starts, as far as the shortest column reaches.
    const auto sectionPicture = [&](int section) {
        const int start = h->sectionViewportPosition(section) + LogRowDelegate::TextDistance[section] -
                          LogRowDelegate::DesignedSectionStart[section];
        return columns(drawRow(0), start, start + 40);
    };
    QList<QImage> before;
    for (int section = 4; section < 9; ++section)
        before << sectionPicture(section);

    const int edge = h->sectionViewportPosition(3) + h->sectionSize(3) - 1;
    const int y = h->height() / 2;
    const auto send = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(x, y), area->mapToGlobal(QPointF(x, y)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(area, &event);
    };
    const auto* delegate = static_cast<const LogRowDelegate*>(list()->itemDelegate());
    const quint64 paintedBefore = delegate->paintCount();
    send(QEvent::MouseMove, edge, Qt::NoButton);
    send(QEvent::MouseButtonPress, edge, Qt::LeftButton);
    send(QEvent::MouseMove, edge - 20, Qt::LeftButton);
    send(QEvent::MouseMove, edge - 40, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, edge - 40, Qt::NoButton);
    ASSERT_EQ(h->sectionSize(3), 80);
    // The list is drawn again with the new heading.
    settle();
    EXPECT_GT(delegate->paintCount(), paintedBefore);

    for (int section = 4; section < 9; ++section)
        EXPECT_EQ(sectionPicture(section), before[section - 4]) << section;
}

} // namespace
