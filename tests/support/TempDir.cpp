// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

// Switches the process-wide working directory to a temporary folder and back, and moves whole
// files as raw bytes, throwing std::runtime_error when one cannot be opened.
TempCwd::TempCwd()
    : m_previous(QDir::currentPath()) {
    if (!m_dir.isValid() || !QDir::setCurrent(m_dir.path())) {
        throw std::runtime_error("cannot enter a temporary folder");
    }
}

TempCwd::~TempCwd() {
    // Runs before m_dir is destroyed and deletes its folder, so the process is not left standing
    // in a removed directory.
    QDir::setCurrent(m_previous);
}

QByteArray readFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString());
    }
    return file.readAll();
}

void writeFileBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Empty bytes pass, since write() returns 0, and leave an empty file; a short count or -1
    // throws.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}
