// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/ConnLog.h"

#include "LogFixture.h"
#include "data/FileSizeLimit.h"
#include "data/Placement.h"
#include "platform/Errors.h"
#include "platform/NativeFile.h"
#include "support/NonUtf8Folder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <functional>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

const QString LogName = QString::fromLatin1(QuorizerLogName);

TLogClass sample(qint32 speed) {
    TLogClass r;
    r.DateTime = 36892.5;
    r.Seconds = 3;
    r.Service = "Direct Connection";
    r.Speed = speed;
    r.SiteId = "a01";
    return r;
}

// ---- a log that is no regular file ----

struct Operation {
    const char* name;
    std::function<void(ConnectionLog&)> run;
};
void PrintTo(const Operation& c, std::ostream* os) {
    *os << c.name;
}

struct Obstacle {
    const char* name;
    bool (*make)(); // puts something that is no regular file in the log's place
};
void PrintTo(const Obstacle& c, std::ostream* os) {
    *os << c.name;
}

bool makeFifo() {
    return ::mkfifo(QuorizerLogName, 0666) == 0;
}
// Root links to a zero device of the test's own: a rewrite that followed the link and renamed a new
// file over its target must not be able to replace the system's /dev/zero.
bool linkToZero() {
    if (::geteuid() == 0) {
        return ::mknod("zero", S_IFCHR | 0666, makedev(1, 5)) == 0 && ::symlink("zero", QuorizerLogName) == 0;
    }
    return ::symlink("/dev/zero", QuorizerLogName) == 0;
}

class IrregularLogTest : public LogTest,
                         public ::testing::WithParamInterface<std::tuple<Obstacle, Operation>> {};

// A FIFO would block the open or the read for ever, /dev/zero would be read until memory runs out.
TEST_P(IrregularLogTest, IsRefusedWithoutReadingOrWriting) {
    const auto& [obstacle, operation] = GetParam();
    ASSERT_TRUE(obstacle.make()) << std::strerror(errno);
    try {
        operation.run(log);
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.message().toStdString(), "Quorizer.log is not a regular file");
    }
    EXPECT_EQ(log.RecordCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Log, IrregularLogTest,
    ::testing::Combine(::testing::Values(Obstacle{"Fifo", makeFifo}, Obstacle{"LinkToDevZero", linkToZero}),
                       ::testing::Values(Operation{"Load",
                                                   []([[maybe_unused]] ConnectionLog& log) {
                                                       log.LoadLog();
                                                   }},
                                         Operation{"Append",
                                                   []([[maybe_unused]] ConnectionLog& log) {
                                                       sample(1).AppendToLog();
                                                   }},
                                         Operation{"Empty",
                                                   []([[maybe_unused]] ConnectionLog& log) {
                                                       EmptyLogFile(LogName);
                                                   }},
                                         Operation{"Rewrite",
                                                   []([[maybe_unused]] ConnectionLog& log) {
                                                       log.NewRecord()->Speed = 5;
                                                       log.SaveAndRelease(LogName);
                                                   }})),
    [](const auto& tested) {
        return std::string(std::get<0>(tested.param).name) + std::get<1>(tested.param).name;
    });

// ---- a folder where no new file can be made ----

// Makes the working folder refuse new files while it lives, where this system lets it: by permission
// bits for an ordinary user, by the immutable attribute for root (who ignores the bits). Files already
// in the folder stay writable either way.
class ClosedFolder {
public:
    explicit ClosedFolder(const QString& path)
        : m_path(QFile::encodeName(path)) {
        if (::geteuid() != 0) {
            m_chmod = ::chmod(m_path.constData(), 0555) == 0;
        } else {
            m_immutable = setImmutable(true);
        }
    }
    ~ClosedFolder() {
        if (m_immutable) {
            setImmutable(false);
        }
        if (m_chmod) {
            ::chmod(m_path.constData(), 0755);
        }
    }
    ClosedFolder(const ClosedFolder&) = delete;
    ClosedFolder& operator=(const ClosedFolder&) = delete;

    // Whether a new file really cannot be made there.
    bool closed() const {
        const QByteArray probe = m_path + "/probe";
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            return true;
        }
        ::close(fd);
        ::unlink(probe.constData());
        return false;
    }

private:
    bool setImmutable(bool on) {
        const int fd = ::open(m_path.constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) {
            return false;
        }
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    QByteArray m_path;
    bool m_chmod = false;
    bool m_immutable = false;
};

using ClosedFolderLogTest = LogTest;

// Nothing can stand beside the log to be renamed over it: the new content goes into the log itself.
TEST_F(ClosedFolderLogTest, DeletionsAreWrittenIntoTheLogInPlace) {
    for (qint32 speed : {100, 200, 300})
        sample(speed).AppendToLog();
    const QByteArray second = sample(200).LogLine();
    const QByteArray third = sample(300).LogLine();
    ASSERT_TRUE(log.LoadLog());
    ASSERT_EQ(log.RecordCount(), 3);
    log.DeleteRecord(0);

    ClosedFolder folder(m_cwd.path());
    if (!folder.closed()) {
        GTEST_SKIP() << "this system lets no folder refuse new files";
    }
    log.SaveAndRelease(LogName);
    EXPECT_EQ(logBytes(), second + third);
    EXPECT_EQ(log.RecordCount(), 0);

    // A later rewrite, and a window that deleted everything, work the same way.
    ASSERT_TRUE(log.LoadLog());
    log.DeleteRecord(1);
    log.SaveAndRelease(LogName);
    EXPECT_EQ(logBytes(), second);
    ASSERT_TRUE(log.LoadLog());
    log.DeleteRecord(0);
    log.SaveAndRelease(LogName);
    EXPECT_EQ(logBytes(), QByteArray());
    EXPECT_EQ(QDir::current().entryList(QDir::Files), QStringList{LogName});
}

// Written in place, a rewrite that fails half-way (a full disk) puts the old lines back.
TEST_F(ClosedFolderLogTest, AFailedWriteInPlaceLeavesTheOldLines) {
    sample(100).AppendToLog();
    const QByteArray before = logBytes();
    ASSERT_TRUE(log.LoadLog());
    for (int i = 0; i < 50; ++i)
        log.NewRecord()->Speed = i;

    ClosedFolder folder(m_cwd.path());
    if (!folder.closed()) {
        GTEST_SKIP() << "this system lets no folder refuse new files";
    }
    int code = 0;
    try {
        FileSizeLimit full(rlim_t(before.size()) + 10);
        log.SaveAndRelease(LogName);
    } catch (const EInOutError& e) {
        code = e.errorCode();
    }
    EXPECT_EQ(code, EFBIG);
    EXPECT_EQ(logBytes(), before);
}

// ---- a working folder whose name is not UTF-8 ----

class NonUtf8LogTest : public LogTest {
protected:
    NonUtf8Cwd m_folder;
};

TEST_F(NonUtf8LogTest, DeletionsReplaceTheLogWhole) {
    for (qint32 speed : {100, 200, 300})
        sample(speed).AppendToLog();
    struct stat before;
    ASSERT_EQ(::stat(QuorizerLogName, &before), 0);
    ASSERT_TRUE(log.LoadLog());
    log.DeleteRecord(1);
    ASSERT_NO_THROW(log.SaveAndRelease(LogName));

    EXPECT_EQ(NonUtf8Cwd::read(QuorizerLogName), sample(100).LogLine() + sample(300).LogLine());
    // A new file renamed over the old one, not the old one written over.
    struct stat after;
    ASSERT_EQ(::stat(QuorizerLogName, &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(NonUtf8Cwd::entries(m_folder.path()), QList<QByteArray>{QuorizerLogName});
}

TEST_F(NonUtf8LogTest, ThePlacementFileBesideAProgramInSuchAFolderIsWrittenAndRead) {
    const QString program = NativeFile::currentPath() + QStringLiteral("/quorizer");
    const QString file = WindowPlacement::PlacementFileFor(program, QStringLiteral("/nonexistent"));
    EXPECT_EQ(NativeFile::encodeName(file), m_folder.path() + "/quorizer.wqz");

    WindowPlacement first(file);
    first.StackRest("Quorizer Report", {246, 128, 730, 559});
    first.StackSave("Quorizer Report", 10, 20, 700, 500);
    EXPECT_TRUE(NonUtf8Cwd::read("quorizer.wqz").endsWith("Quorizer Report: L10 T20 W700 H500   XXX\r\n"));
    WindowPlacement second(file);
    EXPECT_EQ(second.StackRest("Quorizer Report", {246, 128, 730, 559}), (PlacementBounds{10, 20, 700, 500}));
}

} // namespace
