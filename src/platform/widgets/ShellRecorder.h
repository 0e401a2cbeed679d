// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Stands in for the desktop shell in tests: while a ShellRecorder lives, Shell calls are recorded and
// answered from scripted results instead of reaching the desktop. With nothing scripted, OpenURL and
// StartProgram succeed.

#include <QList>
#include <QString>
#include <QStringList>

struct ShellCall {
    enum class Kind { OpenURL, SendMailTo, StartProgram };
    Kind kind = Kind::OpenURL;
    QString target;   // the address, the mail address as given, or the program
    QStringList args; // StartProgram only
};

class ShellRecorder {
public:
    // Only one recorder may live at a time.
    ShellRecorder();
    ~ShellRecorder();
    ShellRecorder(const ShellRecorder&) = delete;
    ShellRecorder& operator=(const ShellRecorder&) = delete;

    // Results of the next OpenURL / StartProgram calls, in order.
    void queueOpenURLResult(bool ok);
    void queueStartProgramResult(bool ok);

    const QList<ShellCall>& calls() const { return m_calls; }

    static ShellRecorder* active();

    // Called by the Shell functions.
    bool record(const ShellCall& call);

private:
    QList<ShellCall> m_calls;
    QList<bool> m_openResults;
    QList<bool> m_startResults;
};
