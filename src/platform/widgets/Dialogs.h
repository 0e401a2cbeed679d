// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's standard boxes: message boxes of a kind with fixed buttons, the input box and the
// open-file dialog. Every window asks the user through these functions, so that a DialogRecorder can
// stand in for the user in tests.

#include <QString>
#include <QStringList>

#include <exception>

class QWidget;

namespace Dialogs {

// The kind decides the icon and, for MessageDlg, the window title.
enum class MsgKind { Information, Warning, Confirmation, Error, Plain };

enum class MsgButtons { OK, OKCancel, YesNo };

// Closing a box by its close box or Esc answers Cancel (OK and Cancel), No (Yes and No) or OK (OK alone).
enum class MsgResult { OK, Cancel, Yes, No };

// "Quorizer": the title of ShowMessage, of plain boxes and of the error box.
QString ApplicationTitle();

// "Information", "Warning", "Confirm", "Error"; a plain box gets ApplicationTitle().
QString DefaultTitle(MsgKind kind);

// A CR, an LF, CR LF or LF CR each become one line break; every other character stays as it is.
QString DisplayText(const QString& text);

// A message box titled after its kind. parent may be null: the box then belongs to the active window.
MsgResult MessageDlg(QWidget* parent, const QString& text, MsgKind kind, MsgButtons buttons);

// The same with an explicit title.
MsgResult MessageDlg(QWidget* parent, const QString& title, const QString& text, MsgKind kind,
                     MsgButtons buttons);

// A plain box with OK, titled ApplicationTitle().
void ShowMessage(QWidget* parent, const QString& text);

// Asks for a line of text. OK gives the text as typed; Cancel gives defaultText.
QString InputBox(QWidget* parent, const QString& caption, const QString& prompt, const QString& defaultText);

// Asks for a line of text starting from value. OK stores the text in value and gives true; Cancel leaves
// value alone and gives false.
bool InputQuery(QWidget* parent, const QString& caption, const QString& prompt, QString& value);

// Lets the user pick an existing file (no filter, no start folder). Gives its path, or an empty text
// when the dialog was cancelled.
QString OpenFileDialog(QWidget* parent, const QString& title);

// Lets the user name a file to write, starting from suggestedName and offering the filters (such as
// "CSV files (*.csv)"). Gives its path, or an empty text when the dialog was cancelled; chosenFilter,
// when given, receives the position of the filter the user left selected. It does not ask about an
// existing file: the caller, who knows the name it will write, does.
QString SaveFileDialog(QWidget* parent, const QString& title, const QString& suggestedName,
                       const QStringList& filters, int* chosenFilter = nullptr);

// The error box: the error's text (what(), UTF-8) with the error icon and OK, titled ApplicationTitle().
// The application's handler shows uncaught errors through this; code that catches may call it too.
void ShowException(const std::exception& error);

// The same for an error of no known type.
void ShowException(const QString& text);

// A slot for connect() that runs object's member and shows what it raises in the error box: Qt's signal
// code must not see an exception, so a failure stops at the slot that raised it.
template <typename Object, typename... Args> auto GuardedSlot(Object* object, void (Object::*slot)(Args...)) {
    return [object, slot](Args... args) {
        try {
            (object->*slot)(args...);
        } catch (const std::exception& error) {
            ShowException(error);
        }
    };
}

} // namespace Dialogs
