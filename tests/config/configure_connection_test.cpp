// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConfigFixture.h"

#include "config/ConfigureDialog.h"
#include "data/SpeedList.h"
#include "platform/Errors.h"
#include "platform/LocaleFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <string>

namespace {

using namespace ConfigFiles;

QByteArray speedsFile() {
    return readFileBytes(SpeedsFilePath());
}

// The exact bytes expected on disk, with keys counted from 0: {"Auto Detect", "28800"} gives the
// section line, then Speed0=Auto Detect and Speed1=28800, each line ended by CRLF.
QByteArray sectionOf(const QList<QByteArray>& speeds) {
    QByteArray bytes = "[ConnectionSpeeds]\r\n";
    for (int i = 0; i < speeds.size(); ++i) {
        bytes += "Speed" + QByteArray::number(i) + "=" + speeds[i] + "\r\n";
    }
    return bytes;
}

// What the box holds when there is no speeds file, and what closing then writes out. The six
// entries take Speed0 to Speed5, so an added one becomes Speed6.
const QList<QByteArray> Defaults = {"Auto Detect", "28800", "33600", "56000", "64000", "128000"};

// Tests put Settings and the files in place first and then call open(), since the dialog takes its
// contents from them. The accessors look their control up in the current dialog on each call, so
// they stay valid after a second open().
class ConfigureConnection : public ConfigTest {
protected:
    TfmConfigure& open() {
        // On a second open() the new dialog is built before the assignment destroys the old one;
        // control pointers kept from the old one then dangle.
        dialog = std::make_unique<TfmConfigure>(nullptr);
        dialog->show();
        return *dialog;
    }
    QComboBox* cmbSpeeds() { return Controls::require<QComboBox>(*dialog, "cmbSpeeds"); }
    QCheckBox* chkProxy() { return Controls::require<QCheckBox>(*dialog, "chkProxy"); }
    QLineEdit* address() { return Controls::require<QLineEdit>(*dialog, "editProxyAddress"); }
    QLineEdit* port() { return Controls::require<QLineEdit>(*dialog, "editProxyPort"); }

    // As a paste over the whole text: it passes the edit's validator as typing does.
    void typeInto(QLineEdit* edit, const QString& text) {
        // insert() replaces the selection, so an empty text clears the field. setText() would not
        // do here, because it bypasses the validator.
        edit->selectAll();
        edit->insert(text);
    }

    // As a member of the derived fixture it is destroyed before the base resets Settings and gives
    // up the temporary directory.
    std::unique_ptr<TfmConfigure> dialog;
};

// ---- The speed box ----

struct SpeedSelectionCase {
    const char* name;
    QList<QByteArray> file; // empty: no speeds file
    qint32 autoDetect;
    qint64 connectSpeed;
    // Index of the entry expected to be current, or -1 when none may be selected.
    int selected;
};

// Makes googletest name the case in its messages instead of dumping the struct's bytes.
void PrintTo(const SpeedSelectionCase& c, std::ostream* os) {
    *os << c.name;
}

class SpeedSelection : public ConfigureConnection,
                       public ::testing::WithParamInterface<SpeedSelectionCase> {};

TEST_P(SpeedSelection, SelectsTheEntryOfTheSettings) {
    const SpeedSelectionCase& c = GetParam();
    if (!c.file.isEmpty()) {
        writeFileBytes(SpeedsFilePath(), sectionOf(c.file));
    }
    Settings.AutoDetect = c.autoDetect;
    Settings.ConnectSpeed = c.connectSpeed;
    open();
    // Each entry keeps the file's bytes, whatever it shows.
    QList<QByteArray> entries;
    for (int i = 0; i < cmbSpeeds()->count(); ++i) {
        // The display text is formatted for people, so the comparison needs the raw bytes kept
        // under UserRole.
        entries << cmbSpeeds()->itemData(i, Qt::UserRole).toByteArray();
    }
    EXPECT_EQ(entries, c.file.isEmpty() ? Defaults : c.file);
    EXPECT_EQ(cmbSpeeds()->currentIndex(), c.selected);
    // Opening must not write back what the box shows: with 12345, which is not listed, the index
    // is -1 and the stored speed still stays 12345.
    EXPECT_EQ(Settings.AutoDetect, c.autoDetect);
    EXPECT_EQ(Settings.ConnectSpeed, c.connectSpeed);
}

// Auto detect selects entry 0 if its text is "Auto Detect" in any case of letters, so "Automatic"
// gives -1. Otherwise the stored speed is looked up by its full 64-bit value: 10,000,000,000 less
// twice 4,294,967,296 leaves 1,410,065,408, and a lookup cut to 32 bits would wrongly match that
// entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeedSelection,
    ::testing::Values(
        SpeedSelectionCase{"defaults_auto_detect", {}, 1, 56000, 0},
        SpeedSelectionCase{"picked_33600", {}, 0, 33600, 2},
        SpeedSelectionCase{"speed_not_listed", {}, 0, 12345, -1},
        SpeedSelectionCase{"ten_gigabit", {"Auto Detect", "1000000000", "10000000000"}, 0, 10'000'000'000, 2},
        SpeedSelectionCase{"not_its_32_bit_remainder", {"Auto Detect", "1410065408"}, 0, 10'000'000'000, -1},
        SpeedSelectionCase{"auto_detect_in_small_letters", {"auto detect", "28800"}, 1, 56000, 0},
        SpeedSelectionCase{"first_entry_of_another_text", {"Automatic", "28800"}, 1, 56000, -1}),
    [](const ::testing::TestParamInfo<SpeedSelectionCase>& tested) {
        return std::string(tested.param.name);
    });

TEST_F(ConfigureConnection, PickingASpeedTakesEffectAtOnceAndEntryZeroMeansAutoDetect) {
    // Auto detect wins over the stored 28800, so the box starts at entry 0 and three steps down
    // reach entry 3, 56000. Starting from 28800 at entry 1, they would end at 64000.
    Settings.AutoDetect = 1;
    Settings.ConnectSpeed = 28800;
    open();
    QTest::keyClick(cmbSpeeds(), Qt::Key_Down); // 28800
    QTest::keyClick(cmbSpeeds(), Qt::Key_Down); // 33600
    QTest::keyClick(cmbSpeeds(), Qt::Key_Down); // 56000
    EXPECT_EQ(Settings.AutoDetect, 0);
    EXPECT_EQ(Settings.ConnectSpeed, 56000);

    QTest::keyClick(cmbSpeeds(), Qt::Key_Home); // Auto Detect
    EXPECT_EQ(Settings.AutoDetect, 1);
    // Going back to auto detect leaves the last picked speed in place.
    EXPECT_EQ(Settings.ConnectSpeed, 56000);

    QTest::keyClick(cmbSpeeds(), Qt::Key_End); // 128000
    // Escape does not undo the pick: the speed was stored when the entry changed, before the
    // dialog closed.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Settings.AutoDetect, 0);
    EXPECT_EQ(Settings.ConnectSpeed, 128000);
}

// The speeds read as people say them, the file's figure in the tool tip; a text that is no speed shows
// as the file holds it.
TEST_F(ConfigureConnection, SpeedsShowInKbitAndMbitWithTheFigureAsTip) {
    // The unit changes at powers of 1000: 999 stays in bit/s, 28800 / 1000 shows as 28.8 kbit/s
    // and 2500000000 / 1000000000 as 2.5 Gbit/s. Texts that are no number get no tip.
    struct Shown {
        const char* stored;
        const char* text;
        const char* tip;
    } const cases[] = {
        {"Auto Detect", "Auto Detect", ""},
        {"28800", "28.8 kbit/s", "28,800 bit/s"},
        {"56000", "56 kbit/s", "56,000 bit/s"},
        {"100000000", "100 Mbit/s", "100,000,000 bit/s"},
        {"2500000000", "2.5 Gbit/s", "2,500,000,000 bit/s"},
        {"fast", "fast", ""},
        {"999", "999 bit/s", "999 bit/s"},
    };
    QList<QByteArray> file;
    for (const Shown& c : cases)
        file << c.stored;
    writeFileBytes(SpeedsFilePath(), sectionOf(file));
    // The decimal point and the digit grouping come from the locale, so it is fixed before the box
    // is filled.
    LocaleFormat::setLocaleForTest(QLocale(QLocale::English, QLocale::UnitedStates));
    open();
    // The loop indexes cases by box entry, so the counts have to agree first.
    ASSERT_EQ(cmbSpeeds()->count(), int(std::size(cases)));
    for (int i = 0; i < cmbSpeeds()->count(); ++i) {
        SCOPED_TRACE(cases[i].stored);
        EXPECT_EQ(cmbSpeeds()->itemText(i), QString::fromLatin1(cases[i].text));
        EXPECT_EQ(cmbSpeeds()->itemData(i, Qt::ToolTipRole).toString(), QString::fromLatin1(cases[i].tip));
    }
    // Picking one stores its figure.
    dialog->cmbSpeedsChange(3);
    EXPECT_EQ(Settings.ConnectSpeed, 100000000);
    EXPECT_EQ(Settings.AutoDetect, 0);
    // The locale set above is not tied to the dialog, so it is put back for the tests that follow.
    LocaleFormat::resetForTest();
}

TEST_F(ConfigureConnection, PickingANonIntegerSpeedRaisesAndKeepsTheSpeed) {
    // Three ways to be refused: letters, an integer one above the 1000000000000 that the next test
    // picks successfully, and a number in exponent form.
    writeFileBytes(SpeedsFilePath(), sectionOf({"Auto Detect", "fast", "1000000000001", "2.5e9"}));
    Settings.AutoDetect = 1;
    Settings.ConnectSpeed = 28800;
    open();
    for (int entry : {1, 2, 3}) {
        // Set again on each round; otherwise the 0 left by the previous entry would satisfy the
        // check below.
        Settings.AutoDetect = 1;
        try {
            // Called directly so the exception comes straight back to this try block. Raised from
            // a key press, it would have to cross Qt's event handling, which does not support
            // exceptions.
            dialog->cmbSpeedsChange(entry);
            ADD_FAILURE() << "no error raised for entry " << entry;
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("'%1' is not a valid integer value")
                                           .arg(cmbSpeeds()->itemData(entry, Qt::UserRole).toString()));
        }
        // Auto detect is already off when the conversion fails, while the speed keeps its earlier
        // value.
        EXPECT_EQ(Settings.AutoDetect, 0);
        EXPECT_EQ(Settings.ConnectSpeed, 28800);
    }
}

// Today's plans beyond 32 bits, added through "&Add Speed..." or listed in the file, are picked whole.
TEST_F(ConfigureConnection, SpeedsBeyond32BitsArePickedWhole) {
    writeFileBytes(SpeedsFilePath(), sectionOf({"Auto Detect", "2500000000", "1000000000000"}));
    Settings.AutoDetect = 1;
    open();
    dialogs.answerInput(QStringLiteral("10000000000"));
    Controls::require<QPushButton>(*dialog, "btnAddSpeed")->click();
    ASSERT_EQ(cmbSpeeds()->count(), 4);

    // In box order: the two from the file, then the added one at the end.
    const qint64 picked[] = {2'500'000'000LL, 1'000'000'000'000LL, 10'000'000'000LL};
    // Adding a speed leaves the selection on entry 0, so the first key press below lands on entry
    // 1.
    ASSERT_EQ(cmbSpeeds()->currentIndex(), 0);
    for (int entry = 1; entry <= 3; ++entry) {
        QTest::keyClick(cmbSpeeds(), Qt::Key_Down);
        ASSERT_EQ(cmbSpeeds()->currentIndex(), entry);
        EXPECT_EQ(Settings.AutoDetect, 0);
        EXPECT_EQ(Settings.ConnectSpeed, picked[entry - 1]) << entry;
    }
    dialog->close();
    EXPECT_EQ(speedsFile(), sectionOf({"Auto Detect", "2500000000", "1000000000000", "10000000000"}));

    // The next opening selects the entry of the speed.
    open();
    // Both halves have to hold: the added speed was written to the file, and Settings still has
    // 10000000000 in full with auto detect off.
    EXPECT_EQ(cmbSpeeds()->currentIndex(), 3);
}

struct AddSpeedCase {
    const char* name;
    bool ok;
    QString typed;
    QByteArray saved; // the entry that reaches Speed6, or empty for none
    bool warned;
};

void PrintTo(const AddSpeedCase& c, std::ostream* os) {
    *os << c.name;
}

class AddSpeed : public ConfigureConnection, public ::testing::WithParamInterface<AddSpeedCase> {};

TEST_P(AddSpeed, AppendsTheTypedTextUnselectedAndSavesItAsTheNextKey) {
    const AddSpeedCase& c = GetParam();
    open();
    if (c.ok) {
        dialogs.answerInput(c.typed);
    } else {
        dialogs.cancelInput();
    }
    Controls::require<QPushButton>(*dialog, "btnAddSpeed")->click();

    ASSERT_GE(dialogs.count(), 1);
    // The input box comes first; a warning, if there is one, is the second dialog recorded.
    const ShownDialog& input = dialogs.shown().at(0);
    EXPECT_EQ(input.type, ShownDialog::Type::Input);
    EXPECT_EQ(input.title, QStringLiteral("New connect speed"));
    EXPECT_EQ(input.text, QStringLiteral("Enter speed"));
    EXPECT_EQ(input.defaultText, QString());
    EXPECT_EQ(dialogs.count(), c.warned ? 2 : 1);
    if (c.warned) {
        EXPECT_EQ(dialogs.last().kind, Dialogs::MsgKind::Warning);
        EXPECT_TRUE(dialogs.last().text.contains(c.typed));
    }
    // The new entry is not selected, so adding a speed does not change the one in use.
    EXPECT_EQ(cmbSpeeds()->currentIndex(), 0);

    dialog->close();
    QList<QByteArray> expected = Defaults;
    // Null and empty differ here. The cancelled case has a null array and expects no new key,
    // while empty_text has "" and expects a line Speed6= with nothing after it.
    if (!c.saved.isNull()) {
        expected.append(c.saved);
    }
    EXPECT_EQ(speedsFile(), sectionOf(expected));
}

// The typed text is not checked for being a number: "fast" is stored as it is, and would raise an
// error once picked. What cannot be written in the code page is refused with a warning and adds no
// entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddSpeed,
    ::testing::Values(AddSpeedCase{"a_speed", true, QStringLiteral("256000"), "256000", false},
                      AddSpeedCase{"not_a_number_unchecked", true, QStringLiteral("fast"), "fast", false},
                      AddSpeedCase{"empty_text", true, QString(), "", false},
                      AddSpeedCase{"cancelled", false, QString(), QByteArray(), false},
                      AddSpeedCase{"outside_the_code_page", true, QStringLiteral("\u901f\u5ea6"),
                                   QByteArray(), true}),
    [](const ::testing::TestParamInfo<AddSpeedCase>& tested) { return std::string(tested.param.name); });

// ---- The proxy ----

TEST_F(ConfigureConnection, ShowProxyEditableWhiteOrReadOnlySilver) {
    Settings.ProxyAddress = "stored.example";
    Settings.ProxyPort = 3128;
    open();
    // Checks the tick, both fields' texts, and that read-only state and background follow the tick
    // together.
    const auto shows = [&](bool ticked, const QString& addressText, const QString& portText) {
        EXPECT_EQ(chkProxy()->isChecked(), ticked);
        for (QLineEdit* edit : {address(), port()}) {
            EXPECT_EQ(edit->isReadOnly(), !ticked);
            EXPECT_EQ(edit->palette().color(QPalette::Base),
                      ticked ? QColor(255, 255, 255) : QColor(192, 192, 192));
        }
        EXPECT_EQ(address()->text(), addressText);
        EXPECT_EQ(port()->text(), portText);
    };
    // Unticked, the fields are blank although Settings holds an address and a port.
    shows(false, QString(), QString());

    QTest::mouseClick(chkProxy(), Qt::LeftButton);
    EXPECT_EQ(Settings.UseProxy, 1);
    shows(true, QStringLiteral("stored.example"), QStringLiteral("3128"));

    // What was typed is lost when the box is unticked and ticked again.
    typeInto(address(), QStringLiteral("typed.example"));
    QTest::mouseClick(chkProxy(), Qt::LeftButton);
    EXPECT_EQ(Settings.UseProxy, 0);
    shows(false, QString(), QString());
    // Unticking blanks the fields and clears UseProxy but leaves the stored address alone, which
    // is why ticking again can bring it back. The stored address and port are cleared when the
    // dialog closes unticked.
    EXPECT_EQ(Settings.ProxyAddress, QByteArray("stored.example"));
    QTest::mouseClick(chkProxy(), Qt::LeftButton);
    shows(true, QStringLiteral("stored.example"), QStringLiteral("3128"));
}

struct ProxyCase {
    const char* name;
    qint32 useProxy;
    QByteArray storedAddress;
    qint32 storedPort;
    bool click;               // the user clicks the box once
    const char* typedAddress; // null: left as shown
    const char* typedPort;
    qint32 wantUseProxy;
    QByteArray wantAddress;
    qint32 wantPort;
};

void PrintTo(const ProxyCase& c, std::ostream* os) {
    *os << c.name;
}

class ProxyClose : public ConfigureConnection, public ::testing::WithParamInterface<ProxyCase> {};

TEST_P(ProxyClose, ClosingAppliesTheProxyBox) {
    const ProxyCase& c = GetParam();
    Settings.UseProxy = c.useProxy;
    Settings.ProxyAddress = c.storedAddress;
    Settings.ProxyPort = c.storedPort;
    open();
    if (c.click) {
        QTest::mouseClick(chkProxy(), Qt::LeftButton);
    }
    // A null pointer leaves the field as the dialog filled it, while "" empties it; the cases
    // depend on the difference.
    if (c.typedAddress != nullptr) {
        typeInto(address(), QString::fromUtf8(c.typedAddress));
    }
    if (c.typedPort != nullptr) {
        typeInto(port(), QString::fromUtf8(c.typedPort));
    }
    Controls::require<QPushButton>(*dialog, "btnClose")->click();
    EXPECT_EQ(Settings.UseProxy, c.wantUseProxy);
    EXPECT_EQ(Settings.ProxyAddress, c.wantAddress);
    EXPECT_EQ(Settings.ProxyPort, c.wantPort);
}

// With the box ticked, closing stores both fields: "abc" becomes port 80, "-1" is kept as -1, and
// an emptied port field leaves the stored 3128. The address is converted to the code page, so the
// two UTF-8 bytes C3 A9 become the single byte E9. With the box unticked, whether just now or from
// the start, address and port end as "" and 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyClose,
    ::testing::Values(
        ProxyCase{"port_of_letters_gives_80", 0, {}, 0, true, "proxy.example", "abc", 1, "proxy.example", 80},
        ProxyCase{"address_and_port", 0, {}, 0, true, "127.0.0.1", "8080", 1, "127.0.0.1", 8080},
        ProxyCase{"port_not_range_checked", 0, {}, 0, true, "p.example", "-1", 1, "p.example", -1},
        ProxyCase{"empty_port_keeps_the_port", 0, {}, 3128, true, "p.example", "", 1, "p.example", 3128},
        ProxyCase{"empty_address", 0, {}, 0, true, "", "8080", 1, "", 8080},
        ProxyCase{"address_in_the_code_page",
                  0,
                  {},
                  0,
                  true,
                  "caf\xc3\xa9.example",
                  "8080",
                  1,
                  "caf\xe9.example",
                  8080},
        ProxyCase{"untouched_keeps_it", 1, "p.example", 3128, false, nullptr, nullptr, 1, "p.example", 3128},
        ProxyCase{"unticking_clears_it", 1, "p.example", 3128, true, nullptr, nullptr, 0, "", 0},
        ProxyCase{"unticked_clears_a_stale_address", 0, "p.example", 3128, false, nullptr, nullptr, 0, "",
                  0}),
    [](const ::testing::TestParamInfo<ProxyCase>& tested) { return std::string(tested.param.name); });

TEST_F(ConfigureConnection, ProxyEditsRefuseCharactersOutsideTheCodePage) {
    Settings.UseProxy = 1;
    open();
    typeInto(address(), QStringLiteral("p.example"));
    // The cursor stands at the end of the text, so if this character were accepted it would be
    // appended; the refusal must leave the earlier text whole.
    address()->insert(QStringLiteral("\u4e2d"));
    EXPECT_EQ(address()->text(), QStringLiteral("p.example"));
    address()->insert(QStringLiteral("\u00e9"));
    EXPECT_EQ(address()->text(), QStringLiteral("p.example\u00e9"));
}

// ---- Closing ----

enum class CloseBy { Button, Escape, CloseBox };

struct CloseCase {
    const char* name;
    CloseBy by;
};

void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs the same checks for the button, Escape and the close box, so saving cannot depend on one of
// them alone.
class ClosePaths : public ConfigureConnection, public ::testing::WithParamInterface<CloseCase> {
protected:
    void closeDialog() {
        switch (GetParam().by) {
        case CloseBy::Button:
            Controls::require<QPushButton>(*dialog, "btnClose")->click();
            break;
        case CloseBy::Escape:
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
            break;
        case CloseBy::CloseBox:
            dialog->close();
            break;
        }
        EXPECT_FALSE(dialog->isVisible());
    }
};

TEST_P(ClosePaths, EveryWayOfClosingAppliesEverything) {
    writeSites({{"a01"}, {"a02"}});
    writeGroups({line("Default Group", "a01"), line("Europe")});
    Settings.Group = GroupList::PadGroupName("Europe");
    open();
    Controls::require<QComboBox>(*dialog, "cmbGroup")->setFocus();
    // Europe, taken from Settings, is entry 1, so one step up selects Default Group.
    QTest::keyClick(Controls::require<QComboBox>(*dialog, "cmbGroup"), Qt::Key_Up); // Default Group
    dialogs.answerInput(QStringLiteral("256000"));
    Controls::require<QPushButton>(*dialog, "btnAddSpeed")->click();
    QTest::mouseClick(chkProxy(), Qt::LeftButton);
    typeInto(address(), QStringLiteral("p.example"));
    typeInto(port(), QStringLiteral("8080"));

    closeDialog();
    EXPECT_EQ(speedsFile(), sectionOf(Defaults + QList<QByteArray>{"256000"}));
    EXPECT_EQ(groupsFile(), fileOf({line("Default Group", "a01"), line("Europe")}));
    EXPECT_EQ(Settings.UseProxy, 1);
    EXPECT_EQ(Settings.ProxyAddress, QByteArray("p.example"));
    EXPECT_EQ(Settings.ProxyPort, 8080);
    // The group is stored with its padding to 30 characters, not as the short name.
    EXPECT_EQ(Settings.Group, GroupList::PadGroupName("Default Group"));
}

TEST_P(ClosePaths, AFailedGroupsWriteIsShownOnceAndTheRestIsDone) {
    writeGroups({line("Default Group", "a01")});
    // No line in the groups file has this name, so no group is selected; that is why
    // Settings.Group ends up empty below.
    Settings.Group = "Nowhere";
    open();
    QTest::mouseClick(chkProxy(), Qt::LeftButton);
    typeInto(address(), QStringLiteral("p.example"));
    // Blocked after opening, because the dialog has to read the real file first. Replacing it on
    // close then fails.
    ASSERT_TRUE(blockFile(GroupList::FileName));

    closeDialog();
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Cannot create file Quorizer.gop"));
    EXPECT_EQ(dialogs.last().kind, Dialogs::MsgKind::Error);
    // The failed groups write must not keep the speeds file or the proxy settings from being
    // saved.
    EXPECT_EQ(speedsFile(), sectionOf(Defaults));
    EXPECT_EQ(Settings.ProxyAddress, QByteArray("p.example"));
    EXPECT_EQ(Settings.Group, QByteArray());
}

TEST_P(ClosePaths, AFailedSpeedsWriteIsShownOnceAndTheRestIsDone) {
    writeSites({{"a01"}, {"a02"}});
    writeGroups({line("Default Group", "a01")});
    open();
    auto* sites = Controls::require<QListView>(*dialog, "chkSites");
    // Row 1 is a02, the second site written; Space then ticks it for the current group.
    sites->setCurrentIndex(sites->model()->index(1, 0));
    QTest::keyClick(sites, Qt::Key_Space); // a02 joins
    // No speeds file exists yet, so the folder can be made without removing anything, and it
    // stands in the way of the write on close.
    ASSERT_TRUE(QDir().mkdir(SpeedsFilePath()));

    closeDialog();
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Unable to write to %1").arg(SpeedsFilePath()));
    // IDs follow one another without a separator, so a02 joining a01 gives "a01a02".
    EXPECT_EQ(groupsFile(), fileOf({line("Default Group", "a01a02")}));
    EXPECT_EQ(Settings.Group, GroupList::PadGroupName("Default Group"));
}

INSTANTIATE_TEST_SUITE_P(Ways, ClosePaths,
                         ::testing::Values(CloseCase{"close_button", CloseBy::Button},
                                           CloseCase{"escape", CloseBy::Escape},
                                           CloseCase{"close_box", CloseBy::CloseBox}),
                         [](const ::testing::TestParamInfo<CloseCase>& tested) {
                             return std::string(tested.param.name);
                         });

} // namespace
