// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/AnalysisRun.h"
#include "measure/ConnectionMonitor.h"
#include "measure/ResultDisplay.h"

#include "data/Maker.h"
#include "look/About.h"
#include "shell/WindowFixture.h"
#include "support/FakeOpener.h"

#include <QAction>

#include <QCursor>
#include <QPushButton>
#include <QToolButton>
#include <ostream>

#include <optional>

namespace {

const QString home = QString::fromLatin1(Maker::HomePageUrl);
const QString question =
    QStringLiteral("Your Web Browser could not be found.\rWould you like to locate the file yourself?");

struct BrowserCase {
    const char* label;
    bool opened;                              // the desktop took the address
    std::optional<Dialogs::MsgResult> answer; // to the question, when asked
    std::optional<QString> located;           // the open dialog: a program, or empty for cancelled
};

void PrintTo(const BrowserCase& c, std::ostream* out) {
    *out << c.label;
}

class OpenURLTest : public WindowTest, public ::testing::WithParamInterface<BrowserCase> {};

QList<ShellCall::Kind> kinds(const QList<ShellCall>& calls) {
    QList<ShellCall::Kind> result;
    for (const ShellCall& call : calls) {
        result << call.kind;
    }
    return result;
}

} // namespace

// When the desktop cannot open the address, the user may locate the browser, which then gets the
// address as its one argument; declining or cancelling changes nothing.
TEST_P(OpenURLTest, AsksToLocateTheBrowserOnlyWhenTheDesktopFails) {
    const BrowserCase& c = GetParam();
    open();
    shell.queueOpenURLResult(c.opened);
    if (c.answer) {
        dialogs.answerMessage(*c.answer);
    }
    if (c.located) {
        c.located->isEmpty() ? dialogs.cancelFile() : dialogs.answerFile(*c.located);
    }

    window->itemQuorizerWebClick();

    QList<ShellCall::Kind> expectedCalls{ShellCall::Kind::OpenURL};
    if (c.located && !c.located->isEmpty()) {
        expectedCalls << ShellCall::Kind::StartProgram;
    }
    EXPECT_EQ(kinds(shell.calls()), expectedCalls);
    EXPECT_EQ(shell.calls().first().target, home);
    if (expectedCalls.size() == 2) {
        EXPECT_EQ(shell.calls().last().target, *c.located);
        EXPECT_EQ(shell.calls().last().args, QStringList{home});
    }

    ASSERT_EQ(dialogs.count(), int(c.answer.has_value()) + int(c.located.has_value()));
    if (c.answer) {
        const ShownDialog& box = dialogs.shown().first();
        EXPECT_EQ(box.type, ShownDialog::Type::Message);
        EXPECT_EQ(box.text, question);
        EXPECT_EQ(box.kind, Dialogs::MsgKind::Information);
        EXPECT_EQ(box.buttons, Dialogs::MsgButtons::OKCancel);
    }
    if (c.located) {
        EXPECT_EQ(dialogs.last().type, ShownDialog::Type::OpenFile);
        EXPECT_EQ(dialogs.last().title, QStringLiteral("Locate Web Browser"));
    }
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Links, OpenURLTest,
    ::testing::Values(BrowserCase{"DesktopOpensIt", true, std::nullopt, std::nullopt},
                      BrowserCase{"QuestionCancelled", false, Dialogs::MsgResult::Cancel, std::nullopt},
                      BrowserCase{"OpenDialogCancelled", false, Dialogs::MsgResult::OK, QString()},
                      BrowserCase{"BrowserLocated", false, Dialogs::MsgResult::OK,
                                  QStringLiteral("/opt/my browser/run it")}),
    [](const auto& tested) { return std::string(tested.param.label); });

// Every web command opens the home page; the about box's link opens the text it shows.
TEST_F(WindowTest, EveryWebCommandOpensTheHomePage) {
    open();
    control<QToolButton>("btnWeb")->click();
    control<QToolButton>("btnHome")->click();
    control<QAction>("itemQuorizerWeb")->trigger();
    TfmAbout about(window.get());
    about.lblWebClick();

    ASSERT_EQ(shell.calls().size(), 4);
    for (const ShellCall& call : shell.calls()) {
        EXPECT_EQ(call.kind, ShellCall::Kind::OpenURL);
        EXPECT_EQ(call.target, home);
    }
    EXPECT_EQ(dialogs.count(), 0);
}

// A click on the mail label writes to exactly its caption; the hand pointer stays over other controls
// until the pointer passes over the window's own surface.
TEST_F(WindowTest, TheMailLabelSendsToItsCaptionAndShowsTheHand) {
    open();
    QLabel* mail = control<QLabel>("lblMail");
    QWidget* client = window->centralWidget();

    moveMouse(mail, mail->rect().center());
    EXPECT_EQ(Links::CurrentProgramPointer(), Links::ProgramPointer::Hand);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);

    QWidget* report = control("btnReport");
    moveMouse(report, report->rect().center());
    EXPECT_EQ(Links::CurrentProgramPointer(), Links::ProgramPointer::Hand);

    const QPoint bareSurface(30, 200); // left of the panels, below the picture
    ASSERT_EQ(client->childAt(bareSurface), nullptr);
    moveMouse(client, bareSurface);
    EXPECT_EQ(Links::CurrentProgramPointer(), Links::ProgramPointer::Default);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    Controls::click(mail, mail->rect().center());
    ASSERT_EQ(shell.calls().size(), 1);
    EXPECT_EQ(shell.calls()[0].kind, ShellCall::Kind::SendMailTo);
    EXPECT_EQ(shell.calls()[0].target, mail->text());
    EXPECT_EQ(mail->text(), QString::fromLatin1(Maker::IdeasAddress));
}

namespace {

// With the real shell: an xdg-open that exists but fails makes the program offer to locate the browser;
// one that succeeds asks nothing.
TEST(LinksDesktopTest, AFailingOpenerAsksToLocateTheBrowser) {
    for (const auto& [exitCode, asked] : {std::pair{4, true}, std::pair{3, true}, std::pair{0, false}}) {
        FakeOpener opener(exitCode);
        DialogRecorder dialogs([](const QString& fault) { ADD_FAILURE() << fault.toStdString(); });
        if (asked) {
            dialogs.answerMessage(Dialogs::MsgResult::Cancel);
        }
        Links::OpenURL(nullptr, home);
        EXPECT_EQ(opener.addresses(), QStringList{home}) << exitCode;
        ASSERT_EQ(dialogs.count(), int(asked)) << exitCode;
        if (asked) {
            EXPECT_EQ(dialogs.shown().first().text, question);
            EXPECT_EQ(dialogs.shown().first().kind, Dialogs::MsgKind::Information);
            EXPECT_EQ(dialogs.shown().first().buttons, Dialogs::MsgButtons::OKCancel);
        }
    }
}

} // namespace
