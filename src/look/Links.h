// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's links: web addresses and new mails go to the desktop's own programs, and link labels
// show a hand pointer.

class QString;
class QWidget;

namespace Links {

// Hands address to the desktop's browser. When the desktop cannot open it, asks whether the user wants
// to locate the browser, and starts the chosen program with address as its one argument (no shell).
// parent owns the question and the open-file dialog.
void OpenURL(QWidget* parent, const QString& address);

// Opens a new mail to exactly "mailto:" + address; a missing mail program is not reported.
void SendMailTo(const QString& address);

// The pointer that overrides every control's own until it is set again.
enum class ProgramPointer { Default, Hand };

// Registers the hand pointer (HandPointer) in the program's pointer table; done by every window that
// shows link labels when it is created.
void LoadHandPointer();

// Sets the program-wide pointer: Hand overrides every control's pointer, Default gives each its own back.
void SetProgramPointer(ProgramPointer pointer);

// The program-wide pointer as last set.
ProgramPointer CurrentProgramPointer();

} // namespace Links
