// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/AnalysisRun.h"
#include "measure/ConnectionMonitor.h"
#include "measure/ResultDisplay.h"

#include "look/Fonts.h"
#include "look/Pictures.h"
#include "shell/WindowFixture.h"

#include <QFile>
#include <QFontInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>

namespace {

// Adds nothing to WindowTest and only groups the tests under one name. Each test calls open()
// first and then reads the live window, mostly through control(name), so a renamed widget breaks
// the tables below as well as the lookups in the test bodies. GoogleTest builds a new fixture
// object for each test, so no window state carries over from one to the next.
class MainWindowTest : public WindowTest {};

// The name is what control() looks the widget up by, and geometry is compared with pos() and
// size(). Only the width decides which size check applies: {69, 39, 0, 0} pins the corner at 69,
// 39 and asks that the text fit, while {6, 40, 54, 43} pins both corner and size.
struct Place {
    const char* name;
    QRect geometry; // relative to the control's parent; width or height 0: sized to its text
};

// The three centre panels take turns in one spot. pnlDownload and pnlPerformance have the same
// rectangle, and pnlInstructions starts two pixels lower but ends on the same line: 129 + 129 and
// 131 + 127 both give 258. Moving one of them means moving the others too.
const Place places[] = {
    {"CoolBar1", {0, 0, 365, 30}},
    {"toolBarButtons", {9, 0, 348, 27}},
    {"imgRAS", {6, 40, 54, 43}},
    {"lblQuorizer", {9, 87, 52, 13}},
    {"lblQuorBold", {69, 39, 0, 0}},
    {"pnlInfo", {70, 57, 283, 61}},
    {"lnlInfoa1", {0, 0, 0, 0}},
    {"lblInfoa2", {0, 15, 0, 0}},
    {"lblInfoa3", {0, 30, 0, 0}},
    {"lblInfoa4", {0, 45, 0, 0}},
    {"pnlSep1", {69, 124, 285, 2}},
    {"pnlInstructions", {68, 131, 285, 127}},
    {"Panel1", {0, 6, 99, 113}},
    {"Image1", {10, 10, 79, 93}},
    {"lblSmile", {108, 3, 0, 0}},
    {"lblWorksforall", {108, 20, 0, 0}},
    {"lblTips", {108, 35, 0, 0}},
    {"lblInfo2", {107, 56, 167, 65}},
    {"pnlDownload", {68, 129, 285, 129}},
    {"lblDowntest", {2, 6, 0, 0}},
    {"lblFilePc", {140, 6, 0, 0}},
    {"pnlBar", {0, 26, 285, 40}},
    {"pbDownload", {1, 1, 283, 38}},
    {"lblTicks", {2, 67, 282, 11}},
    {"imgSmileDownload", {3, 78, 54, 43}},
    {"lblDownloading", {64, 82, 217, 43}},
    {"pnlPerformance", {68, 129, 285, 129}},
    {"lblPerPc", {2, 6, 0, 0}},
    {"pnlBarPerf", {0, 26, 285, 40}},
    {"pbPerformance", {1, 1, 283, 38}},
    {"Label1", {2, 67, 282, 11}},
    {"imgPerf", {3, 78, 54, 43}},
    {"lblAdvice", {64, 82, 211, 43}},
    {"btnAnalyse", {73, 267, 138, 25}},
    {"btnReport", {216, 267, 138, 25}},
    {"pnlSep2", {69, 301, 285, 2}},
    {"lblThanks", {70, 314, 282, 29}},
    {"lblMail", {131, 346, 0, 0}},
    {"pnlSep3", {69, 372, 285, 2}},
    {"btnTweak", {73, 385, 138, 25}},
    {"btnClose", {216, 385, 138, 25}},
};

// The gaps are uneven, 28, 31, 29 and 28 spaces, and the labels are compared character by
// character, so a single space more or less fails both lblTicks and Label1. It has to stay above
// looks, which copies it while the file's globals are initialised in order of declaration.
const QString ticks = QStringLiteral("0") + QString(28, QLatin1Char(' ')) + QStringLiteral("25") +
                      QString(31, QLatin1Char(' ')) + QStringLiteral("50") + QString(29, QLatin1Char(' ')) +
                      QStringLiteral("75") + QString(28, QLatin1Char(' ')) + QStringLiteral("100");

// A null text means the row checks only the font. Null is not the same as empty here: an empty but
// non-null string would still be compared.
struct Look {
    const char* name;
    QString text;
    const char* family;
    int pixels;
    bool bold;
};

// lblFilePc and lblPerPc carry a null text because their captions are percentages that depend on a
// run. Button texts keep the ampersand that marks the shortcut letter, since text() returns it
// too.
const Look looks[] = {
    {"lblQuorizer", QStringLiteral("Quorizer"), Fonts::SmallFonts, 9, true},
    {"lblQuorBold", QStringLiteral("Quorize your internet connection today!"), Fonts::MsSansSerif, 11, true},
    {"lnlInfoa1", QStringLiteral("- Turbo-charge your virtual web journey with Quorizer "), Fonts::Tahoma, 11,
     false},
    {"lblInfoa2", QStringLiteral("- Instantly chart your internet connection performance"), Fonts::Tahoma, 11,
     false},
    {"lblInfoa3", QStringLiteral("- Tweak your dialup internet settings for extra speed"), Fonts::Tahoma, 11,
     false},
    {"lblInfoa4", QStringLiteral("- Optimize your Internet Service Provider connection"), Fonts::Tahoma, 11,
     false},
    {"lblSmile", QStringLiteral("Better connection information."), Fonts::MsSansSerif, 11, true},
    {"lblWorksforall", QStringLiteral("- works with all connection types"), Fonts::Tahoma, 11, false},
    {"lblTips", QStringLiteral("- offers handy tips and advice"), Fonts::Tahoma, 11, false},
    {"lblInfo2",
     QStringLiteral(
         "Click the analyze button and watch Quorizer travel a five continent web journey in search "
         "of the very best internet connection performance."),
     Fonts::Tahoma, 11, false},
    {"lblDowntest", QStringLiteral("Downloading test file..."), Fonts::MsSansSerif, 11, true},
    {"lblFilePc", QString(), Fonts::MsSansSerif, 11, true},
    {"lblTicks", ticks, Fonts::SmallFonts, 9, false},
    {"lblDownloading",
     QStringLiteral("I'm downloading so don't touch that dial.  And remember, to get an accurate measure, I "
                    "need exclusive bandwidth access."),
     Fonts::Tahoma, 11, false},
    {"lblPerPc", QString(), Fonts::MsSansSerif, 11, true},
    {"Label1", ticks, Fonts::SmallFonts, 9, false},
    {"lblMail", QStringLiteral("ideas@quorizer.com"), Fonts::Tahoma, 13, true},
    {"btnAnalyse", QStringLiteral("&Quorize"), Fonts::MsSansSerif, 11, true},
    {"btnReport", QStringLiteral("&Report"), Fonts::Tahoma, 11, false},
    {"btnTweak", QStringLiteral("&Tweak"), Fonts::Tahoma, 11, false},
    {"btnClose", QStringLiteral("&Close"), Fonts::Tahoma, 11, false},
};

// image is the number handed to Pictures::ToolbarImage, and left is the button's x within its
// parent; the y and the size are the same for each button and stand in the test.
struct Tool {
    const char* name;
    const char* hint;
    int image;
    int left;
};

// Buttons are 23 pixels wide and touch, except where an 8 pixel separator stands between them: 69
// + 23 + 8 = 100 for btnReport1, and 100 + 23 + 8 = 131 for btnAbout.
const Tool tools[] = {
    {"btnWeb", "Quorizer Web", 7, 0},
    {"btnHome", "Home", 22, 23},
    {"btnDisconnect", "Disconnect", 16, 46},
    {"btnConfigure", "Configure Quorizer", 8, 69},
    {"btnReport1", "Report", 13, 100},
    {"btnAbout", "About", 18, 131},
    {"btnHelp", "Help", 5, 154},
};

// One font file stands for the whole set. Where it is absent, the check of the font that really
// draws is skipped, because Qt would then be free to pick a substitute.
bool wineFontsInstalled() {
    return QFile::exists(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));
}

// QLabel and QAbstractButton each have their own text() with no common base that declares it,
// hence the two casts. Other widgets, and a null pointer, give a null string.
QString textOf(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return button->text();
    }
    return {};
}

// A separator has no text to compare, so it is listed as a dash and its object name, such as
// "-N1". That lets one list comparison check the entries, their order and where the separators
// stand.
QStringList actionTexts(const QList<QAction*>& actions) {
    QStringList texts;
    for (QAction* action : actions) {
        texts << (action->isSeparator() ? QStringLiteral("-") + action->objectName() : action->text());
    }
    return texts;
}

} // namespace

TEST_F(MainWindowTest, StartsShowingOnlyTheInstructionsWithQuorizeFocused) {
    open();
    // Keyboard focus exists only in an active window. Without this, QApplication::focusWidget()
    // could be null, and the Tab loop below calls through it.
    ASSERT_TRUE(showActive(window.get()));

    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quorizer "));
    EXPECT_EQ(window->trayicon().ToolTip(), QStringLiteral("Quorizer"));
    EXPECT_TRUE(window->trayicon().Active());
    EXPECT_TRUE(control("pnlInstructions")->isVisible());
    EXPECT_FALSE(control("pnlDownload")->isVisible());
    EXPECT_FALSE(control("pnlPerformance")->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), control("btnAnalyse"));

    // Fixed client area, neither resizable nor maximisable.
    EXPECT_EQ(window->centralWidget()->size(), QSize(365, 422));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    // Equal minimum and maximum sizes make Qt clamp any resize, so asking for 600 by 600 must
    // leave the client area as it was.
    window->resize(600, 600);
    EXPECT_EQ(window->centralWidget()->size(), QSize(365, 422));

    // Tab follows the buttons as they stand: btnAnalyse, btnReport, btnTweak, btnClose and round again.
    QStringList order;
    // The name is noted before Tab is pressed, so four buttons need five rounds: the fifth entry
    // proves that focus has wrapped back to btnAnalyse.
    for (int i = 0; i < 5; ++i) {
        order << QApplication::focusWidget()->objectName();
        pressKey(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order, (QStringList{"btnAnalyse", "btnReport", "btnTweak", "btnClose", "btnAnalyse"}));
}

TEST_F(MainWindowTest, ControlsSitWhereTheLayoutPutsThem) {
    open();
    for (const Place& p : places) {
        QWidget* widget = control(p.name);
        // A row whose widget is not found is passed over, so that the rest of the table is still
        // checked in the same run.
        if (!widget) {
            continue;
        }
        EXPECT_EQ(widget->pos(), p.geometry.topLeft()) << p.name;
        if (p.geometry.width() > 0) {
            EXPECT_EQ(widget->size(), p.geometry.size()) << p.name;
        } else {
            // Sized to its text: the whole text shows.
            EXPECT_GE(widget->width(), widget->sizeHint().width()) << p.name;
        }
    }
}

TEST_F(MainWindowTest, TextsAndFontsAreTheWindowsOwn) {
    open();
    // Tahoma 11 for every control that names no other font.
    EXPECT_EQ(window->font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(window->font().pixelSize(), 11);
    EXPECT_EQ(control("lblWorksforall")->toolTip(), QStringLiteral("modem, cable, DSL, even T1"));
    for (const Look& look : looks) {
        QWidget* widget = control(look.name);
        if (!widget) {
            continue;
        }
        // Skips the text check only for rows that leave the text null.
        if (!look.text.isNull()) {
            EXPECT_EQ(textOf(widget), look.text) << look.name;
        }
        // This is the family asked for, which holds even on a machine without the font; what Qt
        // really resolved it to is checked through QFontInfo below.
        EXPECT_EQ(widget->font().family(), QString::fromLatin1(look.family)) << look.name;
        // pixelSize() gives -1 for a font set in points, so this also fails if the size was given
        // in the wrong unit.
        EXPECT_EQ(widget->font().pixelSize(), look.pixels) << look.name;
        EXPECT_EQ(widget->font().bold(), look.bold) << look.name;
        if (wineFontsInstalled()) {
            // The named font itself draws, not a substitute.
            EXPECT_EQ(QFontInfo(widget->font()).family(), QString::fromLatin1(look.family)) << look.name;
        }
    }
    const auto colour = [&](const char* name) {
        return control(name)->palette().color(QPalette::WindowText);
    };
    EXPECT_EQ(colour("lblMail"), QColor(0, 0, 255));
    EXPECT_EQ(colour("lblDowntest"), QColor(0, 0, 255));
    EXPECT_EQ(colour("lblFilePc"), QColor(0, 0, 255));
    EXPECT_EQ(colour("lblPerPc"), QColor(0, 128, 0));
}

TEST_F(MainWindowTest, ToolBarAndMenusOfferEveryCommand) {
    open();
    for (const Tool& t : tools) {
        auto* tool = control<QToolButton>(t.name);
        if (!tool) {
            continue;
        }
        EXPECT_EQ(tool->toolTip(), QString::fromLatin1(t.hint)) << t.name;
        EXPECT_EQ(tool->geometry(), QRect(t.left, 2, 23, 23)) << t.name;
        // QImage counts images of different formats as unequal even when they look alike, so both
        // sides are brought to ARGB32 first.
        EXPECT_EQ(tool->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
                  Pictures::ToolbarImage(t.image).toImage().convertToFormat(QImage::Format_ARGB32))
            << t.name << " shows image " << t.image;
    }
    // Each separator fills the gap between two buttons exactly: 69 + 23 = 92 and 92 + 8 = 100,
    // then 100 + 23 = 123 and 123 + 8 = 131.
    EXPECT_EQ(control("btnSeparator5")->geometry(), QRect(92, 2, 8, 23));
    EXPECT_EQ(control("btnSeparator3")->geometry(), QRect(123, 2, 8, 23));

    QStringList menus;
    for (QAction* menu : window->menuBar()->actions()) {
        menus << menu->text();
    }
    EXPECT_EQ(menus, (QStringList{"&File", "&Help"}));
    EXPECT_EQ(actionTexts(window->findChild<QMenu*>(QStringLiteral("menuFile"))->actions()),
              (QStringList{"&Configure Quorizer...", "&Disconnect", "&Quorizer Web...", "-N1", "E&xit"}));
    EXPECT_EQ(actionTexts(window->findChild<QMenu*>(QStringLiteral("menuHelp"))->actions()),
              (QStringList{"&About...", "&Quick Help..."}));

    EXPECT_EQ(actionTexts(window->popTray().actions()),
              (QStringList{"&Show Quorizer", "-itemBreak", "E&xit Quorizer"}));
    EXPECT_EQ(window->popTray().defaultAction(), &window->itemShow());
    EXPECT_TRUE(window->itemShow().font().bold());
    EXPECT_EQ(window->trayicon().PopupMenu(), &window->popTray());
}

TEST_F(MainWindowTest, ShowPanelShowsExactlyOneCentrePanel) {
    open();
    // Only 1 and 2 name a panel of their own. Any other number tried here, including a negative
    // one, must fall back to the instructions.
    const struct {
        int kind;
        const char* visible;
    } cases[] = {{1, "pnlDownload"},     {2, "pnlPerformance"},    {0, "pnlInstructions"},
                 {3, "pnlInstructions"}, {255, "pnlInstructions"}, {-1, "pnlInstructions"}};
    // The cases run on one window, so each call must also hide what the previous one showed; going
    // from 1 to 2, for instance, has to take pnlDownload away.
    for (const auto& c : cases) {
        window->ShowPanel(c.kind);
        for (const char* panel : {"pnlInstructions", "pnlDownload", "pnlPerformance"}) {
            // isVisible() is true only if the parents are shown as well, so the window must
            // already be up after open(). qstrcmp gives 0 for equal names.
            EXPECT_EQ(control(panel)->isVisible(), qstrcmp(panel, c.visible) == 0) << c.kind << " " << panel;
        }
    }
}
