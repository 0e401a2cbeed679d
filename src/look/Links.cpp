// SPDX-License-Identifier: GPL-3.0-or-later
#include "look/Links.h"

#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Shell.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QString>

namespace Links {

namespace {

// Passes addresses to the desktop, with a browser picked by the user as the fallback, and keeps
// one pointer for the whole program. OpenURL stops at the first step that settles the matter,
// while SetProgramPointer compares each request with currentPointer so that Qt's stack of override
// cursors gets one entry per change to Hand.
const char BrowserQuestion[] = QT_TRANSLATE_NOOP(
    "Links", "Your Web Browser could not be found.\rWould you like to locate the file yourself?");
const char LocateTitle[] = QT_TRANSLATE_NOOP("Links", "Locate Web Browser");

// The program's pointer table entry 12, HandPointer.
QCursor& handPointer() {
    // Built on the first call, not at program start, since a QCursor needs a running
    // QGuiApplication.
    static QCursor cursor(Qt::PointingHandCursor);
    return cursor;
}

ProgramPointer currentPointer = ProgramPointer::Default;

} // namespace

void OpenURL(QWidget* parent, const QString& address) {
    if (Shell::OpenURL(address)) {
        return;
    }
    // The texts above are only marked for translation; the lookup happens here, under the same
    // "Links" context.
    if (Dialogs::MessageDlg(parent, QCoreApplication::translate("Links", BrowserQuestion),
                            Dialogs::MsgKind::Information,
                            Dialogs::MsgButtons::OKCancel) != Dialogs::MsgResult::OK) {
        return;
    }
    const QString program =
        Dialogs::OpenFileDialog(parent, QCoreApplication::translate("Links", LocateTitle));
    if (program.isEmpty()) {
        return;
    }
    // Whether the located program starts is not reported.
    Shell::StartProgram(program, {address});
}

void SendMailTo(const QString& address) {
    Shell::SendMailTo(address);
}

void LoadHandPointer() {
    handPointer() = QCursor(Qt::PointingHandCursor);
}

void SetProgramPointer(ProgramPointer pointer) {
    // Mouse moves repeat the same request many times; without this check each Hand would push
    // another override, and one Default would remove only one.
    if (pointer == currentPointer) {
        return;
    }
    // Only our own override is taken back, so that a wait cursor set elsewhere survives.
    if (pointer == ProgramPointer::Hand) {
        QGuiApplication::setOverrideCursor(handPointer());
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
    currentPointer = pointer;
}

ProgramPointer CurrentProgramPointer() {
    return currentPointer;
}

} // namespace Links
