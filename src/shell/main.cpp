// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/ConnLog.h"
#include "look/Fonts.h"
#include "look/Resources.h"
#include "look/Translations.h"
#include "platform/InstanceLock.h"
#include "platform/widgets/Application.h"
#include "shell/MainWindow.h"

// The program reads no command line: the application object sees the program's name alone.
int main(int, char* argv[]) {
    // The desktop's token for this start, taken before the platform consumes it.
    const QByteArray token = TApplication::StartActivationToken();
    static int argc = 1;
    static char* args[] = {argv[0], nullptr};
    TApplication app(argc, args);
    // The desktop entry's name: Wayland docks match a window's app id to it for the icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.quorizer.Quorizer"));

    // Another instance runs: it is asked to bring its window forward, and this one ends, showing nothing.
    if (SingleInstance::AnotherInstanceRuns(QString::fromLatin1(MainWindow::Caption))) {
        SingleInstance::AskToRestore(token);
        return 0;
    }

    // The main window hides itself instead of closing; only its exit commands end the program.
    app.setQuitOnLastWindowClosed(false);
    // A logout (SIGTERM, or the session manager's quit), a hang-up or Ctrl+C end the program as its exit
    // commands do, so that the settings are written.
    app.EndWithTheSession();
    InitResources();
    Fonts::RegisterFonts();
    Translations::Install(QLocale::system());
    {
        ConnectionLog connectionLog;
        TfmMain fmMain(connectionLog);
        SingleInstance::RestoreRequests requests;
        QObject::connect(&requests, &SingleInstance::RestoreRequests::restoreAsked, &fmMain,
                         [&fmMain](const QByteArray& startToken) {
                             TApplication::UseActivationToken(startToken);
                             fmMain.RestoreMainWindow();
                             // One the platform did not take must not reach programs started later.
                             TApplication::UseActivationToken({});
                         });
        fmMain.show();
        app.exec();
    }
    return 0;
}
