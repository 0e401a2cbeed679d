// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/DialogRecorder.h"

#include <QtGlobal>

namespace {

// The Dialogs functions ask active() whether a recorder lives and, if so, hand it the box in place
// of showing one. The matching record function first appends the box to m_shown, then takes the
// front of one of four separate queues, so order counts only among answers of the same type: a
// queued file never holds up a message answer. Where no usable answer is found, fault() runs, and
// if its handler returns, the caller still gets a fallback answer. g_active and the lists have no
// lock, so all of this belongs on one thread.
DialogRecorder* g_active = nullptr;

using Dialogs::MsgButtons;
using Dialogs::MsgResult;

// With no default case, a compiler can warn when MsgButtons grows; until the new value is listed,
// the final return makes every answer to it a fault.
bool offers(MsgButtons buttons, MsgResult answer) {
    switch (buttons) {
    case MsgButtons::OK:
        return answer == MsgResult::OK;
    case MsgButtons::OKCancel:
        return answer == MsgResult::OK || answer == MsgResult::Cancel;
    case MsgButtons::YesNo:
        return answer == MsgResult::Yes || answer == MsgResult::No;
    }
    return false;
}

// A box with OK alone has nothing to decline, so it ends in the last return: a queued Yes for such
// a box is a fault, then OK.
MsgResult declined(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::OK:
        break;
    case MsgButtons::OKCancel:
        return MsgResult::Cancel;
    case MsgButtons::YesNo:
        return MsgResult::No;
    }
    return MsgResult::OK;
}

QString resultName(MsgResult answer) {
    switch (answer) {
    case MsgResult::OK:
        return QStringLiteral("OK");
    case MsgResult::Cancel:
        return QStringLiteral("Cancel");
    case MsgResult::Yes:
        return QStringLiteral("Yes");
    case MsgResult::No:
        return QStringLiteral("No");
    }
    return {};
}

// Both texts go into one arg() call, which fills the places in a single pass; with chained calls a
// title containing %2 would swallow the text.
QString describe(const ShownDialog& box) {
    return QStringLiteral("box \"%1\": \"%2\"").arg(box.title, box.text);
}

} // namespace

DialogRecorder::DialogRecorder(FaultHandler onFault)
    : m_onFault(std::move(onFault)) {
    // m_onFault is already set here, so fault() can use it. If the handler returns, the newer
    // recorder takes over.
    if (g_active != nullptr) {
        fault(QStringLiteral("a second DialogRecorder was created while one lives"));
    }
    g_active = this;
}

DialogRecorder::~DialogRecorder() {
    // An older recorder that was replaced must not clear the pointer to the newer one.
    if (g_active == this) {
        g_active = nullptr;
    }
}

DialogRecorder* DialogRecorder::active() {
    return g_active;
}

void DialogRecorder::answerMessage(Dialogs::MsgResult answer) {
    m_messageAnswers.append(answer);
}
void DialogRecorder::answerInput(const QString& typed) {
    m_inputAnswers.append(InputAnswer{true, typed});
}
void DialogRecorder::cancelInput() {
    m_inputAnswers.append(InputAnswer{false, QString()});
}
// An empty path has the same outcome as cancelFile(), since recordOpenFile gives an empty text for
// both.
void DialogRecorder::answerFile(const QString& path) {
    m_fileAnswers.append(FileAnswer{true, path});
}
void DialogRecorder::cancelFile() {
    m_fileAnswers.append(FileAnswer{false, QString()});
}
void DialogRecorder::answerSaveFile(const QString& path, int filter) {
    m_saveAnswers.append(FileAnswer{true, path, filter});
}
void DialogRecorder::cancelSaveFile() {
    m_saveAnswers.append(FileAnswer{false, QString()});
}

int DialogRecorder::pendingAnswers() const {
    return int(m_messageAnswers.size() + m_inputAnswers.size() + m_fileAnswers.size() + m_saveAnswers.size());
}

const ShownDialog& DialogRecorder::last() const {
    // Static because a reference to it is returned after a fault handler that comes back.
    static const ShownDialog none;
    if (m_shown.isEmpty()) {
        fault(QStringLiteral("last() asked for, but no box was shown"));
        return none;
    }
    return m_shown.constLast();
}

void DialogRecorder::fault(const QString& what) const {
    const QString text = QStringLiteral("DialogRecorder: ") + what;
    if (m_onFault) {
        m_onFault(text);
        return;
    }
    // The text goes in as an argument, so that a percent sign in a box's title is not read as a
    // format.
    qFatal("%s", qUtf8Printable(text));
}

Dialogs::MsgResult DialogRecorder::recordMessage(const ShownDialog& box) {
    m_shown.append(box);
    if (m_messageAnswers.isEmpty()) {
        if (box.buttons == MsgButtons::OK) {
            return MsgResult::OK;
        }
        fault(QStringLiteral("no answer queued for ") + describe(box));
        return declined(box.buttons);
    }
    // The answer is used up even if it does not fit. With Yes queued, an unexpected OK box takes
    // it, and the Yes and No box that follows finds the queue empty.
    const MsgResult answer = m_messageAnswers.takeFirst();
    if (!offers(box.buttons, answer)) {
        fault(QStringLiteral("queued answer %1 is not a button of ").arg(resultName(answer)) + describe(box));
        return declined(box.buttons);
    }
    return answer;
}

bool DialogRecorder::recordInput(const ShownDialog& box, QString& typed) {
    m_shown.append(box);
    if (m_inputAnswers.isEmpty()) {
        fault(QStringLiteral("no answer queued for the input ") + describe(box));
        return false;
    }
    const InputAnswer answer = m_inputAnswers.takeFirst();
    // typed is overwritten on a cancelled answer too, with an empty text; callers must go by the
    // result.
    typed = answer.text;
    return answer.ok;
}

QString DialogRecorder::recordOpenFile(const ShownDialog& box) {
    m_shown.append(box);
    if (m_fileAnswers.isEmpty()) {
        fault(QStringLiteral("no file queued for the open dialog \"%1\"").arg(box.title));
        return {};
    }
    const FileAnswer answer = m_fileAnswers.takeFirst();
    return answer.ok ? answer.path : QString();
}

QString DialogRecorder::recordSaveFile(const ShownDialog& box, int* chosenFilter) {
    m_shown.append(box);
    if (m_saveAnswers.isEmpty()) {
        fault(QStringLiteral("no file queued for the save dialog \"%1\"").arg(box.title));
        return {};
    }
    const FileAnswer answer = m_saveAnswers.takeFirst();
    // On a cancelled answer the filter is left alone, so SaveFileDialog's earlier 0 stands.
    if (chosenFilter && answer.ok)
        *chosenFilter = answer.filter;
    return answer.ok ? answer.path : QString();
}
