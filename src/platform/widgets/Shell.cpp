#include "platform/widgets/Shell.h"

#include "platform/widgets/ShellRecorder.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace Shell {

bool OpenURL(const QString& address) {
    if (ShellRecorder* recorder = ShellRecorder::active()) {
        return recorder->record({ShellCall::Kind::OpenURL, address, {}});
    }
    const QUrl url(address);
    if (!url.isValid() || url.isRelative()) {
        return false;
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
