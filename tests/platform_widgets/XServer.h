// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A private X server for a test: Xvfb on a display number it picks itself (-displayfd), reachable only
// through its local socket.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

// Runs Xvfb for as long as the object lives. Call start and check its result before using display,
// which is set only on success; on failure start puts the reason in why. The destructor asks the
// server to end and waits up to ten seconds for it.
class XServer {
public:
    bool start(QString* why) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            *why = QStringLiteral("Xvfb is not installed (scripts/install-deps installs it)");
            return false;
        }
        m_server.setProgram(xvfb);
        m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                               QStringLiteral("640x480x24")});
        m_server.start();
        QByteArray number;
        QDeadlineTimer deadline(60000);
        // The number may arrive in pieces, and only the newline shows that it is complete: 12
        // could be the start of 123.
        while (!number.contains('\n') && m_server.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            m_server.waitForReadyRead(100);
            number += m_server.readAllStandardOutput();
        }
        if (!number.contains('\n')) {
            *why = QStringLiteral("Xvfb did not start: ") +
                   QString::fromLocal8Bit(m_server.readAllStandardError());
            return false;
        }
        // Output of 99 and a newline becomes :99.
        m_display = ':' + number.trimmed();
        return true;
    }
    ~XServer() {
        m_server.terminate();
        m_server.waitForFinished(10000);
    }
    QByteArray display() const { return m_display; }

private:
    QProcess m_server;
    QByteArray m_display;
};
