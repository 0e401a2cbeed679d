// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/AnalysisRun.h"
#include "measure/ConnectionMonitor.h"
#include "measure/ResultDisplay.h"

#include "config/GroupsDialog.h"
#include "config/TweakDialog.h"
#include "data/Maker.h"
#include "look/About.h"
#include "look/QuickHelp.h"
#include "shell/WindowFixture.h"

#include <QAction>

#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <ostream>

namespace {

// Closes the next modal window as soon as it shows and remembers it.
class ModalCatcher : public QObject {
public:
    // Must be made before the window is opened, since opening blocks until the window closes; the
    // timer does its work from inside that window's event loop.
    ModalCatcher() {
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                // One window per catcher: without the stop, later ticks would find the same window
                // again and queue further rejects.
                m_poll.stop();
                caught = modal;
                // Class name and owner are copied while the window exists, since it may already be
                // gone when the opening call returns.
                className = QString::fromLatin1(modal->metaObject()->className());
                owner = modal->parentWidget();
                // Called by name because the window is known only as a QWidget, and queued so that
                // this timer callback has returned before the dialog starts to close.
                QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
            }
        });
        m_poll.start(5);
    }
    // Turns null by itself when the window is destroyed, which is how a test can tell that it was
    // freed.
    QPointer<QWidget> caught;
    QString className;
    // Stays null when the window had no parent; it is meant for comparing only.
    QWidget* owner = nullptr;

private:
    QTimer m_poll;
};

} // namespace

TEST(QuickHelp, ShowsTheFixedHelpTextReadOnly) {
    TfmQuickHelp help(nullptr);
    help.show();
    EXPECT_EQ(help.windowTitle(), QStringLiteral("Quorizer Quick Help"));
    EXPECT_EQ(help.size(), QSize(493, 493));
    // Equal limits mean that the user cannot resize the window.
    EXPECT_EQ(help.minimumSize(), help.maximumSize());

    auto* pages = help.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->geometry(), QRect(6, 6, 481, 453));
    ASSERT_EQ(pages->count(), 1);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("Help Me!"));

    auto* text = help.findChild<QTextEdit*>(QStringLiteral("editAbout"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(text->size(), QSize(405, 381));
    EXPECT_EQ(text->palette().color(QPalette::Base), QColor(192, 192, 192));
    EXPECT_EQ(text->font().pixelSize(), 13);

    // The 25 stored lines, each its own paragraph, blanks and empty lines included.
    const QStringList lines = TfmQuickHelp::HelpLines();
    // Checked with an ASSERT because the lines below read fixed positions up to 20 and then all
    // 25.
    ASSERT_EQ(lines.size(), 25);
    EXPECT_EQ(lines[0], QStringLiteral("Quorizer's Mission"));
    // A line of a single blank must stay as it is; trimming the text would lose it.
    EXPECT_EQ(lines[11], QStringLiteral(" "));
    EXPECT_EQ(lines[20],
              QStringLiteral("Start today, find out your ideal connection and stop wasting time!"));
    ASSERT_EQ(text->document()->blockCount(), 25);
    // Each line of the help is one text block, so block i must equal line i exactly; wrapping on
    // screen does not add blocks.
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(text->document()->findBlockByNumber(i).text(), lines[i]) << "line " << i + 1;
    }

    // Typing changes nothing.
    text->setFocus();
    // The key events are sent straight to the text field, so it is the read-only state that has to
    // stop them and not a lack of focus.
    typeText(text, QStringLiteral("xyz"));
    // Blocks are joined by a newline in the plain text, so this compares the whole text at once.
    EXPECT_EQ(text->toPlainText(), lines.join(QLatin1Char('\n')));

    auto* close = help.findChild<QPushButton*>(QStringLiteral("btnClose"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QStringLiteral("&Close"));
    // Sits just below the tab pages, which end at 6 + 453 = 459, and ends at 464 + 25 = 489 within
    // the height of 493.
    EXPECT_EQ(close->geometry(), QRect(220, 464, 75, 25));
}

TEST(About, ShowsNameVersionTaglineAndHomePage) {
    TfmAbout about(nullptr);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Quorizer"));
    EXPECT_EQ(about.size(), QSize(378, 309));
    // A label that is not found yields a text that matches no expectation, so the check fails with
    // a clear message instead of a crash.
    const auto label = [&](const char* name) {
        auto* found = about.findChild<QLabel*>(QString::fromLatin1(name));
        return found ? found->text() : QStringLiteral("<missing>");
    };
    EXPECT_EQ(label("lblProgram"), QStringLiteral("Quorizer"));
    EXPECT_EQ(label("lblVersion"), QStringLiteral("Version 1.0"));
    EXPECT_EQ(label("lblWhat"), QStringLiteral("Turbo charge your net connection"));
    EXPECT_EQ(label("lblQuorizer"), QStringLiteral("Quorizer"));
    // Compared with the constant and not with a literal, so a new address needs changing in one
    // place only.
    EXPECT_EQ(label("lblWeb"), QString::fromLatin1(Maker::HomePageUrl));
    auto* ok = about.findChild<QPushButton*>(QStringLiteral("OKButton"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->geometry(), QRect(280, 278, 89, 23));
}

namespace {

// One way to open a window: the click or menu trigger that does it, and the class name the opened
// window must report.
struct Opener {
    const char* label;
    std::function<void(TfmMain&)> open;
    const char* window;
};

void PrintTo(const Opener& c, std::ostream* out) {
    *out << c.label;
}

class OpenerTest : public WindowTest, public ::testing::WithParamInterface<Opener> {};

} // namespace

// Each opening creates a fresh window owned by the main window, shown modally and freed afterwards.
TEST_P(OpenerTest, OpensAFreshModalWindowEachTimeAndFreesIt) {
    open();
    // The second round shows that the command still works after the first window has been freed.
    for (int round = 0; round < 2; ++round) {
        ModalCatcher catcher;
        // Returns only once the catcher has closed the window, so the checks below see the
        // finished state.
        GetParam().open(*window);
        // If no modal window had shown, the name would be empty and this fails; without it the
        // null check below would pass for the wrong reason.
        EXPECT_EQ(catcher.className, QString::fromLatin1(GetParam().window)) << "round " << round;
        EXPECT_EQ(catcher.owner, window.get());
        // A window released by deleteLater is destroyed only when its deferred delete event is
        // delivered. Sending those events here makes the next check independent of when the event
        // loop would get to them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(catcher.caught.isNull()) << "freed after closing";
    }
}

// Help, About and the report can each be opened in two ways, and both must lead to the same window
// class.
INSTANTIATE_TEST_SUITE_P(
    Windows, OpenerTest,
    ::testing::Values(
        Opener{"HelpButton",
               [](TfmMain& w) { w.findChild<QToolButton*>(QStringLiteral("btnHelp"))->click(); },
               "TfmQuickHelp"},
        Opener{"QuickHelpItem",
               [](TfmMain& w) { w.findChild<QAction*>(QStringLiteral("itemQuickHelp"))->trigger(); },
               "TfmQuickHelp"},
        Opener{"AboutButton",
               [](TfmMain& w) { w.findChild<QToolButton*>(QStringLiteral("btnAbout"))->click(); },
               "TfmAbout"},
        Opener{"ReportButton",
               [](TfmMain& w) { w.findChild<QPushButton*>(QStringLiteral("btnReport"))->click(); },
               "TfmReport"},
        Opener{"ReportToolButton",
               [](TfmMain& w) { w.findChild<QToolButton*>(QStringLiteral("btnReport1"))->click(); },
               "TfmReport"},
        Opener{"TweakButton",
               [](TfmMain& w) { w.findChild<QPushButton*>(QStringLiteral("btnTweak"))->click(); },
               "TfmTweak"},
        Opener{"ConfigureButton",
               [](TfmMain& w) { w.findChild<QToolButton*>(QStringLiteral("btnConfigure"))->click(); },
               "TfmConfigure"},
        Opener{"AboutItem", [](TfmMain& w) { w.findChild<QAction*>(QStringLiteral("itemAbout"))->trigger(); },
               "TfmAbout"}),
    [](const auto& tested) { return std::string(tested.param.label); });

namespace {

struct CentredCase {
    const char* label;
    // Gives a new window that has the owner as its parent; the test takes it over and deletes it.
    std::function<QWidget*(QWidget* owner)> create;
};

void PrintTo(const CentredCase& c, std::ostream* out) {
    *out << c.label;
}

class CentredTest : public ::testing::TestWithParam<CentredCase> {};

} // namespace

// Centred on the screen, wherever the opening window stands.
TEST_P(CentredTest, OpensCentredOnTheScreen) {
    // This test does not use the window fixture, so it needs a temporary working directory of its
    // own for whatever files the windows look for.
    TempCwd cwd;
    QWidget owner;
    // Small and in the corner, with its centre near (60, 45): a window centred on its owner
    // instead of the screen would miss by far.
    owner.setGeometry(0, 0, 120, 90);
    owner.show();
    // Declared after the owner and therefore destroyed first. It then leaves the owner's list of
    // children, so it is not deleted twice.
    std::unique_ptr<QWidget> window(GetParam().create(&owner));
    window->show();
    const QPoint centre = window->geometry().center();
    // Measured against the full screen and not the area left free by panels.
    const QPoint offset = centre - window->screen()->geometry().center();
    // The window system may add its frame around the centred window.
    EXPECT_LE(offset.manhattanLength(), 8) << "centre " << centre.x() << "," << centre.y();
}

INSTANTIATE_TEST_SUITE_P(Windows, CentredTest,
                         ::testing::Values(CentredCase{"QuickHelp",
                                                       [](QWidget* o) -> QWidget* {
                                                           return new TfmQuickHelp(o);
                                                       }},
                                           CentredCase{"About",
                                                       [](QWidget* o) -> QWidget* {
                                                           return new TfmAbout(o);
                                                       }},
                                           CentredCase{"Tweak",
                                                       [](QWidget* o) -> QWidget* {
                                                           return new TfmTweak(o);
                                                       }},
                                           CentredCase{"Groups",
                                                       [](QWidget* o) -> QWidget* {
                                                           return new TfmGroups(o);
                                                       }}),
                         [](const auto& tested) { return std::string(tested.param.label); });
