// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportFixture.h"

#include "platform/Clock.h"
#include "report/LogRowDelegate.h"

#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

namespace {

// ---- tips ----

TEST_F(ReportTest, TheTipButtonsPageThroughTheFourTipsWithWrapAround) {
    open();
    auto* tip = control<QLabel>("lblTip");
    auto* next = control<QPushButton>("btnNext");
    auto* previous = control<QPushButton>("btnPrevious");
    EXPECT_EQ(next->text(), QStringLiteral("Next Tip >>"));
    EXPECT_EQ(previous->text(), QStringLiteral("<< Previous Tip"));
    EXPECT_EQ(window->tipIndex(), 0);
    EXPECT_EQ(tip->text(), TfmReport::TipText(0));

    // One press and the index it must lead to. The index carries over from press to press, so the
    // entries only hold in this order.
    struct Press {
        QPushButton* button;
        int tipAfter;
    };
    // From tip 0, four presses of Next give 1, 2, 3 and then 0, which is the wrap at the end;
    // Previous from 0 gives 3, the wrap at the start. The later presses change direction midway,
    // from 2 up to 3 and back to 2, and end at 0 without wrapping.
    for (const Press& p :
         {Press{next, 1}, Press{next, 2}, Press{next, 3}, Press{next, 0}, Press{previous, 3},
          Press{previous, 2}, Press{next, 3}, Press{previous, 2}, Press{previous, 1}, Press{previous, 0}}) {
        p.button->click();
        EXPECT_EQ(window->tipIndex(), p.tipAfter);
        // The label is compared with TipText for the same index, so text and index have to move
        // together.
        EXPECT_EQ(tip->text(), TfmReport::TipText(p.tipAfter));
    }
    // Paging the tips is no change to the log.
    EXPECT_FALSE(window->logChanged());
}

// The paging test compares the label with TipText itself and would pass with any wording; the
// texts are pinned here.
TEST(ReportTips, TheFourTexts) {
    EXPECT_EQ(
        TfmReport::TipText(0),
        QStringLiteral(
            "Hi.  It's easy to sort your log entries.  Just click on any of the headings to quickly "
            "order by column entry.  Click the heading again to sort in the opposite direction.  Or use the "
            "Sort menu (Alt+S)."));
    EXPECT_EQ(
        TfmReport::TipText(1),
        QStringLiteral("The area at the bottom of this screen gives more detailed connection information. "
                       "These details include the number of bytes transferred, download site location and "
                       "tweak settings."));
    EXPECT_EQ(TfmReport::TipText(2),
              QStringLiteral(
                  "I can download from many sites to get accurate performance figures and you can create "
                  "groups containing download sites.  The group figure is the overall performance for "
                  "all sites in the group."));
    // The literal is split after \x22 because a hex escape takes in every hex digit that follows,
    // and the D of "Direct" is one.
    EXPECT_EQ(TfmReport::TipText(3),
              QString::fromUtf8(
                  "If you're not using a dialup connection to get online then your service entry will "
                  "say something like \x22"
                  "Direct Connection\x22 and you may need to set your maximum connection speed "
                  "manually."));
    // TipText does not wrap: the index after the last gives an empty text, so the wrap-around has
    // to happen before it is called.
    EXPECT_TRUE(TfmReport::TipText(4).isEmpty());
}

// ---- placement ----

class ReportPlacement : public ReportTest {
public:
    // The fixed time is set through a static function and would outlast this object, so the
    // destructor puts the clock back for the tests that follow.
    ReportPlacement() { Clock::setNowForTest(QDateTime(QDate(2024, 3, 9), QTime(14, 5, 7))); }
    ~ReportPlacement() override { Clock::resetForTest(); }

    QByteArray placementBytes() const { return readFileBytes(placementPath()); }
    // The outer size, with the window's frame; geometry() would leave the frame out.
    QRect bounds() const { return window->frameGeometry(); }
};

// The file gets its first line at opening, but the window's own line only at closing, so the bytes
// are compared at both moments.
TEST_F(ReportPlacement, TheFirstOpeningCreatesTheFileAndUsesTheFormsBounds) {
    ASSERT_FALSE(QFile::exists(placementPath()));
    open();
    EXPECT_EQ(placementBytes(), WindowPlacement::FirstLine() + "\r\n");
    EXPECT_EQ(bounds(), QRect(246, 128, 730, 559));
    close();
    EXPECT_EQ(placementBytes(),
              WindowPlacement::FirstLine() + "\r\nQuorizer Report: L246 T128 W730 H559   XXX\r\n");
}

TEST_F(ReportPlacement, AMovedWindowReopensWhereItWasLeft) {
    // A second monitor left of the primary one, as where a negative left edge comes from.
    static const FixedScreens twoScreens(
        {QGuiApplication::primaryScreen()->availableGeometry(), QRect(-1280, 0, 1280, 1024)});
    // Set before the first open(), so that the left monitor counts from the start. The list is
    // static because the fixture holds its address, which must stay good after this body's locals
    // are gone.
    screens = &twoScreens;
    // An ordinary place, one wholly on the left monitor (from -1200 to -461), and one with a
    // negative top. All three must come back unchanged.
    for (const QRect& where :
         {QRect(300, 200, 800, 600), QRect(-1200, 40, 740, 570), QRect(10, -20, 731, 560)}) {
        open();
        // move() places the corner of the frame, while resize() takes the size without the frame,
        // so only the size needs converting. With a frame adding 2 by 24 pixels, 800x600 would be
        // asked for as 798x576.
        window->move(where.topLeft());
        // The user drags the frame: the inside is the outer size less the frame.
        window->resize(where.size() - (window->frameGeometry().size() - window->size()));
        // The window system may apply a move or resize later, so the bounds are polled. They have
        // to be right before close(), which stores them.
        ASSERT_TRUE(waitFor([&] { return bounds() == where; }))
            << bounds().x() << "," << bounds().y() << " " << bounds().width() << "x" << bounds().height();
        close();
        EXPECT_TRUE(placementBytes().contains(WindowPlacement::PlacementLine(
            "Quorizer Report", where.x(), where.y(), where.width(), where.height())));
        open();
        EXPECT_TRUE(waitFor([&] { return bounds() == where; }))
            << bounds().x() << "," << bounds().y() << " " << bounds().width() << "x" << bounds().height();
        close();
    }
    // One line for the caption, replaced each time.
    EXPECT_EQ(placementBytes().count("Quorizer Report"), 1);
}

// The first session closes under the plain caption. The second sorts, which changes the caption,
// and so closes under a new key and leaves the first line as it was.
TEST_F(ReportPlacement, AfterASortTheCaptionKeyedLineIsAppended) {
    writeLog({record(2), record(1)});
    open();
    window->move(300, 200);
    close();
    open();
    window->move(400, 250);
    clickHeading(0);
    // Read before closing and not written out here, because the sorted caption tells how long the
    // sort took.
    const QString sorted = window->windowTitle();
    close();

    // Splitting at LF leaves the CR on each line, which is why the expected lines end in \r.
    const QList<QByteArray> lines = placementBytes().split('\n');
    ASSERT_EQ(lines.size(), 4); // first line, two keys, nothing after the last CR LF
    EXPECT_EQ(lines[1], "Quorizer Report: L300 T200 W730 H559   XXX\r");
    EXPECT_EQ(lines[2], sorted.toLatin1() + ": L400 T250 W730 H559   XXX\r");
    // The next opening looks up "Quorizer Report", which the sort's line does not contain.
    open();
    EXPECT_EQ(bounds().topLeft(), QPoint(300, 200));
}

TEST_F(ReportPlacement, AnUnreadablePlacementFileGivesTheFormsBoundsWithoutABox) {
    // A directory with the file's name exists but cannot be read or written as a file, whatever
    // rights the test runs with.
    ASSERT_TRUE(QDir().mkdir(placementPath()));
    open();
    EXPECT_EQ(bounds(), QRect(246, 128, 730, 559));
    close();
    // Neither the failed read at opening nor the failed write at closing may show a box.
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_TRUE(QFileInfo(placementPath()).isDir());
}

// A line asking for a size no screen has, or for a place on no screen, opens the window within the
// screen's available area, and what is stored at closing lies within it too.
TEST_F(ReportPlacement, AnAbsurdPlacementIsBroughtWithinTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The largest size, the smallest position, and a place merely far outside. The first two sit
    // at the limits of a 32-bit int: 246 plus 2147483647 no longer fits, so edges cannot simply be
    // added up.
    for (const char* line : {"Quorizer Report: L246 T128 W2147483647 H2147483647   XXX",
                             "Quorizer Report: L-2147483648 T-2147483648 W730 H559   XXX",
                             "Quorizer Report: L40000 T30000 W730 H559   XXX"}) {
        // Written afresh for each case, since close() replaces the line with the corrected bounds.
        writeFileBytes(placementPath(), WindowPlacement::FirstLine() + "\r\n" + line + "\r\n");
        open();
        EXPECT_TRUE(waitFor([&] { return screen.contains(bounds()); }))
            << line << ": " << bounds().x() << "," << bounds().y() << " " << bounds().width() << "x"
            << bounds().height();
        close();
        const QList<QByteArray> lines = placementBytes().split('\n');
        // The first line, the window's line and the empty piece after the last CR LF: the absurd
        // line was replaced, not kept beside a new one.
        ASSERT_EQ(lines.size(), 3) << line;
        const QRect stored(WindowPlacement::PlacementNumber(" L", lines[1]),
                           WindowPlacement::PlacementNumber(" T", lines[1]),
                           WindowPlacement::PlacementNumber(" W", lines[1]),
                           WindowPlacement::PlacementNumber(" H", lines[1]));
        EXPECT_TRUE(screen.contains(stored)) << line << " stored as " << lines[1].toStdString();
    }
}

// ---- drawing a row ----

// Records what a painter draws: each text with where it starts, and the colours of fills and texts.
class RecordingEngine : public QPaintEngine {
public:
    struct Text {
        QPointF at;
        QString text;
        QColor color;
    };

    // Claiming all features makes QPainter pass its calls on as they are instead of emulating some
    // of them by other drawing.
    RecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // QPainter reports only what has changed, and the draw calls carry no colours, so the last
    // brush and pen are kept for them. The flags tell which values are meant.
    void updateState(const QPaintEngineState& changed) override {
        if (changed.state() & QPaintEngine::DirtyBrush)
            m_brush = changed.brush();
        if (changed.state() & QPaintEngine::DirtyPen)
            m_pen = changed.pen();
    }
    void drawRects(const QRectF* rects, int count) override {
        for (int i = 0; i < count; ++i)
            fills << qMakePair(rects[i], m_brush.color());
    }
    // Both overloads record into the same list as QRectF, so a test need not know which one the
    // painter chose.
    void drawRects(const QRect* rects, int count) override {
        for (int i = 0; i < count; ++i)
            fills << qMakePair(QRectF(rects[i]), m_brush.color());
    }
    // Pure virtual in QPaintEngine, so it must be defined; pictures are not recorded.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    // The point is the left end of the text's baseline, not its top corner.
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        texts << Text{p, item.text(), m_pen.color()};
    }
    Type type() const override { return QPaintEngine::User; }

    QList<Text> texts;
    QList<QPair<QRectF, QColor>> fills;

private:
    QBrush m_brush;
    QPen m_pen;
};

class RecordingDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    // Mutable because paintEngine() is const but has to return a pointer through which the painter
    // can change the engine.
    mutable RecordingEngine engine;

protected:
    // Fixed values keep the drawing independent of the real screen. The scaled pixel ratio is the
    // ratio times devicePixelRatioFScale(), so returning just the scale means 1.0.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return 800;
        case PdmHeight:
            return 200;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }
};

TEST_F(ReportTest, ARowShowsItsNineTextsAtTheirDistances) {
    LocaleFormat::setLocaleForTest(QLocale(QLocale::English, QLocale::UnitedStates));
    TLogClass r = record(56000, "a02", 45360.385); // Saturday 9 March 2024, 9:14:24
    // The log's texts are Latin-1: the bytes \xfc and \xe9 must come out as the characters that
    // the expected texts spell in UTF-8.
    r.Service = "Dial \xfc";
    r.GroupName = "Gr\xe9";
    // Above 100 on purpose: the row shows 103% and does not cap it.
    r.SitePercent = 103;
    writeLog({r, record(1, "a01")});
    open();

    struct Row {
        int index;
        bool selected;
        QColor fill;
    };
    const QColor base = list()->palette().color(QPalette::Base);
    // The same record drawn twice; only the fill may differ, and the texts stay black on both.
    for (const Row& row : {Row{0, true, QColor(170, 192, 234)}, Row{0, false, base}}) {
        RecordingDevice device;
        {
            // The inner block ends the painter before the recording is read and before the device
            // goes away.
            QPainter painter(&device);
            // A top of 32 instead of 0 shows that the row is drawn at the rectangle it is given.
            window->lstLogDrawItem(&painter, row.index, QRect(0, 32, 700, 16), row.selected);
        }
        const RecordingEngine& e = device.engine;
        ASSERT_EQ(e.fills.size(), 1);
        EXPECT_EQ(e.fills[0].first, QRectF(0, 32, 700, 16));
        EXPECT_EQ(e.fills[0].second, row.fill);

        // The 80% and -2 are not set above; they come with what record() fills in.
        const QList<QPair<int, QString>> expected = {
            {10, QStringLiteral("3/9/24")},
            {80, QStringLiteral("Saturday")},
            {160, QStringLiteral("9:14 AM")}, // "9:14:24 AM" without its seconds
            {220, QString::fromUtf8("Dial \xc3\xbc")},
            {350, QStringLiteral("56 kbit/s")}, // the log holds 56000
            {420, QStringLiteral("103%")},
            {500, QString::fromUtf8("Gr\xc3\xa9")},
            {580, QStringLiteral("80%")},
            {660, QStringLiteral("-2")},
        };
        ASSERT_EQ(e.texts.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(e.texts[i].at.x(), expected[i].first) << i;
            EXPECT_EQ(e.texts[i].text, expected[i].second) << i;
            EXPECT_EQ(e.texts[i].color, QColor(Qt::black)) << i;
            // On the row's top line: all on one baseline within the row.
            EXPECT_EQ(e.texts[i].at.y(), e.texts[0].at.y()) << i;
        }
        // The recorded y is the baseline, so it lies below the row's top at 32 and no lower than
        // its end at 48.
        EXPECT_GT(e.texts[0].at.y(), 32);
        EXPECT_LE(e.texts[0].at.y(), 48);
    }
    // A position with no record draws nothing.
    RecordingDevice device;
    {
        QPainter painter(&device);
        // The log holds two records, so index 2 is the first one past the end.
        window->lstLogDrawItem(&painter, 2, QRect(0, 0, 700, 16), false);
    }
    EXPECT_TRUE(device.engine.texts.isEmpty());
    EXPECT_TRUE(device.engine.fills.isEmpty());
}

// Rows are 16 pixels high, and a scroll paints the rows that come into view, not the whole log.
TEST_F(ReportTest, RowsAreSixteenPixelsAndOnlyVisibleRowsArePainted) {
    QList<TLogClass> records;
    for (int i = 0; i < 5000; ++i)
        records << record(i);
    writeLog(records);
    open();
    LogListView* view = list();
    // The second row is measured because its top also shows that no gap lies between rows.
    EXPECT_EQ(view->visualRect(view->model()->index(1, 0)).height(), LogRowDelegate::RowHeight);
    EXPECT_EQ(view->visualRect(view->model()->index(1, 0)).top(), LogRowDelegate::RowHeight);

    auto* delegate = qobject_cast<LogRowDelegate*>(view->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    // Two more than the whole rows that fit, for rows cut off at both edges. A view 100 pixels
    // high holds 6 whole rows, yet 1 pixel of one row, 6 whole rows and 3 pixels of another make
    // 8.
    const int visible = view->viewport()->height() / LogRowDelegate::RowHeight + 2;
    // Gets any pending first paint done, so that it is not counted in the first step.
    view->viewport()->repaint();
    for (int step = 0; step < 3; ++step) {
        const quint64 before = delegate->paintCount();
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + 1000);
        // repaint() paints at once, so the count is complete when it is read on the next line.
        view->viewport()->repaint();
        const quint64 painted = delegate->paintCount() - before;
        EXPECT_GT(painted, 0u);
        EXPECT_LE(painted, quint64(visible)) << "step " << step;
    }
}

// ---- help and about ----

TEST_F(ReportTest, TheHelpMenuOpensAboutAndQuickHelpOwnedByTheReport) {
    open();
    struct Case {
        const char* item;
        const char* window;
    };
    for (const Case& c : {Case{"itemAbout", "TfmAbout"}, Case{"itemHelp1", "TfmQuickHelp"}}) {
        QString shown;
        QWidget* owner = nullptr;
        // trigger() blocks while the dialog is open, so the dialog is examined and closed from a
        // timer that fires inside the dialog's own event loop.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window.get()) {
                poll.stop();
                shown = QString::fromLatin1(modal->metaObject()->className());
                owner = modal->parentWidget();
                // Queued, so the dialog closes only after this callback has returned. The slot is
                // called by name, which works for both dialogs without knowing their types.
                QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
            }
        });
        poll.start(5);
        control<QAction>(c.item)->trigger(); // returns when the window has been closed
        EXPECT_EQ(shown, QString::fromLatin1(c.window));
        EXPECT_EQ(owner, window.get());
        // Freed after closing.
        EXPECT_TRUE(window->findChildren<QDialog*>().isEmpty()) << c.item;
    }
    EXPECT_TRUE(window->isVisible());
}

TEST_F(ReportTest, FileCloseClosesTheWindow) {
    writeLog({record(1)});
    open();
    control<QAction>("itemClose")->trigger();
    EXPECT_FALSE(window->isVisible());
    // Closing also empties the log held in memory.
    EXPECT_EQ(log.RecordCount(), 0);
    // Closing again (the close box after File, Close) stores and writes nothing twice.
    const QByteArray placement = readFileBytes(placementPath());
    // Moved first, so that a second store would write other coordinates and show up in the
    // comparison.
    window->move(500, 500);
    window->close();
    EXPECT_EQ(readFileBytes(placementPath()), placement);
}

} // namespace
