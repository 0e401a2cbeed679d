// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Schedule.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace Cli {

namespace {

// A unit specifier (%) is doubled to stand for itself.
QByteArray escapeSpecifiers(const QByteArray& text) {
    QByteArray out;
    for (const char c : text) {
        if (c == '%') {
            out += "%%";
        } else {
            out += c;
        }
    }
    return out;
}

bool writeUnit(const QString& path, const QByteArray& text, QString& error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// systemctl --user with the arguments; false when it is missing or fails.
bool systemctl(const QStringList& arguments, QString& output) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("systemctl"));
    if (program.isEmpty()) {
        output = QStringLiteral("systemctl not found");
        return false;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, QStringList{QStringLiteral("--user")} + arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        output = QStringLiteral("systemctl did not answer");
        return false;
    }
    output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

bool isTimeSpan(const QString& text) {
    static const QRegularExpression span(
        QStringLiteral("^\\s*(\\d+(\\.\\d+)?\\s*(usec|us|µs|msec|ms|seconds|second|sec|s|minutes|minute|min|"
                       "m|hours|hour|hr|h|"
                       "days|day|d|weeks|week|w|months|month|M|years|year|y)?\\s*)+$"));
    return span.match(text).hasMatch() && text.contains(QRegularExpression(QStringLiteral("[1-9]")));
}

QByteArray execWord(const QString& word, bool program) {
    QByteArray out = "\"";
    for (const char c : word.toUtf8()) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '%') {
            out += "%%";
        } else if (c == '$' && !program) {
            out += "$$";
        } else if (u < 0x20 || u == 0x7f) {
            out += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0');
        } else {
            out += c;
        }
    }
    return out + '"';
}

QByteArray workingDirectoryValue(const QString& folder) {
    const QByteArray bytes = folder.toUtf8();
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            return {};
        }
    }
    if (bytes.isEmpty() || bytes.endsWith(' ') || bytes.endsWith('\\')) {
        return {};
    }
    return escapeSpecifiers(bytes);
}

QByteArray serviceUnit(const QString& program, const QString& folder, const QStringList& arguments) {
    QByteArray exec = execWord(program, true);
    for (const QString& argument : QStringList{QStringLiteral("--dir"), folder} + arguments) {
        exec += ' ' + execWord(argument);
    }
    QByteArray unit = "[Unit]\n"
                      "Description=Quorizer connection measurement\n"
                      "\n"
                      "[Service]\n"
                      "Type=oneshot\n";
    const QByteArray directory = workingDirectoryValue(folder);
    if (!directory.isEmpty()) {
        unit += "WorkingDirectory=" + directory + '\n';
    }
    unit += "ExecStart=" + exec + '\n';
    return unit;
}

QByteArray timerUnit(const QString& interval) {
    const QByteArray span = interval.trimmed().toUtf8();
    return "[Unit]\n"
           "Description=Quorizer connection measurement every " +
           escapeSpecifiers(span) +
           "\n"
           "\n"
           "[Timer]\n"
           "OnBootSec=" +
           span + "\nOnUnitActiveSec=" + span +
           "\n"
           "Persistent=true\n"
           "\n"
           "[Install]\n"
           "WantedBy=timers.target\n";
}

QString userUnitFolder() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        base = QDir::homePath() + QStringLiteral("/.config");
    }
    return base + QStringLiteral("/systemd/user");
}

int installSchedule(const QString& program, const QString& folder, const QStringList& arguments,
                    const QString& interval, QString& out, QString& err) {
    const QString dir = userUnitFolder();
    if (!QDir().mkpath(dir)) {
        err = QStringLiteral("cannot create %1\n").arg(dir);
        return 2;
    }
    QString error;
    if (!writeUnit(dir + u'/' + QLatin1String(ServiceUnitName), serviceUnit(program, folder, arguments),
                   error) ||
        !writeUnit(dir + u'/' + QLatin1String(TimerUnitName), timerUnit(interval), error)) {
        err = error + u'\n';
        return 2;
    }
    QString output;
    if (systemctl({QStringLiteral("daemon-reload")}, output) &&
        systemctl({QStringLiteral("enable"), QStringLiteral("--now"), QLatin1String(TimerUnitName)},
                  output)) {
        out = QStringLiteral("Scheduled every %1: %2 is enabled.\n")
                  .arg(interval.trimmed(), QLatin1String(TimerUnitName));
        return 0;
    }
    err = QStringLiteral("No systemd user manager answered (%1).\n"
                         "The units are in %2; to enable them, run:\n"
                         "  systemctl --user daemon-reload\n"
                         "  systemctl --user enable --now %3\n")
              .arg(output, dir, QLatin1String(TimerUnitName));
    return 0;
}

int removeSchedule(QString& out, QString& err) {
    const QString dir = userUnitFolder();
    const QString service = dir + u'/' + QLatin1String(ServiceUnitName);
    const QString timer = dir + u'/' + QLatin1String(TimerUnitName);
    if (!QFile::exists(service) && !QFile::exists(timer)) {
        out = QStringLiteral("Nothing is scheduled.\n");
        return 0;
    }
    QString output;
    const bool disabled =
        systemctl({QStringLiteral("disable"), QStringLiteral("--now"), QLatin1String(TimerUnitName)}, output);
    for (const QString& path : {timer, service}) {
        if (QFile::exists(path) && !QFile::remove(path)) {
            err = QStringLiteral("cannot remove %1\n").arg(path);
            return 2;
        }
    }
    if (disabled) {
        systemctl({QStringLiteral("daemon-reload")}, output);
        out = QStringLiteral("%1 is disabled and removed.\n").arg(QLatin1String(TimerUnitName));
    } else {
        out = QStringLiteral("The units are removed; no systemd user manager answered (%1).\n").arg(output);
    }
    return 0;
}

} // namespace Cli
