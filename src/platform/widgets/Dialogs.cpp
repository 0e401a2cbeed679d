// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/Dialogs.h"

#include "platform/widgets/DialogRecorder.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace Dialogs {

namespace {

// A box without an explicit parent still belongs to the program's window in front, so that it stays
// above it and is modal to it.
QWidget* ownerFor(QWidget* parent) {
    // The candidates are tried in order. An open modal widget comes before the active window
    // because it blocks input to the windows beneath it. When the program has neither, the result
    // is null and the box has no owner.
    if (parent != nullptr) {
        return parent;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    return QApplication::activeWindow();
}

QMessageBox::Icon iconFor(MsgKind kind) {
    switch (kind) {
    case MsgKind::Information:
        return QMessageBox::Information;
    case MsgKind::Warning:
        return QMessageBox::Warning;
    case MsgKind::Confirmation:
        return QMessageBox::Question;
    case MsgKind::Error:
        return QMessageBox::Critical;
    case MsgKind::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

// Blocks in exec() until the box is answered. Reached only when no recorder lives, since
// MessageDlg checks that first.
MsgResult showMessageBox(QWidget* parent, const QString& title, const QString& text, MsgKind kind,
                         MsgButtons buttons) {
    QMessageBox box(ownerFor(parent));
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText); // texts are shown as given, never read as markup
    // Only the real box gets converted line breaks; a recorder is given the text as the caller
    // wrote it.
    box.setText(DisplayText(text));
    box.setIcon(iconFor(kind));

    // first is the button Enter presses, escape the one that Esc and the close box stand for. OK
    // and Cancel changes only escape, so Enter still accepts; Yes and No must replace both, as it
    // has no OK button.
    QMessageBox::StandardButton first = QMessageBox::Ok;
    QMessageBox::StandardButton escape = QMessageBox::Ok;
    switch (buttons) {
    case MsgButtons::OK:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MsgButtons::OKCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        escape = QMessageBox::Cancel;
        break;
    case MsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        first = QMessageBox::Yes;
        escape = QMessageBox::No;
        break;
    }
    box.setDefaultButton(first);
    box.setEscapeButton(escape);
    box.exec();

    QMessageBox::StandardButton answer = box.standardButton(box.clickedButton());
    // exec() can end without a click, for instance when the application's event loops are told to
    // exit. Treating that as escape matters for Yes and No: otherwise the default branch below
    // would answer OK, which that box does not offer.
    if (answer == QMessageBox::NoButton) {
        answer = escape;
    }
    switch (answer) {
    case QMessageBox::Cancel:
        return MsgResult::Cancel;
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    default:
        return MsgResult::OK;
    }
}

// value is both the starting text and the result; it is written only after the dialog was
// accepted, which is what InputQuery promises its callers.
bool showInputBox(QWidget* parent, const QString& caption, const QString& prompt, QString& value) {
    QInputDialog dialog(ownerFor(parent));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    // QInputDialog has no setting for its label's text format, so the label is looked up among the
    // children. By default a QLabel guesses the format, and a prompt that looks like markup would
    // be rendered as such. The loop follows setLabelText so that the label surely exists.
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
    }
    dialog.setTextValue(value);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    value = dialog.textValue();
    return true;
}

} // namespace

QString ApplicationTitle() {
    return QStringLiteral("Quorizer");
}

QString DefaultTitle(MsgKind kind) {
    switch (kind) {
    case MsgKind::Information:
        return QStringLiteral("Information");
    case MsgKind::Warning:
        return QStringLiteral("Warning");
    case MsgKind::Confirmation:
        return QStringLiteral("Confirm");
    case MsgKind::Error:
        return QStringLiteral("Error");
    case MsgKind::Plain:
        break;
    }
    return ApplicationTitle();
}

QString DisplayText(const QString& text) {
    QString shown;
    // The result is never longer than the input, as each step appends one character and consumes
    // one or two.
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n') {
            shown.append(c);
            continue;
        }
        shown.append(u'\n');
        // Only the opposite character completes a pair, so CR CR stays two breaks. In "a", CR, LF,
        // LF, "b" the CR takes the first LF with it and the second LF stands alone, which gives
        // "a", two line breaks, "b".
        const QChar partner = c == u'\r' ? u'\n' : u'\r';
        if (i + 1 < text.size() && text.at(i + 1) == partner) {
            ++i;
        }
    }
    return shown;
}

MsgResult MessageDlg(QWidget* parent, const QString& text, MsgKind kind, MsgButtons buttons) {
    return MessageDlg(parent, DefaultTitle(kind), text, kind, buttons);
}

// Message boxes of every sort, ShowMessage and ShowException included, pass through here, so this
// is the one place where they are diverted to a recorder. parentGiven tells whether the caller
// named a parent, not which owner ownerFor would have found.
MsgResult MessageDlg(QWidget* parent, const QString& title, const QString& text, MsgKind kind,
                     MsgButtons buttons) {
    if (DialogRecorder* recorder = DialogRecorder::active()) {
        ShownDialog box;
        box.type = ShownDialog::Type::Message;
        box.title = title;
        box.text = text;
        box.kind = kind;
        box.buttons = buttons;
        box.parentGiven = parent != nullptr;
        return recorder->recordMessage(box);
    }
    return showMessageBox(parent, title, text, kind, buttons);
}

void ShowMessage(QWidget* parent, const QString& text) {
    MessageDlg(parent, ApplicationTitle(), text, MsgKind::Plain, MsgButtons::OK);
}

// The result alone does not tell Cancel from OK on an unchanged text; a caller that needs the
// difference uses InputQuery.
QString InputBox(QWidget* parent, const QString& caption, const QString& prompt, const QString& defaultText) {
    QString value = defaultText;
    if (!InputQuery(parent, caption, prompt, value)) {
        return defaultText;
    }
    return value;
}

bool InputQuery(QWidget* parent, const QString& caption, const QString& prompt, QString& value) {
    if (DialogRecorder* recorder = DialogRecorder::active()) {
        ShownDialog box;
        box.type = ShownDialog::Type::Input;
        box.title = caption;
        box.text = prompt;
        box.defaultText = value;
        box.parentGiven = parent != nullptr;
        // recordInput writes to its argument even when the answer is a cancel, so it gets a local
        // text and value stays untouched.
        QString typed;
        if (!recorder->recordInput(box, typed)) {
            return false;
        }
        value = typed;
        return true;
    }
    return showInputBox(parent, caption, prompt, value);
}

QString OpenFileDialog(QWidget* parent, const QString& title) {
    if (DialogRecorder* recorder = DialogRecorder::active()) {
        ShownDialog box;
        box.type = ShownDialog::Type::OpenFile;
        box.title = title;
        box.parentGiven = parent != nullptr;
        return recorder->recordOpenFile(box);
    }
    return QFileDialog::getOpenFileName(ownerFor(parent), title);
}

QString SaveFileDialog(QWidget* parent, const QString& title, const QString& suggestedName,
                       const QStringList& filters, int* chosenFilter) {
    // Set before the paths part, so that a cancelled dialog, real or recorded, leaves 0 and not
    // whatever the caller's variable held.
    if (chosenFilter)
        *chosenFilter = 0;
    if (DialogRecorder* recorder = DialogRecorder::active()) {
        ShownDialog box;
        box.type = ShownDialog::Type::SaveFile;
        box.title = title;
        // Two filters are recorded as one text, such as "CSV files (*.csv);;Text files (*.txt)".
        box.text = filters.join(QStringLiteral(";;"));
        box.defaultText = suggestedName;
        box.parentGiven = parent != nullptr;
        return recorder->recordSaveFile(box, chosenFilter);
    }
    QFileDialog dialog(ownerFor(parent), title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    // The caller may still add an extension: it asks before replacing the file it will write.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(suggestedName);
    // The list is checked as well because constFirst() below needs at least one entry.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // indexOf gives -1 when the selected filter is not in the list, as with an empty list, and max
    // turns that into 0. With the second of three filters selected the result is 1.
    if (chosenFilter)
        *chosenFilter = int(std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter())));
    return dialog.selectedFiles().constFirst();
}

void ShowException(const std::exception& error) {
    ShowException(QString::fromUtf8(error.what()));
}

// With no parent given, the box attaches to the modal or active window. A living recorder gets it
// like any other message box: it takes a queued message answer if there is one, else it is
// answered OK without a fault.
void ShowException(const QString& text) {
    MessageDlg(nullptr, ApplicationTitle(), text, MsgKind::Error, MsgButtons::OK);
}

} // namespace Dialogs
