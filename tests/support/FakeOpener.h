// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A desktop opener for tests: while it lives, an xdg-open script first on PATH notes each address it is
// given and ends with the exit code asked for.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

// A desktop whose xdg-open answers with the given exit code, and notes each address it was given.
class FakeOpener {
public:
    explicit FakeOpener(int exitCode)
        : m_path(qgetenv("PATH")) {
        QFile script(m_dir.filePath(QStringLiteral("xdg-open")));
        script.open(QIODevice::WriteOnly);
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\nexit %2\n")
                         .arg(given(), QString::number(exitCode))
                         .toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_path);
    }
    ~FakeOpener() { qputenv("PATH", m_path); }
    QString given() const { return m_dir.filePath(QStringLiteral("given")); }
    QStringList addresses() const {
        QFile file(given());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};
