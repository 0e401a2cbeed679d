// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdlib>

#include <unistd.h>

namespace {

constexpr char ParentVariable[] = "QUORIZER_TEST_PARENT_FOLDERS";

// A test program started by another one (a death test's child, a child scenario) makes its folders
// inside its parent's: a child that dies before its end leaves nothing once the parent is done.
QString templatePath() {
    const QByteArray parent = qgetenv(ParentVariable);
    if (!parent.isEmpty() && QDir(QFile::decodeName(parent)).exists()) {
        return QFile::decodeName(parent) + QStringLiteral("/child-XXXXXX");
    }
    return QStringLiteral("/tmp/quorizer-test-XXXXXX");
}

} // namespace

UserFolders::UserFolders()
    : m_base(templatePath())
    , m_owner(getpid()) {
    if (!m_base.isValid()) {
        std::abort();
    }
    m_base.setAutoRemove(false);
    const QByteArray base = QFile::encodeName(m_base.path());
    setenv(ParentVariable, base.constData(), 1);
    for (const char* sub : {"config", "data", "cache", "runtime"}) {
        QDir().mkpath(m_base.filePath(QString::fromLatin1(sub)));
    }
    setenv("XDG_CONFIG_HOME", (base + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (base + "/data").constData(), 1);
    setenv("XDG_CACHE_HOME", (base + "/cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", (base + "/runtime").constData(), 1);
    QFile::setPermissions(m_base.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

UserFolders::~UserFolders() {
    if (getpid() == m_owner) {
        m_base.remove();
    }
}
