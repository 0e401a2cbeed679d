// SPDX-License-Identifier: GPL-3.0-or-later
// The real boxes, without a recorder: what the user sees and what each way of closing gives.

#include "platform/widgets/Dialogs.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

using namespace Dialogs;

namespace {

// Acts on the next modal dialog once it is shown; the call that shows it blocks in its own loop.
void whenShown(std::function<void(QWidget*)> act) {
    // The timer belongs to the application, so it outlives this function. whenShown must be called
    // before the call that opens the dialog, because that call blocks and it is the dialog's own
    // event loop that delivers the timeouts.
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    // poll and act are captured by value since this function has returned by the time a tick
    // arrives. What act itself holds by reference must stay alive until the dialog call returns,
    // which the tests ensure by making that call in the same scope.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal->isVisible()) {
            // Stopped before act runs, so one arming serves one dialog and a later tick cannot act
            // a second time. The delete is deferred because this code is running inside the
            // timer's own signal.
            poll->stop();
            poll->deleteLater();
            // act normally closes the dialog, which may also destroy it. The guarded pointer turns
            // null in that case, so the check below does not touch a dead widget.
            const QPointer<QWidget> shown = modal;
            act(modal);
            // A check that failed part-way must not leave the box waiting for a user.
            if (auto* dialog = qobject_cast<QDialog*>(shown.data());
                dialog != nullptr && dialog->isVisible()) {
                // A failed ASSERT in act returns from that lambda alone, so control still arrives
                // here. Rejecting ends the dialog's loop and lets the blocked test go on to report
                // its failure.
                dialog->reject();
            }
        }
    });
    poll->start();
}

enum class Close { Click, Escape };

// A key press as the user's keyboard delivers it (an ignored key goes on to the parent).
void press(QWidget* target, Qt::Key key) {
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// One row for MessageDlg: the kind, the buttons and the way of closing go in, and the fields from
// title onwards are what the box must show and return.
struct BoxCase {
    const char* name;
    MsgKind kind;
    MsgButtons buttons;
    Close close;
    // Escape rows hold NoButton here and the test does not read it.
    QMessageBox::StandardButton pressed; // with Click
    const char* title;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons shownButtons;
    QMessageBox::StandardButton defaultButton;
    MsgResult result;
};

// Names the case in test listings.
void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.name;
}

class RealMessageBoxTest : public ::testing::TestWithParam<BoxCase> {};

// The callback copies what the box shows into locals while it is open, then closes it. The
// comparisons wait until MessageDlg has returned, so a mismatch cannot keep the box open.
TEST_P(RealMessageBoxTest, ShowsTitleIconButtonsAndPlainTextAndAnswers) {
    const BoxCase& c = GetParam();
    // The tags must appear literally and the double space must survive. Each of the three "\n\r"
    // pairs must shrink to a single "\n", so "message:\n\r\n\rNot Found" is shown as
    // "message:\n\nNot Found".
    const QString text = QStringLiteral("Hi!  <b>check</b>\n\rmessage:\n\r\n\rNot Found");
    QString title;
    QString shownText;
    // AutoText and the NoButton default below differ from what each row expects, so a callback
    // that did not run cannot pass unnoticed.
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    whenShown([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(nullptr, box);
        title = box->windowTitle();
        shownText = box->text();
        format = box->textFormat();
        icon = box->icon();
        buttons = box->standardButtons();
        // Maps the button object back to its enum value, which the table can compare.
        defaultButton = box->standardButton(box->defaultButton());
        if (c.close == Close::Click) {
            // The button must be among those the row shows, since button() gives null for one that
            // the box lacks.
            box->button(c.pressed)->click();
        } else {
            press(box, Qt::Key_Escape);
        }
    });
    const MsgResult result = MessageDlg(nullptr, text, c.kind, c.buttons);
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(QString::fromUtf8(c.title), title);
    EXPECT_EQ(QStringLiteral("Hi!  <b>check</b>\nmessage:\n\nNot Found"), shownText);
    EXPECT_EQ(Qt::PlainText, format);
    EXPECT_EQ(c.icon, icon);
    EXPECT_EQ(c.shownButtons, buttons);
    EXPECT_EQ(c.defaultButton, defaultButton);
}

using SB = QMessageBox::StandardButton;

// Escape has a different answer for each button set: Cancel for OK and Cancel, No for Yes and No,
// and OK where that is the sole button. The first button of each set is the default. The names
// become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, RealMessageBoxTest,
    ::testing::Values(
        BoxCase{"InformationCancel", MsgKind::Information, MsgButtons::OKCancel, Close::Click, SB::Cancel,
                "Information", QMessageBox::Information, SB::Ok | SB::Cancel, SB::Ok, MsgResult::Cancel},
        BoxCase{"WarningOK", MsgKind::Warning, MsgButtons::OKCancel, Close::Click, SB::Ok, "Warning",
                QMessageBox::Warning, SB::Ok | SB::Cancel, SB::Ok, MsgResult::OK},
        BoxCase{"WarningEscape", MsgKind::Warning, MsgButtons::OKCancel, Close::Escape, SB::NoButton,
                "Warning", QMessageBox::Warning, SB::Ok | SB::Cancel, SB::Ok, MsgResult::Cancel},
        BoxCase{"ConfirmYes", MsgKind::Confirmation, MsgButtons::YesNo, Close::Click, SB::Yes, "Confirm",
                QMessageBox::Question, SB::Yes | SB::No, SB::Yes, MsgResult::Yes},
        BoxCase{"ConfirmEscape", MsgKind::Confirmation, MsgButtons::YesNo, Close::Escape, SB::NoButton,
                "Confirm", QMessageBox::Question, SB::Yes | SB::No, SB::Yes, MsgResult::No},
        BoxCase{"ErrorEscape", MsgKind::Error, MsgButtons::OK, Close::Escape, SB::NoButton, "Error",
                QMessageBox::Critical, SB::Ok, SB::Ok, MsgResult::OK},
        BoxCase{"Plain", MsgKind::Plain, MsgButtons::OK, Close::Click, SB::Ok, "Quorizer",
                QMessageBox::NoIcon, SB::Ok, SB::Ok, MsgResult::OK}),
    [](const auto& tested) { return std::string(tested.param.name); });

// One way of leaving the input box and the text that InputBox must then return.
struct InputCase {
    const char* name;
    bool typeAndAccept; // else Escape
    const char* boxResult;
};

void PrintTo(const InputCase& c, std::ostream* os) {
    *os << c.name;
}

class RealInputBoxTest : public ::testing::TestWithParam<InputCase> {};

TEST_P(RealInputBoxTest, ShowsCaptionPromptAndDefaultAndAnswers) {
    QString title;
    QString prompt;
    QString initial;
    whenShown([&](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        ASSERT_NE(nullptr, dialog);
        title = dialog->windowTitle();
        // Read before the edit is changed below, otherwise it would give the typed text instead of
        // the default.
        initial = dialog->textValue();
        // The texts of the labels are joined, so a second label with text of its own would also
        // make the prompt comparison fail.
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            prompt += label->text();
        }
        auto* edit = dialog->findChild<QLineEdit*>();
        ASSERT_NE(nullptr, edit);
        if (GetParam().typeAndAccept) {
            edit->setText(QStringLiteral("Europe"));
            // The key goes to the edit, where a user's focus would be, and has to reach the dialog
            // from there to accept it.
            press(edit, Qt::Key_Return);
        } else {
            // Differs from the default, so a box that returned the typed text after a cancel would
            // be caught.
            edit->setText(QStringLiteral("typed, then cancelled"));
            press(edit, Qt::Key_Escape);
        }
    });
    const QString result = InputBox(nullptr, QStringLiteral("Edit Group"),
                                    QStringLiteral("Enter Group description"), QStringLiteral("Asia"));
    // Cancelling gives back the default "Asia", neither an empty string nor the typed text, so a
    // caller cannot tell it from accepting the default unchanged.
    EXPECT_EQ(QString::fromUtf8(GetParam().boxResult), result);
    EXPECT_EQ(QStringLiteral("Edit Group"), title);
    EXPECT_EQ(QStringLiteral("Enter Group description"), prompt);
    EXPECT_EQ(QStringLiteral("Asia"), initial);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, RealInputBoxTest,
                         ::testing::Values(InputCase{"Typed", true, "Europe"},
                                           InputCase{"Cancelled", false, "Asia"}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST(RealOpenFileDialogTest, GivesTheChosenFileOrNothing) {
    TempCwd dir;
    const QString browser = dir.filePath(QStringLiteral("my browser"));
    // The file is really created, because a file dialog set to existing files refuses a name that
    // is not there. The space in its name must come through unchanged.
    writeFileBytes(browser, "#!/bin/sh\n");
    QString title;
    whenShown([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(nullptr, dialog);
        title = dialog->windowTitle();
        dialog->selectFile(browser);
        static_cast<QDialog*>(dialog)->accept(); // through the base: QFileDialog hides it
    });
    EXPECT_EQ(browser, OpenFileDialog(nullptr, QStringLiteral("Locate Web Browser")));
    EXPECT_EQ(QStringLiteral("Locate Web Browser"), title);

    // whenShown serves a single dialog, so the second call needs its own arming.
    whenShown([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(QString(), OpenFileDialog(nullptr, QStringLiteral("Locate Web Browser")));
}

TEST(RealSaveFileDialogTest, OffersTheFiltersAndGivesTheNamedFileAndFilterOrNothing) {
    TempCwd dir;
    // This file is not created: a save dialog has to accept a name that does not exist yet.
    const QString chart = dir.filePath(QStringLiteral("chart.svg"));
    const QStringList filters{QStringLiteral("PNG pictures (*.png)"), QStringLiteral("SVG drawings (*.svg)")};
    QStringList shownFilters;
    bool saving = false;
    whenShown([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(nullptr, dialog);
        shownFilters = dialog->nameFilters();
        // True if the dialog is in save mode and also leaves out its own question about
        // overwriting; either one missing fails the test.
        saving = dialog->acceptMode() == QFileDialog::AcceptSave &&
                 dialog->testOption(QFileDialog::DontConfirmOverwrite);
        // Picks the second filter, so the index expected back is 1 and not the first entry's 0.
        dialog->selectNameFilter(filters[1]);
        dialog->selectFile(chart);
        static_cast<QDialog*>(dialog)->accept();
    });
    // Not a valid index, so the check below shows that the call wrote a value.
    int filter = -1;
    // The suggested name is chart.png while the callback picks chart.svg, so returning the
    // suggestion would fail.
    EXPECT_EQ(chart, SaveFileDialog(nullptr, QStringLiteral("Export Chart"), QStringLiteral("chart.png"),
                                    filters, &filter));
    EXPECT_EQ(filters, shownFilters);
    EXPECT_TRUE(saving);
    EXPECT_EQ(1, filter);

    whenShown([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(QString(),
              SaveFileDialog(nullptr, QStringLiteral("Export Chart"), QString(), filters, &filter));
    // filter still held 1 from the first call, so 0 shows that a cancelled call resets it and does
    // not leave the old value.
    EXPECT_EQ(0, filter);
}

} // namespace
