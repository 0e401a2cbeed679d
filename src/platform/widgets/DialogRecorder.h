// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Stands in for the user in tests: while a DialogRecorder lives, no real box or dialog is shown. Each box
// the program shows is recorded and answered from the recorder's queues.
//
// Answers are taken in order. A message box takes the next queued message answer; a box whose only
// button is OK answers OK when nothing is queued. Every other box shown with nothing queued, and a
// queued answer the box does not offer (Yes for an OK and Cancel box), is a fault of the test or of the
// program: the recorder reports it through its fault handler (by default a fatal error that names the
// box) and then answers as if the user had declined (Cancel, No, input or file dialog cancelled).

#include "platform/widgets/Dialogs.h"

#include <QList>
#include <QString>

#include <functional>

struct ShownDialog {
    enum class Type { Message, Input, OpenFile, SaveFile };

    Type type = Type::Message;
    QString title; // window title; the caption of an input box; the open dialog's title
    QString text;  // exact message text as given; the prompt of an input box; a save dialog's filters
    Dialogs::MsgKind kind = Dialogs::MsgKind::Plain;
    Dialogs::MsgButtons buttons = Dialogs::MsgButtons::OK;
    QString defaultText; // input boxes: the text the box started with; a save dialog's suggested name
    bool parentGiven = false;
};

class DialogRecorder {
public:
    using FaultHandler = std::function<void(const QString& fault)>;

    // Only one recorder may live at a time.
    explicit DialogRecorder(FaultHandler onFault = {});
    ~DialogRecorder();
    DialogRecorder(const DialogRecorder&) = delete;
    DialogRecorder& operator=(const DialogRecorder&) = delete;

    void answerMessage(Dialogs::MsgResult answer);
    void answerInput(const QString& typed); // the user types this and presses OK
    void cancelInput();
    void answerFile(const QString& path);
    void cancelFile();
    // The user names this file in the next save dialog, leaving filter number `filter` selected.
    void answerSaveFile(const QString& path, int filter = 0);
    void cancelSaveFile();

    // Every box shown while the recorder lives, in order.
    const QList<ShownDialog>& shown() const { return m_shown; }
    int count() const { return int(m_shown.size()); }
    // The last box shown; a fault when none was.
    const ShownDialog& last() const;
    void clearShown() { m_shown.clear(); }

    // Queued answers that no box has taken yet.
    int pendingAnswers() const;

    // The recorder alive at the moment, or null. Used by the Dialogs functions.
    static DialogRecorder* active();

    // Called by the Dialogs functions.
    Dialogs::MsgResult recordMessage(const ShownDialog& box);
    bool recordInput(const ShownDialog& box, QString& typed);
    QString recordOpenFile(const ShownDialog& box);
    QString recordSaveFile(const ShownDialog& box, int* chosenFilter);

private:
    struct InputAnswer {
        bool ok;
        QString text;
    };
    struct FileAnswer {
        bool ok;
        QString path;
        int filter = 0;
    };

    void fault(const QString& what) const;

    FaultHandler m_onFault;
    QList<ShownDialog> m_shown;
    QList<Dialogs::MsgResult> m_messageAnswers;
    QList<InputAnswer> m_inputAnswers;
    QList<FileAnswer> m_fileAnswers;
    QList<FileAnswer> m_saveAnswers;
};
