// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"

#include "platform/InstanceLock.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class InstanceLockTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("quorizer.lock")); }
};

TEST_F(InstanceLockTest, OneHolderAtATimeWithinAProcess) {
    InstanceLock first(path());
    InstanceLock second(path());
    ASSERT_TRUE(first.tryLock());
    EXPECT_TRUE(first.tryLock()); // asking again keeps it
    EXPECT_FALSE(second.tryLock());
    EXPECT_TRUE(second.lockedByAnother());
    first.unlock();
    EXPECT_FALSE(first.isLocked());
    EXPECT_TRUE(second.tryLock());
    EXPECT_FALSE(second.lockedByAnother());
}

TEST_F(InstanceLockTest, ReleasedWhenTheHolderIsDestroyed) {
    {
        InstanceLock held(path());
        ASSERT_TRUE(held.tryLock());
    }
    InstanceLock next(path());
    EXPECT_TRUE(next.tryLock());
}

TEST_F(InstanceLockTest, NoPlaceMeansNoLockAndNoOtherHolder) {
    InstanceLock nowhere(dir.filePath(QStringLiteral("missing/folder/quorizer.lock")));
    EXPECT_FALSE(nowhere.tryLock());
    EXPECT_FALSE(nowhere.lockedByAnother());
    InstanceLock empty(QString{});
    EXPECT_FALSE(empty.tryLock());
    EXPECT_FALSE(empty.lockedByAnother());
}

// The application name is what the lock file records; the program may set one that differs from the
// name of its executable.
class LockHeldByChildTest : public InstanceLockTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LockHeldByChildTest, BusyWhileTheHolderLivesHoweverOldTakenOverWhenItDies) {
    QString argument = path();
    if (*GetParam() != '\0') {
        argument += u'|' + QString::fromUtf8(GetParam());
    }
    auto holder = startChild(QStringLiteral("hold-lock"), argument);
    ASSERT_TRUE(holder->waitForReadyRead(60000)) << holder->readAllStandardError().toStdString();
    ASSERT_EQ("locked\n", holder->readLine().toStdString());

    InstanceLock mine(path());
    EXPECT_FALSE(mine.tryLock());
    EXPECT_TRUE(mine.lockedByAnother());

    // A day-old lock of a live holder is still its lock.
    QFile lockFile(path());
    ASSERT_TRUE(lockFile.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        lockFile.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1), QFileDevice::FileModificationTime));
    lockFile.close();
    EXPECT_FALSE(mine.tryLock());
    EXPECT_TRUE(mine.lockedByAnother());

    holder->kill(); // dies without cleaning up: the lock file stays behind
    ASSERT_TRUE(holder->waitForFinished(60000));
    ASSERT_TRUE(QFileInfo::exists(path()));
    EXPECT_TRUE(mine.tryLock());
}

INSTANTIATE_TEST_SUITE_P(InstanceLock, LockHeldByChildTest, ::testing::Values("", "Quorizer"),
                         [](const auto& info) {
                             return *info.param ? std::string(info.param) : std::string("Default");
                         });

// Where the lock lies: the runtime folder when it is private, else a private folder in the temp folder.
struct PlaceCase {
    const char* name;
    bool runtimeSet;
    mode_t runtimeMode;
    mode_t plantedTempFolderMode; // 0: no folder there beforehand
    const char* expected;         // "runtime", "temp" or "" (no safe place)
};

// Names the case in test listings.
void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.name;
}

class DefaultPathTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(DefaultPathTest, ChoosesAPrivateFolder) {
    const PlaceCase& c = GetParam();
    QTemporaryDir base;
    const QString runtime = base.filePath(QStringLiteral("runtime"));
    const QString temp = base.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_TRUE(QDir().mkpath(temp));
    ASSERT_EQ(0, chmod(QFile::encodeName(runtime).constData(), c.runtimeMode));
    const QString tempFolder = temp + QStringLiteral("/quorizer-%1").arg(getuid());
    if (c.plantedTempFolderMode != 0) {
        ASSERT_TRUE(QDir().mkpath(tempFolder));
        ASSERT_EQ(0, chmod(QFile::encodeName(tempFolder).constData(), c.plantedTempFolderMode));
    }
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTemp = qgetenv("TMPDIR");
    if (c.runtimeSet) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    } else {
        qunsetenv("XDG_RUNTIME_DIR");
    }
    qputenv("TMPDIR", QFile::encodeName(temp));

    const QString chosen = InstanceLock::DefaultPath();

    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    savedTemp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", savedTemp);

    const QString expected = QString::fromUtf8(c.expected);
    if (expected == QLatin1String("runtime")) {
        EXPECT_EQ(runtime + QStringLiteral("/quorizer.lock"), chosen);
    } else if (expected == QLatin1String("temp")) {
        EXPECT_EQ(tempFolder + QStringLiteral("/quorizer.lock"), chosen);
        struct stat info {};
        ASSERT_EQ(0, stat(QFile::encodeName(tempFolder).constData(), &info));
        EXPECT_EQ(0u, info.st_mode & 077u);
    } else {
        EXPECT_EQ(QString(), chosen);
    }
    InstanceLock lock(chosen);
    EXPECT_EQ(!chosen.isEmpty(), lock.tryLock());
}

INSTANTIATE_TEST_SUITE_P(InstanceLock, DefaultPathTest,
                         ::testing::Values(PlaceCase{"PrivateRuntime", true, 0700, 0, "runtime"},
                                           PlaceCase{"NoRuntime", false, 0700, 0, "temp"},
                                           PlaceCase{"SharedRuntime", true, 0777, 0, "temp"},
                                           PlaceCase{"OwnTempFolderAgain", false, 0700, 0700, "temp"},
                                           PlaceCase{"WritableTempFolder", false, 0700, 0777, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

class SingleInstanceTest : public ::testing::Test {
protected:
    void TearDown() override { SingleInstance::ReleaseForTesting(); }
};

// The test program runs offscreen, where windows cannot be listed: the lock decides.
TEST_F(SingleInstanceTest, TheFirstClaimsAndLaterStartsSeeIt) {
    const QString caption = QStringLiteral("Quorizer ");
    ASSERT_FALSE(SingleInstance::AnotherInstanceRuns(caption));
    EXPECT_EQ("another\n", runChild(QStringLiteral("another-instance"), caption).out.toStdString());
    SingleInstance::ReleaseForTesting();
    EXPECT_EQ("first\n", runChild(QStringLiteral("another-instance"), caption).out.toStdString());
}

} // namespace
