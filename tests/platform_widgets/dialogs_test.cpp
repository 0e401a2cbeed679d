// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Errors.h"
#include "platform/widgets/DialogRecorder.h"
#include "platform/widgets/Dialogs.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <functional>
#include <optional>

using namespace Dialogs;

namespace {

// Checks what the dialog functions say and answer. Display text and titles are compared directly.
// The other tests work through a DialogRecorder: they queue answers where a dialog needs one, call
// the dialog function, then compare its result, the ShownDialog entries the recorder kept and the
// faults it reported. No call is handed the recorder, so it must exist before the first dialog is
// shown, and answers must be queued before the dialog that takes them. The last test leaves out
// the fault handler and expects the process to die.
struct DisplayCase {
    const char* given;
    const char* shown;
};

class DisplayTextTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayTextTest, EachLineEndBecomesOneBreak) {
    EXPECT_EQ(QString::fromUtf8(GetParam().shown), DisplayText(QString::fromUtf8(GetParam().given)));
}

// A CR and an LF side by side, in either order, make one break, while two equal characters make
// two. Pairs are taken from the left: "\n\r\n\r" is LF CR twice and gives two breaks, and "\r\n\r"
// is CR LF followed by a lone CR, also two. Replacing each character on its own would double the
// breaks of every pair.
INSTANTIATE_TEST_SUITE_P(Dialogs, DisplayTextTest,
                         ::testing::Values(DisplayCase{"no break", "no break"}, DisplayCase{"a\rb", "a\nb"},
                                           DisplayCase{"a\nb", "a\nb"}, DisplayCase{"a\r\nb", "a\nb"},
                                           DisplayCase{"a\n\rb", "a\nb"},
                                           DisplayCase{"following\n\rmessage:\n\r\n\rNot Found",
                                                       "following\nmessage:\n\nNot Found"},
                                           DisplayCase{"a\r\rb", "a\n\nb"}, DisplayCase{"a\n\nb", "a\n\nb"},
                                           DisplayCase{"a\r\n\r\nb", "a\n\nb"}, DisplayCase{"\r\n\r", "\n\n"},
                                           DisplayCase{"end\r", "end\n"}));

TEST(DialogsTest, TitlesFollowTheKind) {
    // The title is not always the name of the kind: Confirmation gives "Confirm", and Plain gives
    // the application's own title.
    const std::pair<MsgKind, const char*> table[] = {{MsgKind::Information, "Information"},
                                                     {MsgKind::Warning, "Warning"},
                                                     {MsgKind::Confirmation, "Confirm"},
                                                     {MsgKind::Error, "Error"},
                                                     {MsgKind::Plain, "Quorizer"}};
    for (const auto& [kind, title] : table) {
        EXPECT_EQ(QString::fromUtf8(title), DefaultTitle(kind));
    }
    EXPECT_EQ(QStringLiteral("Quorizer"), ApplicationTitle());
}

// Collects the recorder's fault reports instead of ending the test program.
class RecorderTest : public ::testing::Test {
protected:
    // Must stay declared before recorder: the handler appends to this list, and members are
    // destroyed in reverse order, so the list outlives the recorder that may still call it.
    QStringList faults;
    // The handler returns, so the dialog call carries on after a fault and gives its declining
    // answer, which the tests can then compare.
    DialogRecorder recorder{[this](const QString& fault) {
        faults.append(fault);
    }};
};

// One box and what must be recorded of it. The call is kept as a function, not as its result,
// because the box may only be shown inside the test body, once the recorder exists and the answer
// is queued.
struct MessageCase {
    const char* name;
    std::function<MsgResult()> show; // shows one box through the facade
    // Empty for boxes that have only an OK button, which need no answer. ShowMessageIsPlain queues
    // an OK all the same, to show that such a box uses up an answer that is waiting.
    std::optional<MsgResult> queued;
    const char* title;
    MsgKind kind;
    MsgButtons buttons;
    MsgResult result;
};

// Names the case in test listings.
void PrintTo(const MessageCase& c, std::ostream* os) {
    *os << c.name;
}

// The lone CR matters: DisplayText would turn it into an LF, so a recorder that kept the display
// text instead of the given text would fail the comparison. Being at namespace scope, the string
// can be used by the lambdas of the table without a capture.
const QString BrowserQuestion =
    QStringLiteral("Your Web Browser could not be found.\rWould you like to locate the file yourself?");

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test base beside the one from RecorderTest.
class RecordedMessageTest : public RecorderTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(RecordedMessageTest, RecordsTheBoxExactlyAndGivesTheAnswer) {
    const MessageCase& c = GetParam();
    if (c.queued) {
        recorder.answerMessage(*c.queued);
    }
    EXPECT_EQ(c.result, c.show());
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    // Stops the test here if nothing was recorded, since last() below needs a box to give.
    ASSERT_EQ(1, recorder.count());
    const ShownDialog& box = recorder.last();
    EXPECT_EQ(ShownDialog::Type::Message, box.type);
    EXPECT_EQ(QString::fromUtf8(c.title), box.title);
    EXPECT_EQ(BrowserQuestion, box.text); // recorded as given, CR and all
    EXPECT_EQ(c.kind, box.kind);
    EXPECT_EQ(c.buttons, box.buttons);
    // A queued answer must have been used up by the box; one left over would go to a later box.
    EXPECT_EQ(0, recorder.pendingAnswers());
}

// The closing lambda turns the name of each case into part of the test's name, so names must be
// unique within the table and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, RecordedMessageTest,
    ::testing::Values(
        MessageCase{
            "InformationCancel",
            [] { return MessageDlg(nullptr, BrowserQuestion, MsgKind::Information, MsgButtons::OKCancel); },
            MsgResult::Cancel, "Information", MsgKind::Information, MsgButtons::OKCancel, MsgResult::Cancel},
        MessageCase{
            "WarningOK",
            [] { return MessageDlg(nullptr, BrowserQuestion, MsgKind::Warning, MsgButtons::OKCancel); },
            MsgResult::OK, "Warning", MsgKind::Warning, MsgButtons::OKCancel, MsgResult::OK},
        MessageCase{
            "ConfirmYes",
            [] { return MessageDlg(nullptr, BrowserQuestion, MsgKind::Confirmation, MsgButtons::YesNo); },
            MsgResult::Yes, "Confirm", MsgKind::Confirmation, MsgButtons::YesNo, MsgResult::Yes},
        MessageCase{
            "ConfirmNo",
            [] { return MessageDlg(nullptr, BrowserQuestion, MsgKind::Confirmation, MsgButtons::YesNo); },
            MsgResult::No, "Confirm", MsgKind::Confirmation, MsgButtons::YesNo, MsgResult::No},
        MessageCase{"ExplicitTitle",
                    [] {
                        // Title and kind differ on purpose: the default title for an Error box is
                        // "Error", so finding "Information" proves that the given title wins.
                        return MessageDlg(nullptr, QStringLiteral("Information"), BrowserQuestion,
                                          MsgKind::Error, MsgButtons::OK);
                    },
                    std::nullopt, "Information", MsgKind::Error, MsgButtons::OK, MsgResult::OK},
        MessageCase{"ErrorNeedsNoAnswer",
                    [] { return MessageDlg(nullptr, BrowserQuestion, MsgKind::Error, MsgButtons::OK); },
                    std::nullopt, "Error", MsgKind::Error, MsgButtons::OK, MsgResult::OK},
        MessageCase{"ShowMessageIsPlain",
                    [] {
                        ShowMessage(nullptr, BrowserQuestion);
                        // ShowMessage gives no result, so this constant only satisfies the table;
                        // the case is decided by what was recorded.
                        return MsgResult::OK;
                    },
                    MsgResult::OK, "Quorizer", MsgKind::Plain, MsgButtons::OK, MsgResult::OK}),
    [](const auto& tested) { return std::string(tested.param.name); });

// A box that offers a choice needs an answer; an answer must be one of the box's buttons.
struct FaultCase {
    const char* name;
    MsgButtons buttons;
    // Either nothing at all or a button that the box does not have; both must end in exactly one
    // fault.
    std::optional<MsgResult> queued;
    MsgResult result; // the declining answer given after the fault
};

// gtest finds this function through the type of its argument, so it must stay in the namespace of
// FaultCase. Without it a case would be listed as raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class RecorderFaultTest : public RecorderTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(RecorderFaultTest, ReportsTheFaultAndDeclines) {
    const FaultCase& c = GetParam();
    if (c.queued) {
        recorder.answerMessage(*c.queued);
    }
    EXPECT_EQ(c.result,
              MessageDlg(nullptr, QStringLiteral("Delete Europe?"), MsgKind::Confirmation, c.buttons));
    // One fault, no more, and a guard as well: first() must not be called on an empty list.
    ASSERT_EQ(1, faults.size());
    EXPECT_TRUE(faults.first().contains(QStringLiteral("Delete Europe?"))) << faults.first().toStdString();
}

// Declining means No for YesNo and Cancel for OKCancel. A box with OK alone has nothing to decline
// with, so a queued No is reported and the result is still OK.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, RecorderFaultTest,
    ::testing::Values(FaultCase{"YesNoUnanswered", MsgButtons::YesNo, std::nullopt, MsgResult::No},
                      FaultCase{"OKCancelUnanswered", MsgButtons::OKCancel, std::nullopt, MsgResult::Cancel},
                      FaultCase{"YesForOKCancel", MsgButtons::OKCancel, MsgResult::Yes, MsgResult::Cancel},
                      FaultCase{"OKForYesNo", MsgButtons::YesNo, MsgResult::OK, MsgResult::No},
                      FaultCase{"NoForOK", MsgButtons::OK, MsgResult::No, MsgResult::OK}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(RecorderTest, AnswersAreTakenInOrderOfTheBoxes) {
    recorder.answerMessage(MsgResult::OK); // taken by the OK-only box that comes first
    recorder.answerMessage(MsgResult::Yes);
    recorder.answerMessage(MsgResult::No);
    // If this box left the OK in the queue, box "two" would draw it, and OK is no button of a
    // YesNo box: the result would be a fault and No instead of Yes.
    ShowMessage(nullptr, QStringLiteral("one"));
    EXPECT_EQ(MsgResult::Yes,
              MessageDlg(nullptr, QStringLiteral("two"), MsgKind::Confirmation, MsgButtons::YesNo));
    EXPECT_EQ(MsgResult::No,
              MessageDlg(nullptr, QStringLiteral("three"), MsgKind::Confirmation, MsgButtons::YesNo));
    EXPECT_TRUE(faults.isEmpty());
    QStringList texts;
    for (const ShownDialog& box : recorder.shown()) {
        texts.append(box.text);
    }
    EXPECT_EQ(QStringList({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}), texts);
}

struct InputCase {
    const char* name;
    std::optional<const char*> typed; // nullopt: Cancel
    const char* initial;
    const char* boxResult;  // what InputBox gives
    bool queryResult;       // what InputQuery gives
    const char* queryValue; // the value after InputQuery
};

void PrintTo(const InputCase& c, std::ostream* os) {
    *os << c.name;
}

class InputTest : public RecorderTest, public ::testing::WithParamInterface<InputCase> {
protected:
    // Queues one answer for one dialog, so it has to be called again before each dialog.
    void queue() {
        if (GetParam().typed) {
            recorder.answerInput(QString::fromUtf8(*GetParam().typed));
        } else {
            recorder.cancelInput();
        }
    }
};

TEST_P(InputTest, InputBoxAndInputQueryAnswer) {
    const InputCase& c = GetParam();
    const QString initial = QString::fromUtf8(c.initial);
    queue();
    EXPECT_EQ(QString::fromUtf8(c.boxResult), InputBox(nullptr, QStringLiteral("Edit Group"),
                                                       QStringLiteral("Enter Group description"), initial));
    queue();
    // Goes in as the initial text and comes out as the typed text; on Cancel it must keep what it
    // had.
    QString value = initial;
    EXPECT_EQ(c.queryResult, InputQuery(nullptr, QStringLiteral("Edit Group"),
                                        QStringLiteral("Enter Group description"), value));
    EXPECT_EQ(QString::fromUtf8(c.queryValue), value);

    EXPECT_TRUE(faults.isEmpty());
    ASSERT_EQ(2, recorder.count());
    for (const ShownDialog& box : recorder.shown()) {
        EXPECT_EQ(ShownDialog::Type::Input, box.type);
        EXPECT_EQ(QStringLiteral("Edit Group"), box.title);
        EXPECT_EQ(QStringLiteral("Enter Group description"), box.text);
        // Compared with initial, not value, which InputQuery has already overwritten in the typed
        // cases.
        EXPECT_EQ(initial, box.defaultText);
    }
}

// TypedEmpty and CancelledEmpty both give "" from InputBox. Only the result of InputQuery, true
// against false, tells an empty entry from a Cancel.
INSTANTIATE_TEST_SUITE_P(Dialogs, InputTest,
                         ::testing::Values(InputCase{"Typed", "Europe", "Asia", "Europe", true, "Europe"},
                                           InputCase{"TypedEmpty", "", "Asia", "", true, ""},
                                           InputCase{"Cancelled", std::nullopt, "Asia", "Asia", false,
                                                     "Asia"},
                                           InputCase{"CancelledEmpty", std::nullopt, "", "", false, ""}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(RecorderTest, OpenFileDialogGivesThePathOrNothing) {
    recorder.answerFile(QStringLiteral("/usr/bin/my browser"));
    recorder.cancelFile();
    EXPECT_EQ(QStringLiteral("/usr/bin/my browser"),
              OpenFileDialog(nullptr, QStringLiteral("Locate Web Browser")));
    // QString treats null and empty as equal, so this accepts either as the sign of a cancelled
    // dialog.
    EXPECT_EQ(QString(), OpenFileDialog(nullptr, QStringLiteral("Locate Web Browser")));
    EXPECT_TRUE(faults.isEmpty());
    ASSERT_EQ(2, recorder.count());
    EXPECT_EQ(ShownDialog::Type::OpenFile, recorder.last().type);
    EXPECT_EQ(QStringLiteral("Locate Web Browser"), recorder.last().title);
}

TEST_F(RecorderTest, SaveFileDialogGivesThePathAndTheFilterOrNothing) {
    const QStringList filters{QStringLiteral("PNG pictures (*.png)"), QStringLiteral("SVG drawings (*.svg)")};
    // The number is the zero-based place in filters: 1 is the SVG entry.
    recorder.answerSaveFile(QStringLiteral("/tmp/chart.svg"), 1);
    recorder.cancelSaveFile();
    // Starts at a value that neither call gives, so the 1 checked below must have been written by
    // the dialog.
    int filter = -1;
    EXPECT_EQ(QStringLiteral("/tmp/chart.svg"),
              SaveFileDialog(nullptr, QStringLiteral("Export Chart"), QStringLiteral("chart.png"), filters,
                             &filter));
    EXPECT_EQ(1, filter);
    EXPECT_EQ(QString(), SaveFileDialog(nullptr, QStringLiteral("Export Chart"), QStringLiteral("chart.png"),
                                        filters, &filter));
    // Cancelling resets the filter: the 1 from the first call must be gone.
    EXPECT_EQ(0, filter);
    // An open-file answer is no answer to a save dialog.
    recorder.answerFile(QStringLiteral("/tmp/other"));
    EXPECT_EQ(QString(), SaveFileDialog(nullptr, QStringLiteral("Export Log"), QString(), filters));
    EXPECT_EQ(1, faults.size());
    // The dialog that ended in a fault is recorded too, so there are three and not two.
    ASSERT_EQ(3, recorder.count());
    const ShownDialog& box = recorder.shown().at(0);
    EXPECT_EQ(ShownDialog::Type::SaveFile, box.type);
    EXPECT_EQ(QStringLiteral("Export Chart"), box.title);
    EXPECT_EQ(QStringLiteral("chart.png"), box.defaultText);
    // The filters are recorded as one string joined with ";;", the form Qt's file dialogs take.
    EXPECT_EQ(QStringLiteral("PNG pictures (*.png);;SVG drawings (*.svg)"), box.text);
}

TEST_F(RecorderTest, UnansweredInputAndFileDialogsAreFaults) {
    // Without an answer the input box behaves as if cancelled and gives back the initial text, but
    // also reports a fault.
    EXPECT_EQ(QStringLiteral("Asia"),
              InputBox(nullptr, QStringLiteral("Add Group"), QStringLiteral("p"), QStringLiteral("Asia")));
    EXPECT_EQ(QString(), OpenFileDialog(nullptr, QStringLiteral("Locate Web Browser")));
    EXPECT_EQ(2, faults.size());
}

TEST_F(RecorderTest, ShowExceptionShowsTheErrorsTextInTheErrorBox) {
    ShowException(EFOpenError(QStringLiteral("Cannot open file Gr\u00fc\u00dfe.gop")));
    ASSERT_EQ(1, recorder.count());
    // The title is the application's, although the default for an Error box would be "Error". No
    // answer is queued, as the box has only OK.
    EXPECT_EQ(QStringLiteral("Quorizer"), recorder.last().title);
    EXPECT_EQ(QStringLiteral("Cannot open file Gr\u00fc\u00dfe.gop"), recorder.last().text);
    EXPECT_EQ(MsgKind::Error, recorder.last().kind);
    EXPECT_EQ(MsgButtons::OK, recorder.last().buttons);
    EXPECT_TRUE(faults.isEmpty());
}

TEST(RecorderDeathTest, WithoutAFaultHandlerAnUnansweredQuestionEndsTheTestLoudly) {
    // In this style the child starts the test program anew and runs only this test, instead of
    // going on from a fork of a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The recorder is built inside the statement, so it exists only in the child. The pattern is
    // matched against the child's error output and wants both the reason and the question that was
    // asked.
    EXPECT_DEATH(
        {
            DialogRecorder recorder;
            MessageDlg(nullptr, QStringLiteral("Clear your connection log?"), MsgKind::Confirmation,
                       MsgButtons::YesNo);
        },
        "no answer queued.*Clear your connection log");
    // The dead child's private folders lie inside this program's, which go at its end: none is left
    // in /tmp.
    const QDir parent(QFile::decodeName(qgetenv("QUORIZER_TEST_PARENT_FOLDERS")));
    ASSERT_TRUE(parent.exists());
    EXPECT_FALSE(parent.entryList({QStringLiteral("child-*")}, QDir::Dirs).isEmpty());
}

} // namespace
