// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConfigFixture.h"

#include "config/GroupsDialog.h"
#include "platform/Errors.h"

#include <QListWidget>
#include <QPushButton>

#include <stdexcept>

namespace {

using namespace ConfigFiles;

// Drives the groups dialog the way a user does and checks three things against each other: the
// list on screen, the boxes that appeared and the bytes of the groups file. A test writes the file
// first, then calls open(), then run() for each step, which queues the answer to a box before it
// presses the button. Changes stay in the dialog's own list until it closes, so the table-driven
// tests read the file both before and after closing. The last tests cover Edit and Delete with
// nothing selected, and a save that fails.
const QByteArray Default = "Default Group";

// One step of the user: pick the entry of that name (null: leave the selection), press a button and
// answer the box it shows.
enum class Press { Add, Edit, Delete };
// Type and Cancel answer an input box, Yes and No a message box. None queues nothing, for a press
// whose box needs no choice, such as the refusal to delete the default group.
enum class Answer { None, Type, Cancel, Yes, No };

// The last two fields have defaults, so a press that needs no answer is written with two values,
// as in {"Default Group", Press::Delete}.
struct Step {
    // Written without padding; run() pads it to the width the list shows before it searches.
    const char* select;
    Press press;
    Answer answer = Answer::None;
    // Read only with Answer::Type. It is a QString, not bytes, so that a case can type characters
    // the groups file cannot hold.
    QString typed = {};
};

// The helpers below use the dialog without checking it, so a test has to call open() before any of
// them.
class GroupsDialogTest : public ConfigTest {
protected:
    // The groups file has to be in the state the test wants before this call. The dialog gets no
    // parent, which leaves the unique_ptr as its one owner, and it is shown so that closing it and
    // asking isVisible() mean something.
    TfmGroups& open() {
        dialog = std::make_unique<TfmGroups>(nullptr);
        dialog->show();
        return *dialog;
    }
    // Throws instead of asserting, because the ASSERT macros of GoogleTest return from the
    // function without a value and so compile only in void functions. The exception ends the test
    // as a failure.
    QListWidget* lstGroups() {
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("lstGroups"));
        if (list == nullptr) {
            throw std::runtime_error("no lstGroups");
        }
        return list;
    }
    // Looks the button up by object name and throws, as lstGroups() does, so that a renamed button
    // fails with its name in the message instead of a null pointer being clicked.
    QPushButton* button(const char* name) {
        auto* found = dialog->findChild<QPushButton*>(QString::fromLatin1(name));
        if (found == nullptr) {
            throw std::runtime_error(std::string("no ") + name);
        }
        return found;
    }
    // Takes the texts in row order and untrimmed, so a comparison with it checks the order and the
    // padding to 30 characters at once.
    QStringList shown() {
        QStringList entries;
        for (int i = 0; i < lstGroups()->count(); ++i) {
            entries << lstGroups()->item(i)->text();
        }
        return entries;
    }
    // Gives a null string when nothing is selected. QString compares null and empty as equal, so a
    // case states "no selection" with {}.
    QString selected() {
        const QList<QListWidgetItem*> items = lstGroups()->selectedItems();
        return items.isEmpty() ? QString() : items.first()->text();
    }
    // Selects, queues the answer, then presses, in that order. A name that is not in the list
    // fails the test, but ASSERT_FALSE returns from run() alone: the steps after it in the caller
    // still run.
    void run(const Step& step) {
        if (step.select != nullptr) {
            const QString wanted = QString::fromLatin1(GroupList::PadGroupName(step.select));
            const QList<QListWidgetItem*> found = lstGroups()->findItems(wanted, Qt::MatchExactly);
            ASSERT_FALSE(found.isEmpty()) << step.select;
            lstGroups()->setCurrentItem(found.first());
        }
        // The answer has to be waiting before the press, since click() runs the button's slot to
        // its end, with the box it shows, before it returns.
        switch (step.answer) {
        case Answer::None:
            break;
        case Answer::Type:
            dialogs.answerInput(step.typed);
            break;
        case Answer::Cancel:
            dialogs.cancelInput();
            break;
        case Answer::Yes:
            dialogs.answerMessage(Dialogs::MsgResult::Yes);
            break;
        case Answer::No:
            dialogs.answerMessage(Dialogs::MsgResult::No);
            break;
        }
        button(step.press == Press::Add    ? "btnAdd"
               : step.press == Press::Edit ? "btnEdit"
                                           : "btnDelete")
            ->click();
    }

    // A member of the derived class is destroyed before the members of its base, so the dialog is
    // gone before those of ConfigTest.
    std::unique_ptr<TfmGroups> dialog;
};

// Reads the padded bytes as Latin-1, which is enough for the plain ASCII names passed here. The
// one name with an umlaut builds its expected text by hand.
QString padded(const char* name) {
    return QString::fromLatin1(GroupList::PadGroupName(name));
}

// The names are chosen so that a plain byte comparison would fail: it puts capitals first and
// gives ADSL, Default Group, Zulu, asia, europe. The file itself is in neither order.
TEST_F(GroupsDialogTest, ShowsTheNamesSortedWithoutRegardToCaseAndNothingSelected) {
    writeGroups({line(Default, "a01"), line("europe", "a02"), line("ADSL"), line("Zulu"), line("asia")});
    open();
    EXPECT_EQ(shown(), (QStringList{padded("ADSL"), padded("asia"), padded("Default Group"), padded("europe"),
                                    padded("Zulu")}));
    // An opened dialog selects no entry for the user, which is the state the NoSelection tests
    // below start from.
    EXPECT_TRUE(lstGroups()->selectedItems().isEmpty());
    EXPECT_EQ(dialog->Groups().count(), 5);
}

// No file is written before open(), so the dialog starts with the default group alone, without
// site ids. Closing saves that line although the user changed nothing.
TEST_F(GroupsDialogTest, MissingFileOffersTheDefaultGroupSavedAtClose) {
    open();
    EXPECT_EQ(shown(), QStringList{padded("Default Group")});
    dialog->close();
    EXPECT_EQ(groupsFile(), fileOf({line(Default)}));
}

TEST_F(GroupsDialogTest, ClosingUnchangedRewritesTheSameLines) {
    // Written as raw bytes because the line ends matter here: a line feed, a lone carriage return,
    // and none after the last line. Each still separates or ends a group, and the close writes all
    // three lines back in their old order.
    writeFileBytes(QString::fromLatin1(GroupList::FileName),
                   line(Default, "a01") + "\n" + line("Europe", "a02a03") + "\r" + line("Asia"));
    open();
    // Goes through the Close button, where the other tests call close() on the dialog; both ways
    // have to save.
    button("btnClose")->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(groupsFile(), fileOf({line(Default, "a01"), line("Europe", "a02a03"), line("Asia")}));
}

// ---- Add, Edit, Delete: the boxes shown, the list shown and the file after closing ----

struct GroupsCase {
    const char* name;
    // The lines in file order, without line ends.
    QList<QByteArray> file;
    QList<Step> steps;
    // Padded names in the order of the list, which can differ from the order of the lines in the
    // file.
    QStringList shownAfter;
    // Padded as well, or empty when no entry is selected at the end.
    QString selectedAfter;
    QStringList messages; // texts of the message boxes shown, in order
    // The lines after the dialog has closed; until then the file must still equal the lines it
    // started with.
    QList<QByteArray> fileAfter;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in a
// failure instead of a dump of the struct's bytes.
void PrintTo(const GroupsCase& c, std::ostream* os) {
    *os << c.name;
}

class GroupsSteps : public GroupsDialogTest, public ::testing::WithParamInterface<GroupsCase> {};

// Runs all steps of a case in one dialog, so a later step works on the result of the earlier ones.
// The list, selection and boxes are compared while the dialog is still open, the file on both
// sides of the close.
TEST_P(GroupsSteps, ChangeTheListsAndTheFileAtClose) {
    const GroupsCase& c = GetParam();
    writeGroups(c.file);
    open();
    for (const Step& step : c.steps) {
        run(step);
    }
    EXPECT_EQ(shown(), c.shownAfter);
    EXPECT_EQ(selected(), c.selectedAfter);
    QStringList messages;
    // Input boxes are left out, since their answers are already part of the steps; the message
    // boxes are what a case lists in its messages.
    for (const ShownDialog& box : dialogs.shown()) {
        if (box.type == ShownDialog::Type::Message) {
            messages << box.text;
        }
    }
    EXPECT_EQ(messages, c.messages);
    // An answer left over means that a box the case counted on never appeared.
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
    // The user's changes must not reach the file before the dialog closes, even when a step has
    // just deleted or renamed a group.
    EXPECT_EQ(groupsFile(), fileOf(c.file)) << "saved before closing";
    dialog->close();
    EXPECT_EQ(groupsFile(), fileOf(c.fileAfter));
}

// The site id a01 stands in both lines, so a site may belong to more than one group.
const QList<QByteArray> TwoGroups = {line(Default, "a01"), line("Europe", "a01a02")};
// Exactly 40 characters, 10 more than a name can have. Its first 30 are "Forty characters of a
// group na", which is what the list and the file get.
const QString Forty = QStringLiteral("Forty characters of a group name, cut!!!");

// A new group goes into its sorted place on screen but to the end of the file: asia is shown first
// and stored last. "Europe" followed by blanks pads to the same 30 characters as the existing name
// and is refused, while EUROPE differs in case and becomes a group of its own. No case leaves an
// entry selected. The umlaut in the last case is stored as the single byte FC, so 7 characters and
// 23 blanks fill the 30.
INSTANTIATE_TEST_SUITE_P(
    Add, GroupsSteps,
    ::testing::Values(GroupsCase{"in_its_sorted_place",
                                 {line(Default, "a01")},
                                 {{nullptr, Press::Add, Answer::Type, QStringLiteral("Europe")},
                                  {nullptr, Press::Add, Answer::Type, QStringLiteral("asia")}},
                                 {padded("asia"), padded("Default Group"), padded("Europe")},
                                 {},
                                 {},
                                 {line(Default, "a01"), line("Europe"), line("asia")}},
                      GroupsCase{"existing_name",
                                 TwoGroups,
                                 {{nullptr, Press::Add, Answer::Type, QStringLiteral("Europe")},
                                  {nullptr, Press::Add, Answer::Type, QStringLiteral("Europe    ")}},
                                 {padded("Default Group"), padded("Europe")},
                                 {},
                                 {padded("Europe") + QStringLiteral(" Group already created."),
                                  padded("Europe") + QStringLiteral(" Group already created.")},
                                 TwoGroups},
                      GroupsCase{"other_case_is_another_group",
                                 TwoGroups,
                                 {{nullptr, Press::Add, Answer::Type, QStringLiteral("EUROPE")}},
                                 {padded("Default Group"), padded("Europe"), padded("EUROPE")},
                                 {},
                                 {},
                                 TwoGroups + QList<QByteArray>{line("EUROPE")}},
                      GroupsCase{"forty_characters_cut_to_thirty",
                                 TwoGroups,
                                 {{nullptr, Press::Add, Answer::Type, Forty}},
                                 {padded("Default Group"), padded("Europe"), Forty.left(30)},
                                 {},
                                 {},
                                 TwoGroups + QList<QByteArray>{Forty.left(30).toLatin1()}},
                      GroupsCase{"empty_or_cancelled_adds_nothing",
                                 TwoGroups,
                                 {{nullptr, Press::Add, Answer::Type, QString()},
                                  {nullptr, Press::Add, Answer::Cancel}},
                                 {padded("Default Group"), padded("Europe")},
                                 {},
                                 {},
                                 TwoGroups},
                      GroupsCase{"name_in_the_code_page",
                                 TwoGroups,
                                 {{nullptr, Press::Add, Answer::Type, QStringLiteral("M\u00fcnchen")}},
                                 {padded("Default Group"), padded("Europe"),
                                  QStringLiteral("M\u00fcnchen") + QString(23, u' ')},
                                 {},
                                 {},
                                 TwoGroups + QList<QByteArray>{GroupList::PadGroupName("M\xfc"
                                                                                       "nchen")}}),
    [](const ::testing::TestParamInfo<GroupsCase>& tested) { return std::string(tested.param.name); });

// A rename replaces the name alone: the site ids and the line's position in the file stay. The
// list is not sorted again either, so Asia renamed to Zulu remains at the top, and the entry stays
// selected. Both refusals leave list and file as they were. The duplicate message shows the name
// padded, while the code page message quotes it as typed; the Greek letters in that case have no
// Windows-1252 byte.
INSTANTIATE_TEST_SUITE_P(
    Edit, GroupsSteps,
    ::testing::Values(
        GroupsCase{"keeps_the_ids_and_the_line",
                   {line(Default, "a03"), line("Europe", "a01a02"), line("Asia")},
                   {{"Europe", Press::Edit, Answer::Type, QStringLiteral("Western Europe")}},
                   {padded("Asia"), padded("Default Group"), padded("Western Europe")},
                   padded("Western Europe"),
                   {},
                   {line(Default, "a03"), line("Western Europe", "a01a02"), line("Asia")}},
        GroupsCase{"entry_keeps_its_place_out_of_order",
                   {line(Default), line("Europe", "a01"), line("Asia")},
                   {{"Asia", Press::Edit, Answer::Type, QStringLiteral("Zulu")}},
                   {padded("Zulu"), padded("Default Group"), padded("Europe")},
                   padded("Zulu"),
                   {},
                   {line(Default), line("Europe", "a01"), line("Zulu")}},
        GroupsCase{"cancel_changes_nothing",
                   TwoGroups,
                   {{"Europe", Press::Edit, Answer::Cancel}},
                   {padded("Default Group"), padded("Europe")},
                   padded("Europe"),
                   {},
                   TwoGroups},
        GroupsCase{"onto_another_groups_name_is_refused",
                   TwoGroups,
                   {{"Europe", Press::Edit, Answer::Type, QStringLiteral("Default Group")}},
                   {padded("Default Group"), padded("Europe")},
                   padded("Europe"),
                   {padded("Default Group") + QStringLiteral(" Group already created.")},
                   TwoGroups},
        GroupsCase{
            "outside_the_code_page_is_refused",
            TwoGroups,
            {{"Europe", Press::Edit, Answer::Type, QStringLiteral("\u0395\u03c5\u03c1\u03ce\u03c0\u03b7")}},
            {padded("Default Group"), padded("Europe")},
            padded("Europe"),
            {QStringLiteral("\"\u0395\u03c5\u03c1\u03ce\u03c0\u03b7\" cannot be stored: Quorizer's files "
                            "hold only characters of the Western European (Windows-1252) character "
                            "set, on one line.")},
            TwoGroups}),
    [](const ::testing::TestParamInfo<GroupsCase>& tested) { return std::string(tested.param.name); });

const QList<QByteArray> WithAdsl = {line("Europe", "a02"), line(Default, "a01"), line("ADSL", "a03")};

// The default group is refused at once, with no question, so its step queues no answer. The
// protection goes by the name: renamed to Home, the same group can be deleted. The last case
// empties the list, and an empty list is not written, so the file keeps its two old lines after
// the close.
INSTANTIATE_TEST_SUITE_P(
    Delete, GroupsSteps,
    ::testing::Values(GroupsCase{"exactly_that_groups_line",
                                 WithAdsl,
                                 {{"ADSL", Press::Delete, Answer::Yes}},
                                 {padded("Default Group"), padded("Europe")},
                                 {},
                                 {QStringLiteral("Delete ") + padded("ADSL") + QStringLiteral("?")},
                                 {line("Europe", "a02"), line(Default, "a01")}},
                      GroupsCase{"no_keeps_it",
                                 WithAdsl,
                                 {{"Europe", Press::Delete, Answer::No}},
                                 {padded("ADSL"), padded("Default Group"), padded("Europe")},
                                 padded("Europe"),
                                 {QStringLiteral("Delete ") + padded("Europe") + QStringLiteral("?")},
                                 WithAdsl},
                      GroupsCase{"default_group_protected",
                                 WithAdsl,
                                 {{"Default Group", Press::Delete}},
                                 {padded("ADSL"), padded("Default Group"), padded("Europe")},
                                 padded("Default Group"),
                                 {QStringLiteral("Can't delete Default Group")},
                                 WithAdsl},
                      GroupsCase{"every_group_after_renaming_the_default_leaves_the_file",
                                 TwoGroups,
                                 {{"Default Group", Press::Edit, Answer::Type, QStringLiteral("Home")},
                                  {"Home", Press::Delete, Answer::Yes},
                                  {"Europe", Press::Delete, Answer::Yes}},
                                 {},
                                 {},
                                 {QStringLiteral("Delete ") + padded("Home") + QStringLiteral("?"),
                                  QStringLiteral("Delete ") + padded("Europe") + QStringLiteral("?")},
                                 TwoGroups}),
    [](const ::testing::TestParamInfo<GroupsCase>& tested) { return std::string(tested.param.name); });

// Each of the three steps is answered so that it changes nothing, which keeps Europe in place for
// the next one. Every step shows one box, so the box at index n belongs to step n.
TEST_F(GroupsDialogTest, BoxesOfAddEditAndDelete) {
    writeGroups(TwoGroups);
    open();
    run({nullptr, Press::Add, Answer::Cancel});
    run({"Europe", Press::Edit, Answer::Cancel});
    run({"Europe", Press::Delete, Answer::No});
    // Fatal, because the at() calls below would otherwise read past the end of the list.
    ASSERT_EQ(dialogs.count(), 3);
    const ShownDialog& add = dialogs.shown().at(0);
    EXPECT_EQ(add.type, ShownDialog::Type::Input);
    EXPECT_EQ(add.title, QStringLiteral("Add Group"));
    EXPECT_EQ(add.text, QStringLiteral("Enter Group description"));
    EXPECT_EQ(add.defaultText, QString());
    const ShownDialog& edit = dialogs.shown().at(1);
    EXPECT_EQ(edit.title, QStringLiteral("Edit Group"));
    EXPECT_EQ(edit.text, QStringLiteral("Enter Group description"));
    // The input box offers the name as stored, with its trailing blanks; accepting it with those
    // blanks is harmless to the name, as padding cuts it to 30 characters again.
    EXPECT_EQ(edit.defaultText, padded("Europe"));
    const ShownDialog& confirm = dialogs.shown().at(2);
    EXPECT_EQ(confirm.kind, Dialogs::MsgKind::Confirmation);
    EXPECT_EQ(confirm.buttons, Dialogs::MsgButtons::YesNo);
}

struct NoSelectionCase {
    const char* name;
    // Called directly by the first test, so that the error reaches the test itself instead of
    // ending in the button's slot.
    void (TfmGroups::*handler)();
    // Object name of the button whose press leads to the same action, used by the second test.
    const char* button;
};

void PrintTo(const NoSelectionCase& c, std::ostream* os) {
    *os << c.name;
}

class NoSelection : public GroupsDialogTest, public ::testing::WithParamInterface<NoSelectionCase> {};

// Calls the handler itself rather than the button, and so sees the exception that the slot would
// turn into a box.
TEST_P(NoSelection, RaisesListIndexOutOfBoundsAndChangesNothing) {
    writeGroups(TwoGroups);
    open();
    try {
        (dialog.get()->*GetParam().handler)();
        // Reached only if the handler returns normally, which would mean it acted without a
        // selected group.
        ADD_FAILURE() << "no error raised";
    } catch (const EStringListError& error) {
        // The -1 in the text is the index used when no entry is selected.
        EXPECT_EQ(error.message(), QStringLiteral("List index out of bounds (-1)"));
    }
    // The error comes before any box: the user is not asked for a name or a confirmation when
    // there is no group to apply it to.
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_EQ(dialog->Groups().lines(), TwoGroups);
    EXPECT_EQ(shown().size(), 2);
}

// Pressed, the button's slot shows the same error in the error box: nothing leaves the slot into the
// button's signal.
TEST_P(NoSelection, ThroughItsButtonTheErrorBoxShowsIt) {
    writeGroups(TwoGroups);
    open();
    button(GetParam().button)->click();
    // One box only, the error itself; an input or confirmation box before it would raise the
    // count.
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("List index out of bounds (-1)"));
    EXPECT_EQ(dialogs.last().kind, Dialogs::MsgKind::Error);
    EXPECT_EQ(dialog->Groups().lines(), TwoGroups);
    // The error must not close the dialog, so the user can select a group and try again.
    EXPECT_TRUE(dialog->isVisible());
}

// Add is absent because it needs no selection. Both cases run through both tests above, which
// makes four tests.
INSTANTIATE_TEST_SUITE_P(
    Buttons, NoSelection,
    ::testing::Values(NoSelectionCase{"edit", &TfmGroups::btnEditClick, "btnEdit"},
                      NoSelectionCase{"delete", &TfmGroups::btnDeleteClick, "btnDelete"}),
    [](const ::testing::TestParamInfo<NoSelectionCase>& tested) { return std::string(tested.param.name); });

// The file is blocked after the group has been added, so loading still works and the save at close
// is what fails.
TEST_F(GroupsDialogTest, AFailedSaveIsShownAndTheDialogStillCloses) {
    writeGroups(TwoGroups);
    open();
    run({nullptr, Press::Add, Answer::Type, QStringLiteral("Asia")});
    ASSERT_TRUE(blockFile(GroupList::FileName));
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    // The first box is the input box of Add, the second the error from the save.
    ASSERT_EQ(dialogs.count(), 2);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Cannot create file Quorizer.gop"));
    EXPECT_EQ(dialogs.last().kind, Dialogs::MsgKind::Error);
}

} // namespace
