// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConfigFixture.h"

#include "config/ConfigureDialog.h"
#include "config/GroupsDialog.h"
#include "platform/Errors.h"

#include <QComboBox>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolTip>

#include <string>

namespace {

using namespace ConfigFiles;

// The rows of the site list as "id:1" (ticked) or "id:0", one blank between rows.
QString rowsOf(QListView* list) {
    // Reading through the model gives the rows in list order, whether or not they are scrolled
    // into view. A check state other than Checked, including a partial one, comes out as ":0".
    QStringList rows;
    const QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        rows << index.data().toString() + (index.data(Qt::CheckStateRole).toInt() == Qt::Checked
                                               ? QStringLiteral(":1")
                                               : QStringLiteral(":0"));
    }
    return rows.join(QLatin1Char(' '));
}

// Walks the site table and not the list, so a removed site, which has no row, still adds its
// digit. With a02 removed, rows "a01:0 a03:1" can therefore go with bytes "011".
QString tickedBytes() {
    QString ticks;
    for (int i = 0; i < SiteTable.Count; ++i) {
        ticks += QString::number(SiteTable.Records[i].Ticked);
    }
    return ticks;
}

// The entries as the box holds them, each a group line's first 30 characters (its shown text drops the
// padding).
QStringList entriesOf(QComboBox* box) {
    QStringList entries;
    for (int i = 0; i < box->count(); ++i) {
        // The stored item data is compared and not the visible text, because the padding blanks
        // are part of the name a group is matched by.
        entries << QString::fromLatin1(box->itemData(i).toByteArray());
    }
    return entries;
}

// The user presses the space bar on a row.
void toggleByKey(QListView* list, int row) {
    // The key goes to the current row, so the row has to be made current before the space bar is
    // sent.
    list->setCurrentIndex(list->model()->index(row, 0));
    QTest::keyClick(list, Qt::Key_Space);
}

// The user clicks a row's check box.
void toggleByMouse(QListView* list, int row) {
    // The style works out where the check box lies from this option. It needs the row's rectangle
    // and the HasCheckIndicator feature; without the feature there would be no indicator rectangle
    // to click.
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.widget = list;
    option.rect = list->visualRect(list->model()->index(row, 0));
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the list
    // widget around it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
}

// The user picks an entry of a closed drop-down list with the arrow keys.
void pick(QComboBox* box, int index) {
    // Key presses make the box emit the signals of a user's choice, which setCurrentIndex alone
    // would not do in full. A move over several entries selects those in between as well. The
    // index must exist in the box: for one out of range the keys stop at the end of the list and
    // the loop never finishes.
    while (box->currentIndex() != index) {
        QTest::keyClick(box, box->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    }
}

// Tests write the files and settings first and then call open(), since the dialog has to find them
// when it is built and shown. The two accessors look inside the dialog and so need open() to have
// run.
class ConfigureSites : public ConfigTest {
protected:
    // Opens the dialog the way the main window does.
    TfmConfigure& open() {
        dialog = std::make_unique<TfmConfigure>(nullptr);
        dialog->show();
        return *dialog;
    }
    QComboBox* cmbGroup() { return Controls::require<QComboBox>(*dialog, "cmbGroup"); }
    QListView* chkSites() { return Controls::require<QListView>(*dialog, "chkSites"); }

    // Owned here, as the dialog has no parent. Being a member of the derived class, it is
    // destroyed before the members of ConfigTest.
    std::unique_ptr<TfmConfigure> dialog;
};

// The order matters: the tests address these sites by row, a01 as 0, a02 as 1 and a03 as 2.
const QList<Site> ThreeSites = {{"a01"}, {"a02"}, {"a03"}};

// ---- What the page shows when it opens ----

struct OpeningCase {
    // Becomes the last part of the test's name, so it must be unique within the suite and hold
    // nothing but letters, digits and underscores.
    const char* name;
    QList<Site> sites;        // empty: no sites file (the built-in site)
    QList<QByteArray> groups; // empty: the groups file as the program's first start creates it
    // Compared with its padding blanks: "Default Group" without them selects nothing, while a
    // padded "EUROPE" finds Europe.
    QByteArray groupSetting;
    QStringList entries;
    // Index in the sorted entries, not the line number in the groups file; -1 when the setting
    // matches no group.
    int selected;
    const char* rows;
    const char* ticked; // the Ticked byte of every table record
};

// Without this, a failing case would be printed by the test framework as the raw bytes of the
// struct.
void PrintTo(const OpeningCase& c, std::ostream* os) {
    *os << c.name;
}

class ConfigureOpening : public ConfigureSites, public ::testing::WithParamInterface<OpeningCase> {};

// Both files and the setting are in place before open(). The ticks are then checked twice, in the
// visible rows and in the site table, because the two differ when a site is removed.
TEST_P(ConfigureOpening, SelectsTheGroupAndTicksItsSites) {
    const OpeningCase& c = GetParam();
    if (c.groups.isEmpty()) {
        GroupList().LoadGroups(GroupDefault::Start);
    } else {
        writeGroups(c.groups);
    }
    if (c.sites.isEmpty()) {
        LoadSites();
    } else {
        writeSites(c.sites);
    }
    Settings.Group = c.groupSetting;

    open();
    EXPECT_EQ(entriesOf(cmbGroup()), c.entries);
    EXPECT_EQ(cmbGroup()->currentIndex(), c.selected);
    EXPECT_EQ(rowsOf(chkSites()), QString::fromLatin1(c.rows));
    EXPECT_EQ(tickedBytes(), QString::fromLatin1(c.ticked));
    // Opening stays silent even when the setting names no group; the user is told on trying to
    // tick a site.
    EXPECT_EQ(dialogs.count(), 0);
}

const QString DefaultEntry = QStringLiteral("Default Group                 ");
const QString EuropeEntry = QStringLiteral("Europe                        ");

// Two cases worth tracing. Group "a02a03" with a02 removed shows "a01:0 a03:1", yet the table
// reads "011", because the removed record is ticked without having a row. Two records with the id
// a01 and a group holding "a01" give "100": the first match takes the tick and the second stays
// clear.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigureOpening,
    ::testing::Values(OpeningCase{"first_start", {}, {}, DefaultGroupName(), {DefaultEntry}, 0, "a01:1", "1"},
                      OpeningCase{"entries_by_name_not_file_order",
                                  ThreeSites,
                                  {line("Europe", "a03"), line("Default Group", "a01")},
                                  DefaultGroupName(),
                                  {DefaultEntry, EuropeEntry},
                                  0,
                                  "a01:1 a02:0 a03:0",
                                  "100"},
                      OpeningCase{"removed_site_has_no_row_and_keeps_its_tick",
                                  {{"a01"}, {"a02", "gone.example", "Gone", 1}, {"a03"}},
                                  {line("Default Group", "a02a03")},
                                  DefaultGroupName(),
                                  {DefaultEntry},
                                  0,
                                  "a01:0 a03:1",
                                  "011"},
                      OpeningCase{"duplicate_ids_tick_only_the_first",
                                  {{"a01", "one.example"}, {"a01", "two.example"}, {"a02"}},
                                  {line("Default Group", "a01")},
                                  DefaultGroupName(),
                                  {DefaultEntry},
                                  0,
                                  "a01:1 a01:0 a02:0",
                                  "100"},
                      OpeningCase{"pieces_without_a_count_too",
                                  {{"a01"}, {"b02"}},
                                  {line("Default Group", "b02")},
                                  DefaultGroupName(),
                                  {DefaultEntry},
                                  0,
                                  "a01:0 b02:1",
                                  "01"},
                      OpeningCase{"setting_matched_without_regard_to_case",
                                  ThreeSites,
                                  {line("Default Group", "a01"), line("Europe", "a02")},
                                  GroupList::PadGroupName("EUROPE"),
                                  {DefaultEntry, EuropeEntry},
                                  1,
                                  "a01:0 a02:1 a03:0",
                                  "010"},
                      OpeningCase{"setting_naming_no_group_selects_none",
                                  ThreeSites,
                                  {line("Default Group", "a01")},
                                  "Nowhere",
                                  {DefaultEntry},
                                  -1,
                                  "a01:0 a02:0 a03:0",
                                  "000"},
                      OpeningCase{"setting_without_its_blanks_selects_none",
                                  ThreeSites,
                                  {line("Default Group", "a01")},
                                  "Default Group",
                                  {DefaultEntry},
                                  -1,
                                  "a01:0 a02:0 a03:0",
                                  "000"}),
    [](const ::testing::TestParamInfo<OpeningCase>& tested) { return std::string(tested.param.name); });

// Differs from the first start, where the created Default Group has a01 ticked: here the group
// appears with no sites, and closing the dialog writes it to the file that way.
TEST_F(ConfigureSites, MissingGroupsFileOpensOnTheDefaultGroupWithoutSites) {
    writeSites(ThreeSites);
    open();
    EXPECT_EQ(entriesOf(cmbGroup()), QStringList{DefaultEntry});
    EXPECT_EQ(rowsOf(chkSites()), QStringLiteral("a01:0 a02:0 a03:0"));
    dialog->close();
    EXPECT_EQ(groupsFile(), fileOf({line("Default Group")}));
}

// ---- Ticking ----

TEST_F(ConfigureSites, TickingAndUntickingLeavesTheLineAsItWas) {
    writeSites(ThreeSites);
    const QList<QByteArray> lines = {line("Default Group", "a01"), line("Europe", "a02")};
    writeGroups(lines);
    open();

    // Row 2 is a03, whose id is appended to the group's line: "a01" becomes "a01a03". Mouse and
    // keyboard take turns here so that both ways of ticking are covered.
    toggleByMouse(chkSites(), 2);
    EXPECT_EQ(rowsOf(chkSites()), QStringLiteral("a01:1 a02:0 a03:1"));
    EXPECT_EQ(dialog->Groups().line(0), line("Default Group", "a01a03"));
    toggleByKey(chkSites(), 2);
    EXPECT_EQ(dialog->Groups().lines(), lines);

    // Takes out the last remaining id. The line must then equal one written without sites, and
    // ticking a01 again must bring back the original line exactly.
    toggleByKey(chkSites(), 0);
    EXPECT_EQ(rowsOf(chkSites()), QStringLiteral("a01:0 a02:0 a03:0"));
    EXPECT_EQ(dialog->Groups().line(0), line("Default Group"));
    toggleByMouse(chkSites(), 0);
    EXPECT_EQ(dialog->Groups().lines(), lines);

    // Nothing reaches the file before the dialog closes.
    EXPECT_EQ(groupsFile(), fileOf(lines));
    dialog->close();
    EXPECT_EQ(groupsFile(), fileOf(lines));
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(ConfigureSites, RemovedSiteKeepsItsIdWhileTheOthersAreTicked) {
    writeSites({{"a01"}, {"a02", "gone.example", "Gone", 1}, {"a03"}});
    writeGroups({line("Default Group", "a01a02")});
    open();
    // The removed a02 has no row, so row 1 is a03. The line goes from "a01a02" to "a02" and then
    // to "a02a03": an edit touches the id of the toggled row and leaves the hidden one in place.
    toggleByKey(chkSites(), 0); // a01 off
    toggleByKey(chkSites(), 1); // a03 on
    EXPECT_EQ(rowsOf(chkSites()), QStringLiteral("a01:0 a03:1"));
    dialog->close();
    EXPECT_EQ(groupsFile(), fileOf({line("Default Group", "a02a03")}));
}

TEST_F(ConfigureSites, ChoosingAnotherGroupRebuildsTheTicks) {
    writeSites(ThreeSites);
    writeGroups({line("Alpha", "a01a02"), line("Beta", "a02a03")});
    Settings.Group = GroupList::PadGroupName("Alpha");
    open();
    EXPECT_EQ(rowsOf(chkSites()), QStringLiteral("a01:1 a02:1 a03:0"));

    // The change is kept in the dialog's group list, not just in the ticks. It has to survive the
    // switch to Beta and back, where the rows are rebuilt from the lines.
    toggleByKey(chkSites(), 1); // a02 leaves Alpha
    pick(cmbGroup(), 1);
    EXPECT_EQ(rowsOf(chkSites()), QStringLiteral("a01:0 a02:1 a03:1"));
    pick(cmbGroup(), 0);
    EXPECT_EQ(rowsOf(chkSites()), QStringLiteral("a01:1 a02:0 a03:0"));

    dialog->close();
    EXPECT_EQ(groupsFile(), fileOf({line("Alpha", "a01"), line("Beta", "a02a03")}));
    EXPECT_EQ(Settings.Group, GroupList::PadGroupName("Alpha"));
}

TEST_F(ConfigureSites, TickWithNoGroupSelectedChangesNothingAndSaysWhy) {
    writeSites(ThreeSites);
    const QList<QByteArray> lines = {line("Default Group", "a01")};
    writeGroups(lines);
    Settings.Group = "Nowhere";
    open();

    // The tick must be taken back as well as refused; otherwise the row would show a site as
    // chosen that belongs to no group.
    toggleByKey(chkSites(), 1);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().kind, Dialogs::MsgKind::Information);
    EXPECT_EQ(dialogs.last().buttons, Dialogs::MsgButtons::OK);
    EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("choose a group")));
    EXPECT_EQ(rowsOf(chkSites()), QStringLiteral("a01:0 a02:0 a03:0"));
    EXPECT_EQ(dialog->Groups().lines(), lines);

    dialog->close();
    EXPECT_EQ(groupsFile(), fileOf(lines));
    // Closing with no group chosen does not keep the stored name that matched nothing.
    EXPECT_EQ(Settings.Group, QByteArray());
}

TEST_F(ConfigureSites, FullGroupTakesNoFurtherSite) {
    QList<Site> sites;
    QList<QByteArray> ids;
    QByteArray fifty;
    // Runs one past the limit, so there is one more site than a group can hold; that last id stays
    // out of the group's line. Ids must be three characters wide, which two digits allow up to 99.
    for (int i = 0; i <= GroupList::MaxGroupSites; ++i) {
        ids.append("a" + QByteArray::number(i).rightJustified(2, '0'));
        if (i < GroupList::MaxGroupSites) {
            fifty += ids.last();
        }
    }
    // The pointers from constData stay valid because ids is not changed again before the sites are
    // written.
    for (const QByteArray& id : ids) {
        sites.append({id.constData()});
    }
    writeSites(sites);
    writeGroups({line("Default Group", fifty)});
    open();

    // Rows count from 0, so this index is the extra site, the first one beyond the limit.
    toggleByKey(chkSites(), GroupList::MaxGroupSites);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().kind, Dialogs::MsgKind::Information);
    EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("50 sites")));
    EXPECT_EQ(chkSites()->model()->index(GroupList::MaxGroupSites, 0).data(Qt::CheckStateRole).toInt(),
              Qt::Unchecked);
    EXPECT_EQ(dialog->Groups().line(0), line("Default Group", fifty));

    // Room again after one is taken out.
    toggleByKey(chkSites(), 0);
    // Dropping the first id, three characters, makes room for one more, which goes to the end of
    // the line. The message count stays at 1, so this tick was accepted without a further message.
    toggleByKey(chkSites(), GroupList::MaxGroupSites);
    EXPECT_EQ(dialog->Groups().line(0), line("Default Group", fifty.mid(3) + ids.last()));
    EXPECT_EQ(dialogs.count(), 1);
}

// ---- The groups dialog from here ----

TEST_F(ConfigureSites, ModifyGroupNamesSavesOpensTheGroupsDialogAndReloads) {
    writeSites(ThreeSites);
    writeGroups({line("Default Group", "a01"), line("Europe", "a02")});
    Settings.Group = GroupList::PadGroupName("Europe");
    open();
    // This tick is not yet in the file. The groups dialog must see it all the same, which shows
    // that the button saves before opening that dialog.
    toggleByKey(chkSites(), 2); // a03 into Europe

    QList<QByteArray> seenByGroups;
    // Registered before the click, because the click does not return until the groups dialog has
    // closed.
    onNextModal([&](QWidget* modal) {
        auto* groups = qobject_cast<TfmGroups*>(modal);
        // A failed assertion here leaves just this lambda; the test itself goes on to the checks
        // below.
        ASSERT_NE(groups, nullptr);
        EXPECT_EQ(groups->parentWidget(), dialog.get());
        seenByGroups = groups->Groups().lines();
        // The answer is set up before btnAdd is clicked, since the question is asked during that
        // click.
        dialogs.answerInput(QStringLiteral("Asia"));
        Controls::require<QPushButton>(*groups, "btnAdd")->click();
        Controls::require<QPushButton>(*groups, "btnClose")->click();
    });
    Controls::require<QPushButton>(*dialog, "btnGroups")->click();

    EXPECT_EQ(modalsSeen, 1);
    EXPECT_EQ(seenByGroups, (QList<QByteArray>{line("Default Group", "a01"), line("Europe", "a02a03")}));
    // Listed by name as every group list is (the file keeps its order); the first is chosen.
    EXPECT_EQ(entriesOf(cmbGroup()),
              (QStringList{QStringLiteral("Asia                          "), DefaultEntry, EuropeEntry}));
    // Asia sorts before the others and is selected, although Europe was chosen before. As a new
    // group it has no sites, hence the three clear rows.
    EXPECT_EQ(cmbGroup()->currentIndex(), 0);
    EXPECT_EQ(rowsOf(chkSites()), QStringLiteral("a01:0 a02:0 a03:0"));
}

TEST_F(ConfigureSites, ModifyGroupNamesWithAnUnwritableFileRaisesAndOpensNothing) {
    writeSites(ThreeSites);
    writeGroups({line("Default Group", "a01")});
    open();
    // Blocked after the groups were written and the dialog opened, so that the save started by the
    // button is the step that fails.
    ASSERT_TRUE(blockFile(GroupList::FileName));
    onNextModal([](QWidget*) {}); // closes a groups dialog that should not have opened
    try {
        // Called directly and not through a click, so that the exception reaches the catch below
        // without passing through Qt's signal delivery, which does not support exceptions.
        dialog->btnGroupsClick();
        ADD_FAILURE() << "no error raised";
    } catch (const EFCreateError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Cannot create file Quorizer.gop"));
    }
    // Lets pending events run before the count, so that a dialog opened late would not be missed.
    QCoreApplication::processEvents();
    EXPECT_EQ(modalsSeen, 0);
}

// ---- Host tooltips ----

// Resting the mouse on a row whose host is cut with an ellipsis shows the whole host; a host that
// fits shows no tooltip.
TEST_F(ConfigureSites, ACutHostShowsWholeInItsTooltip) {
    const char* longHost = "downloads.a-very-long-mirror-name.university.example.org";
    writeSites({{"a01", longHost}, {"a02", "short.example"}});
    open();
    QListView* list = chkSites();
    // A tooltip lingers a moment after it is hidden, so the row that shows none goes first.
    const auto tooltipAt = [&](int row) {
        const QPoint pos = list->visualRect(list->model()->index(row, 0)).center();
        // The event carries the position twice: in viewport coordinates to find the row, and in
        // global ones to place the tooltip.
        QHelpEvent help(QEvent::ToolTip, pos, list->viewport()->mapToGlobal(pos));
        // sendEvent returns after the event has been handled, so the tooltip can be checked right
        // away without waiting for the hover delay.
        QApplication::sendEvent(list->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tooltipAt(1), QString());
    EXPECT_EQ(tooltipAt(0), QString::fromLatin1(longHost));
    // The tooltip is shared by the whole process and would otherwise still be showing after this
    // test.
    QToolTip::hideText();
}

// ---- Add More Sites ----

struct AddSitesCase {
    const char* name;
    Dialogs::MsgResult answer;
    // Expected number of shell calls, which is 0 when the question is answered with No.
    int mails;
};

class ConfigureAddSites : public ConfigureSites, public ::testing::WithParamInterface<AddSitesCase> {};

TEST_P(ConfigureAddSites, AsksAndMailsOnYes) {
    open();
    // The answer must be waiting before the click, because the question is asked while the click
    // is handled.
    dialogs.answerMessage(GetParam().answer);
    Controls::require<QPushButton>(*dialog, "btnAddSites")->click();

    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().text,
              QStringLiteral("We are currently improving site availability.  Please email us for further "
                             "information.\n\rWould you like to do this now?"));
    EXPECT_EQ(dialogs.last().kind, Dialogs::MsgKind::Information);
    EXPECT_EQ(dialogs.last().buttons, Dialogs::MsgButtons::YesNo);
    // An assertion, not an expectation: with a wrong count the test stops here and does not read a
    // call that was never recorded.
    ASSERT_EQ(shell.calls().size(), GetParam().mails);
    if (GetParam().mails == 1) {
        EXPECT_EQ(shell.calls().at(0).kind, ShellCall::Kind::SendMailTo);
        EXPECT_EQ(shell.calls().at(0).target, QStringLiteral("sites@quorizer.com"));
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, ConfigureAddSites,
                         ::testing::Values(AddSitesCase{"yes", Dialogs::MsgResult::Yes, 1},
                                           AddSitesCase{"no", Dialogs::MsgResult::No, 0}),
                         [](const ::testing::TestParamInfo<AddSitesCase>& tested) {
                             return std::string(tested.param.name);
                         });

} // namespace
