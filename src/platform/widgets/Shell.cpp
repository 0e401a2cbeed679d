// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/Shell.h"

#include "platform/widgets/ShellRecorder.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace Shell {

namespace {

// How long the desktop's opener may take to say whether it could hand the address on. One that is still
// busy then runs the browser itself in the foreground: it has taken the address.
constexpr int OpenerAnswerMs = 5000;

// Runs xdg-open on address and gives whether it succeeded (exit code 0). While it runs, timers and
// painting go on, user input waits.
bool runOpener(const QString& opener, const QString& address) {
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({address});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    QEventLoop loop;
    QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(OpenerAnswerMs, &loop, &QEventLoop::quit);
    if (process->state() != QProcess::NotRunning) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (process->state() != QProcess::NotRunning) {
        // Left running, and not killed when the program ends (the object is freed only when it ends).
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return true;
    }
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    delete process;
    return opened;
}

} // namespace

bool OpenURL(const QString& address) {
    if (ShellRecorder* recorder = ShellRecorder::active()) {
        return recorder->record({ShellCall::Kind::OpenURL, address, {}});
    }
    const QUrl url(address);
    if (!url.isValid() || url.isRelative()) {
        return false;
    }
    // Qt's own call only tells whether it could start xdg-open, not whether that found a browser.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty()) {
        return runOpener(opener, address);
    }
    return QDesktopServices::openUrl(url);
}

void SendMailTo(const QString& address) {
    if (ShellRecorder* recorder = ShellRecorder::active()) {
        recorder->record({ShellCall::Kind::SendMailTo, address, {}});
        return;
    }
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + address));
}

bool StartProgram(const QString& program, const QStringList& args) {
    if (ShellRecorder* recorder = ShellRecorder::active()) {
        return recorder->record({ShellCall::Kind::StartProgram, program, args});
    }
    if (program.isEmpty()) {
        return false;
    }
    return QProcess::startDetached(program, args);
}

} // namespace Shell
