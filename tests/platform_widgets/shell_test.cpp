// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/Shell.h"
#include "platform/widgets/ShellRecorder.h"

#include "support/FakeOpener.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

#include <ostream>

namespace {

// While the recorder exists, the Shell functions answer from its scripts and log their calls. It
// must therefore be created before the first call.
TEST(ShellRecorderTest, RecordsEachCallAndGivesTheScriptedResults) {
    ShellRecorder recorder;
    // Results are scripted per function. The second OpenURL below succeeds although a false for
    // StartProgram is still waiting, and that false is used by the first StartProgram.
    recorder.queueOpenURLResult(false);
    recorder.queueStartProgramResult(false);
    EXPECT_FALSE(Shell::OpenURL(QStringLiteral("http://www.quorizer.com")));
    EXPECT_TRUE(Shell::OpenURL(QStringLiteral("http://www.quorizer.com/2"))); // nothing scripted: success
    Shell::SendMailTo(QStringLiteral("ideas@quorizer.com"));
    EXPECT_FALSE(
        Shell::StartProgram(QStringLiteral("/usr/bin/browser"), {QStringLiteral("http://www.quorizer.com")}));
    EXPECT_TRUE(Shell::StartProgram(QStringLiteral("/usr/bin/browser"), {}));

    // The calls are expected in one list in the order made, whichever function was called.
    // SendMailTo and OpenURL leave the argument list empty.
    const struct {
        ShellCall::Kind kind;
        const char* target;
        QStringList args;
    } expected[] = {
        {ShellCall::Kind::OpenURL, "http://www.quorizer.com", {}},
        {ShellCall::Kind::OpenURL, "http://www.quorizer.com/2", {}},
        {ShellCall::Kind::SendMailTo, "ideas@quorizer.com", {}},
        {ShellCall::Kind::StartProgram, "/usr/bin/browser", {QStringLiteral("http://www.quorizer.com")}},
        {ShellCall::Kind::StartProgram, "/usr/bin/browser", {}}};
    // An ASSERT, because the loop indexes calls() by the expected count and would run past the end
    // of a shorter list.
    ASSERT_EQ(std::size(expected), size_t(recorder.calls().size()));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(expected[i].kind, recorder.calls()[qsizetype(i)].kind) << i;
        EXPECT_EQ(QString::fromUtf8(expected[i].target), recorder.calls()[qsizetype(i)].target) << i;
        EXPECT_EQ(expected[i].args, recorder.calls()[qsizetype(i)].args) << i;
    }
}

// Takes the addresses that the desktop would otherwise hand to a browser or mail program.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    // QDesktopServices finds this by the name "open" given in SetUp. It must stay an invokable
    // slot, which is why the class needs Q_OBJECT and the moc include further down.
    void open(const QUrl& url) { urls.append(url); }
};

// Routes http and mailto addresses to the catcher for the length of one test, so nothing is
// launched.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
    }
    void TearDown() override {
        // The handlers are registered for the whole process while the catcher dies with the
        // fixture. Left in place, they would point at a destroyed object in later tests.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    }
    UrlCatcher catcher;
};

// Accepted addresses must reach the handler exactly once; refused ones must give false and not
// reach it. The space in the second row is tolerated, while the unclosed bracket in the last makes
// the address invalid.
TEST_F(ShellTest, OpenURLHandsValidAddressesToTheDesktop) {
    const struct {
        const char* address;
        bool opened;
    } table[] = {{"http://www.quorizer.com", true},
                 {"http://127.0.0.1:8080/a b?x=1", true},
                 {"", false},
                 {"www.quorizer.com", false}, // no scheme: nothing would know what to do with it
                 {"http://[::1", false}};
    for (const auto& row : table) {
        // The catcher is shared by the rows, so the count has to start from zero for each.
        catcher.urls.clear();
        const QString address = QString::fromUtf8(row.address);
        EXPECT_EQ(row.opened, Shell::OpenURL(address)) << row.address;
        if (row.opened) {
            ASSERT_EQ(1, catcher.urls.size()) << row.address;
            // Compared as QUrl, so it does not matter how the space is encoded when printed.
            EXPECT_EQ(QUrl(address), catcher.urls.first());
        } else {
            EXPECT_TRUE(catcher.urls.isEmpty()) << row.address;
        }
    }
}

TEST_F(ShellTest, SendMailToOpensMailtoAndTheAddressAlone) {
    // The second address has a plus sign, which must arrive as it is. The whole text is compared,
    // so an added subject or other query would fail.
    for (const char* address : {"ideas@quorizer.com", "sites+new@quorizer.com"}) {
        catcher.urls.clear();
        Shell::SendMailTo(QString::fromUtf8(address));
        ASSERT_EQ(1, catcher.urls.size());
        EXPECT_EQ(QStringLiteral("mailto:") + QString::fromUtf8(address), catcher.urls.first().toString());
    }
}

TEST(ShellStartProgramTest, HandsEachArgumentOverWholeWithoutAShell) {
    TempCwd dir;
    // A shell would split this at the spaces, run the part after the semicolon, expand $(...) and
    // drop the quotes. Handed over whole, it is simply one odd file name.
    const QString odd = QStringLiteral("a b; touch injected $(touch subst) 'q'");
    ASSERT_TRUE(Shell::StartProgram(QStringLiteral("/usr/bin/touch"), {dir.filePath(odd)}));
    QDeadlineTimer deadline(30000);
    // StartProgram does not promise that the program has finished, so the file is awaited for up
    // to 30 seconds in steps of 10 ms.
    while (!QFileInfo::exists(dir.filePath(odd)) && !deadline.hasExpired()) {
        QThread::msleep(10);
    }
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(odd)));
    // Exactly one file may exist: a part of the name treated as a command or a separate argument
    // could leave another, such as "injected" or "subst".
    EXPECT_EQ(QStringList({odd}), QDir(dir.path()).entryList(QDir::Files));
}

TEST(ShellStartProgramTest, AProgramThatCannotStartGivesFalse) {
    EXPECT_FALSE(Shell::StartProgram(QStringLiteral("/nonexistent/browser"), {QStringLiteral("http://x")}));
    EXPECT_FALSE(Shell::StartProgram(QString(), {}));
}

} // namespace

#include "shell_test.moc"

namespace {

struct OpenerCase {
    const char* name;
    int exitCode;
    bool opened;
};

void PrintTo(const OpenerCase& c, std::ostream* os) {
    *os << c.name;
}

class OpenerTest : public ::testing::TestWithParam<OpenerCase> {};

// xdg-open exists but fails (no browser, or the browser failed to start): the address was not taken.
TEST_P(OpenerTest, OpenURLGivesWhatTheDesktopsOpenerAnswered) {
    FakeOpener opener(GetParam().exitCode);
    const QString address = QStringLiteral("http://www.quorizer.com/a b?x=1");
    EXPECT_EQ(GetParam().opened, Shell::OpenURL(address));
    // One entry means one call, and the address arrives as written, with its space not turned into
    // %20.
    EXPECT_EQ(QStringList{address}, opener.addresses());
}

// Only exit code 0 counts as opened; the three failure codes give the same false.
INSTANTIATE_TEST_SUITE_P(Shell, OpenerTest,
                         ::testing::Values(OpenerCase{"Opened", 0, true}, OpenerCase{"SyntaxError", 1, false},
                                           OpenerCase{"NoBrowserFound", 3, false},
                                           OpenerCase{"ActionFailed", 4, false}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST(OpenerTest, AnInvalidAddressIsNotHandedOver) {
    // This opener would report success, so the false below must come from the address check and
    // not from the opener.
    FakeOpener opener(0);
    EXPECT_FALSE(Shell::OpenURL(QStringLiteral("www.quorizer.com")));
    EXPECT_TRUE(opener.addresses().isEmpty());
}

} // namespace
